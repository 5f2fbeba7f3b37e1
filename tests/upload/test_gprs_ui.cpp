// The upload's dialogs (169, 171, 2044), the registration with the supervision server and the
// hand-over of a report to the report platform's upload program.
#include "document/qel_vzivdoc.h"
#include "gprs_fixture.h"
#include "platform/core/profile.h"
#include "platform/core/secret.h"
#include "platform/ui/command.h"
#include "scripted.h"
#include "shell/mainframe.h"
#include "upload/gprsport.h"
#include "upload/gprssender.h"
#include "upload/gprsupload.h"
#include "upload/uploadfiledlg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

// Pictures of the dialogs for a person to look at (the system's temporary folder).
void Grab(CDialog& dlg, const char* name) {
    // A dialog without a window gives no picture, and the result of save() is ignored, so a
    // picture that cannot be written does not fail a test.
    if (QWidget* w = dlg.GetSafeHwnd())
        w->grab().save(QDir("/tmp").exists() ? QDir("/tmp").filePath(QString::fromUtf8(name))
                                             : QDir::temp().filePath(QString::fromUtf8(name)));
}

// Sends a command's state query through the document's command target and returns what the handler
// left in the CTestCmdUI, so a test sees the same enabling rule as the menu without having one.
bool Enabled(CQEL_VZIVDoc& doc, unsigned id) {
    platform::CTestCmdUI ui(id);
    gprs::DocumentTarget(doc, nullptr)->OnCmdMsg(id, &ui);
    return ui.m_bEnabled;
}

// A program folder of the test's own, so the installation's Config.ini is the test's.
struct HomeDir {
    QTemporaryDir dir;
    // Read by the member initializer, so before the constructor body overwrites the variable;
    // moving this into the body after qputenv would save the new value.
    QByteArray old = qgetenv("QEL_VZIV_HOME");
    HomeDir() { qputenv("QEL_VZIV_HOME", dir.path().toUtf8()); }
    ~HomeDir() {
        // qgetenv gives an empty array both for an unset and for an empty variable; either way the
        // variable is unset here. The body runs before the members are destroyed, so the variable
        // stops naming the folder before the folder is deleted.
        if (old.isEmpty())
            qunsetenv("QEL_VZIV_HOME");
        else
            qputenv("QEL_VZIV_HOME", old);
    }
    std::string Ini() const { return dir.filePath("Config.ini").toStdString(); }
};

TEST(GprsPortDialog, ListsPortsAndAsksForOneWhenEmpty) {
    ScriptedUi ui;
    // The handler plays the user while DoModal runs: OK with an empty port must leave the dialog
    // open, and the second OK, with a port entered, closes it with IDOK.
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetControlIds(), (std::vector<int>{1424, 1011, IDOK, IDCANCEL}));
        EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("GPRS串口号选择"));
        Grab(dlg, "gprs_dialog_169.png");
        dlg.SetDlgItemText(1011, "");
        dlg.GetDlgItem(IDOK)->Click();
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.SetDlgItemText(1011, "/dev/ttyUSB0");
        dlg.GetDlgItem(IDOK)->Click();
    });
    // Answers the one message box, raised by the first OK; the accepted OK shows none, as the
    // single entry in Texts() confirms.
    ui.Box(IDOK);
    CGPRSPort dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPort, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ui.Texts(), QStringList{"请选择串口号"});
}

