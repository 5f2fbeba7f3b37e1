#pragma once
// What the word-processor report needs of a test's form view and of the program around it.
// The view installs an adapter over itself (CQEL_VZIVView); until then, and in tests, a fake
// stands in. Every member is called on the exporting (UI) thread.
#include "print/base/printinfo_struct.h"
#include "print/base/tablehead_struct.h"
#include "record/recordtypes.h"

#include <functional>
#include <string>
#include <vector>

class CQEL_VZIVDoc;

class CReportView {
public:
    virtual ~CReportView() = default;
    // The applied print settings the view points to (m_pPrintSet); the export changes some of
    // them for its own duration and gives them back.
    virtual PrintInfo_Struct& PrintSettings() = 0;
    // Lays the head's items out into the document's print-head rows.
    virtual void SetupPrintHead(TableHead_Struct head) = 0;
    // Copies the value of every matching key into the print-head values.
    virtual void FillCustomHeadValues() = 0;
    virtual void FillGaugeCombo() = 0;
    virtual void OnSelchangeGauge() = 0;
    // Oil pressure (MPa) of reading row `row` (0-based).
    virtual float GetRowPressure(int row) = 0;
    // Number of curve tabs: the pictures the export paints.
    virtual int CurveTabCount() = 0;
    // Names of the seven curve slots, each ending with g_strCurve.
    virtual void GetCurveNames(std::string names[7]) = 0;
    // Paints curve control `control` (0-based) as its report picture into `file` (PNG, or EMF
    // when the settings' m_bmp_emf is set). `graphIndex` is the slot to draw as (1-7) in the
    // command-line report mode, 0 otherwise. The picture's scale labels are drawn no larger than
    // `maxFontPixels` (0: as large as its own room allows). False when nothing was written.
    virtual bool PaintReportPicture(int control, int graphIndex, const std::string& file,
                                    int maxFontPixels) = 0;
    // The size in pixels of the scale font the report picture of curve control `control` draws
    // its labels with on its own (smaller than the style's in a picture too small for them),
    // found without writing it; 0 when not known (each picture then keeps its own size).
    virtual int ReportPictureFontPixels(int /*control*/, int /*graphIndex*/) { return 0; }
    // Points of the equivalent Q-s curve of the seventh curve control.
    virtual std::vector<Dot_Struct> EquivalentPoints() = 0;
};

// Installed by the program (application and view); empty members mean "not there".
struct WordReportHooks {
    // The view the export works with: the document's first view, or in the command-line report
    // mode the report-output view.
    std::function<CReportView*(CQEL_VZIVDoc&)> viewOf;
    // The main frame's progress bar.
    std::function<void(int)> startProgress;
    std::function<void()> stopProgress;
    // Opens a finished draft with the desktop's word processor (empty: the desktop's handler);
    // false when nothing opened it.
    std::function<bool(const std::string&)> openDocument;
};
WordReportHooks& GetWordReportHooks();
