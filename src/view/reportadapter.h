#pragma once
// The reports' view of a test (CReportView) over the test view: the word-processor and the
// spreadsheet exports read the print settings, the print heads, the oil pressures and the curve
// pictures through it. Installed at start-up with the window-less view of the command-line
// report mode.
#include "graph/graphlink.h"
#include "report/reportview.h"

class CQEL_VZIVView;

class CViewReportAdapter : public CReportView {
public:
    explicit CViewReportAdapter(CQEL_VZIVView* pView = nullptr) : m_pView(pView) {}
    void Bind(CQEL_VZIVView* pView) { m_pView = pView; }
    CQEL_VZIVView* View() const { return m_pView; }

    PrintInfo_Struct& PrintSettings() override;
    void SetupPrintHead(TableHead_Struct head) override;
    void FillCustomHeadValues() override;
    void FillGaugeCombo() override;
    void OnSelchangeGauge() override;
    float GetRowPressure(int row) override;
    int CurveTabCount() override;
    void GetCurveNames(std::string names[7]) override;
    // Paints curve `control` into `file`: a metafile when the name ends with ".emf", else PNG.
    bool PaintReportPicture(int control, int graphIndex, const std::string& file, int maxFontPixels) override;
    // (of the picture in the format the print settings choose)
    int ReportPictureFontPixels(int control, int graphIndex) override;
    std::vector<Dot_Struct> EquivalentPoints() override;

private:
    CQEL_VZIVView* m_pView = nullptr;
    // The settings of a view that points at no print-settings dialog.
    PrintInfo_Struct m_ownSettings;
    bool m_bOwnSettingsReady = false;
};

namespace view {
// The report view of a document: its first view in the program, or the window-less view of the
// command-line report mode; null when it has none.
CQEL_VZIVView* ReportViewOf(CQEL_VZIVDoc& doc);
// Installs the adapter as the reports' view (GetWordReportHooks().viewOf), the curves' report
// target and the report mode's window-less view (prepareReportView / releaseReportView).
void InstallReportAdapter();
// The reference the curves measure against in the report mode: an image at 96 dpi.
ScreenMetrics ReferenceImageMetrics();
// Builds the window-less view of a report-mode document: print settings of the run, curves
// drawing as slots 1-7 bound to the record, curve tabs by the test kind.
CQEL_VZIVView* PrepareReportView(CQEL_VZIVDoc& doc);
void ReleaseReportView(CQEL_VZIVDoc& doc);
} // namespace view
