// The whole export: sections, pictures, header and footer, failures, and the reports of three
// kinds of test read back and converted with LibreOffice.
#include "reportfixture.h"

#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "report/reporttemplate.h"
#include "scripted.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A vertical test of three levels with readings, level summary and detail rows.
void VerticalTest(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 0;
    CTestData& rec = doc.m_TestData;
    doc.m_InitSetDlg.m_strProjectName = "测试工程";
    // The slash cannot stand in a file name, which is why the draft test looks for S-1_2_ in the
    // name of the opened file.
    doc.m_InitSetDlg.m_strPileNo = "S-1/2";
    doc.m_InitSetDlg.m_fCarryCapacity = 1200;
    // Two readings half an hour apart at each of 200, 400 and 600, then one at zero load.
    const float loads[] = {200, 200, 400, 400, 600, 600, 0};
    const char* times[] = {"09:00:00", "09:30:00", "10:00:00", "10:30:00",
                           "11:00:00", "11:30:00", "12:00:00"};
    float total = 0;
    for (int i = 0; i < 7; ++i) {
        // The two channels read total and total + 0.1, so m_fTotal is their mean: the first
        // reading gives 0.4 and 0.5 with 0.45, the sixth 2.4 and 2.5 with 2.45.
        total += 0.4f;
        rec.m_vData.push_back(
            Row(loads[i], std::string("2024-03-01 ") + times[i], loads[i], {total, total + 0.1f}));
        rec.m_vFullTime.emplace_back(std::string("2024-03-01 ") + times[i]);
        Xtable_Struct x;
        x.m_fIncrement = 0.4f;
        x.m_fTotal = total + 0.05f;
        x.m_fLevel = (i % 2) ? 0.8f : 0.4f;
        rec.m_vXtable.push_back(x);
    }
    // Typed in, not computed: the three loading rows repeat m_fTotal of each level's second
    // reading (0.85, 1.65, 2.45), so a change to the loop above needs one here. 2.45 is also
    // looked for in the converted report.
    rec.m_vZtable = {Level(200, 60, 60, 0.8f, 0.85f), Level(400, 60, 120, 0.8f, 1.65f),
                     Level(600, 60, 180, 0.8f, 2.45f), Level(0, 30, 210, -0.4f, 2.05f)};
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 30;
}

// The curve pictures of a report ("bitmap<n>.png", n = 1..7) by the innermost table they stand
// in (-1: outside any table), in the document's order.
std::map<int, std::vector<int>> PicturesByTable(const std::string& xml) {
    std::map<int, std::vector<int>> out;
    // Holds the numbers of the tables now open, innermost last; tables are numbered from 0 in the
    // order they open.
    std::vector<int> open;
    int tables = 0;
    for (std::size_t at = 0; at < xml.size();) {
        const std::size_t start = xml.find("<w:tbl>", at), end = xml.find("</w:tbl>", at),
                          pic = xml.find("name=\"bitmap", at);
        // The nearest of the three marks is handled next. A mark not found is npos, the largest
        // value, so it is chosen only when none is left and the loop ends.
        const std::size_t next = std::min({start, end, pic});
        if (next == std::string::npos)
            break;
        if (next == start) {
            open.push_back(tables++);
        } else if (next == end) {
            if (!open.empty())
                open.pop_back();
        } else {
            // The searched text name="bitmap is 12 characters long, so pic + 12 is the picture's
            // digit; one digit is enough for 1 to 7.
            out[open.empty() ? -1 : open.back()].push_back(xml[pic + 12] - '0');
        }
        at = next + 1;
    }
    return out;
}

} // namespace

