// Test files through the program's own commands: File > Open of every generation, refused
// files, Save / Save as round trips, failed writes that lose nothing, and the close question.
#include "document/fileorg.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "foreign_bytes.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "record/filebytes.h"
#include "record/mathoperation.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class DocFileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(theApp.InitInstance({}));
        m_frame = theApp.GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        QDir().mkpath(Work());
    }
    void TearDown() override {
        SetReplaceFailpoint({});
        theApp.m_NodeTable.clear();
        // Documents left open close without questions.
        for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
            doc->UpdateSavedRows();
        theApp.ExitInstance();
        ShellTest::TearDown();
    }
    QString Work() const { return m_dir.path() + "/work/"; }
    std::string WorkPath(const QString& name) const { return (Work() + name).toStdString(); }
    static std::string Fixture(const std::string& name) { return std::string(QEL_FIXTURES_DIR) + "/" + name; }
    static std::string Bytes(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().toStdString();
    }
    std::string CopyFixture(const std::string& name, const QString& as) const {
        const std::string target = WorkPath(as);
        QFile::remove(QString::fromStdString(target));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(Fixture(name)), QString::fromStdString(target)));
        return target;
    }
    // File > Open as the menu runs it.
    CQEL_VZIVDoc* OpenThroughMenu(ScriptedUi& ui, const std::string& path,
                                  std::initializer_list<int> boxes = {}) {
        const std::size_t before = theApp.m_pDocTemplate->GetDocuments().size();
        ui.Path(path);
        for (int answer : boxes)
            ui.Box(answer);
        m_frame->OnCommand(57601);
        const auto docs = theApp.m_pDocTemplate->GetDocuments();
        return docs.size() > before ? docs.back() : nullptr;
    }
    QString FrameText(CQEL_VZIVDoc* doc) const {
        CChildFrame* frame = theApp.m_pDocTemplate->GetFrame(doc);
        return frame ? frame->windowTitle() : QString();
    }
    static std::size_t Rows(const CTestData& r) {
        auto lock = r.Lock();
        return r.m_vData.size();
    }
    std::vector<std::string> TempFilesIn(const QString& dir) const {
        std::vector<std::string> out;
        for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            if (n.startsWith('.'))
                out.push_back(n.toStdString());
        return out;
    }

    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(DocFileTest, OpenEveryGenerationThroughFileOpen) {
    theApp.m_nUserLevel = 2;
    struct Case {
        const char* fixture;
        int vz6;
        std::size_t rows; // the fixture's rows
        const char* type; // and its test type
    };
    const Case cases[] = {
        {"vz5a/save_429.qel", 0, 3, "单桩竖向抗压"},      {"vz5a/save_427_short_times.qel", 0, 3, "岩基荷载"},
        {"vz5a/save_329_axis.qel", 0, 3, "单桩竖向抗压"}, {"vz5a/save_329_gates.qel", 0, 3, "单桩竖向抗压"},
        {"vz5a/auto_230.org", 0, 3, "单桩竖向抗压"},      {"vz6/vz6_501_save.qel", 1, 3, "单桩竖向抗压"},
        {"vz6/vz6_503.qel", 1, 3, "单桩竖向抗压"},        {"vz6/vz6_203_org.org", 1, 3, "单桩竖向抗压"},
        {"vz6/vz6_204_org.org", 1, 3, "单桩竖向抗压"},    {"orgbox/org_plain_cn.org", 0, 3, "单桩竖向抗压"},
        {"orgbox/org_gps.org", 0, 3, "单桩竖向抗压"},     {"orgbox/box_3rows.org", 0, 3, "单桩竖向抗拔"},
        {"text/text_sample.qel", 0, 3, "单桩竖向抗压"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScriptedUi ui;
        const std::string path = Fixture(c.fixture);
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, path);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
        // The dialog offered the document string's filter.
        ASSERT_FALSE(ui.Shown().empty());
        EXPECT_TRUE(ui.Shown().front().caption.startsWith("QEL Program(*.QEL;*.ORG)|*.QEL;*.ORG;"));
        EXPECT_EQ(Rows(doc->m_TestData), c.rows);
        EXPECT_EQ(Rows(doc->m_SavedData), c.rows);
        EXPECT_EQ(doc->m_TestData.m_strExpType, c.type);
        EXPECT_EQ(doc->m_SavedData.m_strExpType, c.type);
        EXPECT_EQ(doc->m_InitSetDlg.m_strComboExpType, c.type);
        if (std::string(c.fixture).rfind("orgbox/box", 0) == 0) {
            // A box file's type code gives the type's name alone in the type line, with no
            // pressure coefficient after it: the line is kept and names the test's type.
            EXPECT_EQ(doc->m_TestData.m_strInfo[12], g_strExpPileUplift);
            EXPECT_EQ(doc->m_SavedData.m_strInfo[12], g_strExpPileUplift);
            EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, 1);
        }
        EXPECT_EQ(doc->m_bAnalysisDoc, 1);
        EXPECT_EQ(doc->m_bLiveTest, 0);
        EXPECT_EQ(doc->m_strOriginalFile, path);
        EXPECT_EQ(doc->m_strAnalysisFile, path);
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(FrameText(doc).toStdString(), path);
        EXPECT_EQ(doc->m_nVZ6Mode, c.vz6);
        EXPECT_EQ(doc->m_ExpList.size(), c.vz6 ? 9u : 11u);
        EXPECT_FALSE(doc->IsDataChanged());
        // An opened file joins the recent-file list.
        EXPECT_EQ(platform::registry::GetRecentFiles().front(), path);
    }
    // The first one in detail: three rows of a compression test.
    CQEL_VZIVDoc* first = theApp.m_pDocTemplate->GetDocuments().front();
    EXPECT_EQ(Rows(first->m_TestData), 3u);
    EXPECT_EQ(first->m_InitSetDlg.m_strComboExpType, "单桩竖向抗压");
    EXPECT_EQ(first->m_TestData.m_strExpType, "单桩竖向抗压");
    EXPECT_EQ(first->m_InitSetDlg.m_strPileNo, "P-17");
}

