// The detail table of an analysed test, and its summary, leave their rows to be written when they
// are first shown: every cell they show, copy and print is the one the refill writes at once, and
// every column as wide, for every kind of test file the program reads, before and after a refill,
// whatever rows were shown before it.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "view/qel_vzivview.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Opened {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> view;
};

// The test of `path` opened into a view, its detail rows written at once or when needed, the
// table showing every column (or as the file has it) and the times whole (or their time of day).
Opened Open(const std::string& path, bool onDemand, bool allColumns, bool fullTimes, bool pileTop = false) {
    Opened o;
    o.doc = std::make_unique<CQEL_VZIVDoc>();
    if (!o.doc->OnOpenDocument(path))
        return {};
    if (pileTop) {
        // the last gauge of the test measures the pile top
        for (int ch = 15; ch >= 0; --ch)
            if (o.doc->m_SensorSetDlg.m_bChannel[ch]) {
                o.doc->m_SensorSetDlg.m_nDirection[ch] = 2;
                break;
            }
        o.doc->m_TestData.RebuildTables();
    }
    if (allColumns) {
        o.doc->m_DataSetDlg.m_CheckTime = 1;
        o.doc->m_DataSetDlg.m_CheckP = 1;
    }
    o.view = std::make_unique<CQEL_VZIVView>(o.doc.get());
    o.view->m_bDetailOnDemand = onDemand;
    o.view->m_bSummaryOnDemand = onDemand;
    o.view->m_bFullTimes = fullTimes ? 1 : 0;
    o.view->resize(1200, 800);
    o.view->OnInitialUpdate();
    return o;
}

// Both grids alike: sizes, and every cell's text, look, block, lock and state, the rows read from
// the top (or from the bottom up: each row of b then written before the rows above it).
void ExpectSameGrid(CGridCtrl& a, CGridCtrl& b, bool bottomUp = false) {
    ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
    ASSERT_EQ(a.GetColumnCount(), b.GetColumnCount());
    ASSERT_EQ(a.GetFixedRowCount(), b.GetFixedRowCount());
    for (int c = 0; c < a.GetColumnCount(); ++c)
        EXPECT_EQ(a.GetColumnWidth(c), b.GetColumnWidth(c)) << "column " << c;
    for (int k = 0; k < a.GetRowCount(); ++k) {
        const int r = bottomUp ? a.GetRowCount() - 1 - k : k;
        EXPECT_EQ(a.GetRowHeight(r), b.GetRowHeight(r)) << "row " << r;
        for (int c = 0; c < a.GetColumnCount(); ++c) {
            const CGridCell* x = a.GetCell(r, c);
            const CGridCell* y = b.GetCell(r, c);
            ASSERT_TRUE(x && y);
            const bool same = x->GetText() == y->GetText() && x->Style() == y->Style() &&
                              x->m_nState == y->m_nState && x->m_nLock == y->m_nLock &&
                              x->m_nCovered == y->m_nCovered && x->m_nMergeDown == y->m_nMergeDown &&
                              x->m_nMergeRight == y->m_nMergeRight && x->GetRowSpan() == y->GetRowSpan() &&
                              x->GetColSpan() == y->GetColSpan() &&
                              a.GetCellMaster(r, c) == b.GetCellMaster(r, c);
            if (!same) {
                ADD_FAILURE() << "cell " << r << "," << c << ": \"" << x->GetText().toStdString() << "\" / \""
                              << y->GetText().toStdString() << "\"";
                return;
            }
        }
    }
}

void ExpectSameTables(const Opened& at, const Opened& when) {
    {
        SCOPED_TRACE("detail table");
        ExpectSameGrid(*at.view->m_pGridDetail, *when.view->m_pGridDetail);
    }
    SCOPED_TRACE("summary table");
    ExpectSameGrid(*at.view->m_pGridSummary, *when.view->m_pGridSummary);
}

} // namespace

