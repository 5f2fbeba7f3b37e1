// Continuing an interrupted test from its file: the open marks the document and prepares the
// run state from the record; the test thread then carries on from the last recorded row.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "document/recoveryhooks.h"
#include "platform/core/messagebox.h"

#include <cmath>

namespace docrecovery {
// Decides whether an open is a recovery and rebuilds the run state from the recorded rows.
// BeginRecoveryOpen checks the pending state and the extension; PrepareRecoveredRun needs the rows
// loaded, has CheckRecovery restore the state and only then asks for the test thread. Both reach
// the outside through this one shared set of hooks, and an unset hook is tested for before it is
// called.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}
} // namespace docrecovery

namespace {
bool English() {
    return labels::UiLanguage() != labels::LANGUAGE_CHINESE;
}
} // namespace

bool CQEL_VZIVDoc::BeginRecoveryOpen(const std::string& strExtension) {
    const auto& hooks = docrecovery::GetHooks();
    if (!hooks.recoverState || hooks.recoverState() != docrecovery::kRecoverPending)
        return true;
    m_bRecovery = 1;
    // The match is case-sensitive: only "QEL" in capitals is refused.
    if (strExtension == "QEL") {
        platform::ShowMessageBox(English() ? "Only recovery ORG files!" : "只能恢复ORG文件!",
                                 g_strWarningCaption, MB_OK | MB_ICONWARNING);
        if (hooks.setRecoverState)
            hooks.setRecoverState(docrecovery::kRecoverRefused);
        return false;
    }
    return true;
}

bool CQEL_VZIVDoc::PrepareRecoveredRun() {
    if (!CheckRecovery())
        return false;
    const auto& create = docrecovery::GetHooks().createTestThread;
    // A thread that cannot be created is reported, yet the result stays true; only a failed
    // CheckRecovery gives false.
    if (!create || !create(*this))
        platform::ShowMessageBox(English() ? "Failed to create thread" : "创建线程失败", g_strWarningCaption,
                                 MB_OK | MB_ICONSTOP);
    return true;
}

bool CQEL_VZIVDoc::CheckRecovery() {
    RowVector rows;
    {
        auto lock = m_TestData.Lock();
        const CTestData& r = m_TestData;
        // The pressure counts: the record's own, else the copies the file's scheme carried.
        const CConversionDlg& conv = m_DataSetDlg.m_ConversionDlg;
        // Both counts come from the same source: a record with 4000 and 0 keeps its 0 and does not
        // mix in the scheme's value.
        m_nPressureFull = r.m_nADH != 0 || r.m_nADL != 0 ? r.m_nADH : conv.m_nADH;
        m_nPressureZero = r.m_nADH != 0 || r.m_nADL != 0 ? r.m_nADL : conv.m_nADL;
        m_fPressureCoef = m_DataSetDlg.m_fPressureCoef;
        m_nLoadTolerance = static_cast<int>(r.m_fLoadEmend);
        for (int c = 0; c < 16; ++c) {
            m_bChannelOn[c] = r.m_bChannelUsed[c] ? 1 : 0;
            m_bChannelAlive[c] = m_bChannelOn[c];
            m_fGaugeZero[c] = r.m_fAdjustValues[c];
        }
        // The rows are copied so that the lock is released before the message box and the search
        // below.
        rows = r.m_vData;
    }
    if (rows.empty()) {
        platform::ShowMessageBox(English() ? "No record in the data and cannot be recovered"
                                           : "数据中无记录，无法恢复",
                                 English() ? "Warning" : "警告", MB_OK | MB_ICONSTOP);
        return false;
    }
    const size_t n = rows.size();
    m_nTargetLoad = static_cast<int>(rows[n - 1].m_fControlLoad);
    // The last level: the trailing run of rows at one control load.
    size_t start = n - 1;
    // Control loads 100, 100, 200, 200, 200 give start 2, and row 1 is the end of the level
    // before.
    while (start > 0 && std::fabs(rows[start].m_fControlLoad - rows[start - 1].m_fControlLoad) < 0.0001f)
        --start;
    for (int c = 0; c < 16; ++c)
        m_bLevelEndFlags[c] = m_bChannelOn[c];
    // With a single level there is no earlier level end to measure from, so the average is 0.
    if (start == 0) {
        m_fLevelEndAverage = 0.0f;
        return true;
    }
    const Data_Struct& previous = rows[start - 1];
    // A drop of more than 0.5 from the level before, such as 300 to 200, means the test was
    // unloading.
    if (previous.m_fControlLoad > rows[start].m_fControlLoad + 0.5f)
        m_nRecoverUnloading = 1;
    float sum = 0.0f;
    int count = 0;
    for (int c = 0; c < 16; ++c) {
        m_fLevelEndReading[c] = previous.m_fDisp[c];
        if (m_bChannelOn[c]) {
            sum += previous.m_fDisp[c];
            ++count;
        }
    }
    // Only channels that are on count: 2.0 and 4.0 give 3.0, and no channel gives 0 instead of a
    // division by zero.
    m_fLevelEndAverage = count ? sum / static_cast<float>(count) : 0.0f;
    return true;
}
