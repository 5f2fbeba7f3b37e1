#pragma once
// The document of one test window: the two test records, the standards catalogue, the setup
// data holders, the run state of a test run from this window and the state of its remote
// upload. Views, curves, exports and the worker threads use its members directly.
//
// Headless: no widget is touched here, so the command-line report mode, the test thread and
// tests construct documents freely. Work of other parts of the program that the document
// starts (settings file, record history, file objects, undo, wizard, upload registration) is
// reached through the hooks declared below; the parts that own that work install them.
#include "document/fileorg.h"
#include "document/fileqel.h"
#include "document/gprsregister.h"
#include "document/undostacks.h"
#include "platform/core/heap.h"
#include "platform/ui/command.h"
#include "print/base/tablehead_struct.h"
#include "record/recordowner.h"
#include "record/testdata.h"
#include "setup/datasetdlg.h"
#include "setup/exp.h"
#include "setup/initsetdlg.h"
#include "setup/sensorsetdlg.h"

#include <QDateTime>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QThread;

// Program-wide count of constructed documents; each document takes the next number.
extern std::atomic<int> g_nDocCounter;

// Axis settings of the first three curves as the test files store them.
struct AxisSettings_Struct {
    uint8_t m_bUserXAxis = 0; // rescale / user x axis
    uint8_t m_bUserYAxis = 0; // user-set y axis
    float m_fAxisYMin = 0.0f;
    float m_fAxisYMax = 0.0f;
};

// One "Record" element of the record history: its sub-elements in order.
struct CHistoryEntry {
    std::vector<std::pair<std::string, std::string>> m_SubElements;
};

class CQEL_VZIVDoc : public CRecordOwner, public platform::CCmdTarget {
public:
    CQEL_VZIVDoc();
    ~CQEL_VZIVDoc() override;
    CQEL_VZIVDoc(const CQEL_VZIVDoc&) = delete;
    CQEL_VZIVDoc& operator=(const CQEL_VZIVDoc&) = delete;

    // ---- Hooks to the parts of the program that own the work ----
    // (the shell, view, curves and print settings: document/docui.h)
    struct Hooks {
        // Appends "Record" elements to the application's record history.
        std::function<void(const std::vector<CHistoryEntry>&)> addHistory;
        // Modification time text of a file (empty when it cannot be read).
        std::function<std::string(const std::string&)> fileModifyTime;
        // Writes the word-processor report (installed by the report library).
        std::function<bool(CQEL_VZIVDoc&, const std::string&)> outputToWord;
        // Binds a new live test to its data box: 1 bound, 0 the document is not created.
        std::function<int(CQEL_VZIVDoc&)> connectDataBox;
        // The loading scheme's send type after its OK or an undo restored it (the run commands
        // keep a process-wide copy).
        std::function<void(int sendType)> sendTypeChanged;
        // Gives the data box of a started test a new pressure coefficient, which becomes
        // m_fPressureCoef once the box has taken it: the box turns the oil pressure into the
        // jack's load by it while it loads and holds.
        std::function<void(CQEL_VZIVDoc&, float coef)> pressureCoefChanged;
    };
    static Hooks& GetHooks();

    // ---- Predicates ----
    bool IsHorizontalTest() const;
    bool IsHorizontalCyclicTest() const override;
    bool IsVZ6Mode() const override { return m_nVZ6Mode != 0; }
    int IsOneDecimalReport() const { return m_nVZ6Mode != 0 ? m_bReportOneDecimal : 0; }
    bool IsPileTest() const;
    int GetDisplacementDecimals() const override;
    bool IsDBJ1560Standard() const override;
    bool IsDBJT1560PlateStandard() const;
    bool IsPreloadRow(int nRow) const;

    // ---- Channels ----
    int GetChannelDirection(int nChannel) const override;
    void SetDefaultChannelCodes();
    // The channel groups of the current test-type name: every channel uplift ('3', direction 0)
    // for the uplift types, settlement ('2', direction 1) otherwise; a self-balanced test keeps
    // its own. Run when the test-information command changes the type (its undo puts back each
    // channel's code and direction as they were).
    void SetTypeChannelCodes();

