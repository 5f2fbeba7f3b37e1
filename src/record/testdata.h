#pragma once
// The in-memory record of one load test: reading rows, log, information, channel groups, the
// derived tables and a snapshot of the settings the test was run with.
//
// Threads: the test thread appends rows while the UI thread reads, edits and rebuilds. Every
// operation of the class takes the record's mutex; a reader that walks the rows across several
// calls holds Lock() for the walk or works on a Snapshot().
#include "record/recordowner.h"
#include "record/recordtypes.h"
#include "record/rowlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// Row lists: the copies of a record share their rows until one of them is written.
using RowList = CowVector<Data_Struct, RowAllocator<Data_Struct>>;

// The full date-time per filtered row, shared by copies like the rows; its allocator lets the
// rebuild grow it without clearing the new entries first, as for the lists below.
using FullTimeList = CowVector<TimeText, RowAllocator<TimeText>>;

// The secondary rows, shared by copies like the rows: the working and the saved record of a
// running test hold one array of them (see AddCycleReading).
using TempRowList = CowVector<DataTemp_Struct, RowAllocator<DataTemp_Struct>>;

// The full date-times of the filtered rows, whichever holds them: the rows themselves when each
// carries its own full date-time (the record then keeps no list of them), else the list the
// rebuild made. It points into the record: valid while the record is not written.
class FullTimes {
public:
    FullTimes() = default;
    // As a record keeps them: with ownCount > 0 the times of the first ownCount rows (of those
    // there are), else the list.
    static FullTimes Of(std::span<const Data_Struct> rows, std::span<const TimeText> list, std::size_t ownCount) {
        FullTimes t;
        if (ownCount > 0) {
            t.m_rows = rows.data();
            t.m_n = std::min(ownCount, rows.size());
        } else {
            t.m_list = list.data();
            t.m_n = list.size();
        }
        return t;
    }

    std::size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    const TimeText& operator[](std::size_t i) const { return m_list ? m_list[i] : m_rows[i].m_strTime; }

private:
    const Data_Struct* m_rows = nullptr;
    const TimeText* m_list = nullptr;
    std::size_t m_n = 0;
};

// The lists derived from the rows with an entry per filtered row (megabytes for a long test).
// Copies share them like the rows (SeriesList, DetailRowList, MinuteList are CowVectors); a
// copy copies a pinned list. Their allocator leaves new entries unwritten when a list grows
// without a value (see RowAllocator): the rebuild writes every entry before anything reads it.
struct CTestDataRowSeries {
    MinuteList m_vMinute;                                    // minute mark per filtered row, one entry more
    DetailRowList m_vXtable, m_vXtableB, m_vXtableTop;       // detail rows per group
    SeriesList m_vIncrement, m_vIncrementB, m_vIncrementTop; // derived series: first group,
    SeriesList m_vLevelDisp, m_vLevelDispB, m_vLevelDispTop; // second group (B), pile-top
    SeriesList m_vAverage, m_vAverageB, m_vAverageTop;       // group (Top)
    SeriesList m_vRawAverage, m_vRawAverageB, m_vRawAverageTop;

    CTestDataRowSeries() = default;
    CTestDataRowSeries(const CTestDataRowSeries& other);
    CTestDataRowSeries(CTestDataRowSeries&&) noexcept = default;
    CTestDataRowSeries& operator=(const CTestDataRowSeries& other);
    CTestDataRowSeries& operator=(CTestDataRowSeries&&) noexcept = default;
    ~CTestDataRowSeries() = default;
};

// The data of a record. Kept apart from CTestData only so that the record's assignment can copy
// every member in one step while it holds both records' locks.
struct CTestDataFields : CTestDataRowSeries {
    // Reading lists (the minute marks and detail rows: see CTestDataRowSeries).
    RowList m_vData;                        // filtered rows: what tables, curves, exports show
    RowList m_vRawData;                     // raw rows of the data box
    RowList m_vAllData;                     // complete rows while m_bDBJFiltered, else empty
    // While m_bDBJFiltered: the shown rows as the filter made them (with the rows appended since)
    // and, for each, the index of its complete row. The shown rows are compared with them to carry
    // the edits made since into the complete rows (CompleteRows).
    RowList m_vFilteredRows;
    std::vector<std::size_t> m_vFilteredAt;
    TempRowList m_vDataTemp;                // secondary rows
    RowList m_vOrgData;                     // rows as first read
    RowList m_vSavedRows;                   // shown rows as last opened or saved
    std::vector<Ztable_Struct> m_vZtable;   // summary rows, first group
    std::vector<Log_Struct> m_vLog;         // modification log, oldest first
    FullTimeList m_vFullTime;               // full date-time per filtered row, unless the rows
                                            // carry their own (m_nOwnFullTimes; read: FullTimeTexts)
    std::vector<Ztable_Time> m_vZtableTime; // timing pair per level