TEST_F(DocFileTest, OrgFilesNeedTheAdministrator) {
    const std::string path = CopyFixture("vz5a/auto_230.org", "a.org");
    theApp.m_nUserLevel = 1;
    ScriptedUi ui;
    EXPECT_EQ(OpenThroughMenu(ui, path, {IDOK}), nullptr);
    EXPECT_EQ(ui.Texts(), QStringList{"当前权限不能查看ORG文件!"});
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    theApp.m_nUserLevel = 2;
    EXPECT_NE(OpenThroughMenu(ui, path), nullptr);
}

TEST_F(DocFileTest, RefusedFilesLeaveNoWindowAndOtherDocumentsAlone) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    CQEL_VZIVDoc* kept = OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"));
    ASSERT_NE(kept, nullptr);
    const std::string txt = CopyFixture("vz5a/save_429.qel", "x.TXT");
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {txt, "不能识别的文件类型，打开文件失败!"},
        {Fixture("vz5a/header_vziv.org"), "数据无效！此数据为调试版本的采集软件保存的文件!"},
        {Fixture("vz5a/header_vz1.qel"), "不能识别的文件格式，文件内容可能已被损坏！"},
        {Fixture("text/text_damaged_no_blank.qel"),
         "读取数据错误，打开文件失败！建议重新启动应用程序（“文件”菜单->“重新启动”命令）！"},
        {Fixture("vz5a/damaged_truncated_rows.qel"), "打开文件失败!"},
        {WorkPath("missing.QEL"), "不能打开文件!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::ScriptedAnswers::Reset();
        EXPECT_EQ(OpenThroughMenu(ui, c.path, {IDOK}), nullptr);
        EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.message)});
        ASSERT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 1u);
        EXPECT_EQ(Rows(kept->m_TestData), 3u);
    }
}