    // ---- Catalogue ----
    // Rebuilds the type names and the catalogue for the current mode and language, then points
    // the scheme at the custom standard and fills it when the scheme uses it.
    void BuildStandardCatalogue();
    // The custom update on the scheme's current standard (the standard index stays).
    void ApplyCustomStandard();
    // Readings per level of `scheme` from the test type and its chosen standard.
    void ComputeReadingsPerLevel(CDataSetDlg& scheme, const std::vector<CExp>& expList);
    // Position of a test-type name in m_ExpTypeNames (the name in either language); -1.
    int FindExpTypePosition(const std::string& name) const;
    static void SetLoadIntervals(int32_t* intervals, int t1, int t2, int t3, int t4, int t5, int t6, int t7,
                                 int t8, int t9);
    static void SetStability(CExpLoadMethod& method, float stopSubside, int decideTime, int decideShiJian,
                             int perUnloadTime, int lastTime, int maintainTime);

    // ---- Labels, files, settings ----
    static void SetLabelLanguage();
    void SetFileType(int nKind) { m_nFileType = nKind; }
    // The settings file QEL_VZIVINFO1.ini in the program folder: read into the document and its
    // setup holders; rewritten whole (false when the old file stays, nothing changed).
    static std::string SettingsPath();
    void LoadSettings();
    bool SaveSettings();
    // Removes the report export's picture folder (m_strReportPictureDir) and what is in it.
    void DeleteCurvePictures();
    // Writes the word-processor report: saved under `path`, or with an empty path written as a
    // draft and opened with the desktop's word processor. False when no report was written.
    bool OutputToWord(const std::string& path) {
        return GetHooks().outputToWord && GetHooks().outputToWord(*this, path);
    }
    // The spreadsheet report (built with the report library): the workbook is written and
    // opened in the desktop's spreadsheet program. False after a failure message.
    bool OutputToExcel();
    // Appends one reading row to both records (a scheduled reading of the test thread, its
    // initial row, a row of the record sheet); a live row at the end gives way to it.
    bool AddReading(const bool bChannel[16], const Data_Struct& row, bool bFlag);
    // A reading of the running test just taken, its time of day in its time: the date is added
    // when the rows before it would not give it (a day or more since the row before it).
    void DateReading(Data_Struct& row) const;
    // The running test's live row in both records: the newest reading, replaced in place by the
    // next one until a scheduled reading takes its place.
    void AddLiveReading(const Data_Struct& row);
    // A reading of the data box into the secondary rows of both records: every reading of the
    // run is kept there, in the order read.
    void AddCycleReading(const Data_Struct& row);
    // The live row at the end of both records stays as an ordinary row (keep) or goes.
    void EndLiveRow(bool bKeep);

    // ---- CRecordOwner ----
    // A test running from this document: its level durations come from its rows' times. Once
    // it has ended, its tables are those its file gives when reopened (the scheme's minutes).
    bool IsLiveTestDoc() const override { return m_bLiveTest != 0 && !m_bTestEnded; }
    bool IsManualRecordDoc() const override { return m_bManualRecordDoc != 0; }
    int GetExpTypeIndex() const override { return m_InitSetDlg.m_nExpType; }
    float GetMaxLoad() const override { return m_DataSetDlg.m_fMaxLoad; }
    int CountPileTopChannels() const override;
    bool IsSensorChannelOn(int nChannel) const override;
    int GetSensorDirection(int nChannel) const override;
    const std::vector<std::string>& GetTwoGroupTypeNames() const override;

    // ---- Records, catalogue ----
    // Declared first, so that it goes last: what the document's records held goes back to the
    // system a few seconds after the close, unless another test reuses it first.
    platform::FreedHeapReturner m_heapReturner;
    std::vector<std::string> m_ExpTypeNames;
    CTestData m_TestData;  // working record
    CTestData m_SavedData; // record files are read into and written from
    std::vector<CExp> m_ExpList;
    std::vector<std::string> m_StandardNames; // the 72 canonical codes
    CFileORG m_FileORG;                       // reads into and writes from m_SavedData
    CFileQEL m_FileQEL;                       // plain-text import into m_TestData

