// Modification-log entries of the setup commands and the log export.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/text.h"
#include "record/filebytes.h"

#include <cstdio>

namespace {

// Records changes of the settings as log entries and writes the log out as text. The three
// comparing methods each take the settings as they were and hold them against the document's
// current ones, so the new values must already be in place. Each difference they find passes
// through AddLogEntry. The export reads the entries back from the working record and turns them
// into GBK lines of fixed width.
bool English() {
    return labels::UiLanguage() != labels::LANGUAGE_CHINESE;
}

} // namespace

// One entry in both records: the saved copy (log table, upload) and the working record (the
// next file write and the export).
void CQEL_VZIVDoc::AddLogEntry(const char* chinese, const char* english, float fOld, float fNew) {
    // The language is settled when the entry is made: a later switch changes the export's heading,
    // not the entries already stored.
    const std::string text = English() ? english : chinese;
    m_TestData.AppendLog(m_SavedData.AddLog(1, text, fOld, fNew)); // the same entry, once
}

// Called once the new scheme is in m_DataSetDlg; any earlier, both sides would be equal and
// nothing would be logged. The result is 0 whether or not entries were added.
int CQEL_VZIVDoc::LogDataChanges(const CDataSetDlg& old) {
    const CDataSetDlg& s = m_DataSetDlg;
    // The comparison is exact, without a tolerance: 1.00 changed to 1.01 is logged.
    auto f = [&](float a, float b, const char* zh, const char* en) {
        if (a != b)
            AddLogEntry(zh, en, a, b);
    };
    // Entries hold floats, so whole numbers are converted; they stay exact up to 16777216.
    auto i = [&](int a, int b, const char* zh, const char* en) {
        if (a != b)
            AddLogEntry(zh, en, static_cast<float>(a), static_cast<float>(b));
    };
    f(old.m_fPressureCoef, s.m_fPressureCoef, "压力传感器系数", "Pressure sensor Coefficient");
    i(old.m_nFastLoad, s.m_nFastLoad, "快速加载", "Fast loading");
    i(old.m_nPerUnloadTime, s.m_nPerUnloadTime, "每级卸载时间", "Unloading time per level");
    i(old.m_nUnloadGread, s.m_nUnloadGread, "卸载分级", "Unloading Levels");
    i(old.m_nDecideTime, s.m_nDecideTime, "判稳次数", "Number of stability Judging(Number)");
    f(old.m_fStopSubside, s.m_fStopSubside, "稳定沉降", "Stable settlement");
    i(old.m_nMaintainTime, s.m_nMaintainTime, "维荷时间", "Load-maintaining Time");
    f(old.m_fStressShield, s.m_fStressShield, "压力屏蔽", "Pressure shield");
    i(old.m_nLastTime, s.m_nLastTime, "末级时间", "Last level time(minute)");
    i(old.m_bLockLoad, s.m_bLockLoad, "锁定加载值", "Lock loading values");
    f(old.m_fLoadEmend, s.m_fLoadEmend, "加载修订", "Load correction");
    f(old.m_fFirstLoad, s.m_fFirstLoad, "首级荷载", "Load of The First Level");
    f(old.m_fSubsideMultiply, s.m_fSubsideMultiply, "级间沉降倍数",
      "Settlement Multiples Between Levels (Multiple)");
    f(old.m_fSubsideAllow, s.m_fSubsideAllow, "不均匀沉降允许", "Allowable Uneven Settlement (Multiple)");
    f(old.m_fMaxSubside, s.m_fMaxSubside, "最大允许沉降", "Allowable Maximum Settlement");
    i(old.m_nMaxLoadTime, s.m_nMaxLoadTime, "最长加载时间", "Maximum Loading Time");
    f(old.m_fMaxLoad, s.m_fMaxLoad, "最大荷载值", "Maximum Load Value");
    f(old.m_fSingleLoad, s.m_fSingleLoad, "单级加荷值", "Single level loading value");
    f(old.m_fAllowDrop, s.m_fAllowDrop, "允许掉载值(补载下限)",
      "Allowable Loss Load Value(Additional load limit)");
    i(old.m_nNoStress, s.m_nNoStress, "开放压力屏蔽", "open pressure shield");
    i(old.m_nbMaintainTime, s.m_nbMaintainTime, "开放维荷时间", "open load-maintaining time");
    // A slot that differs gets its own entry, under a text shared by all nine: slot 0 from 5 to 10
    // and slot 3 from 30 to 60 give two "Loading timing" entries.
    for (int k = 0; k < 9; ++k) {
        i(old.m_nLoadTime[k], s.m_nLoadTime[k], "加载定时", "Loading timing(minute)");
        i(old.m_nUnloadTime[k], s.m_nUnloadTime[k], "卸载定时", "unloading timing");
    }
    return 0;
}