// Files that cannot be tests, under either test-file name: another program's file (a PDF, a
// picture, a text, a word-processor file) and a FIFO. Each is refused as no test file of this
// program (not with advice to restart it) and opens no window; the FIFO is refused without
// waiting for a writer.
TEST_F(DocFileTest, FilesThatAreNoTestsAreRefusedAsSuch) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    std::vector<std::string> paths;
    for (const auto& [kind, bytes] : foreign::Files())
        for (const char* ext : {".ORG", ".QEL"}) {
            paths.push_back(WorkPath(QString::fromStdString(kind + ext)));
            QFile f(QString::fromStdString(paths.back()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.data(), qint64(bytes.size()));
        }
    for (const char* name : {"pipe.ORG", "pipe.QEL"}) {
        paths.push_back(WorkPath(name));
        ASSERT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
    }
    // A guard against a hang: a writer comes to every FIFO after a while and leaves.
    std::atomic<bool> finished{false};
    std::thread guard([&] {
        for (int i = 0; i < 1000 && !finished; ++i)
            QThread::msleep(10);
        for (const std::string& p : paths) {
            const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    });
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        platform::ScriptedAnswers::Reset();
        EXPECT_EQ(OpenThroughMenu(ui, path, {IDOK}), nullptr);
        EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("此文件不是本程序的试验文件，打开文件失败！")});
        EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    }
    finished = true;
    guard.join();
}

// A test that needs more memory than reading may take is refused with the read error and opens
// no window; the program goes on (another test opens after it).
TEST_F(DocFileTest, ATestTooLargeForTheMemoryIsRefusedWithTheReadError) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    CFileORG::s_nMemoryForReading = 1024;
    EXPECT_EQ(OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"), {IDOK}), nullptr);
    CFileORG::s_nMemoryForReading = 0;
    EXPECT_EQ(ui.Texts(),
              QStringList{QStringLiteral(
                  "读取数据错误，打开文件失败！建议重新启动应用程序（“文件”菜单->“重新启动”命令）！")});
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    EXPECT_NE(OpenThroughMenu(ui, Fixture("vz5a/save_429.qel")), nullptr);
}