    // ---- Kind of document and display state ----
    uint8_t m_bAnalysisDoc = 0;
    uint8_t m_bLiveTest = 0;
    uint8_t m_bTestStarted = 0;
    int m_nDocSerial = 0;
    int m_bReportPainting = 0;
    float m_fDisplacementLimit = 1000.0f;
    int m_nScale = 1;
    uint8_t m_bFileAxis = 0;
    AxisSettings_Struct m_AxisSettings;
    int m_nBeginPointType = 0;
    uint8_t m_bOver500Rows = 0;
    uint8_t m_bPileHead = 0;
    int m_nVZ6Mode = 0;
    int m_bReportOneDecimal = 1;
    int m_nFileType = 1;
    uint8_t m_bOldFileVersion = 0;
    // The test's file carries no jack calibration (a box-layout or plain ORG file, a text
    // import): its readings have no oil pressure, and none is worked out from the load
    // conversion the document started with (the settings file's: another test's jack) until a
    // loading scheme is confirmed for it.
    uint8_t m_bNoJackInFile = 0;
    uint8_t m_bNoExtraPressure = 1;
    uint8_t m_bExtraPressureShown[8] = {};
    uint8_t m_bExtraPressureInFile[8] = {};
    int m_bLockAverageColumns = 1; // the three average columns of a generated sheet are locked

    // ---- Print heads ----
    std::vector<std::string> m_PrintHeadKeys, m_PrintHeadValues;
    int m_PrintHeadLayout[30][4] = {};
    std::vector<std::string> m_HeadItemKeys, m_HeadItemValues;

    // ---- Table heads of the printed and exported tables (qel_vzivdoc_heads.cpp) ----
    // Kinds 0 summary, 1 detail, 2 curve pages, 3 raw table.
    TableHead_Struct m_HeadZB, m_HeadXB, m_HeadQX, m_HeadYS;
    struct HeadHooks {
        // The view's catalogue of head keys and values (m_HeadItemKeys / m_HeadItemValues);
        // without it the document fills the catalogue itself.
        std::function<void(CQEL_VZIVDoc&)> buildInitialInfo;
        // Head types of the four kinds in the print settings applied to the document's view;
        // without it every kind takes the short built-in layout.
        std::function<void(CQEL_VZIVDoc&, int types[4])> headTypes;
    };
    static HeadHooks& GetHeadHooks();
    TableHead_Struct& GetHead(int nKind);
    // Brings the four heads into the state their head types ask for; false after the message
    // of a custom head that does not exist (the caller then abandons its print or export).
    bool PrepareTableHeads();
    bool PrepareSummaryHead();
    bool PrepareDetailHead();
    bool PrepareCurveHead();
    bool PrepareRawHead();
    // Head in use := built-in layout 0-3 from the catalogue; another number leaves it empty.
    void SetDefaultHead(TableHead_Struct& head, int nLayout);
    void SaveUsedHeadZB();
    void SaveUsedHeadXB();
    void SaveUsedHeadQX();
    void SaveUsedHeadYS();
    bool LoadUsedHeadZB();
    bool LoadUsedHeadXB();
    bool LoadUsedHeadQX();
    bool LoadUsedHeadYS();
    void SaveHeadModesZB();
    void SaveHeadModesXB();
    void SaveHeadModesQX();
    void SaveHeadModesYS();
    bool LoadHeadModesZB();
    bool LoadHeadModesXB();
    bool LoadHeadModesQX();
    bool LoadHeadModesYS();
    void SaveUsedHead(int nKind);
    bool LoadUsedHead(int nKind);
    void SaveHeadModes(int nKind);
    bool LoadHeadModes(int nKind);
    void WriteUsedHeadFile(const std::string& strPath, TableHead_Struct head);
    bool ReadUsedHeadFile(const std::string& strPath, TableHead_Struct& head);
    void WriteHeadModesFile(const std::string& strPath, TableHead_Struct head);
    bool ReadHeadModesFile(const std::string& strPath, TableHead_Struct& head);
    static void RemoveFileIfExists(const std::string& strPath);
    // The program folder, ending with "/".
    static std::string GetProgramDir();
    // The 23 head keys and their values in the interface language. The editor's list differs
    // in the capacity key, the plate-shape texts and the rounding of three values.
    void BuildHeadCatalogue(std::vector<std::string>& keys, std::vector<std::string>& values,
                            bool bEditorList) const;

