#include "report/reportsinstall.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/ui/shell.h"
#include "print/base/printinfo_struct.h"
#include "print/printsetdlg.h"
#include "report/officeexcel.h"
#include "report/outputtoword.h"
#include "report/reportopen.h"
#include "report/reportview.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

namespace {
void startProgress(int budget) {
    if (CMainFrame* frame = theApp.GetMainFrame())
        frame->StartProgress(budget);
}

void stopProgress() {
    if (CMainFrame* frame = theApp.GetMainFrame())
        frame->StopProgress();
}

// Report mode with a display: the run's output-settings dialog for the first file that opens.
// One dialog serves the run: the main frame's, which the report views point at.
bool reportModePrintSettings(CQEL_VZIVDoc& doc, int& nCheckTime, int& nCheckP, int (&jack)[8]) {
    CMainFrame* frame = theApp.GetMainFrame();
    if (!frame)
        return false;
    CPrintSetDlg* dlg = &frame->m_PrintSetDlg;
    dlg->SetDoc(&doc);
    PrintInfo_Struct& p = dlg->m_PrintInfo;
    p.m_PrintDetailTableDetailTime = nCheckTime;
    p.m_PrintDetailTablePressure = nCheckP;
    for (int j = 0; j < 8; ++j)
        p.m_PrintJackLoad[j] = jack[j];
    if (dlg->DoModal() != IDOK)
        return false;
    nCheckTime = p.m_PrintDetailTableDetailTime;
    nCheckP = p.m_PrintDetailTablePressure;
    for (int j = 0; j < 8; ++j)
        jack[j] = p.m_PrintJackLoad[j];
    return true;
}
} // namespace

void InstallReportsIntoProgram() {
    CQEL_VZIVApp::ReportHooks& app = CQEL_VZIVApp::GetReportHooks();
    app.outputToExcel = [](CQEL_VZIVDoc& doc) { return doc.OutputToExcel(); };
    app.outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) { return doc.OutputToWord(path); };
    app.printSettings = reportModePrintSettings;
    app.beginReportBatch = BeginReportBatch;
    app.endReportBatch = EndReportBatch;

    ExcelReportHooks& excel = GetExcelReportHooks();
    // The applied print settings of the main frame's output-settings dialog (the settings file
    // before there is a main frame).
    excel.printOptions = [](CQEL_VZIVDoc&) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            return ExcelOptionsFrom(frame->m_PrintSetDlg.m_PrintInfo);
        PrintInfo_Struct info;
        info.LoadPrintInfo(platform::paths::ResolveIniPath("./QEL_VZIVINFO1.ini"), std::string());
        return ExcelOptionsFrom(info);
    };
    excel.startProgress = startProgress;
    excel.stopProgress = stopProgress;

    InstallWordReport();
    WordReportHooks& word = GetWordReportHooks();
    word.startProgress = startProgress;
    word.stopProgress = stopProgress;
}
