// Table heads of the document: built-in layouts, preparation before output, and the head files.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "platform/ui/messagebox.h"
#include "print/base/headfile.h"
#include "scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the raw bytes, with line ends and the GBK encoding untouched. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// WriteOnly truncates, so a shorter text leaves no tail of the earlier file. A failed ASSERT
// leaves this helper only, and the calling test runs on.
void WriteAll(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Keeps the head files in a temporary home and lets each test choose the kind of each head. In
// m_types entry 0 is for the summary head m_HeadZB and entry 1 for m_HeadXB; 0 selects the short
// built-in layout, 1 the long one and 2 a custom head.
class HeadsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
        platform::RouteCoreMessageBoxes();
        m_types[0] = m_types[1] = m_types[2] = m_types[3] = 0;
        // The hook reads m_types when it is called, so a test may change the values at any time
        // before PrepareTableHeads.
        CQEL_VZIVDoc::GetHeadHooks().headTypes = [this](CQEL_VZIVDoc&, int t[4]) {
            for (int i = 0; i < 4; ++i)
                t[i] = m_types[i];
        };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and lives in static storage, so it must go
        // before the fixture does. The label texts and their language are shared as well and are
        // put back for the next test.
        CQEL_VZIVDoc::GetHeadHooks() = {};
        labels::SetUiLanguageSource({});
        labels::ResetToCreationTexts();
        qunsetenv("QEL_VZIV_HOME");
    }
    std::string Path(const std::string& name) const { return CQEL_VZIVDoc::GetProgramDir() + name; }
    // The fourth entry of each layout row is the number of cells used in it, and the first three
    // mark which ones.
    static std::vector<int> RowCounts(const TableHead_Struct& h) {
        std::vector<int> counts;
        for (int r = 0; r < 10; ++r)
            counts.push_back(h.m_Layout[r][3]);
        return counts;
    }
    // The head of layout 0 with its five items.
    static TableHead_Struct FiveItemHead() {
        TableHead_Struct h;
        h.m_Keys = {"工程名称", "试桩编号", "检测日期", "桩长", "桩径"};
        h.m_Values = {"大桥", "S1", "2023-03-01", "20.00m", "800mm"};
        // The first row uses cells 0 and 1 and the second all three. The counts 2 + 3 match the
        // five keys, which a head needs to be accepted.
        int rows[2][4] = {{1, 1, 0, 2}, {1, 1, 1, 3}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                h.m_Layout[r][c] = rows[r][c];
        return h;
    }
    QTemporaryDir m_home;
    int m_types[4];
};

} // namespace

