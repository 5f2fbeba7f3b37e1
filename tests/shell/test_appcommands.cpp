// Application commands and the report-mode export loop, in process with scripted answers.
#include "shell_fixture.h"

#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "shell/aboutdlg.h"
#include "shell/hyperlink.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qelcommandline.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>

namespace {

// Runs every test against the one global theApp, started afresh in SetUp and closed in TearDown.
// Whatever a test changes in the application or in the static hooks outlives the test body, so it
// has to be put back here or by the test itself.
class CommandTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // New documents here are blank: the new-test wizard has its own tests.
        CMultiDocTemplate::GetHooks().newDocument = [](CQEL_VZIVDoc&) { return true; };
        // InitInstance gets an empty argument list, so the application starts as it would without
        // a file or a report switch.
        ASSERT_TRUE(theApp.InitInstance({}));
    }
    // The hooks hold lambdas that capture locals of the finished test body by reference, so they
    // are dropped before ExitInstance can run any closing code. The node table goes too, because
    // an entry may still point at a document. The clock, g_bNetworked, the print hooks and the
    // link opener are not reset here; a test that changes one restores it itself.
    void TearDown() override {
        CQEL_VZIVApp::GetReportHooks() = {};
        CMultiDocTemplate::GetHooks().openDocument = {};
        CMultiDocTemplate::GetHooks().newDocument = {};
        theApp.m_NodeTable.clear();
        theApp.m_bInteractive = 1;
        theApp.ExitInstance();
        ShellTest::TearDown();
    }
    // An empty path asks the template for a new document instead of opening a file, so the
    // newDocument hook from SetUp answers.
    CQEL_VZIVDoc* NewDoc() { return theApp.m_pDocTemplate->OpenDocumentFile(QString()); }
};

} // namespace

TEST(CommandLine, SwitchesAndParameters) {
    // A switch sets the mode even when parameters are missing: "-report l.txt" gives mode 7 and a
    // list file, yet IsReportMode stays false because there is no output folder. Mode 8 takes one
    // parameter more, so its folder is the fourth argument. Switches are case-sensitive, so
    // "/Report" falls through to the file-open case with mode -2.
    const struct {
        QStringList args;
        bool report;
        int mode;
        std::string list, out;
        int shell;
    } cases[] = {
        {{"-report", "l.txt", "out"}, true, 7, "l.txt", "out", CQELCommandLineInfo::FileNew},
        {{"/report", "l.txt", "out"}, true, 7, "l.txt", "out", CQELCommandLineInfo::FileNew},
        {{"/projectreport", "l.txt", "a", "b"}, true, 8, "l.txt", "b", CQELCommandLineInfo::FileNew},
        {{"/Report", "l.txt", "out"}, false, -2, "", "", CQELCommandLineInfo::FileOpen},
        {{"-report", "l.txt"}, false, 7, "l.txt", "", CQELCommandLineInfo::FileNew},
        {{"/home/user/p1.org"}, false, -2, "", "", CQELCommandLineInfo::FileOpen},
        {{}, false, -2, "", "", CQELCommandLineInfo::FileNew},
    };
    for (const auto& c : cases) {
        CQELCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.IsReportMode(), c.report) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_nReportMode, c.mode);
        EXPECT_EQ(info.m_strListFile, c.list);
        EXPECT_EQ(info.m_strOutputDir, c.out);
        EXPECT_EQ(info.m_nShellCommand, c.shell) << c.args.join(' ').toStdString();
    }
    // An absolute path starts with the same slash as a switch, so the parser has to keep an
    // unknown word whole, slash included, as the file name.
    CQELCommandLineInfo file;
    file.Parse({"/home/user/p1.org"});
    EXPECT_EQ(file.m_strFileName, "/home/user/p1.org");
}

TEST_F(CommandTest, NextDocumentActivatesTheOtherAndBack) {
    CQEL_VZIVDoc* a = NewDoc();
    CQEL_VZIVDoc* b = NewDoc();
    ASSERT_TRUE(a && b);
    // The document made last is the active one. With two open, each OnNextDocument call swaps
    // them, so two calls lead back to b.
    EXPECT_EQ(theApp.GetActiveDocument(), b);
    theApp.OnNextDocument();
    EXPECT_EQ(theApp.GetActiveDocument(), a);
    theApp.OnNextDocument();
    EXPECT_EQ(theApp.GetActiveDocument(), b);
}

