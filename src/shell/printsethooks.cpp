/*
 * Fills the hook tables of the print, grid and document code with lambdas that reach the
 * application object and the print settings held by the main frame. InstallPrintSetHooks runs in
 * InitInstance before the language is set and before a main frame exists, so the lambdas look both
 * up when called, not when installed. Settings are read through CurrentPrintSetDlg, which falls
 * back to one long-lived dialog while no main frame is set. The document hooks work on the main
 * frame's dialog alone and do nothing without it.
 */
#include "shell/printsethooks.h"

#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/core/messagebox.h"
#include "print/printsetdlg.h"
#include "print/printui.h"
#include "record/mathoperation.h"
#include "shell/colorpicker.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QMetaObject>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
// Settings of the settings file that were damaged and are used at their defaults: the user is
// told once which (the next save writes the defaults back). In report mode the box is a line on
// the standard error output.
void TellResetSettings(const std::vector<std::string>& reset) {
    // Kept for the whole process, so a key is named once however many files are loaded: a load
    // that resets A and B names both, a later one that resets B and C names only C.
    static std::set<std::string> told;
    std::string names;
    int count = 0;
    for (const std::string& key : reset) {
        if (!told.insert(key).second)
            continue;
        // Counts only the names already added, so skipped keys leave no gap: with five new names
        // the line breaks after the fourth.
        if (count > 0)
            names += count % 4 == 0 ? ",\n" : ", "; // four to a line
        names += key;
        ++count;
    }
    // Also the normal case of an undamaged file: no new key, no box.
    if (names.empty())
        return;
    const bool english = theApp.IsEnglish();
    const std::string text =
        (english ? "The settings file was damaged; these settings are reset to their defaults:\n"
                 : "设置文件已损坏，以下设置已恢复为默认值：\n") +
        names;
    platform::ShowMessageBox(text, english ? "Warning" : "警告", platform::MB_OK | platform::MB_ICONWARNING);
}

// Points into the dialog itself, not at a copy: later changes show through it, and it is valid
// only while the dialog lives.
const PrintInfo_Struct* Applied(const CPrintSetDlg* dlg) {
    return dlg ? &dlg->m_PrintInfo : nullptr;
}

// The command-line report mode's own output settings, without a parent window.
CPrintSetDlg& ReportModeDialog() {
    // Kept for the whole run and never destroyed, so nothing of it outlives the application.
    static CPrintSetDlg* dlg = new CPrintSetDlg(static_cast<QWidget*>(nullptr));
    return *dlg;
}

// The output settings in force: the main frame's, or in report mode the run's own.
const CPrintSetDlg& CurrentPrintSetDlg() {
    if (const CMainFrame* frame = theApp.GetMainFrame())
        return frame->m_PrintSetDlg;
    return ReportModeDialog();
}
} // namespace

void InstallPrintSetHooks() {
    printui::SetActiveDocumentSource([] { return theApp.GetActiveDocument(); });
    printui::SetPrintSetApply([](QWidget* parent) {
        CMainFrame* frame = qobject_cast<CMainFrame*>(parent);
        if (!frame)
            frame = theApp.GetMainFrame();
        // Queued, so the refresh runs from the event loop after the caller has returned. With the
        // frame as context object, Qt drops the call if the frame is destroyed first.
        if (frame)
            QMetaObject::invokeMethod(
                frame, [frame] { frame->OnPrintSetApply(); }, Qt::QueuedConnection);
    });

    printui::ColorButtonHooks colors;
    colors.create = [](QWidget* parent, std::function<void()> onPicked) -> QWidget* {
        auto* button = new CColorPicker(parent);
        button->m_notifyParent = std::move(onPicked);
        return button;
    };
    // A null widget or one of another class gives an invalid QColor, which callers can tell from a
    // picked colour with isValid().
    colors.get = [](QWidget* button) {
        auto* picker = qobject_cast<CColorPicker*>(button);
        return picker ? picker->GetColor() : QColor();
    };
    colors.set = [](QWidget* button, const QColor& color) {
        if (auto* picker = qobject_cast<CColorPicker*>(button))
            picker->SetColor(color, nullptr);
    };
    printui::SetColorButtonHooks(std::move(colors));

    GridPrintHooks grid;
    grid.headFontName = [](const CPrintSetDlg* dlg) {
        return QString::fromStdString(Applied(dlg)->m_strpheadfont);
    };
    grid.pagenumPrint = [](const CPrintSetDlg* dlg) { return Applied(dlg)->m_PagenumPrint; };
    grid.pagenumBegin = [](const CPrintSetDlg* dlg) { return Applied(dlg)->m_PagenumBegin; };
    grid.printLable = [](const CPrintSetDlg* dlg) { return Applied(dlg)->m_PrintLable; };
    grid.pageTotal = [](const CPrintSetDlg* dlg) { return QString::fromStdString(dlg->m_pageTotal); };
    grid.language = [] { return GetInterfaceLanguage(); };
    CGridCtrl::SetPrintHooks(std::move(grid));

    // The order of the four slots is fixed by position, so it must match what the document's heads
    // expect. The values are read at each call, so a changed setting needs no new installation.
    CQEL_VZIVDoc::GetHeadHooks().headTypes = [](CQEL_VZIVDoc&, int types[4]) {
        const PrintInfo_Struct& p = CurrentPrintSetDlg().m_PrintInfo;
        types[0] = p.m_nHeadTypeIndex;
        types[1] = p.m_nXBHeadTypeIndex;
        types[2] = p.m_nQXHeadTypeIndex;
        types[3] = p.m_nYSHeadTypeIndex;
    };

    // Report mode: the run's dialog is shown once, for the first listed file.
    auto& report = CQEL_VZIVApp::GetReportHooks();
    // A hook set earlier is kept; only an empty one is filled here.
    if (!report.printSettings)
        report.printSettings = [](CQEL_VZIVDoc& doc, int& nCheckTime, int& nCheckP, int(&jack)[8]) {
            CPrintSetDlg& dlg = ReportModeDialog();
            dlg.SetDoc(&doc);
            PrintInfo_Struct& p = dlg.m_PrintInfo;
            p.m_PrintDetailTableDetailTime = nCheckTime;
            p.m_PrintDetailTablePressure = nCheckP;
            // The caller's columns overwrite what the long-lived dialog still holds from before,
            // so it opens on this document's choice.
            for (int j = 0; j < 8; ++j)
                p.m_PrintJackLoad[j] = jack[j];
            // The caller's values are written back only after OK; on cancel they stay as passed
            // in, though the dialog keeps what was copied into it.
            if (dlg.DoModal() != IDOK)
                return false;
            nCheckTime = p.m_PrintDetailTableDetailTime;
            nCheckP = p.m_PrintDetailTablePressure;
            for (int j = 0; j < 8; ++j)
                jack[j] = p.m_PrintJackLoad[j];
            return true;
        };
}