TEST_F(HeadsTest, ShortLayoutOfPlateTestHoldsFiveItemsOnTwoRows) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 5; // shallow plate
    ASSERT_TRUE(doc.PrepareTableHeads());
    const TableHead_Struct& h = doc.m_HeadZB;
    EXPECT_EQ(h.m_Keys,
              (std::vector<std::string>{"工程名称", "试点编号", "检测日期", "置换率", "承压板面积"}));
    // An item without a value keeps its place with an empty text, so keys and values stay the same
    // length.
    EXPECT_EQ(h.m_Values[3], "");
    EXPECT_EQ(RowCounts(h), (std::vector<int>{2, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(doc.m_bPileHead, 0);
}

TEST_F(HeadsTest, LongLayoutOfPileTestHoldsSixteenItems) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 0;
    m_types[1] = 1;
    ASSERT_TRUE(doc.PrepareTableHeads());
    EXPECT_EQ(doc.m_HeadXB.m_Keys.size(), 16u);
    EXPECT_EQ(doc.m_HeadXB.m_Keys[1], "试桩编号");
    // The counts add up to 16, one cell for each key.
    EXPECT_EQ(RowCounts(doc.m_HeadXB), (std::vector<int>{2, 3, 3, 2, 1, 2, 1, 1, 1, 0}));
    EXPECT_TRUE(doc.m_HeadXB.HoldsTogether());
    EXPECT_EQ(doc.m_bPileHead, 1);
}

TEST_F(HeadsTest, DefaultHeadsCarryEnglishKeysInEnglish) {
    // The language is set before the document is created, and the heads then take their keys from
    // the English labels.
    labels::SetUiLanguageSource([] { return 1; });
    labels::ApplyLanguage(1);
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 0;
    ASSERT_TRUE(doc.PrepareTableHeads());
    EXPECT_EQ(doc.m_HeadZB.m_Keys[0], "Project Name");
    EXPECT_EQ(doc.m_HeadZB.m_Keys[1], "Test pile Number");
}

TEST_F(HeadsTest, CustomSummaryWithoutHeadShowsItsMessageOnceAndStops) {
    ScriptedUi ui;
    ui.Box(IDOK);
    CQEL_VZIVDoc doc;
    m_types[0] = 2;
    // A marker in the next head: preparation stops at the missing summary head, so this one must
    // come through unchanged and the curve head stays empty.
    doc.m_HeadXB.m_Keys = {"kept"};
    EXPECT_FALSE(doc.PrepareTableHeads());
    EXPECT_EQ(ui.Texts(), QStringList{"您选择的是自定义表头模式，请先自定义一个总表表头!"});
    EXPECT_EQ(doc.m_HeadXB.m_Keys, std::vector<std::string>{"kept"});
    EXPECT_TRUE(doc.m_HeadQX.m_Keys.empty());
}

TEST_F(HeadsTest, CustomHeadIsReadBackFromItsUsedHeadFile) {
    ScriptedUi ui;
    CQEL_VZIVDoc writer;
    writer.m_HeadXB = FiveItemHead();
    writer.SaveUsedHeadXB();
    // A second document has nothing in memory, so its head can only come from the file the first
    // one wrote.
    CQEL_VZIVDoc doc;
    m_types[1] = 2;
    ASSERT_TRUE(doc.PrepareTableHeads());
    EXPECT_EQ(doc.m_HeadXB.m_Keys, FiveItemHead().m_Keys);
    EXPECT_EQ(doc.m_HeadXB.m_Values, FiveItemHead().m_Values);
    EXPECT_TRUE(ui.Texts().isEmpty());
}

TEST_F(HeadsTest, UsedHeadFileIsWrittenLineByLineAndReadBackEqual) {
    const TableHead_Struct h = FiveItemHead();
    CQEL_VZIVDoc doc;
    doc.WriteUsedHeadFile(Path("u.dat"), h);
    const std::string bytes = ReadAll(Path("u.dat"));
    // Start lines, then one "$key:value;" line per item, then the 40 layout entries row by row as
    // "#n;", then the end lines.
    std::string expected = "-Start;\r\n-StartSelfDefineHead;\r\n";
    for (std::size_t i = 0; i < h.m_Keys.size(); ++i)
        expected += "$" + h.m_Keys[i] + ":" + h.m_Values[i] + ";\r\n";
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 4; ++c)
            expected += "#" + std::to_string(h.m_Layout[r][c]) + ";\r\n";
    expected += "-EndSelfDefineHead;\r\n-End;\r\n";
    // The file is stored in GBK, while the strings in memory are UTF-8.
    EXPECT_EQ(bytes, platform::text::Utf8ToGbk(expected));
    // Two start lines, five items, 40 layout entries and two end lines make 49.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 49);

    TableHead_Struct back;
    ASSERT_TRUE(doc.ReadUsedHeadFile(Path("u.dat"), back));
    EXPECT_EQ(back.m_Keys, h.m_Keys);
    EXPECT_EQ(back.m_Values, h.m_Values);
    EXPECT_EQ(std::memcmp(back.m_Layout, h.m_Layout, sizeof h.m_Layout), 0);
}

TEST_F(HeadsTest, ValuesWithColonsAndSemicolonsReadBackWhole) {
    TableHead_Struct h;
    // Separators inside the text must not break the lines. The first colon ends the key, so colons
    // in a value can stay as they are, but one in a key is written full-width. A semicolon would
    // end the line and is written full-width too, so "A;B" does not come back byte for byte.
    h.m_Keys = {"检测开始时间", "工程名称", "a:b"};
    h.m_Values = {"2023-03-01 08:05:09", "A;B", ""};
    h.m_Layout[0][0] = h.m_Layout[0][1] = h.m_Layout[0][2] = 1;
    h.m_Layout[0][3] = 3;
    CQEL_VZIVDoc doc;
    doc.WriteUsedHeadFile(Path("u.dat"), h);
    TableHead_Struct back;
    ASSERT_TRUE(doc.ReadUsedHeadFile(Path("u.dat"), back));
    EXPECT_EQ(back.m_Keys, (std::vector<std::string>{"检测开始时间", "工程名称", "a：b"}));
    EXPECT_EQ(back.m_Values, (std::vector<std::string>{"2023-03-01 08:05:09", "A；B", ""}));
}

TEST_F(HeadsTest, ModeFileWithoutModesIsTwoLines) {
    CQEL_VZIVDoc doc;
    doc.SaveHeadModesQX();
    EXPECT_EQ(ReadAll(Path("QEL_VZIV_QXHead.dat")), "-Start;\r\n-End;\r\n");
    // Two leftover modes in memory: loading must replace the list and not add to it. A file
    // without modes still counts as loaded.
    doc.m_HeadQX.m_Modes.resize(2);
    EXPECT_TRUE(doc.LoadHeadModesQX());
    EXPECT_TRUE(doc.m_HeadQX.m_Modes.empty());
}