TEST_F(CommandTest, ExportOfOneOrAllDocumentsAndTheCompletionMessage) {
    std::vector<CQEL_VZIVDoc*> exported;
    bool fail = false;
    // Stands in for the real export and records the order of the documents. fail is captured by
    // reference, so the last block can switch the result without installing the hook again.
    CQEL_VZIVApp::GetReportHooks().outputToExcel = [&](CQEL_VZIVDoc& d) {
        exported.push_back(&d);
        return !fail;
    };
    CQEL_VZIVDoc* a = NewDoc();
    {
        // No answer is queued, because a single document is exported with neither the batch
        // question nor the completion message.
        ScriptedUi ui;
        theApp.OnExportExcel();
        EXPECT_EQ(exported, std::vector<CQEL_VZIVDoc*>{a});
        EXPECT_TRUE(ui.Texts().isEmpty()) << "one document: no message";
    }
    CQEL_VZIVDoc* b = NewDoc();
    exported.clear();
    {
        ScriptedUi ui;
        // The answers are queued in the order the boxes appear: No to the batch question, then OK
        // to the completion message.
        ui.Box(IDNO);
        ui.Box(IDOK);
        theApp.OnExportExcel();
        EXPECT_EQ(exported, std::vector<CQEL_VZIVDoc*>{b}) << "No: the active document only";
        EXPECT_EQ(ui.Texts(), (QStringList{"是否批量输出?", "报告导出完成!"}));
    }
    exported.clear();
    {
        ScriptedUi ui;
        // One answer is enough here, since a failed export leaves out the completion message.
        ui.Box(IDYES);
        fail = true;
        theApp.OnExportExcel();
        // The hook already fails for a, and b is exported all the same: one failure does not end
        // the batch.
        EXPECT_EQ(exported, (std::vector<CQEL_VZIVDoc*>{a, b}));
        EXPECT_EQ(ui.Texts(), QStringList{"是否批量输出?"}) << "no completion message after a failure";
    }
}

TEST_F(CommandTest, ManualRecordMakesANewDocumentAndItsFlagServesThatDocumentOnly) {
    theApp.OnManualRecord();
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 1u);
    // The fixture's newDocument hook ignores the flag, so its return to 0 cannot depend on the
    // hook having used it.
    EXPECT_EQ(theApp.m_bManualRecord, 0) << "whether or not the new document took it, the next File > New is a box test";
}

TEST_F(CommandTest, RecoverProjectBindsTheChosenNodeOnlyWhenAFileOpened) {
    // Two free nodes, and the dialog below picks the second. A command that simply took the first
    // entry would bind 0x12 and fail the checks at the end.
    theApp.m_NodeTable = {{0x12, 0x00ABCDEF, 0, nullptr}, {0x07, 0x1234, 0, nullptr}};
    auto& hooks = CQEL_VZIVApp::GetReportHooks();
    // Plays the node dialog: the chosen address goes back through the reference, and true means it
    // was confirmed.
    hooks.recoverNetDialog = [](int& addr) {
        addr = 0x07;
        return true;
    };
    // An empty path is how a cancelled file dialog looks to the command. The node has already been
    // chosen by then, so the state must come back to 0.
    hooks.chooseOpenFile = [] { return QString(); };
    theApp.OnRecoverProject();
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty()) << "cancelled file dialog binds nothing";
    EXPECT_EQ(theApp.m_nRecoverState, 0);

    // The state is sampled inside the open hook, while the file is being opened. A -1 left at the
    // end would mean that the hook did not run at all.
    int stateWhileOpening = -1;
    CMultiDocTemplate::GetHooks().openDocument = [&](CQEL_VZIVDoc&, const QString&) {
        stateWhileOpening = theApp.m_nRecoverState;
        return true;
    };
    hooks.chooseOpenFile = [] { return QStringLiteral("/tmp/p1.org"); };
    theApp.OnRecoverProject();
    ASSERT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 1u);
    const CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->GetDocuments().front();
    EXPECT_EQ(stateWhileOpening, 1);
    EXPECT_EQ(doc->m_nNodeAddr, 0x07);
    // The device number is written in hexadecimal, padded to eight digits, so 0x1234 becomes
    // "00001234". The address is padded to two digits.
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceId, "00001234");
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceIp, "07");
}

TEST_F(CommandTest, AboutBoxShowsDialog100WithItsLink) {
    // Replaces the opener so that following the link cannot start a browser.
    CHyperLink::SetUrlOpener([](const QString&) { return true; });
    ScriptedUi ui;
    QString link, maker;
    bool iconShown = false;
    // Runs while the box is open. The values are copied into locals and compared after OnAppAbout
    // has returned.
    ui.Dialog([&](CDialog& dlg) {
        auto* about = dynamic_cast<CAboutDlg*>(&dlg);
        ASSERT_NE(about, nullptr);
        ASSERT_NE(about->m_HyperLink, nullptr);
        link = about->m_HyperLink->m_strURL;
        maker = dlg.GetDlgItemText(1361);
        auto* picture = qobject_cast<QLabel*>(dlg.GetDlgItem(1364)->widget());
        ASSERT_NE(picture, nullptr);
        iconShown = !picture->pixmap().isNull();
        // Saves a picture of the whole window, frame widget included, to the temporary folder for
        // viewing by eye; no check depends on it.
        QWidget* window = dlg.GetDlgItem(IDOK)->widget()->window();
        window->grab().save(QDir::temp().filePath("qel_about_dialog.png"));
        // Closing the box comes last, because everything above reads controls of the open dialog.
        dlg.GetDlgItem(IDOK)->Click();
    });
    theApp.OnAppAbout();
    EXPECT_TRUE(link.startsWith("https://")) << link.toStdString();
    EXPECT_EQ(maker, "QEL 静载分析软件开发组");
    EXPECT_TRUE(iconShown) << "the program's icon is not in the box";
    CHyperLink::SetUrlOpener({});
}

