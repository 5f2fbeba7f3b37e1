#pragma once
// What a curve control needs of the view that holds it, and of the application around it.
//
// The view implements CGraphViewLink and registers it with each of its curves; in the
// command-line report mode the off-screen report view is reached through the application's
// report target. Application services (interactive flag, report target, applied style, screen
// metrics, the interface language) come through hooks the shell installs at start; until it
// does, the program counts as interactive with no report target, the style is one record of the
// interface language's defaults and the screen is measured through Qt.
#include "print/base/printinfo_struct.h"

#include <QRect>
#include <functional>
#include <string>

class CQEL_VZIVDoc;
class CTestData;
class QPainter;

class CGraphViewLink {
public:
    virtual ~CGraphViewLink() = default;
    virtual CQEL_VZIVDoc* GetDocument() = 0;
    // The record's displacements are shown negative (settlement origin moves by one axis).
    virtual bool IsReversed() const { return false; }
    // 1 = maintained-load horizontal test.
    virtual int GetTestMethod() const { return 0; }
    // Set: the upward load of the equivalent curve is the level load; clear (default): it is
    // interpolated at equal displacement.
    virtual bool IsEquivalentLoadMethod() const { return false; }
    // Item count of the curve tab control (4, 6 or 7).
    virtual int GetCurveTabCount() const { return 6; }
    // The view's copy of the test-type index.
    virtual int GetViewTestType() const { return 0; }
    virtual void RefillTables(CTestData* /*pRecord*/) {}
    virtual void AutoScaleCurves(CTestData* /*pRecord*/) {}
    virtual void RepaintGrids() {}
    virtual void FillCustomHeadValues() {}
    virtual void DrawHeadItems(QPainter& /*dc*/, const QRect& /*rcHead*/, int /*kind*/) {}
    virtual void DrawHeadFrame(QPainter& /*dc*/, const QRect& /*rcHead*/, int /*kind*/) {}
    // Left margin of the applied print settings, mm, copied when printing starts.
    virtual float GetPrintLeftMargin() const { return 25.0f; }
    // The size (points on paper) of the head block's text on every page of the print job running;
    // 0 outside a job.
    virtual double PrintHeadPoints() const { return 0.0; }

    // ---- What the curve edits and the mouse ask of the view ----
    // The view's reversed-curve flag, toggled by the curve-reverse command.
    virtual void SetReversed(bool /*bReversed*/) {}
    // The axis dialog for the curve of the current tab (also a double click on an axis band).
    virtual void OnSetCoordinateSize() {}
    virtual void RebuildDetailTable() {}
    virtual void OnTestSetupChanged() {}
    // Row counts of the detail and summary grids.
    virtual int GetDetailRowCount() const { return 0; }
    virtual void SetDetailRowCount(int /*nRows*/) {}
    virtual void SetSummaryRowCount(int /*nRows*/) {}
    // Every curve of the view rescales at its next paint and repaints.
    virtual void RescaleAllCurves() {}
};

// Device metrics of the screen: resolution in pixels, size in millimetres, logical pixels per
// inch, desktop resolution (for the display scale).
struct ScreenMetrics {
    int nHorzRes = 1920;
    int nVertRes = 1080;
    int nHorzSizeMm = 508;
    int nVertSizeMm = 286;
    int nLogPixelsX = 96;
    int nLogPixelsY = 96;
    int nDesktopHorzRes = 1920;
    int nDesktopVertRes = 1080;
};

namespace graphapp {

struct Hooks {
    std::function<bool()> interactive;           // program runs with windows (not the report mode)
    std::function<CGraphViewLink*()> reportView; // off-screen view of the report mode, or null
    std::function<CQEL_VZIVDoc*()> reportDoc;    // its document, or null
    std::function<PrintInfo_Struct()> appliedStyle;
    std::function<ScreenMetrics()> screenMetrics;
    std::function<bool()> english;
    // Print settings of the main frame: the first job page of the curve pages the view recorded,
    // and the total-pages text of the page-number style with a total.
    std::function<int()> curveStartPage;
    std::function<std::string()> pageTotalText;
};
Hooks& GetHooks();

bool IsInteractive();
CGraphViewLink* ReportView();
CQEL_VZIVDoc* ReportDoc();
PrintInfo_Struct AppliedStyle();
ScreenMetrics Screen();
bool IsEnglish();

} // namespace graphapp