TEST(GprsRegisterDialog, DefaultsFromTheInstallationAndRequiredFieldsInOrder) {
    HomeDir home;
    {
        // Built while Config.ini has no entries: the text fields are empty and the model alone has
        // a value of its own.
        CGPRSREGISTER empty;
        EXPECT_EQ(empty.m_strEquipmentNo, "");
        EXPECT_EQ(empty.m_strUserName, "");
        EXPECT_EQ(empty.m_strPersonnel, "");
        EXPECT_EQ(empty.m_strSiteAddress, "");
        EXPECT_EQ(empty.m_strModel, "QEL_VZIII");
    }
    // The entries must be written before reg is constructed, because the constructor is what reads
    // them; DoModal comes later and is not needed for the values to appear.
    platform::WritePrivateProfileString("GPRS", "EquipmentNo", "EQ-01", home.Ini());
    platform::WritePrivateProfileString("GPRS", "UserName", "user1", home.Ini());
    platform::WritePrivateProfileString("GPRS", "Personnel", "张三", home.Ini());
    platform::WritePrivateProfileString("GPRS", "SiteAddress", "工地一号", home.Ini());
    CGPRSREGISTER reg;
    EXPECT_EQ(reg.m_strEquipmentNo, "EQ-01");
    EXPECT_EQ(reg.m_strPersonnel, "张三");
    EXPECT_EQ(reg.m_strSiteAddress, "工地一号");
    EXPECT_EQ(reg.m_strUserName, "user1");

    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetControlIds(),
                  (std::vector<int>{1207, 1208, 1209, 1006, 1007, 1008, 1005, 1009, IDOK, IDCANCEL}));
        EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("GPRS注册信息"));
        // Control 1005 exists in the dialog but is hidden, and 1007 is shown but cannot be edited.
        EXPECT_FALSE(dlg.GetDlgItem(1005)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(1007)->IsWindowEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(1007), QStringLiteral("0"));
        Grab(dlg, "gprs_dialog_171.png");
        dlg.SetDlgItemText(1209, "");
        dlg.GetDlgItem(IDOK)->Click(); // site address
        // The site address is still empty from the step before, so two fields are now missing; the
        // box names the equipment number, which shows that it is checked first.
        dlg.SetDlgItemText(1207, "");
        dlg.GetDlgItem(IDOK)->Click(); // equipment number first
        dlg.SetDlgItemText(1207, "EQ-02");
        dlg.SetDlgItemText(1209, "site");
        dlg.GetDlgItem(IDOK)->Click();
    });
    // One answer for each of the two refused OKs. The third OK finds both fields filled and raises
    // no box.
    ui.Box(IDOK);
    ui.Box(IDOK);
    reg.m_dLongitude = 0;
    reg.m_dLatitude = 0;
    EXPECT_EQ(reg.DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), (QStringList{"请输入工地地址", "请输入设备ID"}));
    EXPECT_EQ(reg.m_strEquipmentNo, "EQ-02");
}

// The registration command of a test left with Cancel after an OK refused for an empty field:
// the test's registration data (which every packet carries) are as they were; with OK they are
// the dialog's.
TEST(GprsRegisterCommand, DataChangeOnlyWithOk) {
    HomeDir home;
    // Both runs type the same entries and differ in the last button alone, so any difference in
    // the document comes from that button.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "confirmed" : "cancelled");
        CQEL_VZIVDoc doc;
        doc.m_GPRSRegister.m_strEquipmentNo = "EQ-01";
        doc.m_GPRSRegister.m_strPersonnel = "P";
        doc.m_GPRSRegister.m_strSiteAddress = "S";
        doc.m_GPRSRegister.m_strUserName = "U";
        doc.m_GPRSRegister.m_strModel = "M";
        ScriptedUi ui;
        ui.Dialog([button](CDialog& dlg) {
            dlg.SetDlgItemText(1207, "EQ-99");
            dlg.SetDlgItemText(1209, "");
            dlg.GetDlgItem(IDOK)->Click(); // refused: the site address is empty
            // With the address filled the entries are valid, so in the cancelled run it is the
            // button, not a failed check, that keeps them out of the document.
            dlg.SetDlgItemText(1209, "elsewhere");
            dlg.GetDlgItem(button)->Click();
        });
        ui.Box(IDOK); // "请输入工地地址"
        // Cancel ends the command before the port is looked at, so the second box belongs to the
        // confirmed run.
        if (button == IDOK)
            ui.Box(IDOK); // the GPRS port is not open
        doc.OnGprsRegister();
        EXPECT_EQ(doc.m_GPRSRegister.m_strEquipmentNo, button == IDOK ? "EQ-99" : "EQ-01");
        EXPECT_EQ(doc.m_GPRSRegister.m_strSiteAddress, button == IDOK ? "elsewhere" : "S");
        EXPECT_EQ(doc.m_GPRSRegister.m_strPersonnel, "P");
        // Holds for OK too: the entered data are kept, but with the port closed no registration
        // takes place.
        EXPECT_EQ(doc.m_bGprsRegistered, 0);
    }
}