// Each lambda asks for the main frame anew, so installing is possible before the frame exists, and
// a call without one leaves the settings untouched.
void InstallDocumentPrintHooks() {
    docui::Print& h = docui::PrintHooks();
    h.saveSections = [](CQEL_VZIVDoc&, const std::string& path) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->m_PrintSetDlg.SavePrintSetInfo(path);
    };
    h.loadSections = [](CQEL_VZIVDoc&, const std::string& path) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            TellResetSettings(frame->m_PrintSetDlg.LoadPrintSetInfo(path));
    };
    h.resetStyle = [] {
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return;
        PrintInfo_Struct& info = frame->m_PrintSetDlg.m_PrintInfo;
        if (theApp.IsEnglish())
            info.SetEnglishDefaults();
        else
            info.SetChineseDefaults(1);
    };
    h.setExpType = [](CQEL_VZIVDoc& doc) {
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return;
        CPrintSetDlg& dlg = frame->m_PrintSetDlg;
        const int type = doc.m_InitSetDlg.m_nExpType;
        const int count = static_cast<int>(dlg.m_ExpTypeNames.size());
        // An index outside the list keeps the previous name: with 12 names, types 0 to 11 are
        // taken and 12 changes nothing. An empty list, or one of more than 99 names, is ignored as
        // a whole.
        if (count >= 1 && count <= 99 && type >= 0 && type < count)
            dlg.m_strExpType = dlg.m_ExpTypeNames[static_cast<std::size_t>(type)];
    };
    // The in-situ report titles belong to the integer-load catalogue only: a one-decimal
    // document's list leaves them out in either language, so that its titles stand at its own
    // test-type positions (its rock foundation test at 7, not an in-situ title).
    h.adjustTitles = [](CQEL_VZIVDoc& doc) {
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return;
        static const char* kSoil[2] = {"原位载荷试验-土层", "In situ test-soil Static Test"};
        static const char* kRock[2] = {"原位载荷试验-岩基", "In situ test-rock Static Test"};
        // A reference, so the edits below change the main frame's list in place.
        std::vector<std::string>& titles = frame->m_PrintSetDlg.m_PrintInfo.m_TitleList;
        if (doc.IsVZ6Mode()) {
            // Runs from the end so that an erase moves only entries already checked: removing 8
            // and then 7 skips none.
            for (std::size_t i = titles.size(); i-- > 0;)
                for (int l = 0; l < 2; ++l)
                    if (titles[i] == kSoil[l] || titles[i] == kRock[l]) {
                        titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(i));
                        // After the erase, index i names another entry or lies past the end, so it
                        // must not be compared again.
                        break;
                    }
            if (const auto& curves = docui::CurveHooks(); curves.updateStyle)
                curves.updateStyle(doc);
            return;
        }
        // Looks for either language's text anywhere in a title, so one that was extended, or added
        // under the other language, still counts and is not added twice. The removal above needs
        // an exact match instead.
        auto holds = [&](const char* const (&texts)[2]) {
            for (const std::string& t : titles)
                for (const char* text : texts)
                    if (t.find(text) != std::string::npos)
                        return true;
            return false;
        };
        const int language = theApp.IsEnglish() ? 1 : 0;
        // Soil goes in before rock, so that with at least seven titles they land at 7 and 8. A
        // shorter list is capped at its end, since an iterator past it would be invalid: five
        // titles put soil at 5 and rock at 6. A second call finds both and adds nothing.
        if (!holds(kSoil))
            titles.insert(titles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(7, titles.size())),
                          kSoil[language]);
        if (!holds(kRock))
            titles.insert(titles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, titles.size())),
                          kRock[language]);
    };
}
