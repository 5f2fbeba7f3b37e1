#pragma once
// The fixture of a field journey on the box simulator: the run's clock, the simulated box (box 05)
// on its terminal, named in Config.ini, and the program networked to it by wire.
#include "childprocess.h"
#include "journey.h"

#include "execution/networking.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "setup/wizard.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <memory>

class BoxJourney : public Journey {
protected:
    // The run's clock goes `runScale` times as fast as the wall clock.
    explicit BoxJourney(double runScale) : m_runScale(runScale) {}

    void SetUp() override {
        Journey::SetUp();
        platform::InstallClock(std::make_shared<platform::ScaledClock>(m_runScale));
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
        platform::InstallClock(std::make_shared<platform::ScaledClock>(10.0));
        const bool done =
            Command(kNetWired) && RunUntil([] { return !execution::Networking()->IsBusy(); }, 20000);
        platform::InstallClock(std::make_shared<platform::ScaledClock>(m_runScale));
        return done;
    }

    // File > New with the wizard: the custom standard up to `max` kN in `levels` levels (the first
    // of two steps), a reading every minute, unloaded in one step; then started with the levels
    // advancing by themselves and unloading by the pump (the unloading dialog and the completion
    // message answered only with `toTheEnd`). Null (after the failure) when it did not start.
    CQEL_VZIVDoc* StartRunEveryMinute(const char* pile, const char* max, const char* levels, bool toTheEnd = true) {
        ui.Box(IDYES);
        ui.Dialog([=](CDialog& dlg) {
            auto& wizard = static_cast<CWizard&>(dlg);
            wizard.Page(1)->SetDlgItemText(1001, QString::fromUtf8(pile));
            wizard.GetDlgItem(1003)->Click();
            CDialog* scheme = wizard.Page(2);
            CDlgItem* standards = scheme->GetDlgItem(1604);
            standards->SetCurSel(standards->GetCount() - 1);
            scheme->SendNotify(1604, CBN_SELCHANGE);
            scheme->SetDlgItemText(1605, levels);
            scheme->SetDlgItemText(1595, max);
            for (int id = 1574; id <= 1591; ++id)
                scheme->SetDlgItemText(id, "1");
            scheme->SetDlgItemText(1594, "1");
            scheme->SetDlgItemText(1592, "2");
            scheme->SetDlgItemText(1593, "3");
            wizard.GetDlgItem(1004)->Click();
        });
        CQEL_VZIVDoc* const doc = Command(cmd::ID_FILE_NEW) ? ActiveDoc() : nullptr;
        if (!doc) {
            ADD_FAILURE() << "no new test: " << ui.Texts().join(" | ").toStdString();
            return nullptr;
        }
        if (!StartRunAdvancingByItself(toTheEnd, toTheEnd)) {
            ADD_FAILURE() << "the test did not start";
            return nullptr;
        }
        return doc;
    }

    static constexpr unsigned kNetWired = 32896; // 网络 > 单个有线
    const double m_runScale;
    Child m_box;
};