TEST_F(DocFileTest, FilesWithoutReadingIntervalsAreTimedByTheirReadingsAlone) {
    theApp.m_nUserLevel = 2;
    // the loading scheme of the program folder, left by another test
    const int intervals[9] = {7, 11, 13, 17, 19, 23, 29, 31, 37};
    QDir().mkpath(Home());
    for (int i = 0; i < 9; ++i) {
        const std::string key = "m_nLoadTime" + std::to_string(i);
        ASSERT_TRUE(platform::WritePrivateProfileString("DataInfo", key, std::to_string(intervals[i]),
                                                        CQEL_VZIVDoc::SettingsPath()));
    }
    // A text file of two levels of three readings: its readings keep the clock times it records
    // (dated from its test date), its levels last from their first reading to their last, and a
    // save writes those times and no other.
    const std::string path = WorkPath("levels.qel");
    WriteFile(Work() + "levels.qel", "工程 A\nP-9\nGB50007\n2024-03-07\n3000\n25.00\n800.00\nJ-1\n1#,2#\n"
                                     "1.00\nCompany\n传感器通道 2T2T\n单桩竖向抗压 0.12\n100 200\nS-1\n"
                                     "100 08:30:00 100.0 1.00 1.10\n100 09:35:12 100.0 1.20 1.30\n"
                                     "100 09:45:12 100.0 1.30 1.40\n200 10:00:00 200.0 2.00 2.10\n"
                                     "200 10:05:00 200.0 2.20 2.30\n200 10:15:00 200.0 2.30 2.40\n");
    const std::vector<std::string> recorded{"2024-03-07 08:30:00", "2024-03-07 09:35:12", "2024-03-07 09:45:12",
                                            "2024-03-07 10:00:00", "2024-03-07 10:05:00", "2024-03-07 10:15:00"};
    const auto fullTimes = [](const CTestData& r) {
        const FullTimes times = r.FullTimeTexts();
        std::vector<std::string> full;
        for (std::size_t i = 0; i < times.size(); ++i)
            full.emplace_back(times[i]);
        return full;
    };
    {
        ScriptedUi ui;
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, path);
        ASSERT_NE(doc, nullptr);
        for (const CTestData* r : {&doc->m_TestData, &doc->m_SavedData}) {
            EXPECT_EQ(fullTimes(*r), recorded);
            auto lock = r->Lock();
            EXPECT_EQ(r->m_vLevelMinutes, (std::vector<float>{75.0f, 15.0f}));
            EXPECT_EQ(std::vector<int>(r->m_vMinute.begin(), r->m_vMinute.end() - 1),
                      (std::vector<int>{0, 65, 75, 0, 5, 15}));
            EXPECT_TRUE(r->m_vMadeUpTimes.empty());
        }
        ui.Box(IDYES); // the text file is overwritten by the test file
        doc->OnCmdMsg(57603, nullptr);
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
    const std::string saved = Bytes(path);
    for (const char* clock : {"08:30:00", "09:35:12", "09:45:12", "10:00:00", "10:05:00", "10:15:00"})
        EXPECT_NE(saved.find(clock), std::string::npos) << clock;
    EXPECT_EQ(saved.find("08:21:53"), std::string::npos);
    {
        ScriptedUi ui;
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(fullTimes(doc->m_TestData), recorded);
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
    // Files of the older layouts without a settings block carry no intervals and take none of
    // the scheme's; files that carry their own keep them.
    struct Case {
        const char* fixture;
        int firstIntervals[3];
    };
    const Case cases[] = {
        {"orgbox/org_plain_cn.org", {0, 0, 0}},
        {"orgbox/box_3rows.org", {0, 0, 0}},
        {"orgbox/org_gps.org", {5, 10, 15}},
        {"vz5a/save_429.qel", {5, 10, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScriptedUi ui;
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture(c.fixture));
        ASSERT_NE(doc, nullptr);
        for (const CTestData* r : {&doc->m_TestData, &doc->m_SavedData}) {
            auto lock = r->Lock();
            EXPECT_EQ(std::vector<int>(r->m_nLoadTime, r->m_nLoadTime + 3),
                      std::vector<int>(std::begin(c.firstIntervals), std::end(c.firstIntervals)));
        }
    }
}

TEST_F(DocFileTest, TextFileShowsTheGroupsAndAveragesItsSavedFileShows) {
    theApp.m_nUserLevel = 2;
    // Gauges 1 and 2 settle ('2') and are marked in use; gauge 3 ('3') is marked unused; gauges
    // 4 to 16 carry readings in the second row but no group and no mark.
    const std::string path = CopyFixture("text/text_sample.qel", "sample.qel");
    struct Seen {
        std::string codes;
        std::vector<float> first, second;
    };
    const auto seen = [](CQEL_VZIVDoc* doc) {
        Seen s;
        for (int c = 0; c < 16; ++c)
            s.codes += static_cast<char>('0' + doc->GetChannelDirection(c) + 1);
        auto lock = doc->m_TestData.Lock();
        s.first.assign(doc->m_TestData.m_vAverage.begin(), doc->m_TestData.m_vAverage.end());
        s.second.assign(doc->m_TestData.m_vAverageB.begin(), doc->m_TestData.m_vAverageB.end());
        return s;
    };
    Seen opened;
    {
        ScriptedUi ui;
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, path);
        ASSERT_NE(doc, nullptr);
        opened = seen(doc);
        // the gauges the file marks in use, and no other, whatever the others read
        EXPECT_EQ(opened.codes, "2200000000000000");
        ui.Box(IDYES); // the text file is overwritten by the test file
        doc->OnCmdMsg(57603, nullptr);
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
    ScriptedUi ui;
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, path);
    ASSERT_NE(doc, nullptr);
    const Seen reopened = seen(doc);
    EXPECT_EQ(reopened.codes, opened.codes);
    EXPECT_EQ(reopened.first, opened.first);
    EXPECT_EQ(reopened.second, opened.second);
}

TEST_F(DocFileTest, FileOpenOfAnOpenFileBringsItsWindowInFront) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    const std::string first = CopyFixture("vz5a/save_429.qel", "first.qel");
    const std::string second = CopyFixture("vz6/vz6_501_save.qel", "second.qel");
    CQEL_VZIVDoc* a = OpenThroughMenu(ui, first);
    CQEL_VZIVDoc* b = OpenThroughMenu(ui, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(theApp.m_pDocTemplate->GetActiveDocument(), b);
    // the first file again, named by another path to the same file: no second window on it
    ui.Path(WorkPath("../work/first.qel"));
    m_frame->OnCommand(57601);
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments(), (std::vector<CQEL_VZIVDoc*>{a, b}));
    EXPECT_EQ(theApp.m_pDocTemplate->GetActiveDocument(), a);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
    // another file still opens in a window of its own
    CQEL_VZIVDoc* c = OpenThroughMenu(ui, CopyFixture("vz5a/save_429.qel", "third.qel"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 3u);
}

// File > Open starts in the folder of the last file chosen, not in the folder the program was
// started in.
TEST_F(DocFileTest, OpenDialogStartsInTheFolderOfTheLastFileChosen) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    ASSERT_NE(OpenThroughMenu(ui, CopyFixture("vz5a/save_429.qel", "first.qel")), nullptr);
    ui.Path(std::string()); // cancelled
    m_frame->OnCommand(57601);
    QStringList folders;
    for (const auto& shown : platform::ScriptedAnswers::Log())
        if (shown.isDialog)
            folders << shown.folder;
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.back(), QDir(Work()).absolutePath());
}

