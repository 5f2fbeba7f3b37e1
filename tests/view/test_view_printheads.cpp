// Print heads: the print-head rows laid out from a table head, the item places and frame in the
// head band, the initial information and the refreshed head values, the report title.
#include "../common/scripted.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "print/base/tablehead_struct.h"
#include "print/printsetdlg.h"
#include "view/qel_vzivview.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<CQEL_VZIVDoc> MakeDoc(int nExpType = 0) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_InitSetDlg.m_nExpType = nExpType;
    doc->BuildStandardCatalogue();
    return doc;
}

std::unique_ptr<CQEL_VZIVView> MakeView(CQEL_VZIVDoc& doc) {
    auto v = std::make_unique<CQEL_VZIVView>(&doc);
    v->resize(1000, 600);
    v->OnInitialUpdate();
    return v;
}

// A head of the given layout rows; each row lists its items' catalogue positions (-1: a user's
// own short item "自定义项").
TableHead_Struct Head(CQEL_VZIVDoc& doc, const std::vector<std::vector<int>>& rows) {
    std::vector<std::string> keys, values;
    doc.BuildHeadCatalogue(keys, values, false);
    TableHead_Struct head;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int k = rows[r][c];
            head.m_Keys.push_back(k < 0 ? std::string("自定义项") : keys[k]);
            head.m_Values.push_back(k < 0 ? std::string("我的值") : std::string("old"));
            head.m_Layout[r][c] = 1;
        }
        head.m_Layout[r][3] = static_cast<int>(rows[r].size());
    }
    return head;
}

std::vector<std::array<int, 4>> Rows(const CQEL_VZIVDoc& doc) {
    std::vector<std::array<int, 4>> rows;
    for (const auto& r : doc.m_PrintHeadLayout)
        if (r[3] != 0)
            rows.push_back({r[0], r[1], r[2], r[3]});
    return rows;
}

} // namespace

TEST(ViewPrintHead, ShortRowsGiveOneOutputRowEachWithItemsAtThirdsOfTheBand) {
    auto doc = MakeDoc();
    auto view = MakeView(*doc);
    view->SetupPrintHead(Head(*doc, {{0, 2, 6}, {8, 4, 9}}));
    const auto rows = Rows(*doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::array<int, 4>{1, 1, 1, 3}));
    EXPECT_EQ(rows[1], (std::array<int, 4>{1, 1, 1, 3}));

    const QRect band(10, 100, 900, 40);
    const auto places = view->HeadItemPlaces(band, 2);
    ASSERT_EQ(places.size(), 6u);
    const int xs[3] = {10 + 3, 10 + 900 / 3 + 3, 10 + 2 * 900 / 3 + 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(places[i].x, xs[i % 3]) << i;
        EXPECT_EQ(places[i].y, 100 + 20 * (i / 3) + 2) << i;
    }
    EXPECT_EQ(places[0].strText, QString::fromStdString(g_strProjectName) + QStringLiteral(":  old"));
}

TEST(ViewPrintHead, LongItemsTakeARowOfTheirOwnAndNoItemIsLost) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> layout;
        std::vector<std::array<int, 4>> rows;
    };
    const Case cases[] = {
        // A long item between two short items of a later layout row.
        {"second row short-long-short",
         {{0, 2, 6}, {8, 16, 9}},
         {{1, 1, 1, 3}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}}},
        // A long item after short items of the first layout row keeps them on their row.
        {"first row short-short-long", {{0, 2, 20}}, {{1, 1, 0, 2}, {1, 0, 0, 1}}},
        {"long item first", {{18}, {0, 2}}, {{1, 0, 0, 1}, {1, 1, 0, 2}}},
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc();
        auto view = MakeView(*doc);
        const TableHead_Struct head = Head(*doc, c.layout);
        view->SetupPrintHead(head);
        EXPECT_EQ(Rows(*doc), c.rows) << c.name;
        // Every item is drawn, in order.
        const auto places = view->HeadItemPlaces(QRect(0, 0, 900, 20 * int(c.rows.size())), 2);
        ASSERT_EQ(places.size(), head.m_Keys.size()) << c.name;
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_TRUE(places[i].strText.startsWith(QString::fromStdString(head.m_Keys[i]))) << c.name << i;
    }
}