TEST(GprsFrameCommands, PortOpensTheModemAndStartsOneSendThreadResumeClearsTheSuspension) {
    auto server = std::make_shared<gprssim::Server>();
    auto modem = std::make_shared<gprssim::Modem>(server);
    // Puts the simulated modem behind a pudo-terminal, so the port command opens a real device
    // path, pty.SlavePath(), through CGPRSComm.
    gprssim::PtyModem pty(modem);
    ASSERT_TRUE(pty.Start());
    CMainFrame frame;
    theApp.m_GprsComm = std::make_shared<CGPRSComm>();
    ScriptedUi ui;
    // Queues the answer for the next port dialog. The path is captured by value because the inner
    // handler runs later, inside DoModal, when the argument of choose() is gone.
    auto choose = [&ui](const QString& path) {
        ui.Dialog([path](CDialog& dlg) {
            dlg.SetDlgItemText(1011, path);
            dlg.GetDlgItem(IDOK)->Click();
        });
    };
    choose("/nonexistent/tty");
    ui.Box(IDOK);
    gprs::OnGprsPort(frame);
    EXPECT_EQ(ui.Texts(), QStringList{"打开串口失败"});
    // A port that fails to open leaves the upload off and starts no send thread.
    EXPECT_EQ(g_bGprsOn, 0);
    EXPECT_EQ(theApp.m_hGprsThread, nullptr);

    choose(QString::fromStdString(pty.SlavePath()));
    gprs::OnGprsPort(frame);
    EXPECT_EQ(g_bGprsOn, 1);
    EXPECT_TRUE(theApp.m_GprsComm->IsOpen());
    QThread* thread = theApp.m_hGprsThread;
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->isRunning());
    // Choosing the port a second time must not start another thread: two send threads would walk
    // the same documents over one modem. Comparing the pointer with the first one proves that it
    // was kept.
    choose(QString::fromStdString(pty.SlavePath()));
    gprs::OnGprsPort(frame); // reopens the port, keeps the one thread
    EXPECT_EQ(theApp.m_hGprsThread, thread);
    EXPECT_TRUE(theApp.m_GprsComm->IsOpen());

    platform::CTestCmdUI resume(32924);
    theApp.m_bGprsSuspended = 0;
    frame.OnUpdateGprsResume(&resume);
    EXPECT_FALSE(resume.m_bEnabled);
    theApp.m_bGprsSuspended = 1;
    frame.OnUpdateGprsResume(&resume);
    EXPECT_TRUE(resume.m_bEnabled);
    // Index 4 is the alarm kind the sender posts for a dead link. Resuming has to clear its busy
    // mark together with the suspension.
    theApp.m_bAlarmBusy[4] = 1;
    // The frame reaches the upload through these hooks. They are set for this one call and emptied
    // right after it, so other tests find none installed.
    CMainFrame::GetGprsHooks() = {gprs::OnGprsPort, gprs::OnGprsResume, gprs::ShowGprsIcon};
    frame.OnGprsResume();
    CMainFrame::GetGprsHooks() = {};
    EXPECT_EQ(theApp.m_bGprsSuspended, 0);
    EXPECT_EQ(theApp.m_bAlarmBusy[4], 0);

    // The application keeps the thread as a plain QThread pointer; the cast is needed to reach
    // Shutdown().
    auto* sendThread = static_cast<gprs::CGprsSendThread*>(thread);
    // The thread must have stopped before it is deleted, since Qt aborts the program when a
    // running QThread is destroyed. The globals are reset afterwards so that no later test finds a
    // dangling thread pointer or an open port.
    sendThread->Shutdown();
    delete sendThread;
    theApp.m_hGprsThread = nullptr;
    theApp.m_GprsComm.reset();
    g_bGprsOn = 0;
}