// The pictures standing side by side in one table of the report (the main curves of layouts 1 to
// 3, the time curves' page) are painted with one label size, the smallest any of them needs on
// its own; a picture on its own keeps its own.
TEST_F(ReportTest, PicturesOfOneSectionShareTheSmallestLabelSize) {
    // Sizes of pictures 1 to 7. In a table holding 4, 5 and 6 the shared size would be min(18, 12,
    // 17) = 12; the seventh is not used, since six tabs are shown.
    const std::array<int, 7> own{16, 18, 13, 18, 12, 17, 15};
    for (int layout = 0; layout <= 3; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        NewDoc();
        VerticalTest(*m_doc);
        m_view->m_tabs = 6;
        m_view->m_ownFontPixels = own;
        PrintInfo_Struct& ps = m_view->m_ps;
        ps.m_PrintLayout = layout;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = ps.m_PrintT = 1;
        const std::string out = Path("shared" + std::to_string(layout) + ".docx");
        ASSERT_TRUE(OutputToWord(*m_doc, out));
        // Also makes the 0 expected below meaningful: without it a picture never painted would
        // pass as one painted with no shared size.
        ASSERT_EQ(m_view->m_painted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        Report r = Read(out);
        int placed = 0, shared = 0;
        for (const auto& [table, pictures] : PicturesByTable(r.pkg.Part("word/document.xml"))) {
            int least = 0;
            for (int n : pictures)
                least = least == 0 ? own[n - 1] : std::min(least, own[n - 1]);
            for (int n : pictures) {
                ++placed;
                const bool alone = table < 0 || pictures.size() == 1;
                EXPECT_EQ(m_view->m_maxFontPixels[n - 1], alone ? 0 : least) << "picture " << n;
                shared += alone ? 0 : 1;
            }
        }
        // The loops check nothing when no picture is found, so the counts make sure that all six
        // were seen.
        EXPECT_EQ(placed, 6);
        EXPECT_EQ(shared, layout == 0 ? 3 : layout == 3 ? 6 : 5) << "pictures beside others";
    }
}

// Nothing is put into the home folder, so no template is found; the summary table alone is
// switched on. A saved report sets the report file and analysis time of the document, and the
// picture folder is forgotten at the end.
TEST_F(ReportTest, ExportWithoutTemplateBuildsOnTheBlankDocumentWithoutAMessage) {
    VerticalTest(*m_doc);
    UseChannels({1, 1}, "22");
    m_view->m_ps.m_PrintTotleTable = 1;
    m_view->SetupPrintHead(MakeHead(2));
    m_doc->m_HeadZB = MakeHead(2);
    ScriptedUi ui;
    std::string out = Path("r.docx");
    ASSERT_TRUE(OutputToWord(*m_doc, out));
    EXPECT_TRUE(ui.Texts().isEmpty());
    Report r = Read(out);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.Texts().front(), "单桩竖向抗压汇总表") << "without a report title the type names the table";
    EXPECT_EQ(m_doc->m_strReportFile, out);
    EXPECT_FALSE(m_doc->m_strAnalysisTime.empty());
    EXPECT_EQ(m_progressStarted, 1);
    EXPECT_EQ(m_progressStopped, 1);
    EXPECT_TRUE(m_doc->m_strReportPictureDir.empty());
}