TEST(ViewPrintHead, InitialInformationFormatsCapacityIntervalsAndPlateShape) {
    auto doc = MakeDoc(4);
    auto view = MakeView(*doc);
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fCarryCapacity = 500;
    doc->m_InitSetDlg.m_fBoardArea = 0.5f;
    const int32_t intervals[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    std::copy(intervals, intervals + 9, doc->m_DataSetDlg.m_nLoadTime);
    struct Shape {
        float code;
        const char* text;
    };
    for (const Shape s : {Shape{1.0f, "圆形"}, Shape{3.0f, "方形"}, Shape{0.0f, "方形"}}) {
        doc->m_InitSetDlg.m_fPegPathway = s.code;
        view->BuildInitialInfo();
        ASSERT_EQ(doc->m_HeadItemValues.size(), 23u);
        ASSERT_EQ(doc->m_HeadItemKeys.size(), 23u);
        EXPECT_EQ(doc->m_HeadItemValues[12], s.text) << s.code;
    }
    EXPECT_EQ(doc->m_HeadItemValues[5], "500kPa") << "typed in the test's unit, kept as typed";
    EXPECT_EQ(doc->m_HeadItemValues[20], "5,10,15,15,15,30,30,30,30(min)");
    EXPECT_EQ(doc->m_HeadItemKeys[20], g_strLoadInterval);
}

TEST(ViewPrintHead, FillCustomHeadValuesRefreshesCatalogueKeysAndKeepsOwnItems) {
    auto doc = MakeDoc();
    auto view = MakeView(*doc);
    doc->m_InitSetDlg.m_strProjectName = "滨江大桥";
    view->SetupPrintHead(Head(*doc, {{0, -1}}));
    view->FillCustomHeadValues();
    ASSERT_EQ(doc->m_PrintHeadValues.size(), 2u);
    EXPECT_EQ(doc->m_PrintHeadValues[0], "滨江大桥");
    EXPECT_EQ(doc->m_PrintHeadValues[1], "我的值");
}

TEST(ViewPrintHead, TitleStartsThirtyBelowTheTopWithoutItemsAndRisesWithEachRow) {
    auto doc = MakeDoc();
    auto view = MakeView(*doc);
    view->SetupPrintHead(TableHead_Struct{});
    EXPECT_EQ(view->PrintHeadRowCount(), 0);
    EXPECT_TRUE(view->HeadItemPlaces(QRect(0, 0, 900, 0), 2).empty());
    EXPECT_EQ(view->TitleRect(QRect(0, 0, 900, 100)).top(), 30);
    view->SetupPrintHead(Head(*doc, {{0, 2}, {6}}));
    EXPECT_EQ(view->TitleRect(QRect(0, 0, 900, 100)).top(), 30 - 40);
}

TEST(ViewPrintHead, HorizontalTestHeadHasNoFrameAndCurvePagesNoItems) {
    auto frameInk = [](CQEL_VZIVView& v) {
        QImage img(400, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            v.DrawHeadFrame(p, QRect(10, 10, 380, 40), 2);
        }
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    auto pile = MakeDoc(0);
    auto pileView = MakeView(*pile);
    pileView->SetupPrintHead(Head(*pile, {{0, 2}, {6}}));
    EXPECT_GT(frameInk(*pileView), 0);

    auto horizontal = MakeDoc(10);
    ASSERT_TRUE(horizontal->IsHorizontalTest());
    auto view = MakeView(*horizontal);
    view->SetupPrintHead(Head(*horizontal, {{0, 2}, {6}}));
    EXPECT_EQ(frameInk(*view), 0);
    view->m_nPrintTableKind = 1;
    EXPECT_EQ(view->HeadItemPlaces(QRect(0, 0, 900, 40), 2).size(), 3u);
    view->m_nPrintTableKind = 2;
    EXPECT_TRUE(view->HeadItemPlaces(QRect(0, 0, 900, 40), 2).empty());
}

TEST(ViewPrintHead, ReportTitleFollowsTheDocumentsTestType) {
    auto doc = MakeDoc(1);
    auto view = MakeView(*doc);
    CPrintSetDlg set;
    view->m_pPrintSet = &set;
    PrintInfo_Struct& info = set.m_PrintInfo;
    ASSERT_GT(info.m_TitleList.size(), 1u);
    ASSERT_GT(doc->m_ExpList.size(), 1u);
    // A title naming the first test type is replaced by the title of the document's type.
    info.m_PrintTableTitle = doc->m_ExpList[0].m_strName + "报告";
    view->BuildInitialInfo();
    EXPECT_EQ(info.m_PrintTableTitle, info.m_TitleList[1]);
    // A title naming the document's own type stays.
    info.m_PrintTableTitle = "我的" + doc->m_ExpList[1].m_strName;
    view->BuildInitialInfo();
    EXPECT_EQ(info.m_PrintTableTitle, "我的" + doc->m_ExpList[1].m_strName);
}

// The report title that the test reported before left in the settings gives way to the title of
// this test's type, whether it names that type by its catalogue name (单桩竖向抗压静载试验) or only
// by its report title (the in-situ titles, 原位载荷试验-岩基, do not hold 原位试验-岩基); a title of
// the test's own type, and one that names no type, stay.
TEST(ViewPrintHead, ReportTitleOfAnotherTypeGivesWayToTheTestsOwn) {
    struct Case {
        int type;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {0, "原位载荷试验-岩基", "单桩竖向抗压静载试验"},
        {3, "原位载荷试验-土层", "自平衡静载试验"},
        {7, "原位载荷试验-岩基", "原位载荷试验-土层"},
        {9, "原位载荷试验-岩基", "岩基荷载试验"},
        {8, "单桩竖向抗压静载试验", "原位载荷试验-岩基"},
        {8, "原位载荷试验-岩基", "原位载荷试验-岩基"},
        {7, "原位载荷试验-土层", "原位载荷试验-土层"},
        {0, "滨江大桥桩基检测", "滨江大桥桩基检测"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.before);
        auto doc = MakeDoc(c.type);
        auto view = MakeView(*doc);
        CPrintSetDlg set;
        view->m_pPrintSet = &set;
        PrintInfo_Struct& info = set.m_PrintInfo;
        ASSERT_EQ(info.m_TitleList.size(), 12u);
        info.m_PrintTableTitle = c.before;
        view->BuildInitialInfo();
        EXPECT_EQ(info.m_PrintTableTitle, c.after);
    }
}

TEST(ViewPrintHead, NoDocumentShowsTheEmptyInformationWarning) {
    ScriptedUi ui;
    ui.Box(IDOK);
    view::BuildInitialInfoFor(nullptr, nullptr);
    EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("初始信息为空!")});
}