// Adds to the simulated link a document whose registration fields are filled, so the dialog can be
// confirmed unchanged with a plain IDOK.
struct Registration : GprsLinkFixture {
    CQEL_VZIVDoc doc;
    void SetUp() override {
        GprsLinkFixture::SetUp();
        doc.m_InitSetDlg.m_strDeviceId = "0000ABCD";
        doc.m_InitSetDlg.m_strPileNo = "1-1";
        doc.m_GPRSRegister.m_strEquipmentNo = "EQ-01";
        doc.m_GPRSRegister.m_strUserName = "user1";
        doc.m_GPRSRegister.m_strPersonnel = "p";
        doc.m_GPRSRegister.m_strSiteAddress = "site";
        // The fixture brings its own link, so the port command is not run here and the flag it
        // would set is set by hand.
        g_bGprsOn = 1;
    }
    void TearDown() override {
        g_bGprsOn = 0;
        theApp.m_nLanguage = 0;
        GprsLinkFixture::TearDown();
    }
};

TEST_F(Registration, AcceptedRegistersAndDisablesTheCommand) {
    // The command depends on two conditions: the upload must be on, and the test must not be
    // registered yet. The first is checked here, the second at the end of the test.
    g_bGprsOn = 0;
    EXPECT_FALSE(Enabled(doc, 32921));
    g_bGprsOn = 1;
    EXPECT_TRUE(Enabled(doc, 32921));
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    doc.OnGprsRegister();
    EXPECT_EQ(ui.Texts(), QStringList{"注册成功!"});
    EXPECT_EQ(doc.m_bGprsRegistered, 1);
    EXPECT_EQ(server->Test("EQ-01", "1-1").nRegistrations, 1);
    EXPECT_FALSE(Enabled(doc, 32921));
}

TEST_F(Registration, RefusalsAndSilenceShowTheirMessages) {
    struct Case {
        const char* reply; // "" silent
        int language;
        QString text;
    };
    // The same code E03 is shown in both languages. "OK " is not the accepting reply, so it is
    // reported as an unknown error, and an unanswered packet gets the message about server and
    // modem.
    const Case cases[] = {
        {"E03", 0, "注册失败,错误信息:设备不存在"},
        {"E03", 1, "Registration failure, error message:The equipment is not exist"},
        {"OK ", 0, "注册失败,错误信息:未知异常"},
        {"", 0, "注册失败,请检查服务器以及通信模块!"},
    };
    for (const Case& c : cases) {
        theApp.m_nLanguage = c.language;
        // Set anew in every round, because the document, server and fault outlive the loop body;
        // without this a silent round would also silence a case added after it.
        server->SetFault(*c.reply ? gprssim::Server::Fault::None : gprssim::Server::Fault::Silent);
        if (*c.reply)
            server->QueueReply(c.reply);
        ScriptedUi ui;
        ui.Dialog(IDOK);
        ui.Box(IDOK);
        doc.OnGprsRegister();
        EXPECT_EQ(ui.Texts(), QStringList{c.text});
        EXPECT_EQ(doc.m_bGprsRegistered, 0);
        // A failed registration leaves the command enabled, so the user can try again.
        EXPECT_TRUE(Enabled(doc, 32921));
    }
}

TEST_F(Registration, PortNotOpenAndCancel) {
    ScriptedUi ui;
    // The port is still open here and no box is queued: Cancel ends the command without a message.
    // The second call confirms the dialog with the port closed.
    ui.Dialog(IDCANCEL);
    doc.OnGprsRegister();
    theApp.m_GprsComm->Close();
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    doc.OnGprsRegister();
    EXPECT_EQ(ui.Texts(), QStringList{"请先打开GPRS串口号"});
    // Neither call put a packet on the link, so the port check comes before anything is sent.
    EXPECT_EQ(server->PacketCount(), 0);
}