TEST(ViewDetailOnDemand, EveryTestFileShowsTheCellsOfTheWholeRefill) {
    docui::ShellHooks().userLevel = [] { return 2; }; // the box layouts open too
    int compared = 0, onDemand = 0, summaryOnDemand = 0;
    for (const char* folder : {"vz5a", "vz6", "text", "orgbox"}) {
        QDirIterator files(QStringLiteral(QEL_FIXTURES_DIR "/") + folder, QDir::Files);
        while (files.hasNext()) {
            const std::string path = files.next().toStdString();
            for (bool allColumns : {false, true}) {
                const bool fullTimes = allColumns;
                SCOPED_TRACE(path + (allColumns ? ", every column, whole times" : ""));
                Opened at = Open(path, false, allColumns, fullTimes);
                if (!at.view)
                    continue; // a file the program refuses
                Opened when = Open(path, true, allColumns, fullTimes);
                ASSERT_TRUE(when.view);
                onDemand += when.view->m_pGridDetail->IsRowWaiting(2) ? 1 : 0;
                summaryOnDemand += when.view->m_pGridSummary->IsRowWaiting(2) ? 1 : 0;
                // some rows shown first, then every cell read
                when.view->m_pGridDetail->GetCell(when.view->m_pGridDetail->GetRowCount() / 2, 0);
                ExpectSameTables(at, when);
                // the summary's columns as a fit that measures every text again has them
                CGridCtrl& summary = *when.view->m_pGridSummary;
                std::vector<int> fitted;
                for (int c = 0; c < summary.GetColumnCount(); ++c)
                    fitted.push_back(summary.GetColumnWidth(c));
                summary.CellsChanged();
                when.view->FitSummaryColumns();
                for (int c = 0; c < summary.GetColumnCount(); ++c)
                    EXPECT_EQ(summary.GetColumnWidth(c), fitted[std::size_t(c)]) << "summary column " << c;
                // the rows shown from the last one up: a level's merged load cell is whole in every
                // row, its first row not written yet
                {
                    SCOPED_TRACE("detail rows read from the bottom up");
                    Opened up = Open(path, true, allColumns, fullTimes);
                    ExpectSameGrid(*at.view->m_pGridDetail, *up.view->m_pGridDetail, true);
                }
                // a refill after some rows were shown: the rows not shown yet are the refill's
                Opened again = Open(path, true, allColumns, fullTimes);
                again.view->m_pGridDetail->GetCell(again.view->m_pGridDetail->GetRowCount() - 1, 1);
                at.view->RefillTables(true);
                again.view->RefillTables(true);
                ExpectSameTables(at, again);
                // a copy of the whole table
                for (const Opened* o : {&at, &again})
                    o->view->m_pGridDetail->SetSelectedRange(0, 0, o->view->m_pGridDetail->GetRowCount() - 1,
                                                             o->view->m_pGridDetail->GetColumnCount() - 1);
                EXPECT_EQ(at.view->m_pGridDetail->GetSelectedText(),
                          again.view->m_pGridDetail->GetSelectedText());
                ++compared;
            }
        }
    }
    docui::ShellHooks().userLevel = nullptr;
    EXPECT_GT(compared, 40);
    EXPECT_GE(onDemand, 25) << "tables left to be written when shown";
    EXPECT_GE(summaryOnDemand, 25) << "summaries left to be written when shown";
}