TEST_F(CommandTest, ReportModeLoopOverwriteSafeNamesAndPrintSettings) {
    theApp.m_bInteractive = 0;
    const QString out = m_dir.filePath("out");
    // Test files: a text file holding the test number; "bad" cannot be opened.
    CMultiDocTemplate::GetHooks().openDocument = [](CQEL_VZIVDoc& d, const QString& path) {
        QFile f(path);
        if (path.contains("bad") || !f.open(QIODevice::ReadOnly))
            return false;
        // The file's content becomes the test number, from which the report's name is built, so
        // each file made below decides its own report name.
        d.m_InitSetDlg.m_strPileNo = f.readAll().trimmed().toStdString();
        return true;
    };
    std::vector<std::string> written;
    auto& hooks = CQEL_VZIVApp::GetReportHooks();
    hooks.outputToWord = [&](CQEL_VZIVDoc& d, const std::string& path) {
        EXPECT_EQ(theApp.m_CommonFunc.m_pReportDoc, &d);
        QFile f(QString::fromStdString(path));
        // A real file is written, because the second export below has to find this report already
        // on disk.
        f.open(QIODevice::WriteOnly);
        f.write("new");
        written.push_back(path);
        return true;
    };
    int dialogs = 0;
    const CQEL_VZIVDoc* asked = nullptr; // the document the settings dialog was shown for
    // Answers with values that can be told apart later: t turns up as m_CheckTime 0, and the
    // non-zero jack[2] as the flag m_bExtraPressureShown[2] equal to 1.
    hooks.printSettings = [&](CQEL_VZIVDoc& d, int& t, int& p, int(&jack)[8]) {
        ++dialogs;
        asked = &d;
        t = 0;
        p = 1;
        jack[2] = 5;
        return true;
    };
    // Starts at -1 and not at 0, since 0 is the value expected from the dialog. The same -1 lets
    // the save hook record just the first matching save.
    int savedCheckTime = -1;
    uint8_t savedJack = 0;
    docui::PrintHooks().saveSections = [&](CQEL_VZIVDoc& d, const std::string&) {
        // The first save of the document the dialog was shown for is the one after the dialog
        // (the temporary documents that read the project names save theirs when they close).
        if (savedCheckTime != -1 || &d != asked)
            return;
        savedCheckTime = d.m_DataSetDlg.m_CheckTime;
        savedJack = d.m_bExtraPressureShown[2];
    };
    // Leaving the lambda closes the file and so flushes it, which has to happen before the export
    // reads it.
    const auto makeFile = [&](const QString& name, const QByteArray& number) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(number);
        return f.fileName().toStdString();
    };
    const std::string good1 = makeFile("good1.org", "101"), bad = makeFile("bad.org", "x"),
                      evil = makeFile("evil.org", "../../x");
    // Report names carry the time down to the second. A clock held at 08:05:09 makes them
    // predictable (20230301080509) and lets the second export meet the same name again.
    platform::InstallClock(
        std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2023, 3, 1), QTime(8, 5, 9))));
    std::vector<std::string> shownFolders;
    hooks.openFolder = [&](const std::string& f) { shownFolders.push_back(f); };

    ScriptedUi ui;
    const bool ok = theApp.ExportReportFiles(1, {good1, bad, evil}, out.toStdString());
    // One file that cannot be opened makes the whole result false, but the loop goes on: evil
    // comes after bad in the list and still gets its report.
    EXPECT_FALSE(ok) << "the damaged file got no report";
    // The print settings are asked for once for the whole run, not once for each file.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(savedCheckTime, 0);
    EXPECT_EQ(savedJack, 1);
    // Hidden files are listed as well, so a report whose name began with a dot would be noticed.
    QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // The number "../../x" may not lead out of the folder: its slashes end up as underscores and
    // its leading dots are gone, which leaves "_.._x".
    EXPECT_EQ(files, (QStringList{"101_20230301080509.docx", "_.._x_20230301080509.docx"}));
    EXPECT_EQ(shownFolders, std::vector<std::string>{out.toStdString()});

    // The same second again: the existing report is kept when the answer is No.
    ui.Box(IDNO);
    written.clear();
    // A report kept by the answer No counts as one not made, so the result is false, and the empty
    // list shows that the Word hook was not reached.
    EXPECT_FALSE(theApp.ExportReportFiles(1, {good1}, out.toStdString()));
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(ui.Texts(), QStringList{"文件已存在,是否覆盖文件?"});
    // The clock serves the whole process, so the system clock goes back in for the tests that
    // follow.
    platform::InstallClock(std::make_shared<platform::SystemClock>());
    docui::PrintHooks().saveSections = {};
}

