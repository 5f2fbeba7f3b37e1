#pragma once
// Fixture R: a compression pile test in kN with two gauges of group '2' reading the same values,
// loading intervals 5, 10, 15, 15, 15, 30, 30, 30, 30, loaded 100, 200, 300 (three readings each),
// unloaded 200, 100, 0 (two readings each). A fake view registers the curves.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// A 1920 x 1080 screen of 96 dpi for the pictures' sizes, while the object lives.
struct FixedScreen {
    FixedScreen() {
        ScreenMetrics m;
        m.nHorzRes = 1920;
        m.nHorzSizeMm = 508;
        m.nVertRes = 1080;
        m.nVertSizeMm = 286;
        m.nLogPixelsX = m.nLogPixelsY = 96;
        graphapp::GetHooks().screenMetrics = [m] { return m; };
    }
    ~FixedScreen() { graphapp::GetHooks() = {}; }
};

struct FakeView : CGraphViewLink {
    CQEL_VZIVDoc* doc = nullptr;
    bool reversed = false;
    int testMethod = 0;
    bool equivalentLoad = false;
    int tabs = 6;
    int viewType = 0;
    int autoScaleCalls = 0;
    std::function<void()> onAutoScale;
    CQEL_VZIVDoc* GetDocument() override { return doc; }
    bool IsReversed() const override { return reversed; }
    int GetTestMethod() const override { return testMethod; }
    bool IsEquivalentLoadMethod() const override { return equivalentLoad; }
    int GetCurveTabCount() const override { return tabs; }
    int GetViewTestType() const override { return viewType; }
    void AutoScaleCurves(CTestData*) override {
        ++autoScaleCalls;
        if (onAutoScale)
            onAutoScale();
    }
    // What the curve commands asked of the view.
    int refills = 0, gridRepaints = 0, coordinateSize = 0, rebuildDetail = 0, setupChanged = 0,
        rescaleAll = 0;
    int detailRows = 20, summaryRows = 8;
    void SetReversed(bool b) override { reversed = b; }
    void RefillTables(CTestData*) override { ++refills; }
    void RepaintGrids() override { ++gridRepaints; }
    void OnSetCoordinateSize() override { ++coordinateSize; }
    void RebuildDetailTable() override { ++rebuildDetail; }
    void OnTestSetupChanged() override { ++setupChanged; }
    int GetDetailRowCount() const override { return detailRows; }
    void SetDetailRowCount(int n) override { detailRows = n; }
    void SetSummaryRowCount(int n) override { summaryRows = n; }
    void RescaleAllCurves() override { ++rescaleAll; }
};

inline std::string TimeText(int minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-01-01 %02d:%02d:00", 8 + minutes / 60, minutes % 60);
    return buf;
}

// Fills the document's record with rows of (control load, settlement, minute in level) and
// rebuilds its tables.
inline void FillRecord(CQEL_VZIVDoc& doc, const std::vector<float>& loads, const std::vector<float>& disps,
                       const std::vector<int>& minutes) {
    CTestData& r = doc.m_TestData;
    const int intervals[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 20; ++i) {
        r.m_nLoadTime[i] = intervals[i];
        r.m_nMaxLevelTime[i] = intervals[i];
        r.m_nUnloadTime[i] = i < 2 ? 15 : 30;
    }
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = ch < 2 ? 1 : 0;
        doc.m_SensorSetDlg.m_nDirection[ch] = 1;
        r.m_bChannelUsed[ch] = ch < 2;
        r.m_cChannelCode[ch] = ch < 2 ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
    }
    r.m_vData.clear();
    int clock = 0, last = 0;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        Data_Struct row;
        row.m_fControlLoad = loads[i];
        row.m_fLoad = loads[i];
        row.m_nMinute = minutes[i];
        clock += (i > 0 && minutes[i] > 0) ? minutes[i] - last : 0;
        if (i > 0 && minutes[i] == 0)
            clock += 0;
        last = minutes[i];
        row.m_strTime = TimeText(clock);
        row.m_fDisp[0] = row.m_fDisp[1] = disps[i];
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
}

inline void MakeR(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_nKp = 0;
    doc.m_nScale = 1;
    FillRecord(doc, {100, 100, 100, 200, 200, 200, 300, 300, 300, 200, 200, 100, 100, 0, 0},
               {0.50f, 0.80f, 1.00f, 1.50f, 1.90f, 2.00f, 3.00f, 3.40f, 3.50f, 3.40f, 3.30f, 3.00f, 2.90f,
                2.20f, 2.00f},
               {0, 5, 15, 0, 5, 15, 0, 5, 15, 0, 15, 0, 15, 0, 15});
}

// A curve of slot nSlot registered with the fake view (interactive program, a parent view).
inline std::unique_ptr<CGraph> MakeCurve(FakeView& view, int nSlot, int w = 600, int h = 800) {
    auto g = std::make_unique<CGraph>(nSlot);
    g->resize(w, h);
    g->SetViewLink(&view);
    return g;
}

// A self-balanced test in kN: gauges 0-1 downward (first group), gauges 2-3 upward (second
// group) reading 0.6 of the first; levels 100, 200, 300 loaded (two readings each), then 200,
// 100, 0. First-group levels end at 0.7, 1.5, 2.6, 2.4, 2.0, 1.5 mm.
inline void MakeSelfBalanced(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 3;
    doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(doc, {100, 100, 200, 200, 300, 300, 200, 100, 0},
               {0.5f, 0.7f, 1.2f, 1.5f, 2.4f, 2.6f, 2.4f, 2.0f, 1.5f}, {0, 5, 0, 5, 0, 5, 0, 0, 0});
    CTestData& r = doc.m_TestData;
    const int dirs[4] = {1, 1, 0, 0};
    for (int ch = 0; ch < 4; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = 1;
        doc.m_SensorSetDlg.m_nDirection[ch] = dirs[ch];
        r.m_bChannelUsed[ch] = true;
        r.m_bChannel[ch] = 1;
        r.m_nDirection[ch] = dirs[ch];
        r.m_cChannelCode[ch] = ch < 2 ? '2' : '3';
        r.m_cChannelFlag[ch] = 'T';
    }
    for (Data_Struct& row : r.m_vData)
        row.m_fDisp[2] = row.m_fDisp[3] = row.m_fDisp[0] * 0.6f;
    // The type name (from the information strings) decides the two groups.
    r.m_strInfo[12] = "自平衡 JGJ";
    r.m_strExpType = "自平衡";
    r.RebuildTables();
    r.m_strExpType = "自平衡";
    r.RebuildTables();
}

// A cyclic horizontal test: loads 50 and 100 kN, two cycles each (load, release), two readings
// per level, every level 10 minutes. Levels end at 1.2, 0.4, 1.4, 0.5, 2.2, 0.9, 2.4, 1.0 mm.
inline void MakeCyclic(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 10;
    doc.m_InitSetDlg.m_nTestMethod = 0;
    FillRecord(doc, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0},
               {1, 1.2f, 0.5f, 0.4f, 1.3f, 1.4f, 0.5f, 0.5f, 2, 2.2f, 1, 0.9f, 2.3f, 2.4f, 1, 1},
               {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10});
    for (Ztable_Struct& z : doc.m_TestData.m_vZtable)
        z.m_nLevelMinutes = 10;
}
