#pragma once
// Frequency-displacement calibration table of the sixteen gauge channels and the linear
// parameter used between two calibration points. A data holder with a window only while it is
// shown: dialog 183, a cell grid of the table with the parameter below it.

#include "platform/ui/dialog.h"

#include <QPointer>
#include <string>

class CGridCtrl;

class CSensorSet : public CDialog {
public:
    static constexpr int IDD = 183;
    static constexpr int kGauges = 16;
    static constexpr int kPoints = 21;
    static constexpr int kGridRows = 2 + kPoints;        // two heading rows, one row per point
    static constexpr int kGridColumns = 1 + 2 * kGauges; // point number, then S and F per gauge

    // Every gauge gets the same 21 points: displacement 50.0 - 2.5 k mm at rising frequencies.
    CSensorSet();
    ~CSensorSet() override;
    CSensorSet(const CSensorSet&) = delete;
    CSensorSet& operator=(const CSensorSet&) = delete;

    // The calibration tables and the parameter of another table.
    void CopyFrom(const CSensorSet& src);

    // Section "SensorSetInfo": the file holds the parameter; the reader takes every key present.
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path);

    // The grid, rebuilt from the tables at opening and at every size change; owned by the
    // window (null without one).
    QPointer<CGridCtrl> m_pGrid;
    float m_fFrequency[kGauges][kPoints];
    float m_fDisplacement[kGauges][kPoints];
    float m_paraData1 = 162.17f;    // frequency change per mm between two points
    double m_dParaData2 = 11594.05; // neither stored nor used

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    // Destroys the grid of a previous build and builds a new one from the tables.
    void BuildGrid();
};