// Retests share a test number: a report this run wrote is never a reason to skip the next one,
// which takes the next free name; a report from before the run keeps its name and content.
TEST_F(CommandTest, ReportModeRetestsOfOneRunTakeTheNextFreeName) {
    theApp.m_bInteractive = 0;
    const QString out = m_dir.filePath("out");
    // The folder has to exist before the run, because an older report is planted in it below.
    QDir().mkpath(out);
    CMultiDocTemplate::GetHooks().openDocument = [](CQEL_VZIVDoc& d, const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        d.m_InitSetDlg.m_strPileNo = f.readAll().trimmed().toStdString();
        return true;
    };
    // Numbers the reports in the order they are written, so a file's content tells which of the
    // three it is.
    int n = 0;
    auto& hooks = CQEL_VZIVApp::GetReportHooks();
    hooks.outputToWord = [&](CQEL_VZIVDoc&, const std::string& path) {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly);
        f.write("report " + QByteArray::number(++n));
        return true;
    };
    hooks.openFolder = [](const std::string&) {};
    // Returning false plays a cancelled settings dialog; the run still writes its reports.
    hooks.printSettings = [](CQEL_VZIVDoc&, int&, int&, int(&)[8]) { return false; };
    std::vector<std::string> list;
    for (const char* name : {"a.org", "b.org", "c.org"}) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("202");
        list.push_back(f.fileName().toStdString());
    }
    // Occupies the name the second report would otherwise take.
    QFile older(out + "/202_20230301080509_2.docx");
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older report");
    older.close();
    platform::InstallClock(
        std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2023, 3, 1), QTime(8, 5, 9))));
    ScriptedUi ui;
    EXPECT_TRUE(theApp.ExportReportFiles(1, list, out.toStdString())) << "every file got its report";
    EXPECT_TRUE(ui.Texts().isEmpty()) << "no overwrite question: " << ui.Texts().join('|').toStdString();
    const auto content = [&](const QString& name) {
        QFile f(out + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    // All three files carry the number 202 and the same second. The first report gets the plain
    // name; the second finds that taken by this run and _2 by the older file, so it becomes _3;
    // the third becomes _4.
    EXPECT_EQ(content("202_20230301080509.docx"), "report 1");
    EXPECT_EQ(content("202_20230301080509_2.docx"), "older report");
    EXPECT_EQ(content("202_20230301080509_3.docx"), "report 2");
    EXPECT_EQ(content("202_20230301080509_4.docx"), "report 3");
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4);
    platform::InstallClock(std::make_shared<platform::SystemClock>());
}

TEST_F(CommandTest, CommandsEnabledByTheNetworkAndTheOpenDocuments) {
    // Asks one update handler for its verdict. Each call uses a new CTestCmdUI, so no enabled
    // state is carried over from the call before.
    const auto enabled = [](void (CQEL_VZIVApp::*handler)(platform::CCmdUI*)) {
        platform::CTestCmdUI ui;
        (theApp.*handler)(&ui);
        return ui.m_bEnabled;
    };
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateFileNew));
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateRecoverProject));
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateOutputSettings));
    // One node without a document is enough for recovering a project and for the output settings,
    // while File > New also needs g_bNetworked.
    theApp.m_NodeTable = {{0x12, 1, 0, nullptr}};
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateFileNew)) << "not networked yet";
    EXPECT_TRUE(enabled(&CQEL_VZIVApp::OnUpdateRecoverProject));
    EXPECT_TRUE(enabled(&CQEL_VZIVApp::OnUpdateOutputSettings));
    g_bNetworked = 1;
    EXPECT_TRUE(enabled(&CQEL_VZIVApp::OnUpdateFileNew));
    CQEL_VZIVDoc* doc = NewDoc();
    // Binding the only node leaves none free, which disables both New and Recover although the
    // network is still up.
    theApp.m_NodeTable[0].m_pDoc = doc;
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateFileNew)) << "no free data box";
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateRecoverProject));
    EXPECT_FALSE(enabled(&CQEL_VZIVApp::OnUpdateNextDocument));
    NewDoc();
    EXPECT_TRUE(enabled(&CQEL_VZIVApp::OnUpdateNextDocument));
    // This global is not reset by TearDown, so a 1 left here would reach later tests.
    g_bNetworked = 0;
}