    // Information strings (string i is element i-1) and the fields parsed from them.
    std::array<std::string, 15> m_strInfo;
    std::string m_strExpType;
    std::string m_strProjectName;
    std::string m_strPileNo;
    std::string m_strTestDate;
    float m_fCarryCapacity = 0.0f;
    float m_fPegLength = 0.0f;
    float m_fPegPathway = 0.0f;
    std::string m_strJackNum;
    std::string m_strDisplaceSensorNum;
    std::string m_strStressSensorNum;
    float m_fBoardArea = 0.0f;
    std::string m_strTestCompany;
    std::string m_strSensorTable;
    float m_fInfoPressureCoef = 0.0f;
    float m_fLongitude = 0.0f;
    float m_fLatitude = 0.0f;
    std::string m_strFilePath;

    // Owner and channels.
    CRecordOwner* m_pDoc = nullptr;
    char m_cChannelCode[16];      // '2', '3' or '0'
    char m_cChannelFlag[16] = {}; // 'T' or 'F'
    bool m_bChannelUsed[16] = {};
    bool m_bChannelSel[16] = {};

    // Derived series per level: first group, second group (B), pile-top group (Top) (the series
    // per row: see CTestDataRowSeries).
    std::vector<float> m_vLevelEndDisp, m_vLevelEndDispB, m_vLevelEndDispTop;
    std::vector<float> m_vLevelEndAvg, m_vLevelEndAvgB, m_vLevelEndAvgTop;
    std::vector<Ztable_Struct> m_vZtableB, m_vZtableTop;
    std::vector<CZtable_Struct> m_vCZtable, m_vCZtableB;
    std::vector<float> m_vLevelMinutes; // duration per level, minutes
    std::vector<float> m_vTotalMinutes; // cumulative duration at each level's end
    // A running test keeps no minute marks (its rows show their times); the marks its rows will
    // have once it has ended are kept here for its curves, one per filtered row (none for a
    // record that is no running test, or whose marks do not follow its readings' times).
    std::vector<int32_t> m_vRunningMinute;

    // (level load, second-group cumulative displacement) per first-group summary row; filled by
    // the curve control that the record is bound to.
    std::vector<Dot_Struct> m_Group2LevelDots;
    // Row index in m_vData before which the view's insert commands insert.
    int m_itInsert = 0;

    // Settings snapshot as the binary test files carry it.
    int32_t m_nPerUnloadTime = 0;
    int32_t m_nUnloadGread = 0;
    int32_t m_nFastLoad = 0;
    int32_t m_nDecideTime = 0;
    float m_fStopSubside = 0.0f;
    int32_t m_nMaintainTime = 0;
    float m_fStressShield = 0.0f;
    int32_t m_nLastTime = 0;
    int32_t m_bLockLoad = 0;
    float m_fLoadEmend = 0.0f;
    float m_fFirstLoad = 0.0f;
    float m_fPressureCoef = 0.0f;
    float m_fSubsideMultiply = 0.0f;
    float m_fSubsideAllow = 0.0f;
    float m_fMaxSubside = 0.0f;
    int32_t m_nMaxLoadTime = 0;
    float m_fMaxLoad = 0.0f;
    float m_fSingleLoad = 0.0f;
    float m_fAllowDrop = 0.0f;
    int32_t m_nLoadTime[20] = {};     // reading intervals of a loading level, minutes
    int32_t m_nMaxLevelTime[20] = {}; // of the level held at the maximum load
    int32_t m_nUnloadTime[20] = {};   // of an unloading level
    int32_t m_nNoStress = 0;
    int32_t m_nbMaintainTime = 0;
    int32_t m_bChannel[16] = {};
    uint8_t m_byChannelOn[16] = {};
    int32_t m_nDirFlag[16] = {};
    int32_t m_nDirection[16] = {};
    float m_fqianstress = 0.0f;
    float m_fSensorStress = 0.0f;
    float m_fqianpress = 0.0f;
    int32_t m_nADH = 0;
    int32_t m_nADL = 0;
    float m_fAdjustValues[16] = {};
    int32_t m_nSettingsInFile = 0; // 1 when the file read carried this snapshot
    int32_t m_bCustomLoad = 0;
    float m_fCustomLoad[20] = {};
    float m_fCustomUnload[10] = {};
    int32_t m_nStandard = 0;
    int32_t m_nTestMethod = 0;
    uint8_t m_byExtra = 0;
    int32_t m_nExtra = 0;
    int32_t m_iqiannumber = 0;
    uint8_t m_bEquation = 0;
    float m_fA = 0.0f;
    float m_fB = 0.0f;
    float m_fStress[10] = {};
    float m_fPa[10] = {};
    int32_t m_nLength = 0;
    float m_fEvenXiShu = 0.0f;
    uint8_t m_bCheck[5] = {};
    float m_fFactKN[5] = {};
    float m_fShowKN[5] = {};
    float m_fXiShu[5] = {};
    int32_t m_bDlg4Check[8] = {};
    float m_fRatedKN[8] = {};
    float m_fa[8] = {};
    float m_fb[8] = {};
    int32_t m_nMethod = 0;