// Control loads that show the same number share one merged load cell whether the rows are written
// on demand or at once, though they lie almost a unit of the last decimal apart; loads that show
// different numbers do not, however near they are. The same with a first data block above the
// test rows, with and without the pressure column.
TEST(ViewDetailOnDemand, LoadsThatShowTheSameNumberShareTheirMergedCell) {
    const float loads[] = {99.5f, 100.45f, 100.4f, 100.6f, 100.6f, 99.4f, 200.0f, 200.3f, 201.9f, 202.0f};
    bool withBlock = false, withPressure = false;
    auto open = [&](bool onDemand) {
        Opened o;
        o.doc = std::make_unique<CQEL_VZIVDoc>();
        o.doc->m_bAnalysisDoc = 1;
        o.doc->m_DataSetDlg.m_CheckP = withPressure ? 1 : 0;
        CTestData& r = o.doc->m_TestData;
        for (int i = 0; i < 20; ++i)
            r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
        for (int ch = 0; ch < 16; ++ch) {
            o.doc->m_SensorSetDlg.m_bChannel[ch] = ch < 2 ? 1 : 0;
            o.doc->m_SensorSetDlg.m_nDirection[ch] = 1;
            r.m_bChannelUsed[ch] = ch < 2;
            r.m_cChannelCode[ch] = ch < 2 ? '2' : '0';
            r.m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
        }
        int minute = 0;
        for (float load : loads) {
            Data_Struct row;
            row.m_fControlLoad = row.m_fLoad = load;
            char t[32];
            std::snprintf(t, sizeof t, "2021-03-05 08:%02d:00", minute);
            row.m_strTime = t;
            minute += 5;
            row.m_fDisp[0] = row.m_fDisp[1] = load / 100.0f;
            r.m_vData.push_back(row);
        }
        if (withBlock) // the first block: the same rows, their loads in the other order
            for (std::size_t k = r.m_vData.size(); k-- > 0;) {
                Data_Struct row = std::as_const(r.m_vData)[k];
                row.m_fControlLoad = row.m_fLoad = std::as_const(r.m_vData)[r.m_vData.size() - 1 - k].m_fControlLoad;
                r.m_vRawData.push_back(row);
            }
        r.RebuildTables();
        o.view = std::make_unique<CQEL_VZIVView>(o.doc.get());
        o.view->m_bDetailOnDemand = onDemand;
        o.view->m_bSummaryOnDemand = onDemand;
        o.view->resize(1200, 800);
        o.view->OnInitialUpdate();
        return o;
    };
    for (bool block : {false, true})
        for (bool pressure : {false, true}) {
            withBlock = block;
            withPressure = pressure;
            SCOPED_TRACE(testing::Message() << (block ? "with" : "without") << " a first block, "
                                            << (pressure ? "with" : "without") << " pressures");
            Opened at = open(false), when = open(true);
            ASSERT_TRUE(when.view->m_pGridDetail->IsRowWaiting(2));
            ExpectSameGrid(*at.view->m_pGridDetail, *when.view->m_pGridDetail, true);
            // "100" over three rows, "101" over two, "99" alone, "200" over two, "202" over two
            CGridCtrl& g = *when.view->m_pGridDetail;
            const int spans[] = {2, 0, 0, 1, 0, 0, 1, 0, 1, 0};
            const int first = block ? 2 + 10 : 2;
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(g.GetCell(first + k, 0)->GetRowSpan(), spans[k])
                    << "row " << k << ": " << g.GetItemText(first + k, 0).toStdString();
        }
}

// A self-balanced test with a pile-top gauge: its gauge and averages columns, in their colours.
TEST(ViewDetailOnDemand, PileTopColumnsShowTheCellsOfTheWholeRefill) {
    for (const char* fixture : {"/vz6/vz6_501_self_balanced_jacks.qel", "/vz6/vz6_501_self_balanced.qel"}) {
        const std::string path = std::string(QEL_FIXTURES_DIR) + fixture;
        SCOPED_TRACE(path);
        Opened at = Open(path, false, true, false, true);
        Opened when = Open(path, true, true, false, true);
        ASSERT_TRUE(at.view && when.view);
        ASSERT_GT(at.doc->CountPileTopChannels(), 0);
        EXPECT_TRUE(when.view->m_pGridDetail->IsRowWaiting(2));
        ExpectSameTables(at, when);
    }
}