TEST_F(Registration, RefusedRecoveryGoesOnFromTheNewestRowWithoutAStart) {
    doc.m_bRecovery = 1;
    doc.m_bLiveTest = 1;
    doc.m_bStartConfirmed = 1;
    doc.m_bTestStarted = 1;
    // Twelve rows, indexes 0 to 11, one minute apart from 09:00:00 to 09:11:00.
    for (int i = 0; i < 12; ++i) {
        Data_Struct r;
        r.m_strTime = QTime(9, 0, 0).addSecs(60 * i).toString("HH:mm:ss").toStdString();
        doc.m_TestData.m_vData.push_back(r);
    }
    doc.m_SavedData.m_vLog.resize(3);
    // The server answers E09, a pile number it already has. For a recovered test this becomes a
    // question instead of a plain refusal, and IDYES chooses to go on.
    server->QueueReply("E09");
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ui.Box(IDYES);
    doc.OnGprsRegister();
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_EQ(ui.Texts()[0],
              QStringLiteral("注册失败,错误信息:桩号重复。该文件是恢复文件，是否仍然继续发送GPRS包？"));
    // Shown() lists dialogs as well as boxes, so the dialogs are skipped and the caption is
    // checked on the question.
    for (const auto& shown : ui.Shown())
        if (!shown.isDialog) {
            EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        }
    EXPECT_EQ(doc.m_bGprsRegistered, 1);
    // The position is an index: with 12 rows the newest is 11. Since it is no longer -1 the start
    // packet is not due, and rows 0 to 10 count as done. The log position is a count, so 3 entries
    // give 3.
    EXPECT_EQ(doc.m_nGprsRow, 11);
    EXPECT_EQ(doc.m_nGprsLog, 3);
    // The continued test: row 12 goes as provisional, never the start or the old log entries.
    struct One : gprs::DocumentSource {
        CQEL_VZIVDoc* d;
        std::vector<int> Serials() override { return {d->m_nDocSerial}; }
        // Ignores the serial because there is a single document, and takes no lock because the
        // sender is stepped on the test's own thread.
        bool With(int, const std::function<void(CQEL_VZIVDoc&)>& fn) override {
            fn(*d);
            return true;
        }
    };
    auto source = std::make_shared<One>();
    source->d = &doc;
    gprs::CGprsSender sender(source);
    sender.StepDocument(doc.m_nDocSerial);
    // 15 is the refused registration, which the server still counts, and 12 is the reading. There
    // is no 11 (start) and no 13 (log entry).
    EXPECT_EQ(server->Kinds(), (std::vector<int>{15, 12}));
    EXPECT_EQ(server->Test("EQ-01", "1-1").nProvisional, 1);
}

struct Upload : ::testing::Test {
    HomeDir home;
    QTemporaryDir tmp;
    // Taken when the fixture is constructed, before SetUp points TMPDIR elsewhere.
    QString outDir, oldTmp = qEnvironmentVariable("TMPDIR");
    CQEL_VZIVDoc doc;
    std::string wordPath;