    // ---- File paths of the history entry ----
    std::string m_strReportFile;
    std::string m_strOriginalFile;
    std::string m_strAnalysisFile;
    std::string m_strAnalysisTime;
    std::string m_strReportPictureDir; // private picture folder of the running report export

    // ---- Setup data holders ----
    CDataSetDlg m_DataSetDlg;
    CInitSetDlg m_InitSetDlg;
    CSensorSetDlg m_SensorSetDlg;

    // ---- Run state of a live test ----
    QThread* m_hTestThread = nullptr;
    // Members that the test thread and the UI side (commands, workers, the view's refresh) both
    // touch are atomics with sequentially consistent order: a write made before another is seen
    // before it by every other thread (the target before the release of the thread, and so on).
    std::atomic<uint8_t> m_bRunning{0};
    std::atomic<uint8_t> m_bTestEnded{0};
    std::atomic<uint8_t> m_bStopThread{0};
    std::atomic<int> m_nPauseBusy{0};
    std::atomic<int> m_nNextLevelBusy{0};
    // Levels the operator closed with the next-level command: a reading the test thread took
    // before the last close belongs to no level any more.
    std::atomic<int> m_nLevelCloses{0};
    std::atomic<uint8_t> m_bAutoStart{1};
    std::atomic<uint8_t> m_bProtection{0};
    // The last write of the test's autosave file failed: the readings since are in this window
    // alone, and closing it asks whether to save them.
    std::atomic<uint8_t> m_bAutosaveFailed{0};
    uint8_t m_bStartConfirmed = 0;
    uint8_t m_bAdjusting = 0;
    uint8_t m_bPausedByAdjust = 0;
    std::atomic<int> m_nTargetLoad{-1};    // kN: load of the next level to apply
    std::atomic<int> m_nLevelLoad{0};      // kN: load of the level being run
    std::atomic<uint8_t> m_bAddingLoad{0}; // the level's load is still being applied
    std::atomic<uint8_t> m_bPumpOn{0};
    int m_nOverloadPeak = 0;
    int m_nLoadKeepValue = 0;
    std::atomic<uint8_t> m_bNextLoadSet{0};
    std::atomic<uint8_t> m_bUnloading{0};
    std::atomic<uint8_t> m_bNextUnloadStep{0};
    std::atomic<int> m_nLoadTolerance{0};
    std::atomic<int> m_nReadingIndex{-1};
    QDateTime m_tLevelStart;
    QDateTime m_tPauseTime;
    std::atomic<int> m_nPauseSeconds{-1};
    uint8_t m_bLevelEndFlags[16];
    float m_fLevelEndReading[16] = {};
    std::atomic<float> m_fLevelEndAverage{0.0f};
    float m_fLevelIncrement = -100.0f;
    RowVector m_LevelRows;
    std::vector<float> m_LevelAverages;
    std::atomic<uint8_t> m_nNodeAddr{0};
    uint8_t m_bChannelOn[16] = {};
    uint8_t m_bChannelSelected[16] = {}; // chosen when the document was bound
    uint8_t m_bChannelAlive[16] = {};    // channels that answer
    uint8_t m_bSheetChannelOn[16];       // channels kept in a manual-record sheet
    float m_fGaugeZero[16] = {};
    float m_fAdjustBase[16] = {};
    int m_nPressureFull = 0;
    int m_nPressureZero = 0;
    std::atomic<float> m_fPressureCoef{0.0f};
    int m_nReadFailCount = 0;
    std::atomic<uint8_t> m_bRecovery{0};
    std::atomic<int> m_nRecoverUnloading{0};
    std::atomic<int> m_nRecoverLevel{1};
    uint8_t m_bSensorsReady = 0;
    uint8_t m_bOpenedFromFile = 0;
    uint8_t m_bManualRecordDoc = 0;
    uint8_t m_bChannelRestored[16] = {}; // a detect reply switched the channel back on
    double m_dLongitude = 0.0;
    double m_dLatitude = 0.0;
    int m_nSpeedJiazai = 30;
    int m_nSpeedBuzai = 20;
    int m_nSpeedTimely = 30;
    int m_bStartRowDue = 1;
    uint8_t m_bSheetGenerated = 0;
    uint8_t m_bSheetUnsaved = 0;