int CQEL_VZIVDoc::LogInitChanges(const CInitSetDlg& old) {
    const CInitSetDlg& d = m_InitSetDlg;
    // A text has no numeric value, so both numbers are 0 and the entry tells only that the name
    // changed.
    if (old.m_strProjectName != d.m_strProjectName)
        AddLogEntry("工程名称", "Project Name", 0.0f, 0.0f);
    if (old.m_strComboExpType != d.m_strComboExpType)
        AddLogEntry("实验类型", "test type", 0.0f, 0.0f);
    auto f = [&](float a, float b, const char* zh, const char* en) {
        if (a != b)
            AddLogEntry(zh, en, a, b);
    };
    f(old.m_fCarryCapacity, d.m_fCarryCapacity, "承载力特征值", "Design Bearing Capacity");
    // OnInitialSetting puts the old area back when a kN dialog merely shows it as 1, so that
    // display value makes no entry here.
    f(old.m_fBoardArea, d.m_fBoardArea, "承压板面积", "Bearing Plate Area");
    f(old.m_fPegLength, d.m_fPegLength, "桩长", "Pile length");
    f(old.m_fPegPathway, d.m_fPegPathway, "桩径", "Pile Diameter");
    // The index is compared apart from the type's name above: when both change there are two
    // entries, one with zeros and one with the old and new index.
    if (old.m_nExpType != d.m_nExpType)
        AddLogEntry("实验类型", "test type", static_cast<float>(old.m_nExpType),
                    static_cast<float>(d.m_nExpType));
    return 0;
}

int CQEL_VZIVDoc::LogSensorChanges(const CSensorSetDlg& old) {
    const CSensorSetDlg& s = m_SensorSetDlg;
    for (int i = 0; i < 16; ++i) {
        if (old.m_fCorrection[i] == s.m_fCorrection[i])
            continue;
        // The number in the text counts from 0, as the array does.
        const std::string zh = platform::text::Format("%d号:位移值修订", i);
        const std::string en = platform::text::Format("%d Number: Revised Displacement Value", i);
        AddLogEntry(zh.c_str(), en.c_str(), old.m_fCorrection[i], s.m_fCorrection[i]);
    }
    if (old.m_fOverThreshold != s.m_fOverThreshold)
        AddLogEntry("传感器超值阀", "Overflow valve of sensor", old.m_fOverThreshold, s.m_fOverThreshold);
    return 0;
}

std::string CQEL_VZIVDoc::FormatLogExport() const {
    auto line = [](const std::string& utf8) {
        std::string gbk = platform::text::Utf8ToGbk(utf8);
        // The width is set after the conversion, because a Chinese character usually takes three
        // bytes in UTF-8 but two in GBK. With the line end, a line is 82 bytes.
        gbk.resize(80, ' ');
        return gbk + "\r\n";
    };
    std::string out =
        line(English() ? "Serial Number\tModify content\t\t\tModify time\t  original value\tnew value"
                       : "序号\t修改内容\t\t\t修改时间\t原始值\t新值");
    // The loop runs over a copy, so no lock has to be held while the text is built.
    const CTestData log = m_TestData.Snapshot();
    for (std::size_t i = 0; i < log.m_vLog.size(); ++i) {
        const Log_Struct& e = log.m_vLog[i];
        // The entry's text is stored in the ANSI code page already.
        const std::string text = platform::text::GbkToUtf8(std::string(e.m_szText));
        char buf[256];
        // "Fast loading" (12 bytes) at index 0 with values of normal width makes 46 bytes, which
        // line() fills up with 34 spaces.
        std::snprintf(buf, sizeof buf, "%d\t%s\t\t\t%s\t%9.2f\t%9.2f ", static_cast<int>(i), text.c_str(),
                      e.m_Time.Format("%H:%M:%S").c_str(), double(e.m_fOld), double(e.m_fNew));
        out += line(buf);
    }
    return out;
}

void CQEL_VZIVDoc::OnExportLog() {
    const auto& ui = docui::ShellHooks();
    // Without a dialog hook the result is the same as a cancelled dialog: nothing is written.
    const auto chosen = ui.fileDialog ? ui.fileDialog(false, "txt", "log", "(*.txt)|*.TXT||") : std::nullopt;
    if (!chosen)
        return;
    std::string path = *chosen;
    // A name typed without an extension gets "txt".
    const std::size_t slash = path.find_last_of('/');
    // Only the part after the last slash is searched, so a dot in a folder name does not count:
    // /a.b/log becomes /a.b/log.txt.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        path += ".txt";
    if (!WriteFileReplacing(path, FormatLogExport()))
        platform::ShowMessageBox(English() ? "Failed to save this file!" : "保存文件失败!",
                                 g_strWarningCaption, MB_OK | MB_ICONWARNING);
}