    void SetUp() override {
        // A temporary folder whose path holds blanks.
        outDir = tmp.filePath("out");
        QDir().mkpath(outDir);
        QDir().mkpath(tmp.filePath("with blank"));
        qputenv("TMPDIR", tmp.filePath("with blank").toUtf8());
        qputenv("QEL_UPLOAD_OUT", outDir.toUtf8());
        // A stand-in for the platform's upload program: records its arguments and its input.
        const QString script = tmp.filePath("uploader.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes each argument on its own line; the quoted "$@" keeps an argument with blanks,
        // such as "user one", in one piece. Standard input goes to a second file, and the exit
        // code is QEL_UPLOAD_CODE, or 0 when that is unset.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$QEL_UPLOAD_OUT/args\"\n"
                "cat > \"$QEL_UPLOAD_OUT/stdin\"\nexit ${QEL_UPLOAD_CODE:-0}\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::WritePrivateProfileString("Upload", "Program", script.toStdString(), home.Ini());
        doc.m_DataSetDlg.m_fMaxLoad = 1000.0f;
        // Replaces the report export with a four-byte file and notes its path. An empty wordPath
        // therefore tells a test that no export was started.
        CQEL_VZIVDoc::GetHooks().outputToWord = [this](CQEL_VZIVDoc&, const std::string& path) {
            wordPath = path;
            QFile out(QString::fromStdString(path));
            return out.open(QIODevice::WriteOnly) && out.write("docx") == 4;
        };
    }
    void TearDown() override {
        // The hook is shared by all documents and captures this fixture, so leaving it set would
        // let a later export call into a destroyed object.
        CQEL_VZIVDoc::GetHooks().outputToWord = nullptr;
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp.toUtf8());
        qunsetenv("QEL_UPLOAD_OUT");
        qunsetenv("QEL_UPLOAD_CODE");
        theApp.m_nLanguage = 0;
    }
    // The returned handler keeps the bare pointer, so the password must outlive the dialog; the
    // callers pass string literals.
    static std::function<void(CDialog&)> Fill(const char* password) {
        return [password](CDialog& dlg) {
            dlg.SetDlgItemText(1341, "user one");
            dlg.SetDlgItemText(1342, password);
            dlg.SetDlgItemText(1065, "20240307");
            dlg.GetDlgItem(IDOK)->Click();
        };
    }
    // A file that was never written reads as an empty string, just like an empty one.
    QString Read(const char* name) const {
        QFile f(QDir(outDir).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(Upload, ArgumentsAsAListAndThePasswordOnlyOnStandardInput) {
    for (int language : {0, 1}) {
        theApp.m_nLanguage = language;
        ScriptedUi ui;
        // The blank, quote and semicolon would be split or interpreted by a shell; arriving
        // unchanged, they show that none stands in between.
        ui.Dialog(Fill("pw 'x; secret"));
        doc.OnUploadReport();
        EXPECT_TRUE(ui.Texts().isEmpty());
        const QString report = QString::fromStdString(wordPath);
        EXPECT_TRUE(report.endsWith("/TestTemp.docx"));
        EXPECT_TRUE(report.contains("with blank"));
        // The second argument is a plain "-"; the password itself comes in on standard input,
        // ended by a newline. "1000" is the maximum load set in SetUp.
        const QStringList expected = {"user one", "-",    report,
                                      "20240307", "1000", language ? "qualified" : "合格"};
        EXPECT_EQ(Read("args"), expected.join('\n') + '\n');
        EXPECT_EQ(Read("stdin"), QStringLiteral("pw 'x; secret\n"));
        EXPECT_FALSE(Read("args").contains("secret"));
    }
}

// The password is held only while it is needed: the field is emptied once it is read, the
// process writes no core dump while the dialog is open, and what the upload program writes on
// its standard error never reaches this program's error output (which may be logged).
TEST_F(Upload, ThePasswordLeavesTheFieldAndNoDumpOrErrorOutputCarriesIt) {
    const QString script = tmp.filePath("uploader.sh");
    {
        // The inner block closes the file, so the script is completely written before it is run.
        // Rewriting the existing file keeps the execute permission given in SetUp.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\nread -r pw\nprintf '%s\\n' \"$pw\" > \"$QEL_UPLOAD_OUT/stdin\"\n"
                "printf 'bad password %s\\n' \"$pw\" >&2\nexit 0\n");
    }
    // The state to return to: without it the check after the upload could not tell a restored
    // setting from one that was off all along.
    ASSERT_TRUE(platform::secret::Dumpable());
    // Starts as true so that the test fails if the export hook, which samples the state while the
    // dialog is open, never runs.
    bool dumpableDuringExport = true;
    CQEL_VZIVDoc::GetHooks().outputToWord = [&](CQEL_VZIVDoc&, const std::string& path) {
        dumpableDuringExport = platform::secret::Dumpable();
        QFile out(QString::fromStdString(path));
        return out.open(QIODevice::WriteOnly) && out.write("docx") == 4;
    };
    // Starts with a text that is not empty, so an emptied field cannot be confused with a handler
    // that did not run.
    QString fieldAfterOk = QStringLiteral("not read");
    ScriptedUi ui;
    ui.Dialog([&](CDialog& dlg) {
        Fill("s3cret-pw")(dlg);
        fieldAfterOk = dlg.GetDlgItemText(1342);
    });
    // This program's standard error goes to a file while the upload runs.
    QTemporaryFile err;
    ASSERT_TRUE(err.open());
    // Flushes what is already buffered to the old destination before the descriptor is switched;
    // the flush before switching back likewise puts the captured text into the file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(err.handle(), STDERR_FILENO);
    doc.OnUploadReport();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_TRUE(ui.Texts().isEmpty());
    EXPECT_EQ(Read("stdin"), QStringLiteral("s3cret-pw\n"));
    EXPECT_FALSE(dumpableDuringExport);
    EXPECT_TRUE(platform::secret::Dumpable());
    EXPECT_EQ(fieldAfterOk, QString());
    // The duplicated descriptor shares its file position with err, so anything written left it at
    // the end; without going back to 0 the check would read nothing.
    err.seek(0);
    EXPECT_FALSE(err.readAll().contains("s3cret")) << "the program's error output carried the password";
}

TEST_F(Upload, DialogChecksItsFieldsAndStaysOpen) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetControlIds(), (std::vector<int>{1341, 1342, 1065, 1343, IDOK, IDCANCEL}));
        EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("分析结果报告上传"));
        EXPECT_EQ(dlg.GetDlgItemText(1343), QStringLiteral("合格"));
        EXPECT_EQ(dlg.GetDlgItemText(1342), QString());
        dlg.SetDlgItemText(1341, "user1");
        dlg.SetDlgItemText(1065, "1234");
        dlg.SetDlgItemText(1342, "hidden");
        Grab(dlg, "gprs_dialog_2044.png");
        // The password typed for the picture is removed again, so the OK that follows meets an
        // empty field and is refused.
        dlg.SetDlgItemText(1342, "");
        dlg.GetDlgItem(IDOK)->Click();
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.GetDlgItemText(1341), QStringLiteral("user1"));
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    doc.OnUploadReport();
    EXPECT_EQ(ui.Texts(), QStringList{"密码为空!请重新输入!"});
    EXPECT_TRUE(wordPath.empty());
}