TEST_F(DocFileTest, SaveAsRoundTripsByteForByte) {
    theApp.m_nUserLevel = 2;
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel"}) {
        SCOPED_TRACE(fixture);
        ScriptedUi ui;
        CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture(fixture));
        ASSERT_NE(doc, nullptr);
        const std::string a = WorkPath("A.QEL"), b = WorkPath("B.QEL");
        QFile::remove(QString::fromStdString(a));
        QFile::remove(QString::fromStdString(b));
        ui.Path(a);
        doc->OnCmdMsg(32898, nullptr);
        // Save as proposes "Pile" and the test number.
        EXPECT_EQ(ui.Shown().back().text, "Pile" + QString::fromStdString(doc->m_InitSetDlg.m_strPileNo));
        EXPECT_EQ(ui.Shown().back().defExt, "QEL");
        EXPECT_EQ(doc->GetPathName(), a);
        EXPECT_EQ(doc->m_strAnalysisFile, a);
        EXPECT_EQ(FrameText(doc).toStdString(), a);
        // The saved files are opened as copies of their own (a file open already is not
        // opened a second time).
        const auto copyOf = [this](const std::string& from, const QString& as) {
            const std::string to = WorkPath(as);
            QFile::remove(QString::fromStdString(to));
            EXPECT_TRUE(QFile::copy(QString::fromStdString(from), QString::fromStdString(to)));
            return to;
        };
        CQEL_VZIVDoc* docA = OpenThroughMenu(ui, copyOf(a, "A2.QEL"));
        ASSERT_NE(docA, nullptr);
        ui.Path(b);
        docA->OnCmdMsg(32898, nullptr);
        EXPECT_EQ(Bytes(a), Bytes(b));
        CQEL_VZIVDoc* docB = OpenThroughMenu(ui, copyOf(b, "B2.QEL"));
        ASSERT_NE(docB, nullptr);
        ASSERT_EQ(Rows(docA->m_TestData), Rows(docB->m_TestData));
        for (std::size_t i = 0; i < Rows(docA->m_TestData); ++i) {
            EXPECT_EQ(docA->m_TestData.m_vData[i].m_strTime, docB->m_TestData.m_vData[i].m_strTime);
            EXPECT_EQ(docA->m_TestData.m_vData[i].m_fDisp[1], docB->m_TestData.m_vData[i].m_fDisp[1]);
        }
        // Saved: closing asks nothing.
        EXPECT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
        EXPECT_TRUE(ui.Texts().isEmpty());
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