// The test history of a file reported from: the file as opened (type 0) and the saved report
// made from it (type 1); a draft left open is no saved report and the file stays recorded alone.
TEST_F(ReportTest, TheHistoryRecordsASavedReportBesideItsFile) {
    std::vector<std::vector<CHistoryEntry>> written;
    auto opened = [&] {
        NewDoc();
        auto& h = CQEL_VZIVDoc::GetHooks();
        h.addHistory = [&](const std::vector<CHistoryEntry>& e) { written.push_back(e); };
        h.fileModifyTime = [](const std::string& p) { return "time of " + p; };
        VerticalTest(*m_doc);
        m_doc->m_strOriginalFile = m_doc->m_strAnalysisFile = "/t/S-1.QEL";
    };
    using Items = std::vector<std::pair<std::string, std::string>>;
    // Skips the first four pairs of an entry and compares the rest: original file, analysis file,
    // its time and the file type.
    auto files = [](const CHistoryEntry& e) { return Items(e.m_SubElements.begin() + 4, e.m_SubElements.end()); };
    const std::string out = Path("r.docx");

    opened();
    ASSERT_TRUE(OutputToWord(*m_doc, out));
    EXPECT_EQ(m_doc->m_strAnalysisFile, "/t/S-1.QEL");
    // The history is written when the document is destroyed, so both are reset before written is
    // looked at, the view first.
    m_view.reset();
    m_doc.reset();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].size(), 2u);
    EXPECT_EQ(files(written[0][0]), (Items{{"OriginalFile", "/t/S-1.QEL"},
                                           {"AnalysisFile", "/t/S-1.QEL"},
                                           {"AnalysisTime", "time of /t/S-1.QEL"},
                                           {"FileType", "0"}}));
    EXPECT_EQ(files(written[0][1]), (Items{{"OriginalFile", "/t/S-1.QEL"},
                                           {"AnalysisFile", out},
                                           {"AnalysisTime", "time of " + out},
                                           {"FileType", "1"}}));

    opened();
    // An empty path makes a draft, so the one entry left must still name the opened file and type
    // 0.
    ASSERT_TRUE(OutputToWord(*m_doc, ""));
    m_view.reset();
    m_doc.reset();
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[1].size(), 1u);
    EXPECT_EQ(files(written[1][0])[1], (std::pair<std::string, std::string>{"AnalysisFile", "/t/S-1.QEL"}));
    EXPECT_EQ(files(written[1][0])[3], (std::pair<std::string, std::string>{"FileType", "0"}));
    // Gives the fixture a document and view again. This document is closed after TearDown has
    // cleared the hooks, so it does not reach written, which is gone by then.
    NewDoc();
}

TEST_F(ReportTest, ExportWithTheTemplateFillsItsBookmarks) {
    ASSERT_TRUE(WriteReportTemplate(m_home.filePath("竖向静载模板.docx").toStdString(), false));
    VerticalTest(*m_doc);
    std::string out = Path("t.docx");
    ASSERT_TRUE(OutputToWord(*m_doc, out));
    Report r = Read(out);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    bool project = false, capacity = false;
    // Texts leaves tables out, so the project name and capacity must stand in paragraphs outside
    // them; the flags gather over all of these.
    for (auto& t : r.Texts()) {
        project |= t.find("测试工程") != std::string::npos;
        capacity |= t.find("1200") != std::string::npos;
    }
    EXPECT_TRUE(project);
    EXPECT_TRUE(capacity);
}

TEST_F(ReportTest, DraftIsWrittenToTheTemporaryFolderAndOpened) {
    VerticalTest(*m_doc);
    // A marker: a saved report replaces the analysis time, a draft must leave it as it was.
    m_doc->m_strAnalysisTime = "before";
    ASSERT_TRUE(OutputToWord(*m_doc, ""));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_NE(m_opened[0].find("S-1_2_"), std::string::npos);
    EXPECT_EQ(m_opened[0].substr(m_opened[0].size() - 5), ".docx");
    EXPECT_TRUE(docx::CheckPackage(m_opened[0]).empty());
    EXPECT_EQ(m_doc->m_strReportFile, "");
    EXPECT_EQ(m_doc->m_strAnalysisTime, "before");
    // a second draft never replaces the first
    ASSERT_TRUE(OutputToWord(*m_doc, ""));
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_NE(m_opened[0], m_opened[1]);
    for (auto& p : m_opened)
        std::remove(p.c_str());
}