    // State of the derived tables.
    bool m_bRefilter = false;          // the rows were just read: filter them at the next rebuild
    bool m_bRefilterGenerated = false; // the rows were just generated: the same
    bool m_bDBJFiltered = false;       // the filtered rows omit the minute-0 rows
    int32_t m_nExpType = 0;            // test-type index at the last rebuild
    bool m_bCyclic = false;            // cyclic horizontal test at the last rebuild
    // The last rebuild found a test this program recorded (its first row is the starting row:
    // the first level's load, no load measured, every gauge at 0): that row is the test's
    // baseline, the first level starts at the row after it, and the minute marks and level
    // durations follow the readings' times.
    bool m_bRecordedTest = false;
    // The last rebuild timed the levels by the readings' own clock times: the record carries no
    // reading intervals (a file without interval tables: a box-layout or plain ORG file, a text
    // import), so a level lasts from its first reading to its last and a reading's minute mark is
    // its whole minutes since the level's first reading, nearest minute.
    bool m_bTimedByReadings = false;
    // The filtered rows, in order, that carry no time of their own (no date-time and no readable
    // clock time "HH:MM:SS"): their full times were made up by the last rebuild, and their rows
    // keep the text they came with.
    std::vector<uint32_t> m_vMadeUpTimes;
    // The last shown row (and the last complete row while filtered) is a running test's live
    // row: the newest cycle reading, replaced in place by the next one, not a scheduled reading.
    bool m_bLiveRow = false;
    // The rebuild found every filtered row carrying its own full date-time: the first
    // m_nOwnFullTimes rows' times are their full times, and m_vFullTime is left empty. 0 while
    // the list holds them.
    std::size_t m_nOwnFullTimes = 0;

    CTestDataFields() {
        for (char& c : m_cChannelCode)
            c = '0';
    }
};

class TimeOfDayAligner;

class CTestData : public CTestDataFields {
public:
    explicit CTestData(CRecordOwner* pDoc = nullptr);
    CTestData(const CTestData& other);
    CTestData& operator=(const CTestData& other);
    ~CTestData();

