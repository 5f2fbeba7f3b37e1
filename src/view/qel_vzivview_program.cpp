// What the view and its curves take from the rest of the program: the alarm tone, the undo
// history of the document and the main frame's print style.
#include "view/qel_vzivview.h"

#include "document/qel_vzivdoc.h"
#include "execution/alarmsound.h"
#include "execution/warningdlg.h"
#include "graph/graphlink.h"
#include "print/base/printinfo_struct.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <string>
#include <thread>

namespace view {

void InstallAlarmSound() {
    SetAlarmSoundSource([] {
        const CWarningDlg& settings = AlarmSettings();
        return AlarmSound{settings.m_nFreq1, settings.m_nDelay1, settings.m_nMode};
    });
    SetBeeper([](int frequency, int ms) {
        std::thread([frequency, ms] { alarmsound::Beep(frequency, ms); }).detach();
    });
}

void InstallEditUndo() {
    GetEditHooks().saveUndo = [](CQEL_VZIVDoc& doc, int nKind) { return doc.SaveUndo(nKind); };
}

void InstallCurveStyle() {
    graphapp::Hooks& curves = graphapp::GetHooks();
    curves.interactive = [] { return theApp.m_bInteractive != 0; };
    curves.appliedStyle = [] {
        if (CMainFrame* frame = theApp.GetMainFrame())
            return frame->m_PrintSetDlg.m_PrintInfo;
        PrintInfo_Struct style;
        if (theApp.IsEnglish())
            style.SetEnglishDefaults();
        return style;
    };
    curves.curveStartPage = [] {
        CMainFrame* frame = theApp.GetMainFrame();
        return frame ? frame->m_PrintSetDlg.m_nCurveStartPage : -1;
    };
    curves.pageTotalText = [] {
        CMainFrame* frame = theApp.GetMainFrame();
        return frame ? frame->m_PrintSetDlg.m_pageTotal : std::string("0");
    };
}

} // namespace view