TEST_F(ReportTest, LayoutThreeInEnglishPutsThePicturesInABorderless2x2Table) {
    // Set before NewDoc, because the labels take the language in force when the document is made.
    theApp.m_nLanguage = 1;
    NewDoc();
    VerticalTest(*m_doc);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintLayout = 3;
    ps.m_PrintQ = ps.m_PrintLgQ = 1;
    ps.m_PrintLgt = 0;
    ps.m_FootPrint = 1;
    ps.m_FootStr = "abc";
    std::string out = Path("l3.docx");
    ASSERT_TRUE(OutputToWord(*m_doc, out));
    // The view offers three tabs by default, and layout 3 is expected to paint all of them
    // although only two curves are switched on above.
    EXPECT_EQ(m_view->m_painted, (std::vector<int>{1, 2, 3}));
    Report r = Read(out);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    auto texts = r.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Q-s、s-lgQ curve"), texts.end());
    // The picture table is the last one in the report. Three pictures fill three of its four cells
    // and leave (2,2) empty.
    const docx::TableInfo& t = *r.Tables().back();
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][0].pictures, 1);
    EXPECT_EQ(t.rows[0][1].pictures, 1);
    EXPECT_EQ(t.rows[1][0].pictures, 1);
    EXPECT_EQ(t.rows[1][1].pictures, 0);
    EXPECT_FALSE(t.rows[0][0].borderTop || t.rows[0][0].borderLeft || t.rows[1][1].borderRight);
    // pictures 1, 3, 2: the hues of controls 0, 2, 1 in cells (1,1), (1,2), (2,1)
    std::string xml = r.pkg.Part("word/document.xml");
    auto first = xml.find("bitmap1.png"), second = xml.find("bitmap3.png"), third = xml.find("bitmap2.png");
    EXPECT_TRUE(first < second && second < third) << first << " " << second << " " << third;
    auto footer = docx::ReadStoryPart(r.pkg.Part("word/qel_footer1.xml"));
    ASSERT_FALSE(footer.empty());
    EXPECT_EQ(footer[0].text, std::string(38, ' ') + "abc" + std::string(38, ' '));
    // the picture files are gone with their folder
    EXPECT_TRUE(
        QDir(QString::fromStdString(platform::paths::TempDir())).entryList({"pic-*"}, QDir::Dirs).isEmpty());
}

TEST_F(ReportTest, SignLineAndPageNumberStylesInTheFooter) {
    VerticalTest(*m_doc);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintLable = 0;
    ps.m_PagenumPrint = 1;
    struct Case {
        int style;
        int language;
        // What follows the sign line. The run of blanks gets shorter as the page text gets longer:
        // 38 for .{PAGE}., 36 for style 3, 30 for style 4; {PAGE} and {NUMPAGES} stand for Word's
        // fields.
        std::string tail;
    } cases[] = {{3, 0, std::string(36, ' ') + "第{PAGE}页"},
                 {4, 0, std::string(30, ' ') + "第{PAGE}页 共{NUMPAGES}页"},
                 {4, 1, std::string(30, ' ') + "Page {PAGE} ,a lot of {NUMPAGES} Page"},
                 {1, 0, std::string(38, ' ') + ".{PAGE}."}};
    for (const Case& c : cases) {
        // Changed without NewDoc, so the page text follows the language at export while the sign
        // line labels stay Chinese, as the document was made.
        theApp.m_nLanguage = c.language;
        ps.m_PagenumType = c.style;
        std::string out = Path("f.docx");
        ASSERT_TRUE(OutputToWord(*m_doc, out));
        Report r = Read(out);
        auto footer = docx::ReadStoryPart(r.pkg.Part("word/qel_footer1.xml"));
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_EQ(footer[0].text, "试验:" + std::string(39, ' ') + "校核:" + c.tail);
        EXPECT_EQ(footer[0].align, 2);
    }
}