TEST_F(DocFileTest, SaveWritesTheQelFileBesideAndNeverTheParentFolder) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    const std::string org = CopyFixture("vz6/vz6_204_org.org", "P1.ORG");
    const std::string orgBytes = Bytes(org);
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, org);
    ASSERT_NE(doc, nullptr);
    doc->OnCmdMsg(57603, nullptr);
    EXPECT_TRUE(QFileInfo::exists(Work() + "P1.QEL"));
    EXPECT_EQ(Bytes(org), orgBytes);
    EXPECT_EQ(FrameText(doc).toStdString(), WorkPath("P1.QEL"));

    // A folder with a dot and a name whose extension is its last three letters.
    QDir().mkpath(Work() + "runs.2024");
    const std::string odd = CopyFixture("vz6/vz6_204_org.org", "runs.2024/P1ORG");
    CQEL_VZIVDoc* doc2 = OpenThroughMenu(ui, odd);
    ASSERT_NE(doc2, nullptr);
    doc2->OnCmdMsg(57603, nullptr);
    EXPECT_TRUE(QFileInfo::exists(Work() + "runs.2024/P1ORG.QEL"));
    EXPECT_FALSE(QFileInfo::exists(Work() + "runs.QEL"));
    EXPECT_EQ(CQEL_VZIVDoc::QelTargetName("/a/runs.2024/P1"), "/a/runs.2024/P1.QEL");
    EXPECT_EQ(CQEL_VZIVDoc::QelTargetName("/a/b/P1.org"), "/a/b/P1.QEL");

    // Save as "B.ORG": the variant with the ORG header.
    ui.Path(WorkPath("B.ORG"));
    doc->OnCmdMsg(32898, nullptr);
    EXPECT_EQ(Bytes(WorkPath("B.ORG")).substr(0, 35), "QEL-VZ6C-2.0.4-20210319-2.0.10222BG");
}

// The channels that carry readings in an ORG file are on after the open, whatever its flags
// and the sensor settings say, so a save keeps their readings.
TEST_F(DocFileTest, ChannelsWithReadingsSurviveASave) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    const std::string org = CopyFixture("orgbox/org_plain_reading_flag_off.org", "C5.ORG");
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, org);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_SensorSetDlg.m_bChannel[4], 1);
    EXPECT_EQ(doc->m_SensorSetDlg.m_bChannel[5], 0); // no readings: stays as it was
    EXPECT_TRUE(doc->m_TestData.m_bChannelUsed[4]);
    doc->OnCmdMsg(57603, nullptr);
    ASSERT_TRUE(QFileInfo::exists(Work() + "C5.QEL"));
    theApp.m_pDocTemplate->CloseAllDocuments();
    CQEL_VZIVDoc* back = OpenThroughMenu(ui, WorkPath("C5.QEL"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(Rows(back->m_TestData), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->m_TestData.m_vData[i].m_fDisp[4], 0.004f) << i;
    EXPECT_EQ(back->m_SensorSetDlg.m_bChannel[4], 1);
}

TEST_F(DocFileTest, FailedSaveKeepsTheOldFileAndTheQuestion) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    const std::string target = CopyFixture("vz5a/save_429_one_row.qel", "Old.QEL");
    const std::string oldBytes = Bytes(target);
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"));
    ASSERT_NE(doc, nullptr);
    const std::string pathBefore = doc->GetPathName();
    const std::string timeBefore = doc->m_strAnalysisTime;
    const QString titleBefore = FrameText(doc);
    doc->m_TestData.m_vData[1].m_fDisp[0] += 1.0f;
    ASSERT_TRUE(doc->IsDataChanged());

    int calls = 0;
    SetReplaceFailpoint([&](const std::string&) {
        ++calls;
        return false;
    });
    ui.Path(target);
    ui.Box(IDYES); // overwrite
    ui.Box(IDOK);  // the failure
    doc->OnCmdMsg(32898, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui.Texts().back(), "保存文件失败!");
    EXPECT_EQ(ui.Shown().back().caption, "警告");
    EXPECT_EQ(Bytes(target), oldBytes);
    EXPECT_TRUE(TempFilesIn(Work()).empty());
    EXPECT_EQ(doc->GetPathName(), pathBefore);
    EXPECT_EQ(doc->m_strAnalysisFile, pathBefore);
    EXPECT_EQ(doc->m_strAnalysisTime, timeBefore);
    EXPECT_EQ(FrameText(doc), titleBefore);
    EXPECT_TRUE(doc->IsDataChanged());

    // Closing still asks; Yes with a save that fails again keeps the window.
    platform::ScriptedAnswers::Reset();
    ui.Box(IDYES); // save?
    ui.Box(IDYES); // overwrite the opened file
    ui.Box(IDOK);  // the failure
    EXPECT_FALSE(theApp.m_pDocTemplate->CloseDocument(doc));
    ASSERT_GE(ui.Texts().size(), 1);
    EXPECT_EQ(ui.Texts().front(), "数据已修改,是否保存实验编号为:P-17 的文件?");
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 1u);
    // No keeps nothing and closes.
    SetReplaceFailpoint({});
    platform::ScriptedAnswers::Reset();
    ui.Box(IDNO);
    EXPECT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
}