TEST_F(Upload, FailureIsReported) {
    // The script inherits this variable and exits with 1, which has to reach the user as a failed
    // upload.
    qputenv("QEL_UPLOAD_CODE", "1");
    ScriptedUi ui;
    ui.Dialog(Fill("pw"));
    ui.Box(IDOK);
    doc.OnUploadReport();
    EXPECT_EQ(ui.Texts(), QStringList{"上传失败！"});
}

// Without the upload program the message names the program looked for; nothing is written and
// the dialog stays open with what was typed, to be sent once the program is in place.
TEST_F(Upload, MissingProgramIsNamedAndTheDialogKeepsItsEntries) {
    const QString missing = tmp.filePath("missing.exe");
    platform::WritePrivateProfileString("Upload", "Program", missing.toStdString(), home.Ini());
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        // Fill ends with a click on OK. The box about the program is answered during that click,
        // and control comes back here with the dialog still open.
        Fill("pw")(dlg);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("分析结果报告上传"));
        EXPECT_EQ(dlg.GetDlgItemText(1341), QStringLiteral("user one"));
        // The password stays in the field here, unlike in an upload that goes ahead, so the user
        // can press OK again without retyping it.
        EXPECT_EQ(dlg.GetDlgItemText(1342), QStringLiteral("pw"));
        EXPECT_EQ(dlg.GetDlgItemText(1065), QStringLiteral("20240307"));
        EXPECT_EQ(dlg.GetDlgItemText(1343), QStringLiteral("合格"));
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    // Runs the dialog directly, not through the document's command, so that its result can be
    // checked: it was left with Cancel after the refused OK.
    EXPECT_EQ(CUploadFileDlg(&doc).DoModal(), IDCANCEL);
    EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("找不到上传程序:\n") + missing});
    EXPECT_TRUE(wordPath.empty());
}

} // namespace