TEST_F(ReportTest, MultiCycleTestWithDetailTableHasNoSlgtSectionAndSettingsComeBack) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    m_doc->m_InitSetDlg.m_nTestMethod = 0;
    m_doc->m_TestData.m_strExpType = "水平静载";
    // One channel and no readings: the detail table has no data, which brings up the message
    // answered below, and the export still goes on.
    UseChannels({1});
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTable = 1;
    // Switched on, yet this kind of test must get no s-lgt section; after the export the setting
    // has to be 1 again.
    ps.m_PrintLgt = 1;
    ps.m_PrintQ = 1;
    ps.m_PrintLayout = 1;
    m_view->m_tabs = 2;
    std::string out = Path("mc.docx");
    ScriptedUi ui;
    ui.Box(IDOK); // the empty record's detail body
    ASSERT_TRUE(OutputToWord(*m_doc, out));
    EXPECT_EQ(ui.Texts(), QStringList{"文件数据不正确!"});
    EXPECT_EQ(ps.m_PrintLgt, 1);
    EXPECT_EQ(ps.m_PrintLayout, 1) << "the layout chosen for other tests comes back";
    Report r = Read(out);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    auto texts = r.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Q-s、s-lgQ曲线"), texts.end());
    for (auto& t : texts)
        EXPECT_EQ(t.find("s-lgt"), std::string::npos) << t;
    // The test's type puts its two curves side by side in one section, whatever layout is chosen
    // for other tests.
    const docx::TableInfo& pics = *r.Tables().back();
    ASSERT_EQ(pics.rows.size(), 1u);
    ASSERT_EQ(pics.rows[0].size(), 2u);
    EXPECT_EQ(pics.rows[0][0].pictures, 1);
    EXPECT_EQ(pics.rows[0][1].pictures, 1);
}

TEST_F(ReportTest, FailuresGiveTheMessageLeaveNoFileAndRestoreTheSettings) {
    VerticalTest(*m_doc);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintLgt = 1;
    ps.m_PrintOriginalTableRealInterval = 1;
    std::string out = Path("keep.docx");
    { std::ofstream(out) << "older report"; }
    // a damaged template
    { std::ofstream(m_home.filePath("竖向静载模板.docx").toStdString()) << "not a package"; }
    {
        // One script for each failure, so ui.Texts() holds just its own message.
        ScriptedUi ui;
        ui.Box(IDOK);
        EXPECT_FALSE(OutputToWord(*m_doc, out));
        EXPECT_EQ(ui.Texts(), QStringList{"Word文档创建失败！"});
    }
    // Without this the next export would fail on the template and never reach the missing folder.
    QFile::remove(m_home.filePath("竖向静载模板.docx"));
    // an unwritable target folder
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        EXPECT_FALSE(OutputToWord(*m_doc, Path("missing/folder/r.docx")));
        EXPECT_EQ(ui.Texts(), QStringList{"Word文档创建失败！"});
    }
    EXPECT_EQ(ReadAll(out), "older report");
    EXPECT_EQ(ps.m_PrintLgt, 1);
    EXPECT_EQ(ps.m_PrintOriginalTableRealInterval, 1);
    EXPECT_EQ(m_progressStarted, m_progressStopped);
    EXPECT_EQ(m_doc->m_strReportFile, "");
    // Only keep.docx may be in the folder; hidden files are counted too, so a leftover temporary
    // file would show.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // English message
    theApp.m_nLanguage = 1;
    {
        // The file starts like a zip archive but is none, and its name is the one used when the
        // language is 1.
        std::ofstream(m_home.filePath("Vertical static load formwork.docx").toStdString()) << "PK";
        ScriptedUi ui;
        ui.Box(IDOK);
        EXPECT_FALSE(OutputToWord(*m_doc, out));
        EXPECT_EQ(ui.Texts(), QStringList{"failed to creat a word document！"});
    }
}