// Once Save has written the QEL file of a test opened from an ORG file, that window shows the
// QEL file: File > Open of it brings the window in front instead of a second window on the file.
// A QEL file beside an ORG file that was not saved from its window still opens in one of its own.
TEST_F(DocFileTest, FileOpenOfTheFileASaveWroteBringsItsWindowInFront) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    CQEL_VZIVDoc* saved = OpenThroughMenu(ui, CopyFixture("vz6/vz6_204_org.org", "P1.ORG"));
    CQEL_VZIVDoc* other = OpenThroughMenu(ui, CopyFixture("vz6/vz6_204_org.org", "P2.ORG"));
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(other, nullptr);
    QFile::remove(Work() + "P1.QEL");
    saved->OnCmdMsg(57603, nullptr);
    ASSERT_EQ(FrameText(saved).toStdString(), WorkPath("P1.QEL"));
    CopyFixture("vz6/vz6_501_save.qel", "P2.QEL"); // beside P2.ORG, not written from its window
    ASSERT_EQ(theApp.m_pDocTemplate->GetActiveDocument(), other);

    ui.Path(WorkPath("P1.QEL"));
    m_frame->OnCommand(57601);
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments(), (std::vector<CQEL_VZIVDoc*>{saved, other}));
    EXPECT_EQ(theApp.m_pDocTemplate->GetActiveDocument(), saved);

    CQEL_VZIVDoc* beside = OpenThroughMenu(ui, WorkPath("P2.QEL"));
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(theApp.m_pDocTemplate->GetDocuments().size(), 3u);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
}

