#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "execution/alarmsound.h"
#include "execution/networking.h"
#include "execution/warningdlg.h"
#include "graph/graphlink.h"
#include "platform/core/heap.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/shell.h"
#include "print/base/printinfo_struct.h"
#include "print/printsetdlg.h"
#include "report/officeexcel.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "resources.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "shell/qelcommandline.h"
#include "upload/gprsupload.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM and SIGINT close the main window the ordinary way, so open documents get their
// chance to save and the program exits cleanly.
void installTerminationHandler(QWidget* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// The report mode needs no display: without one it runs on Qt's offscreen platform.
void chooseReportPlatform(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CQELCommandLineInfo info;
    info.Parse(args);
    if (info.IsReportMode() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The settings file of a document carries the main frame's print settings and print style.
void installDocumentPrintHooks() {
    docui::Print& h = docui::PrintHooks();
    h.saveSections = [](CQEL_VZIVDoc&, const std::string& path) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->m_PrintSetDlg.SavePrintSetInfo(path);
    };
    h.loadSections = [](CQEL_VZIVDoc&, const std::string& path) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->m_PrintSetDlg.LoadPrintSetInfo(path);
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
    // The print settings' current test-type name follows the document's test type.
    h.setExpType = [](CQEL_VZIVDoc& doc) {
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return;
        CPrintSetDlg& dlg = frame->m_PrintSetDlg;
        const int type = doc.m_InitSetDlg.m_nExpType;
        const int count = static_cast<int>(dlg.m_ExpTypeNames.size());
        if (count >= 1 && count <= 99 && type >= 0 && type < count)
            dlg.m_strExpType = dlg.m_ExpTypeNames[static_cast<std::size_t>(type)];
    };
    // The in-situ report titles belong to the integer-load catalogue only.
    h.adjustTitles = [](CQEL_VZIVDoc& doc) {
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return;
        static const char* kSoil = "原位载荷试验-土层";
        static const char* kRock = "原位载荷试验-岩基";
        std::vector<std::string>& titles = frame->m_PrintSetDlg.m_PrintInfo.m_TitleList;
        if (doc.IsVZ6Mode()) {
            for (std::size_t i = titles.size(); i-- > 0;)
                if (titles[i] == kSoil || titles[i] == kRock)
                    titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(i));
            if (const auto& curves = docui::CurveHooks(); curves.updateStyle)
                curves.updateStyle(doc);
            return;
        }
        auto holds = [&](const char* text) {
            for (const std::string& t : titles)
                if (t.find(text) != std::string::npos)
                    return true;
            return false;
        };
        if (!holds(kSoil))
            titles.insert(
                titles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(7, titles.size())), kSoil);
        if (!holds(kRock))
            titles.insert(
                titles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, titles.size())), kRock);
    };
}

// The view's edits go into the document's undo history; its alarms sound the tone of the
// alarm-sound settings.
void installViewHooks() {
    view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& doc, int nKind) { return doc.SaveUndo(nKind); };
    view::SetAlarmSoundSource([] {
        const CWarningDlg& settings = AlarmSettings();
        return view::AlarmSound{settings.m_nFreq1, settings.m_nDelay1, settings.m_nMode};
    });
    // The tone plays on its own thread: a blinking lamp never waits for the sound card.
    // The curves take their style and page numbering from the main frame's print settings.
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
    view::SetBeeper([](int frequency, int ms) {
        std::thread([frequency, ms] { alarmsound::Beep(frequency, ms); }).detach();
    });
}

// The exports of the report libraries, reached by the shell's commands.
void installReportHooks() {
    CQEL_VZIVApp::GetReportHooks().outputToExcel = [](CQEL_VZIVDoc& doc) { return doc.OutputToExcel(); };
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
    excel.startProgress = [](int budget) {
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->StartProgress(budget);
    };
    excel.stopProgress = [] {
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->StopProgress();
    };
    // Report mode with a display: the run's output-settings dialog for the first file that opens.
    CQEL_VZIVApp::GetReportHooks().printSettings = [](CQEL_VZIVDoc& doc, int& nCheckTime, int& nCheckP,
                                                      int(&jack)[8]) {
        // One dialog serves the run: the main frame's, which the report views point at.
        CMainFrame* frame = theApp.GetMainFrame();
        if (!frame)
            return false;
        CPrintSetDlg* dlg = &frame->m_PrintSetDlg;
        dlg->SetDoc(&doc);
        if (dlg->DoModal() != IDOK)
            return false;
        const PrintInfo_Struct& p = dlg->m_PrintInfo;
        nCheckTime = p.m_PrintDetailTableDetailTime;
        nCheckP = p.m_PrintDetailTablePressure;
        for (int j = 0; j < 8; ++j)
            jack[j] = p.m_PrintJackLoad[j];
        return true;
    };
    InstallWordReport();
    // The reports read the test view through its adapter; the report mode builds window-less
    // views.
    view::InstallReportAdapter();
    CQEL_VZIVApp::GetReportHooks().outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) {
        return doc.OutputToWord(path);
    };
    WordReportHooks& word = GetWordReportHooks();
    word.startProgress = excel.startProgress;
    word.stopProgress = excel.stopProgress;
    word.openDocument = [](const std::string& path) {
        platform::shell::OpenPath(QString::fromStdString(path));
    };
}
} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer startTimer;
    startTimer.start();
    platform::KeepFreedHeapForReuse();
    chooseReportPlatform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QEL_VZIV");
    QApplication::setApplicationName("QEL_VZIV");
    // An instance started by a restart waits until the previous one has gone, before it takes
    // files, ports or settings.
    if (!platform::shell::WaitForPreviousInstance())
        return 1;
    resources::RegisterAll();
    installReportHooks();
    installDocumentPrintHooks();
    gprs::Install(); // before documents open: their upload commands come with them

    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!theApp.InitInstance(args))
        return theApp.ExitInstance(theApp.m_nExitCode);
    CMainFrame* frame = theApp.GetMainFrame();
    execution::InstallIntoProgram();
    view::InstallIntoProgram();
    installViewHooks();
    installTerminationHandler(frame);
    qInfo("main window shown (%lld ms)", static_cast<long long>(startTimer.elapsed()));
    platform::text::OpenConverters(); // the first file read on this thread converts its texts
    const int code = QApplication::exec();
    return theApp.ExitInstance(code);
}