    // ---- Remote upload ----
    uint8_t m_bGprsRegistered = 0;
    int m_nGprsRow = -1; // next row to send as completed; -1 until the start packet is accepted
    int m_nGprsLog = 0;
    std::string m_strGprsRowTime;
    std::string m_strOriginalFileNo;
    uint8_t m_bGprsEndSent = 0;
    int m_bGprsUpload = 1;
    CGPRSREGISTER m_GPRSRegister; // registration data, used by every packet

    // ---- Supervision-server packets (the upload module builds them) ----
    // Each writes into `buffer` (at least the packet's length) and returns the bytes written, or
    // -1 when the packet cannot be built (a head text without a GBK form, a row or entry that
    // does not exist). Texts are UTF-8; `code` is "001" or "III".
    int PackGprsHead(uint8_t* buffer, uint32_t nTotal, uint8_t nKind, const char* code,
                     const std::string& strEquipmentNo, const std::string& strUserName) const;
    int PackGprsLogHead(uint8_t* buffer, uint32_t nTotal, uint8_t nKind, const char* code,
                        const std::string& strEquipmentNo, const std::string& strUserName) const;
    int PackGprsStartHead(uint8_t* buffer, uint32_t nTotal, uint8_t nKind, const char* code,
                          const std::string& strEquipmentNo, const std::string& strUserName,
                          const std::string& strPersonnel, const std::string& strModel,
                          const std::string& strTestCompany, const std::string& strSiteAddress) const;
    int PackGprsStart(uint8_t* buffer, const std::string& strUserName, const char* code,
                      const std::string& strEquipmentNo);
    int PackGprsReading(int nRow, uint8_t nRowType, uint8_t* buffer, const std::string& strUserName,
                        const char* code, const std::string& strEquipmentNo) const;
    int PackGprsLog(int nLog, uint8_t* buffer, const std::string& strUserName, const char* code,
                    const std::string& strEquipmentNo) const;
    int PackGprsEnd(int bEnd, uint8_t* buffer, const std::string& strUserName, const char* code,
                    const std::string& strEquipmentNo) const;

    // ---- Upload commands (the upload module handles them) ----
    void OnGprsRegister();
    void OnGprsUploadOn() { m_bGprsUpload = 1; }
    void OnGprsUploadOff() { m_bGprsUpload = 0; }
    void OnUploadReport();
    // Starts the report platform's upload program with `args` and waits for it; the password
    // goes to its standard input. Returns the program's exit code; -1 when it crashed or ran
    // too long; -2 when it could not start (after telling the operator).
    int RunUploadProgram(const std::vector<std::string>& args, const std::string& strPassword);