TEST_F(ReportTest, MissingCustomHeadStopsTheExportBeforeAnyFile) {
    VerticalTest(*m_doc);
    CQEL_VZIVDoc::GetHeadHooks().headTypes = [](CQEL_VZIVDoc&, int t[4]) {
        for (int i = 0; i < 4; ++i)
            t[i] = 2; // custom, and none exists
    };
    m_view->m_ps.m_PrintLgt = 1;
    std::vector<std::string> shown;
    // The handler refers to shown, a local, so it is taken off right after the export and before
    // the ASSERT, which could leave the test early.
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        shown.push_back(text);
        return IDOK;
    });
    std::string out = Path("custom.docx");
    EXPECT_FALSE(OutputToWord(*m_doc, out));
    platform::SetMessageBoxHandler({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "您选择的是自定义表头模式，请先自定义一个总表表头!");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    // The head is checked before the progress display starts and before the file is touched.
    EXPECT_EQ(m_progressStarted, 0);
    EXPECT_EQ(m_view->m_ps.m_PrintLgt, 1);
}

// ---- Validity: three kinds of test, read back and converted ----

namespace {

void SelfBalancedTest(CQEL_VZIVDoc& doc) {
    // Starts from the vertical data, then overwrites the type; number, dialog text and record text
    // must name the same kind.
    VerticalTest(doc);
    doc.m_InitSetDlg.m_nExpType = 3;
    doc.m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
    doc.m_TestData.m_strExpType = g_strExpSelfBalanced;
    CTestData& rec = doc.m_TestData;
    rec.m_vXtableB = rec.m_vXtable;
    rec.m_vZtableB = rec.m_vZtable;
}

} // namespace