    // Holds the record's lock for a walk over several calls (recursive: the record's own
    // operations may be called while it is held).
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_mutex); }
    // A copy taken under the lock.
    CTestData Snapshot() const { return CTestData(*this); }

    // Appends a copy of the row to the filtered rows (and to the complete rows while the shown
    // rows are filtered); the derived tables are not touched. A live row at the end gives way to
    // it: the row takes its place.
    bool AddReading(const bool bChannel[16], const Data_Struct& row, bool bFlag);
    // A running test's live row: replaces the live row at the end, or is appended as one.
    void SetLiveReading(const Data_Struct& row);
    // Appends a reading of the data box to the secondary rows: the files carry them and write
    // them back, and no table, curve or report shows them (the raw rows stay those a file
    // brought).
    void AddCycleReading(const Data_Struct& row);
    // The same, for the two records of a document that both carry the secondary rows: the
    // reading is appended here and `other` then holds this record's secondary rows, sharing
    // their one array (a reading every second or two of a long test would otherwise be held
    // twice).
    void AddCycleReading(const Data_Struct& row, CTestData& other);
    // Gives the rows of the first data block these oil pressures, in order (the rows beyond
    // the list keep theirs). No table, curve or other row is made from the block's pressures:
    // the reading rows and what is made from them are kept as they were (RowsKeptSince), and
    // the change count moves only where a pressure changes.
    void SetRawPressures(const std::vector<float>& pressures);
    // Whether the last row is a live row.
    bool HasLiveRow() const;
    // The live row at the end stays as an ordinary row (a level ended at it).
    void KeepLiveRow();
    // The live row at the end goes (the raw rows still hold its reading).
    void DropLiveRow();
    // Rows a file's reader made, after the rows and the original rows the record holds. Into a
    // record without rows both lists take the one array, shared until either is written (a list
    // that something held pinned stays pinned, and the originals are then a copy).
    void TakeReadRows(RowVector&& rows);
    // Before this record is copied over `older` (a save copies the working record over the saved
    // record): the log entries that only `older` holds are carried into this record, so that the
    // copy loses none. The entries of `older` come first in their order (the upload counts them
    // by position), then those only this record holds.
    void CarryLogOf(const CTestData& older);

    // Every recorded row in order: while the shown rows are filtered, the complete rows with the
    // edits made to the shown rows since (see CompleteRows in testdata_tables.cpp); else the rows.
    // What a file keeps, whatever the standard chosen for the view.
    RowVector CompleteRows() const;
    // Whether the filtered rows and their places among the complete rows are known (they are for
    // every record the rebuild filtered).
    bool FilterStateKnown() const;

    // Derived tables.
    int RebuildTables();
    // The full date-time of each filtered row as the last rebuild made them (the caller holds
    // the lock while it reads them).
    FullTimes FullTimeTexts() const;
    bool UpdateTables();
    int Recalculate();
    void BuildGroup2Detail(int nMode);

    // Information strings, channel groups and the modification log.
    void ParseInfoStrings();
    bool SetChannelFlags(const int nValues[16]);
    bool CountChannelGroups(int& nFirst, int& nSecond) const;
    bool HasBothGroups() const;
    // The cycle table of summary rows z (displacements in nDecimals); pRowOf, when given, receives for every summary row the
    // index of the cycle-table row that counts it.
    static void BuildCycleTable(const std::vector<Ztable_Struct>& z, std::vector<CZtable_Struct>& t,
                                int nDecimals, std::vector<std::size_t>* pRowOf = nullptr);
    // Loadings of a level of a cyclic test up to cycle-table row `row`: the cycles the record's
    // cycle table counts, the one figure the screen, the word-processor report and the workbook
    // state; 0 for a row without load (nothing was loaded).
    static int CycleCount(const CZtable_Struct& row);
    // The row of the cycle table (m_vCZtable) that counts summary row `nRow` of m_vZtable;
    // nullptr when the table has none for it.
    const CZtable_Struct* CycleRowOf(std::size_t nRow) const;
    // Appends an entry stamped now, and returns it (for the other record of the document).
    Log_Struct AddLog(int nKind, const std::string& strText, float fOld, float fNew);
    void AppendLog(const Log_Struct& entry);

    // Time text plus minutes and seconds, "%Y-%m-%d %H:%M:%S".
    std::string ShiftTime(const std::string& strTime, int nMinutes, int nSeconds) const;

    // The source of the random seconds of scheduled times (one for the program; seed it for
    // repeatable runs).
    static void SeedScheduleRandom(unsigned nSeed);

    // ---- Change count ----
    // A number that changes with every change of the rows, the derived tables or the channel
    // flags. Every write to a row list (the reading rows, time texts and the lists derived from
    // the rows: any non-const access, assignment, move, swap or clear, see rowlist.h) is counted
    // by the list itself, and the number changes when those counts have; the record's own
    // operations (tables rebuilt, channel flags set, assignment) take a new one, and code that
    // writes the summary tables or other fields directly and rebuilds nothing calls MarkChanged()
    // after the write. The numbers come from one counter of the program, so no two states of
    // any records share one: a reader that keeps results derived from a record (the curve
    // series) compares the number to know whether they are current.
    uint64_t ChangeCount() const;
    void MarkChanged();

    // ---- Rows kept from one state to another ----
    // A state of the filtered rows as a reader saw it (CurrentRowsState), to learn later how many
    // of its leading rows are still as they were (RowsKeptSince): rows appended at the end keep
    // the rows before them, a live row at the end given up keeps the rows before it, and a
    // rebuild of the tables with the same settings keeps what the tables derive from those rows
    // row by row (each row's value follows from the rows up to it). Any other write to the rows
    // or the lists derived from them, a rebuild with other settings, an assignment and
    // MarkChanged() keep none.
    struct RowsState {
        uint64_t epoch = 0;
        std::size_t rows = 0;
        bool operator==(const RowsState&) const = default;
    };
    RowsState CurrentRowsState() const;
    std::size_t RowsKeptSince(const RowsState& state) const;
    // The leading rows that the derived tables were made from and that are still as they were:
    // rows appended since the last rebuild (a running test's readings, a live row replaced by a
    // reading at its place) have no values of their own in the tables until the next rebuild. A
    // copy of the record has its tables for the rows its original had them for.
    std::size_t RowsWithTables() const;

    // ---- The first three loads ----
    // The control loads of the filtered rows up to the third distinct one (each more than 0.1
    // from the one before it), as the preload rule reads them: the loads found (at most three),
    // the first row of the second, the last row of the second and the row of the third. Kept
    // while the rows read are kept (rows appended after them read nothing again).
    struct FirstLoads {
        int found = 0;
        float loads[3] = {0.0f, 0.0f, 0.0f};
        int secondRow = -1;     // the first row of the second load
        int secondLast = -1;    // the last row of the second load
        std::size_t thirdRow = 0; // the row of the third load (when found)
    };
    FirstLoads FirstThreeLoads() const;

    // ---- Shared row lists ----
    // Lets later copies of the record share its row lists, time texts and the lists derived from
    // the rows again (see rowlist.h). Call it only
    // where nothing holds a reference, pointer, iterator or vector reference into them, e.g.
    // right after the code that read or rebuilt the rows returned.
    void UnpinRows();