    // ---- Data-box transactions (0 done, -1 failed; the caller holds g_csNodeIO unless noted) ----
    int ConnectDataBox(); // takes the lock itself; 1 bound, 0 failed
    int ReadPressureRange(int& full, int& zero, int alarm);
    int SendStartMSG(const uint8_t block[18], float factor);
    int SendLoadMSG(int targetLoad);
    int StartLevelLoad(); // takes the lock itself
    int DetectNode(uint8_t flags[17]);
    int ReadSensors(uint8_t present[16], float readings[16], float& pressure, int alarm);
    int ReadPressure(float& pressure);
    int ReadLoadState(int& flag);
    int SendCommand(int command, int shielding);
    // Turns a reading into displacements and checks for lost gauges. False when the calling test
    // thread must end (no gauge left, or the operator ended the test at a lost gauge).
    bool CheckSensorsLost(uint8_t present[16], float readings[16], float pressure, int check, int, int);
    // Alarm kind 0..4 and sensor status to the document's view; callable from any thread.
    void PostAlarm(int kind);
    void PostSensorStatus(int status, int channel);

    // ---- Open, new, save, close ----
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    bool OnOpenDocument(const std::string& strPath);
    // OnOpenDocument without its guard: a test too large for the memory left is refused with
    // the read error, never the end of the program.
    bool OpenTestFile(const std::string& strPath);
    bool OnNewDocument();
    // Writes the document's file at the path with the extension changed to ".QEL"; false
    // (after the warning) when it could not be written.
    bool OnSaveDocument(const std::string& strPath);
    void OnFileSave();
    void OnFileSaveAs();
    // The close step: false keeps the window (a running test kept, a save refused or failed).
    bool OnCloseDocument();
    // The questions of the close step alone (the running test, the changed readings, saved on
    // Yes): false keeps the window. The close step that follows asks them no more; closing every
    // test asks each one first, so that a test kept open keeps all the others open and running.
    bool QueryCloseDocument();
    uint8_t m_bCloseQueried = 0;
    void FillTestInfo();
    // The working record as a report writes it: one consistent copy, whose averages and level
    // summary a running test derives from the copy's own rows (the window's follow only at its
    // next refresh).
    CTestData ReportRecord() const;
    void LoadSetupFromData();
    // The load conversion's line, method, jack count and table as a program without settings has
    // them, for a file that carries a jack but none of those.
    void UseDefaultConversionLine();
    // A test date "YYYY-MM-DD" or "YYYY/MM/DD", optionally with a time; -1 when it is none.
    static double ParseTestDate(const std::string& text);
    void ApplyTestTypeToViews(int nExpType, int nUnused = 0);
    // The load unit of an integer-load document from its test type (or the unit the dialog
    // chose); the first step of ApplyTestTypeToViews.
    void ApplyUnitOfTestType(int nExpType);
    // Direction mode of the curves for the document's test type: 1 uplift, 2 self-balanced, 0 other.
    int CurveDirectionMode() const {
        const int type = m_InitSetDlg.m_nExpType;
        return (type == 1 || type == 2) ? 1 : type == 3 ? 2 : 0;
    }
    // The readings differ from the rows as last saved.
    bool IsDataChanged() const;
    // The saved-rows list of the working record becomes its shown rows, and the setup counts as
    // saved.
    void UpdateSavedRows();
    // A setup command changed what the test's file holds (test information, loading scheme,
    // sensors, curve axes) since the file was opened or last saved.
    uint8_t m_bSetupChanged = 0;
    // "<name>.QEL" for a path: the extension of the file name changed, ".QEL" added to a name
    // without one.
    static std::string QelTargetName(const std::string& strPath);

    // ---- Continuing an interrupted test (qel_vzivdoc_recovery.cpp) ----
    // The start of an open: marks the document when the application's recover command opens
    // it; false (after "只能恢复ORG文件!") for a document file, which cannot be continued.
    bool BeginRecoveryOpen(const std::string& strExtension);
    // The end of a recovery's open: CheckRecovery, then the test thread, parked until the start.
    bool PrepareRecoveredRun();
    // The run state from the record of the opened file: pressure counts, tolerance, channels,
    // zero points, the next target and the last level; false (after its message) without a row.
    bool CheckRecovery();