// A write-protected file is not replaced by Save or Save as, even when the overwrite question is
// answered Yes: the save fails with its message, the file keeps its bytes and its protection, the
// window keeps its file and title, and the readings still count as unsaved.
TEST_F(DocFileTest, SaveLeavesAWriteProtectedFileAsItIs) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const std::string protectedFile = CopyFixture("vz5a/save_429_one_row.qel", "Kept.QEL");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(protectedFile), readOnly));
    const std::string oldBytes = Bytes(protectedFile);
    const struct {
        const char* how;
        unsigned command;
        bool openTheProtectedFile;
    } cases[] = {{"Save as onto it", 32898, false}, {"Save of the opened file", 57603, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        platform::ScriptedAnswers::Reset();
        CQEL_VZIVDoc* doc = OpenThroughMenu(
            ui, c.openTheProtectedFile ? protectedFile : CopyFixture("vz5a/save_429.qel", "Work.QEL"));
        ASSERT_NE(doc, nullptr);
        doc->m_TestData.m_vData[0].m_fDisp[0] += 1.0f;
        ASSERT_TRUE(doc->IsDataChanged());
        const std::string pathBefore = doc->GetPathName();
        const QString titleBefore = FrameText(doc);
        if (!c.openTheProtectedFile)
            ui.Path(protectedFile);
        ui.Box(IDYES); // overwrite
        ui.Box(IDOK);  // the failure
        doc->OnCmdMsg(c.command, nullptr);
        ASSERT_FALSE(ui.Texts().isEmpty());
        EXPECT_EQ(ui.Texts().back(), "保存文件失败!");
        EXPECT_EQ(Bytes(protectedFile), oldBytes);
        EXPECT_FALSE(QFileInfo(QString::fromStdString(protectedFile)).permissions() &
                     (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        EXPECT_TRUE(TempFilesIn(Work()).empty());
        EXPECT_EQ(doc->GetPathName(), pathBefore);
        EXPECT_EQ(FrameText(doc), titleBefore);
        EXPECT_TRUE(doc->IsDataChanged());
        doc->UpdateSavedRows();
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

TEST_F(DocFileTest, ProcessEndingAtTheRenameLeavesTheOldFileWhole) {
    const std::string target = CopyFixture("vz5a/save_429.qel", "Kill.QEL");
    const std::string oldBytes = Bytes(target);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetReplaceFailpoint([](const std::string&) -> bool { ::_exit(7); });
        WriteFileReplacing(target, std::string(100, 'x'));
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(Bytes(target), oldBytes);
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    EXPECT_NE(OpenThroughMenu(ui, target), nullptr);
}

TEST_F(DocFileTest, FailedSettingsWriteLeavesTheOldFile) {
    const std::string path = CQEL_VZIVDoc::SettingsPath();
    {
        CQEL_VZIVDoc doc;
        doc.m_nSpeedJiazai = 55;
        ASSERT_TRUE(doc.SaveSettings());
    }
    const std::string before = Bytes(path);
    ASSERT_FALSE(before.empty());
    SetReplaceFailpoint([](const std::string&) { return false; });
    CQEL_VZIVDoc doc;
    doc.m_nSpeedJiazai = 66;
    EXPECT_FALSE(doc.SaveSettings());
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(TempFilesIn(QFileInfo(QString::fromStdString(path)).absolutePath()).empty());
    SetReplaceFailpoint({});
}

TEST_F(DocFileTest, NewAndCloseCommandsGoThroughTheTemplate) {
    ScriptedUi ui;
    m_frame->OnCommand(57602); // nothing open: nothing happens
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    theApp.m_nUserLevel = 2;
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"));
    ASSERT_NE(doc, nullptr);
    m_frame->OnCommand(57602);
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
}

TEST_F(DocFileTest, SettingsCommandsNeedAnOperator) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"));
    ASSERT_NE(doc, nullptr);
    for (unsigned id : {32815u, 32826u, 32827u, 32868u}) {
        for (int level : {0, 1, 2}) {
            theApp.m_nUserLevel = level;
            platform::CTestCmdUI cmd(id);
            ASSERT_TRUE(doc->OnCmdMsg(id, &cmd));
            EXPECT_EQ(cmd.m_bEnabled, level >= 1) << id << " at level " << level;
        }
    }
    // Output commands are off in a manual-record document.
    doc->m_bManualRecordDoc = 1;
    platform::CTestCmdUI save(57603);
    doc->OnCmdMsg(57603, &save);
    EXPECT_FALSE(save.m_bEnabled);
}

TEST_F(DocFileTest, ADocumentOutlivesItsRunningTestThread) {
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    CQEL_VZIVDoc* doc = OpenThroughMenu(ui, Fixture("vz5a/save_429.qel"));
    ASSERT_NE(doc, nullptr);
    int histories = 0;
    CQEL_VZIVDoc::GetHooks().addHistory = [&](const std::vector<CHistoryEntry>&) { ++histories; };
    std::atomic<bool> release{false};
    std::atomic<int> seenRows{0};
    // A test thread that does not stop when asked and still reads the document afterwards.
    QThread* thread = QThread::create([&] {
        while (!release)
            QThread::msleep(5);
        seenRows = static_cast<int>(doc->m_TestData.Snapshot().m_vData.size());
    });
    bool threadGone = false;
    QObject::connect(thread, &QObject::destroyed, [&] { threadGone = true; });
    thread->start();
    doc->m_hTestThread = thread;
    doc->m_bLiveTest = 1;
    const int wait = CQEL_VZIVDoc::s_nThreadWaitMs;
    CQEL_VZIVDoc::s_nThreadWaitMs = 50;
    EXPECT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    EXPECT_EQ(histories, 0); // the window went, the document not yet
    release = true;
    thread->wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(seenRows, 3);
    EXPECT_EQ(histories, 1);
    EXPECT_TRUE(threadGone) << "the document frees its thread object";
    CQEL_VZIVDoc::s_nThreadWaitMs = wait;
}