private:
    mutable std::atomic<uint64_t> m_nChangeCount{0};
    // The epochs of the rows, newest last: in an epoch the rows only grow at the end; an epoch
    // carries the leading rows of the one before it (0: none).
    struct RowsEpoch {
        uint64_t epoch = 0;
        std::size_t carried = 0;
    };
    mutable std::vector<RowsEpoch> m_vRowsEpochs;
    // FirstThreeLoads as last read: the rows it read, and the state of the rows then.
    struct FirstLoadsScan {
        FirstLoads loads;
        std::size_t read = 0;
        RowsState rows;
        bool valid = false;
    };
    mutable FirstLoadsScan m_FirstLoads;
    // The rows the derived tables were last made from (a state with no epoch: none).
    RowsState m_TablesRows;
    mutable uint64_t m_nKnownListWrites = 0; // the row lists' write counts after the last own write
    uint64_t m_nTablesSettings = 0;          // the settings of the last rebuild of the tables
    // A new epoch carrying `carried` leading rows.
    void NewRowsEpoch(std::size_t carried) const;
    // A row appended while the shown rows are filtered: to the complete rows and the filtered rows.
    void AppendFilteredRow(const Data_Struct& row);
    // A write to the row lists that no operation below accounted for ends the epoch.
    void CheckRowWrites() const;
    // The writes made so far are the record's own.
    void AcceptRowWrites() const { m_nKnownListWrites = ListWrites(); }
    mutable uint64_t m_nSeenListWrites = 0; // the row lists' write counts at the last number
    // The sum of the write counts of every row list of the record.
    uint64_t ListWrites() const;
    void TakeNewChangeNumber() const;

    // Full date-times of the rows that carry no time of their own (m_vMadeUpTimes), and again of
    // the rows after them, dated from them; loads holds the control load of every filtered row.
    void MakeUpMissingTimes(const float* loads);
    // Full date-time of filtered row i (rows before it done); a row without a time of its own
    // is listed in m_vMadeUpTimes and takes the full time before it until MakeUpMissingTimes.
    // A time of day is completed through the aligner of the pass (TimeOfDayAligner); `day` keeps
    // the day of the full times made in the pass, so that those of one day read their clock only,
    // and alignedRow the row whose full time the aligner made last (none: SIZE_MAX), so that the
    // row after it is completed without comparing the full time before it with the aligner's.
    void SetFullTime(std::size_t i, TimeOfDayAligner& aligner, TimeText::Day& day, std::size_t& alignedRow);

    mutable std::recursive_mutex m_mutex;
};
