#pragma once
// The fixture of a field journey on the box simulator: the run's clock, the simulated box (box 05)
// on its terminal, named in Config.ini, and the program networked to it by wire.
#include "childprocess.h"
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "setup/wizard.h"
#include "shell/childframe.h"
#include "view/qel_vzivview.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// A level of a run's rows: its control load, the minutes of its readings from its first one and
// the average of the gauges in use at each.
struct Step {
    float load;
    std::vector<double> minutes;
    std::vector<float> average;
    QStringList times;
    // minutes from the level's first reading to its last
    double Span() const { return minutes.empty() ? 0.0 : minutes.back(); }
};
inline std::vector<Step> StepsOf(const RowVector& rows) {
    std::vector<Step> steps;
    QTime first;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QTime t = QTime::fromString(
            QString::fromStdString(rows[i].m_strTime.substr(rows[i].m_strTime.size() - 8)), "HH:mm:ss");
        if (i == 0 || std::fabs(rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad) > 0.1f) {
            steps.push_back({rows[i].m_fControlLoad, {}, {}, {}});
            first = t;
        }
        const int secs = first.secsTo(t);
        const double minutes = (secs < 0 ? secs + 86400 : secs) / 60.0; // past midnight
        float sum = 0;
        int n = 0;
        for (int g = 0; g < 4; ++g)
            if (std::fabs(rows[i].m_fDisp[g]) >= 0.001f) {
                sum += rows[i].m_fDisp[g];
                ++n;
            }
        steps.back().minutes.push_back(minutes);
        steps.back().average.push_back(n ? sum / float(n) : 0.0f);
        steps.back().times << QString::number(minutes, 'f', 1);
    }
    return steps;
}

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
        platform::InstallClock(RunClock(s, m_runStart));
    }
    void TearDown() override {
        Journey::TearDown();
        NetClose(1);
        m_box.End();
        platform::InstallClock(nullptr);
    }
    // The box simulator (box 05 on the run's clock, then `boxArgs`), its time shared with the
    // run's clock; Config.ini names its terminal and every box, then `more`.
    void StartBox(const QStringList& boxArgs, const QByteArray& more = {}) {
        QByteArray nodes = "05:1A2B3C4D";
        for (int i = 0; i + 1 < boxArgs.size(); ++i)
            if (boxArgs[i] == "--box")
                nodes += "," + boxArgs[i + 1].toLatin1();
        const QString pty =
            m_box
                .StartPaced(QStringLiteral(QEL_BOXSIM_EXE),
                            QStringList{"--box", "05:1A2B3C4D", "--scale", QString::number(m_runScale)} + boxArgs)
                .mid(4);
        ASSERT_FALSE(pty.isEmpty());
        InstallRunClock(); // from now on paced by the box's serving
        QFile f(Home() + "Config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[NetWordInfo]\r\nPoint=1\r\nLimitTime=5\r\nPort=" + pty.toLocal8Bit() +
                "\r\nNodes=" + nodes + "\r\n" + more);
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
    // The number of rows of a test's record, as its test thread leaves them.
    static int RowsOf(CQEL_VZIVDoc* doc) {
        auto lock = doc->m_TestData.Lock();
        return int(doc->m_TestData.m_vData.size());
    }

    // File > New with the wizard: pile `pile`, the custom standard up to `max` kN in `levels`
    // levels (the first of two steps), a reading every minute, unloaded in `unloadSteps` steps of
    // `stepMinutes` minutes (the last of 3); then started with the levels advancing by themselves
    // and unloading by the pump. The test, or null after the failure.
    // Without `endAnswers` the unloading dialog and the completion message are left to the caller.
    CQEL_VZIVDoc* StartCustomRun(const char* pile, const char* max, const char* levels,
                                 const char* unloadSteps = "1", const char* stepMinutes = "2",
                                 bool endAnswers = true) {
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
            scheme->SetDlgItemText(1594, unloadSteps);
            scheme->SetDlgItemText(1592, stepMinutes);
            scheme->SetDlgItemText(1593, "3");
            wizard.GetDlgItem(1004)->Click();
        });
        CQEL_VZIVDoc* const doc = Command(cmd::ID_FILE_NEW) ? ActiveDoc() : nullptr;
        if (!doc) {
            ADD_FAILURE() << "no new test: " << ui.Texts().join(" | ").toStdString();
            return nullptr;
        }
        if (!StartRunAdvancingByItself(endAnswers, endAnswers)) {
            ADD_FAILURE() << "the test did not start";
            return nullptr;
        }
        return doc;
    }

    static constexpr unsigned kNetWired = 32896; // 网络 > 单个有线
    const double m_runScale;
    const QDateTime m_runStart;
    Child m_box;
};

// The view's lamps: 沉降超值, 沉降不均, 压力不足, 通讯出错, GPRS中断.
enum Lamp { kSettlementExceeded, kUneven, kPressureLow, kCommunication, kGprs };

// A field journey that notes the lamps lit while it watches a run.
class LampJourney : public BoxJourney {
protected:
    using BoxJourney::BoxJourney;

    CQEL_VZIVView* ViewOf(CQEL_VZIVDoc* doc) const {
        for (CChildFrame* f : Frames())
            if (f->GetActiveDocument() == doc)
                return qobject_cast<CQEL_VZIVView*>(f->GetActiveView());
        return nullptr;
    }
    // Runs the program until `done`, noting every lamp of the active test (of `other` in
    // m_litOther) that lit meanwhile.
    template <class F> bool Watch(F done, int ms, CQEL_VZIVDoc* other = nullptr) {
        return RunUntil(
            [&] {
                for (int k = 0; k < 5; ++k) {
                    m_lit[k] = m_lit[k] || ActiveView()->IsLampLit(k);
                    if (other)
                        m_litOther[k] = m_litOther[k] || ViewOf(other)->IsLampLit(k);
                }
                return done();
            },
            ms);
    }
    void ForgetLamps() { std::fill(std::begin(m_lit), std::end(m_lit), false); }
    // The loads of the readings of every cycle at control load `level`, oldest first.
    static std::vector<float> CycleLoadsAt(CQEL_VZIVDoc* doc, float level) {
        std::vector<float> loads;
        auto lock = doc->m_TestData.Lock();
        for (const DataTemp_Struct& r : doc->m_TestData.m_vDataTemp)
            if (r.m_fControlLoad == level)
                loads.push_back(r.m_fLoad);
        return loads;
    }

    bool m_lit[5] = {}, m_litOther[5] = {};
};