TEST_F(ReportTest, ReportsOfThreeKindsOfTestPassTheChecksAndConvert) {
    // setup runs after the settings shared by all kinds and may override them. texts are looked
    // for in the converted PDF; equivalent and raw say whether those tables must be in the report,
    // whether or not they were chosen.
    struct Kind {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> texts;
        bool equivalent = false; // the equivalent summary written (chosen in every kind with two groups)
        bool raw = false;        // the raw-data table written (chosen in the last two kinds)
    } kinds[] = {
        {"vertical",
         [&] {
             // on the shipped template: its cover is page 1
             ASSERT_TRUE(WriteReportTemplate(m_home.filePath("竖向静载模板.docx").toStdString(), false));
             VerticalTest(*m_doc);
             UseChannels({1, 1}, "22");
             // Turns off two curves the shared settings switch on, leaving the section titled
             // Q-s、s-lgQ that is expected on page 4.
             m_view->m_ps.m_PrintLgt = m_view->m_ps.m_PrintT = 0;
         },
         {"测试工程", "汇总表", "记录表", "最大沉降量", "2.45", "第2页共"}},
        {"selfbalanced",
         [&] {
             SelfBalancedTest(*m_doc);
             UseChannels({1, 0, 2});
             m_view->m_tabs = 7;
             // The last value is printed with two decimals, which is why 8.90 is looked for.
             m_view->m_equivalent = {{0, 0}, {1200, 3.456f}, {2400, 8.9f}};
             m_view->m_ps.m_pPrintComTable = 1;
             m_view->m_ps.m_PrintOriginalTable = 1;
         },
         {"汇总表", "原始数据表", "自平衡试验等效数据汇总表", "最大向上位移", "8.90"},
         true,
         true},
        {"cyclic",
         [&] {
             VerticalTest(*m_doc);
             m_doc->m_InitSetDlg.m_nExpType = 10;
             m_doc->m_InitSetDlg.m_nTestMethod = 0;
             m_doc->m_TestData.m_strExpType = "水平静载";
             // One downward and one upward channel; the tables of the second group are copies of
             // the first.
             UseChannels({1, 0}, "23");
             m_doc->m_TestData.m_vXtableB = m_doc->m_TestData.m_vXtable;
             m_doc->m_TestData.m_vZtableB = m_doc->m_TestData.m_vZtable;
             m_view->m_tabs = 2;
             // a choice kept from a self-balanced test
             m_view->m_equivalent = {{0, 0}, {1200, 3.456f}};
             // Switched on but expected to be left out: equivalent stays false for this kind.
             m_view->m_ps.m_pPrintComTable = 1;
             m_view->m_ps.m_PrintOriginalTable = 1; // greyed for this kind of test
         },
         {"汇总表", "记录表", "水平位移(mm)", "循环数"}},
    };
    std::vector<std::string> files;
    for (Kind& k : kinds) {
        NewDoc();
        // Taken after NewDoc, since the settings live in the view it has just replaced.
        PrintInfo_Struct& ps = m_view->m_ps;
        ps.m_PrintTotleTable = ps.m_PrintDetailTable = 1;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = ps.m_PrintT = 1;
        ps.m_PrintLayout = 3;
        ps.m_PrintSTotleTable = 1;
        ps.m_PagenumPrint = 1;
        ps.m_PagenumType = 4;
        ps.m_PrintLable = 0;
        ps.m_HeadPrint = 1;
        ps.m_HeadStr = "某检测公司";
        k.setup();
        m_doc->m_HeadZB = m_doc->m_HeadXB = m_doc->m_HeadYS = m_doc->m_HeadQX = MakeHead(4);
        std::string out = Path(std::string(k.name) + ".docx");
        ScriptedUi ui;
        ASSERT_TRUE(OutputToWord(*m_doc, out)) << k.name;
        const Report report = Read(out);
        if (m_doc->m_TestData.HasBothGroups()) {
            bool equivalent = false;
            for (const std::string& text : report.Texts())
                equivalent = equivalent || text.find("自平衡试验等效数据汇总表") != std::string::npos;
            EXPECT_EQ(equivalent, k.equivalent) << k.name;
        }
        bool raw = false;
        for (const std::string& text : report.Texts())
            raw = raw || text.find("原始数据表") != std::string::npos;
        EXPECT_EQ(raw, k.raw) << k.name;
        EXPECT_TRUE(ui.Texts().isEmpty()) << k.name << ": " << ui.Texts().join("|").toStdString();
        auto problems = docx::CheckPackage(out);
        EXPECT_TRUE(problems.empty()) << k.name << ": " << problems.front();
        files.push_back(out);
        // The next kinds must start without the template the first one has written.
        QFile::remove(m_home.filePath("竖向静载模板.docx"));
    }
    // The package checks above have run by now; only the PDF part is skipped where LibreOffice is
    // missing.
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice not installed";
    // One conversion for all reports; pdfs[i] belongs to files[i] and so to kinds[i].
    auto pdfs = docx::ConvertToPdfs(files, m_dir.path().toStdString());
    for (size_t i = 0; i < files.size(); ++i) {
        const Kind& k = kinds[i];
        ASSERT_FALSE(pdfs[i].empty()) << k.name;
        auto pages = docx::PdfPages(pdfs[i]);
        // The pages are joined, so a text may stand on any of them; only the vertical report is
        // checked page by page.
        std::string all;
        for (auto& p : pages)
            all += p;
        for (auto& t : k.texts)
            EXPECT_NE(all.find(t), std::string::npos) << k.name << ": " << t;
        if (i == 0) {
            // cover, then the summary title at the top of page 2, the detail title at the top of
            // page 3 and the curve section on page 4
            ASSERT_GE(pages.size(), 4u);
            // Skips leading blanks and empty lines. Without a line end find gives npos, and the
            // line runs to the end of the page; a page of blanks only would make substr throw.
            auto firstLine = [](const std::string& page) {
                size_t a = page.find_first_not_of(" \n");
                return page.substr(a, page.find('\n', a) - a);
            };
            EXPECT_NE(pages[0].find("测试工程"), std::string::npos);
            EXPECT_NE(pages[1].find("汇总表"), std::string::npos) << pages[1];
            EXPECT_NE(pages[2].find("记录表"), std::string::npos) << pages[2];
            EXPECT_NE(firstLine(pages[1]).find("某检测公司"), std::string::npos) << pages[1]; // the header
            EXPECT_NE(pages[3].find("Q-s、s-lgQ"), std::string::npos) << pages[3];
        }
    }
}