    // ---- Setup commands, log, undo ----
    void OnInitialSetting();
    void OnDataSetting();
    void OnSensorSetting();
    int LogDataChanges(const CDataSetDlg& old);
    int LogInitChanges(const CInitSetDlg& old);
    int LogSensorChanges(const CSensorSetDlg& old);
    void OnExportLog();
    // The log of the working record as the export writes it (80-byte GBK lines with CR LF).
    std::string FormatLogExport() const;
    int SaveUndo(int nKind);
    bool IsDataSameAsUndoTop() const;
    bool IsProjectSameAsUndoTop() const;
    bool IsSetSameAsUndoTop() const;
    bool IsSensorSameAsUndoTop() const;
    bool IsViewSameAsUndoTop();
    bool IsGraphSameAsUndoTop();
    bool IsMarkSameAsUndoTop();
    int RecordDataUndo();
    int RecordProjectUndo();
    int RecordSetUndo();
    int RecordSensorUndo();
    int RecordViewUndo();
    int RecordGraphUndo();
    int RecordMarkUndo();
    void OnEditUndo();
    // Removes the newest snapshot when it is of this kind (project, settings or sensors) without
    // putting it back: a setup command whose confirmed values changed nothing leaves no step.
    void DropUndoTop(int nKind);
    void OnRedo() {}
    // Undo would replace rows a running data box records (a data or view snapshot is newest).
    bool IsUndoBlockedByLiveTest() const;

    // ---- Update handlers ----
    void OnUpdateSettings(platform::CCmdUI* pCmdUI);
    void OnUpdateEditUndo(platform::CCmdUI* pCmdUI);
    void OnUpdateRedo(platform::CCmdUI* pCmdUI);
    void OnUpdateEditCommands(platform::CCmdUI* pCmdUI);
    void OnUpdateInvertDisp(platform::CCmdUI* pCmdUI);
    void OnUpdateOutput(platform::CCmdUI* pCmdUI);

    UndoStacks_Struct m_Undo;
    UndoStacks_Struct m_Redo;
    std::string m_strPathName;
    int64_t m_nKeyboardPid = 0; // screen keyboard started by a save
    // How long closing waits for the test thread to end, ms.
    static inline int s_nThreadWaitMs = 10000;

    // ---- Opening: channels, sensor decimals; new test (wizard) ----
    // Switches on the channels whose rows carry readings (a value neither 0 nor NO_READING),
    // in the sensor settings and in both records; such a channel without a group joins the
    // test type's usual group.
    void SwitchOnChannelsWithReadings();
    // What the derived tables are built from besides the rows: test type, standard, cyclic
    // method, maximum load, decimals, pile-top gauges and each channel's group.
    std::vector<float> TableInputs() const;
    // Display decimals of the derived tables: the sensor settings' decimals, 2 or 3.
    int GetSensorDecimals() const override;

    DECLARE_COMMAND_MAP()

private:
    void AppendHistory();
    bool WriteDocumentFile(const std::string& strPath, bool bOrgVariant);
    bool SaveFile();
    bool SaveFileAs();
    // The changed-readings question of a close, the test saved on Yes: false keeps the window.
    bool AskToKeepChanges();
    void StartScreenKeyboard();
    void CloseScreenKeyboard();
    void WriteSchemeIntoCatalogue();
    // The reading-interval tables of a record (the working record's when none is named) from the
    // loading scheme.
    void ApplyIntervalTables() { ApplyIntervalTables(m_TestData); }
    void ApplyIntervalTables(CTestData& record);
    void RestoreDataSnapshot(const CData_UNDO_Struct& snap);
    // The self-balanced supplement's six values, and whether they are these.
    static void SupplementValues(const InitSetAdd& add, float values[6]);
    static void SetSupplementValues(InitSetAdd& add, const float values[6]);
    static bool SupplementIs(const float values[6], const InitSetAdd& add);
    // The record's channel codes and the sensors' directions are these.
    bool ChannelGroupsAre(const char codes[16], const uint8_t directions[16]) const;
    // One modification-log entry (category 1) in both records, labelled in the interface language.
    void AddLogEntry(const char* chinese, const char* english, float fOld, float fNew);
};
