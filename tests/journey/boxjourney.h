#pragma once
// The fixture of a field journey on the box simulator: the run's clock, the simulated box (box 05)
// on its terminal, named in Config.ini, and the program networked to it by wire.
#include "childprocess.h"
#include "journey.h"

#include "execution/networking.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <memory>

class BoxJourney : public Journey {
protected:
    // The run's clock goes `runScale` times as fast as the wall clock, from `runStart` (the
    // clock's own start when none is given) each time it is installed.
    explicit BoxJourney(double runScale, QDateTime runStart = {}) : m_runScale(runScale), m_runStart(runStart) {}

    void SetUp() override {
        Journey::SetUp();
        InstallRunClock();
    }
    // The run's clock, from its start again.
    void InstallRunClock(double scale = 0) {
        const double s = scale > 0 ? scale : m_runScale;
        platform::InstallClock(m_runStart.isValid() ? std::make_shared<platform::ScaledClock>(s, m_runStart)
                                                    : std::make_shared<platform::ScaledClock>(s));
    }
    void TearDown() override {
        Journey::TearDown();
        NetClose(1);
        m_box.End();
        platform::InstallClock(nullptr);
    }
    // The box simulator (box 05 on the run's clock, then `boxArgs`); Config.ini names its
    // terminal and the box, then `more`.
    void StartBox(const QStringList& boxArgs, const QByteArray& more = {}) {
        const QString pty =
            m_box
                .Start(QStringLiteral(QEL_BOXSIM_EXE),
                       QStringList{"--box", "05:1A2B3C4D", "--scale", QString::number(m_runScale)} + boxArgs)
                .mid(4);
        ASSERT_FALSE(pty.isEmpty());
        QFile f(Home() + "Config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[NetWordInfo]\r\nPoint=1\r\nLimitTime=5\r\nPort=" + pty.toLocal8Bit() + "\r\nNodes=05:1A2B3C4D\r\n" +
                more);
    }
    // The program started and networked by wire to the box (its message answered), the probe on
    // a slower clock.
    bool StartNetworked() {
        if (!Start())
            return false;
        ui.Dialog(IDOK);
        ui.Box(IDOK);
        InstallRunClock(10.0);
        const bool done =
            Command(kNetWired) && RunUntil([] { return !execution::Networking()->IsBusy(); }, 20000);
        InstallRunClock();
        return done;
    }

    static constexpr unsigned kNetWired = 32896; // 网络 > 单个有线
    const double m_runScale;
    const QDateTime m_runStart;
    Child m_box;
};
