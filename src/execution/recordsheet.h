#pragma once
// The recording-sheet generator of a manual-record document: from the test's loading scheme,
// sensors and load conversion it plans the loading and unloading levels, the readings of each
// level with their observation times, settlement readings with small random variations and the
// oil pressure of each level, and appends them as reading rows through the document's ordinary
// row entry point. The document then becomes an analysis document with an unsaved record.
#include <QDateTime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CQEL_VZIVDoc;

namespace runctl {

// The generator's random source: rand()-style draws 0..32767. Each plan seeds it with the
// current time, or with the fixed seed when one is set (tests: repeatable sheets).
void SetSheetSeed(std::optional<unsigned> seed);

struct levelData {
    float load = 0.0f; // kN
    int count = 0;     // readings
    int duration = 0;  // minutes
};

class CReadingSimulator {
public:
    CReadingSimulator(const QDateTime& start, CQEL_VZIVDoc* pDoc);

    // Plans levels, times, displacement targets and pressures (one cycle of a cyclic plan).
    bool MakeTimes();
    // Plans and appends the rows.
    bool Generate();
    // A date-time text plus minutes and seconds, "%Y-%m-%d %H:%M:%S".
    static std::string AddTime(const std::string& time, int minutes, int seconds);

    // Fixed coefficient tables of the loading and unloading settlement series.
    static float LoadCoefficient(int i);
    static float UnloadCoefficient(int i);
    // A level gets at most this many readings (interval tables that never meet a stop rule).
    static constexpr int kMaxReadings = 500;

    QDateTime m_tStart;
    float m_fScale = 0.0f;
    CQEL_VZIVDoc* m_pDoc;
    std::vector<levelData> m_Levels;
    std::vector<float> m_UnloadLoads;
    std::vector<float> m_LoadDisp;
    std::vector<float> m_UnloadDisp;
    std::vector<std::string> m_LoadTimes;
    std::vector<std::string> m_UnloadTimes;
    std::vector<float> m_LoadPressure;
    std::vector<float> m_UnloadPressure;
    std::vector<float> m_CycleLoads;
    int m_nRepeat = 0;
    int m_nCycleLevel = 0;
    int m_nCycleLevels = 0;
    int m_nExtraMinutes = 0;

private:
    void PlanOrdinary();
    void PlanCycle();
    void PlanReadings(levelData& level, std::vector<int>& minuteList);
    float Pressure(float load) const;
    void AppendOrdinaryRows();
    void AppendCycleRows(size_t firstLoadTime, size_t firstUnloadTime);
    int Rand();
    std::string StartText() const;
    unsigned m_nSeed = 1;
    bool m_bSeeded = false;
};

// The generate command (32977) and its worker.
void OnStartGenerate(CQEL_VZIVDoc& doc);
// Worker: the lowest custom unloading load, the rows, the test date, the tables.
int StartGenerateThreadProc(CQEL_VZIVDoc& doc);

// The view's part (installed by the view): the first curve shown; the grids sized to the new
// record, refilled, the detail grid's columns locked and the curves redrawn. Without them the
// views are refilled through the data-box hooks' view update.
struct SheetHooks {
    std::function<void(CQEL_VZIVDoc&, int mode)> refreshCurves;
    std::function<void(CQEL_VZIVDoc&)> showSheet;
};
SheetHooks& GetSheetHooks();

// Routes 32977 to the document.
void InstallSheetCommand();

} // namespace runctl