TEST_F(HeadsTest, ModesRoundTripAndBrokenModesAreLeftOut) {
    CQEL_VZIVDoc doc;
    Data_SelDef_Head a;
    a.m_strName = "模式一";
    a.m_Keys = FiveItemHead().m_Keys;
    a.m_Values = FiveItemHead().m_Values;
    tablehead::CopyLayout(a.m_Layout, FiveItemHead().m_Layout);
    // One key and one value fewer than the layout has cells, four against five. Such a mode is
    // dropped after the round trip, while its neighbours keep their order.
    Data_SelDef_Head broken = a;
    broken.m_strName = "坏";
    broken.m_Keys.pop_back();
    broken.m_Values.pop_back();
    doc.m_HeadZB.m_Modes = {a, broken, a};
    doc.m_HeadZB.m_Modes[2].m_strName = "B";
    doc.SaveHeadModesZB();
    doc.m_HeadZB.m_Modes.clear();
    ASSERT_TRUE(doc.LoadHeadModesZB());
    ASSERT_EQ(doc.m_HeadZB.m_Modes.size(), 2u);
    EXPECT_EQ(doc.m_HeadZB.m_Modes[0].m_strName, "模式一");
    EXPECT_EQ(doc.m_HeadZB.m_Modes[1].m_strName, "B");
    EXPECT_EQ(doc.m_HeadZB.m_Modes[1].m_Values, a.m_Values);
}

TEST_F(HeadsTest, LayoutLinesFillEntriesInTurn) {
    // 39 layout lines leave the last entry as it was; a 41st value goes to entry 0 again.
    auto file = [](int lines, int last) {
        // Entries 0 and 3 are 1, so row 0 has its first cell used and a count of one, which fits
        // the single key. The 41st line, at index 40, carries the value under test.
        std::string s = "-Start;\r\n-StartSelfDefineHead;\r\n$k:v;\r\n";
        for (int i = 0; i < lines; ++i)
            s += "#" + std::to_string(i == 0 ? 1 : i == 3 ? 1 : (i == 40 ? last : 0)) + ";\r\n";
        return s + "-EndSelfDefineHead;\r\n-End;\r\n";
    };
    CQEL_VZIVDoc doc;
    WriteAll(Path("u.dat"), file(39, 0));
    TableHead_Struct h;
    // Entry 39 is the last one, and 39 lines do not reach it. It is set to 0 here because the
    // value it has before the read is the one that stays.
    h.m_Layout[9][3] = 0;
    ASSERT_TRUE(doc.ReadUsedHeadFile(Path("u.dat"), h));
    EXPECT_EQ(h.m_Keys, std::vector<std::string>{"k"});
    WriteAll(Path("u.dat"), file(41, 1));
    ASSERT_TRUE(doc.ReadUsedHeadFile(Path("u.dat"), h));
    EXPECT_EQ(h.m_Layout[0][0], 1);
    WriteAll(Path("u.dat"), file(41, 0)); // entry 0 becomes 0: the item has no cell any more
    EXPECT_FALSE(doc.ReadUsedHeadFile(Path("u.dat"), h));
    // Row 0 now counts one cell but marks none. The read fails and empties the keys, while the
    // layout keeps what was read.
    EXPECT_EQ(h.m_Layout[0][0], 0);
    EXPECT_TRUE(h.m_Keys.empty());
}

TEST_F(HeadsTest, DamagedUsedHeadFileGivesTheMessageAndNoOutput) {
    ScriptedUi ui;
    ui.Box(IDOK);
    CQEL_VZIVDoc doc;
    doc.m_HeadZB = FiveItemHead();
    doc.SaveUsedHeadZB();
    std::string bytes = ReadAll(Path("QEL_VZIV_ZBUsedHead.dat"));
    // Adds a sixth item before the first layout line, so six keys face five cells. The search
    // cannot hit half of a Chinese character, as the second byte of a GBK pair is never below
    // 0x40.
    bytes.insert(bytes.find("#"), "$extra:1;\r\n");
    WriteAll(Path("QEL_VZIV_ZBUsedHead.dat"), bytes);
    CQEL_VZIVDoc other;
    m_types[0] = 2;
    EXPECT_FALSE(other.PrepareTableHeads());
    EXPECT_TRUE(other.m_HeadZB.m_Keys.empty());
    EXPECT_EQ(ui.Texts().size(), 1);
}

TEST_F(HeadsTest, HeadFilesThatCannotBeWrittenOrDeletedAreSkippedQuietly) {
    ScriptedUi ui;
    // A folder in place of the file: it can be neither replaced nor deleted as a file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("QEL_VZIV_ZBUsedHead.dat"))));
    CQEL_VZIVDoc doc;
    doc.m_HeadZB = FiveItemHead();
    m_types[0] = 2;
    // A head already in memory is enough for the custom kind, so the unusable file does not stop
    // the output.
    EXPECT_TRUE(doc.PrepareTableHeads());
    doc.m_HeadZB.m_Keys.clear();
    doc.SaveUsedHeadZB(); // would delete it
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("QEL_VZIV_ZBUsedHead.dat"))).isDir());
    EXPECT_TRUE(ui.Texts().isEmpty());
}
