// Opening tests as a user does: a file named on the command line, File > Open, a second file.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "view/qel_vzivview.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QRegularExpression>
#include <algorithm>

namespace {

// What the window of an opened test shows.
struct Shown {
    QString title;
    QStringList heads[2];
    int rows = 0;
    int cols = 0;
    QStringList firstReading;
    QStringList curveTabs;
    int curveInk = 0;
};

class OpenJourney : public Journey {
protected:
    Shown Look() {
        Shown s;
        s.title = ActiveFrame() ? ActiveFrame()->windowTitle() : QString();
        CGridCtrl* g = DetailGrid();
        if (!g)
            return s;
        s.rows = g->GetRowCount();
        s.cols = g->GetColumnCount();
        s.heads[0] = Row(g, 0);
        s.heads[1] = Row(g, 1);
        s.firstReading = Row(g, 2);
        s.curveTabs = CurveTabs();
        s.curveInk = InkPixels(ShownCurve());
        return s;
    }
};

} // namespace

// `qel_vziv <file>` opens the test as File > Open does: the detail table with the file's own
// heads and columns, the curves drawn, the chart commands enabled.
TEST_F(OpenJourney, FileOnTheCommandLineOpensAsFileOpenDoes) {
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel"}) {
        SCOPED_TRACE(fixture);
        const QString path = Copy(fixture);
        ASSERT_TRUE(Start({path}));
        ASSERT_TRUE(ActiveDoc());
        const Shown fromCommandLine = Look();
        CQEL_VZIVDoc* doc = ActiveDoc();
        EXPECT_EQ(fromCommandLine.title, QFileInfo(path).absoluteFilePath());
        EXPECT_FALSE(fromCommandLine.firstReading.value(0).isEmpty()) << "no reading in the detail table";
        EXPECT_EQ(fromCommandLine.curveTabs.size(), 3);
        EXPECT_EQ(fromCommandLine.heads[1].filter(QRegularExpression("^表\\d+$")).size(),
                  std::count(std::begin(doc->m_TestData.m_bChannelUsed), std::end(doc->m_TestData.m_bChannelUsed), 1));
        EXPECT_GT(fromCommandLine.curveInk, 200) << "the curve shown is blank";
        for (unsigned id : {cmd::ID_CHART_SWITCH, cmd::ID_CHART_QS, cmd::ID_CHART_SLGQ, cmd::ID_CHART_SLGT})
            EXPECT_TRUE(IsEnabled(id)) << id;

        // The same file by File > Open.
        ui.Path(path);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_EQ(Frames().size(), 2u);
        const Shown fromMenu = Look();
        EXPECT_EQ(fromMenu.title, fromCommandLine.title);
        EXPECT_EQ(fromMenu.heads[0], fromCommandLine.heads[0]);
        EXPECT_EQ(fromMenu.heads[1], fromCommandLine.heads[1]);
        EXPECT_EQ(fromMenu.rows, fromCommandLine.rows);
        EXPECT_EQ(fromMenu.cols, fromCommandLine.cols);
        EXPECT_EQ(fromMenu.firstReading, fromCommandLine.firstReading);
        EXPECT_EQ(fromMenu.curveTabs, fromCommandLine.curveTabs);
        TearDown();
        SetUp();
    }
}

// The view of an opened test is built from the test's own setup, not from the empty document the
// window was made for: its gauge heads are the file's channels, and a reading typed under a
// gauge's head is that gauge's reading.
TEST_F(OpenJourney, ReadingTypedUnderAGaugeHeadIsThatGaugesReading) {
    ASSERT_TRUE(Start());
    ui.Path(Copy("orgbox/box_3rows.org")); // gauges 1, 3 and 8
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    CGridCtrl* grid = DetailGrid();
    const QStringList gauges = Row(grid, 1).filter(QRegularExpression("^表\\d+$"));
    EXPECT_EQ(gauges, (QStringList{"表1", "表3", "表8"}));

    // The same heads and columns as a view built for the opened document.
    CQEL_VZIVView reference(doc, nullptr);
    reference.OnInitialUpdate();
    EXPECT_EQ(Row(grid, 0), Row(reference.m_pGridDetail, 0));
    EXPECT_EQ(Row(grid, 1), Row(reference.m_pGridDetail, 1));
    EXPECT_EQ(grid->GetColumnCount(), reference.m_pGridDetail->GetColumnCount());

    const int col = ColumnOf(grid, "表8", 1);
    ASSERT_GE(col, 0);
    const int row = 2; // the first reading, below the two head rows
    ASSERT_EQ(Text(grid, row, 0), "100");
    const Data_Struct before = doc->m_TestData.m_vData[0];
    TypeIntoCell(grid, row, col, "1.23");
    const Data_Struct& after = doc->m_TestData.m_vData[0];
    EXPECT_FLOAT_EQ(after.m_fDisp[7], 1.23f);
    for (int ch = 0; ch < 16; ++ch)
        if (ch != 7)
            EXPECT_EQ(after.m_fDisp[ch], before.m_fDisp[ch]) << "channel " << ch + 1;
    EXPECT_EQ(Text(grid, row, col), "1.23");
}
