#include "document/qel_vzivdoc.h"

#include "document/labelstrings.h"
#include "platform/core/clock.h"
#include "platform/core/uithread.h"
#include "setup/standardcatalogue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QThread>
#include <filesystem>
#include <mutex>

std::atomic<int> g_nDocCounter{0};

namespace {

// Seconds of the day of a "HH:MM:SS" text at the end of `t`; -1 when there is none.
int SecondsOfDay(std::string_view t) {
    if (t.size() < 8)
        return -1;
    t = t.substr(t.size() - 8);
    const QTime time = QTime::fromString(QString::fromLatin1(t.data(), qsizetype(t.size())), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
}

// A reading of a running test is written with its time of day, and takes its date from the rows
// before it: the latest full date-time (the test's date for the first row, when no row is dated),
// moved a day on at every time of day earlier than the one before it. A reading a day or more after the row before it would be dated a day (or more) too
// early that way, so its time of day is written with its date, taken `now`.
void DateReadingAfterLongGap(const CTestData& rec, Data_Struct& row, const QDateTime& now) {
    const std::string_view tod = row.m_strTime.view();
    const int t = tod.size() == 8 ? SecondsOfDay(tod) : -1;
    if (t < 0)
        return;
    QDate date;
    int last = -1;
    {
        auto lock = rec.Lock();
        const auto& rows = std::as_const(rec.m_vData);
        const std::size_t n = rows.size() - (rec.HasLiveRow() ? 1 : 0); // the live row is replaced
        std::size_t k = n;
        while (k > 0 && rows[k - 1].m_strTime.size() < 19)
            --k;
        if (k > 0) {
            const std::string_view full = rows[k - 1].m_strTime.view();
            date = QDate::fromString(QString::fromLatin1(full.data(), 10), QStringLiteral("yyyy-MM-dd"));
            last = SecondsOfDay(full);
        } else {
            // no dated row: the first row is of the test's date, as its tables date it
            date = QDate::fromString(QString::fromStdString(rec.m_strTestDate), QStringLiteral("yyyy-MM-dd"));
        }
        for (; k < n; ++k) {
            const int s = SecondsOfDay(rows[k].m_strTime.view());
            if (s < 0)
                continue;
            if (last >= 0 && s < last)
                date = date.addDays(1);
            last = s;
        }
    }
    if (!date.isValid() || last < 0)
        return;
    if (t < last)
        date = date.addDays(1);
    // the time of day was read a moment ago: before midnight when it is later than now's
    const QDate taken = t > now.time().msecsSinceStartOfDay() / 1000 + 60 ? now.date().addDays(-1) : now.date();
    if (taken > date)
        row.m_strTime = taken.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " " + std::string(tod);
}

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// The catalogue depends on nothing but the generation, the type names and the language: each
// combination is built once and copied from there.
std::vector<CExp> CatalogueFor(int vz6Mode, const std::vector<std::string>& typeNames, bool english) {
    struct Built {
        int vz6Mode;
        bool english;
        std::vector<std::string> typeNames;
        std::vector<CExp> list;
    };
    static std::mutex mutex;
    static std::vector<Built> built;
    {
        std::lock_guard lock(mutex);
        for (const Built& b : built)
            if (b.vz6Mode == vz6Mode && b.english == english && b.typeNames == typeNames)
                return b.list;
    }
    std::vector<CExp> list = catalogue::BuildCatalogue(vz6Mode, typeNames, english);
    std::lock_guard lock(mutex);
    if (built.size() < 8) // the generations in both languages, and a few texts of a language file
        built.push_back({vz6Mode, english, typeNames, list});
    return list;
}

std::string DefaultFileModifyTime(const std::string& path) {
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return {};
    return info.lastModified().toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

} // namespace

CQEL_VZIVDoc::Hooks& CQEL_VZIVDoc::GetHooks() {
    static Hooks hooks;
    return hooks;
}

CQEL_VZIVDoc::CQEL_VZIVDoc() : m_TestData(this), m_SavedData(this) {
    m_nDocSerial = ++g_nDocCounter;
    m_FileORG.SetTestData(&m_SavedData);
    m_FileQEL.SetTestData(&m_TestData);

    for (int i = 0; i < 16; ++i) {
        m_bLevelEndFlags[i] = 1;
        m_bSheetChannelOn[i] = 1;
        m_SensorSetDlg.m_bChannel[i] = i < 4 ? 1 : 0;
        m_SensorSetDlg.m_bChannelAvailable[i] = 1;
        m_SensorSetDlg.m_byDirection[i] = 1;
        m_SensorSetDlg.m_nDirection[i] = 1;
    }
    m_InitSetDlg.m_nPlateShape = 0;
    m_bNoExtraPressure = 1;
    for (uint8_t& shown : m_bExtraPressureShown)
        shown = 0;

    LoadSettings();
    SetLabelLanguage();
    if (m_nScale < 0 || m_nScale > 2)
        m_nScale = 1;
    m_bOpenedFromFile = 0;

    m_StandardNames = catalogue::StandardNameTable();
    BuildStandardCatalogue();

    m_InitSetDlg.m_strComboExpType = TrimBlanks(m_InitSetDlg.m_strComboExpType);
    int position = FindExpTypePosition(m_InitSetDlg.m_strComboExpType);
    m_InitSetDlg.m_nExpType = position < 0 ? 0 : position;
}

CQEL_VZIVDoc::~CQEL_VZIVDoc() {
    // A test thread still running reads this document: it is stopped and waited for first. The
    // close ends it before this; a document that goes without its close (a template that goes
    // with documents still open) must not leave the thread reading freed memory. The thread may
    // be waiting for a box of the UI thread meanwhile, so events go on here.
    if (m_hTestThread) {
        m_bStopThread = 1;
        while (!m_hTestThread->wait(QDeadlineTimer(20)))
            if (platform::IsUiThread())
                QCoreApplication::processEvents();
        delete m_hTestThread;
        m_hTestThread = nullptr;
    }
    // A run command's worker (pause, next level) works on this document until it lets go of its
    // busy flag, the last thing it touches: it is waited for in the same way.
    while (m_nPauseBusy != 0 || m_nNextLevelBusy != 0) {
        if (platform::IsUiThread())
            QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    SaveSettings();
    bool hasRows = false;
    {
        auto lock = m_TestData.Lock();
        hasRows = !m_TestData.m_vData.empty();
    }
    if (hasRows)
        AppendHistory();
}

void CQEL_VZIVDoc::AppendHistory() {
    const Hooks& hooks = GetHooks();
    auto modifyTime = [&](const std::string& path) {
        return hooks.fileModifyTime ? hooks.fileModifyTime(path) : DefaultFileModifyTime(path);
    };
    const bool hasOriginal = !TrimBlanks(m_strOriginalFile).empty();
    const bool hasAnalysis = !TrimBlanks(m_strAnalysisFile).empty();
    const bool hasReport = !TrimBlanks(m_strReportFile).empty();
    const int n = int(hasOriginal) + int(hasAnalysis) + int(hasReport);
    if (!hasOriginal && hasAnalysis)
        m_strOriginalFile = m_strAnalysisFile;

    auto head = [&] {
        CHistoryEntry e;
        e.m_SubElements = {{"ProjectType", "静载"},
                           {"InstrumentNo", m_InitSetDlg.m_strDeviceNum},
                           {"ProjectName", m_InitSetDlg.m_strProjectName},
                           {"PileName", m_InitSetDlg.m_strPileNo}};
        return e;
    };
    std::vector<CHistoryEntry> entries;
    CHistoryEntry first = head();
    if (n == 1 || n == 2) {
        const bool report = !m_strReportFile.empty();
        first.m_SubElements.push_back({"OriginalFile", m_strOriginalFile});
        first.m_SubElements.push_back({"AnalysisFile", report ? m_strReportFile : m_strAnalysisFile});
        first.m_SubElements.push_back({"AnalysisTime", m_strAnalysisTime});
        first.m_SubElements.push_back({"FileType", report ? "1" : "0"});
        entries.push_back(first);
    } else if (n == 3) {
        m_strAnalysisTime = modifyTime(m_strAnalysisFile);
        first.m_SubElements.push_back({"OriginalFile", m_strOriginalFile});
        first.m_SubElements.push_back({"AnalysisFile", m_strAnalysisFile});
        first.m_SubElements.push_back({"AnalysisTime", m_strAnalysisTime});
        first.m_SubElements.push_back({"FileType", "0"});
        entries.push_back(first);
        CHistoryEntry second = head();
        second.m_SubElements.push_back({"OriginalFile", m_strAnalysisFile});
        second.m_SubElements.push_back({"AnalysisFile", m_strReportFile});
        second.m_SubElements.push_back({"AnalysisTime", modifyTime(m_strReportFile)});
        second.m_SubElements.push_back({"FileType", std::to_string(m_nFileType)});
        entries.push_back(second);
    } else {
        entries.push_back(first);
    }
    if (hooks.addHistory)
        hooks.addHistory(entries);
}


void CQEL_VZIVDoc::SetLabelLanguage() { labels::ApplyLanguage(labels::UiLanguage()); }

bool CQEL_VZIVDoc::AddReading(const bool bChannel[16], const Data_Struct& row, bool bFlag) {
    // The scheduled-reading flag travels with the row (the upload sends completed readings).
    Data_Struct flagged = row;
    flagged.m_nScheduled = bFlag ? 1 : 0;
    m_TestData.AddReading(bChannel, flagged, bFlag);
    m_SavedData.AddReading(bChannel, flagged, bFlag);
    return true;
}

void CQEL_VZIVDoc::DateReading(Data_Struct& row) const {
    DateReadingAfterLongGap(m_TestData, row, platform::CurrentClock().Now());
}

void CQEL_VZIVDoc::AddLiveReading(const Data_Struct& row) {
    Data_Struct live = row;
    live.m_nScheduled = 0;
    m_TestData.SetLiveReading(live);
    m_SavedData.SetLiveReading(live);
}

void CQEL_VZIVDoc::AddCycleReading(const Data_Struct& row) {
    m_TestData.AddCycleReading(row, m_SavedData);
}

void CQEL_VZIVDoc::EndLiveRow(bool bKeep) {
    for (CTestData* rec : {&m_TestData, &m_SavedData}) {
        if (bKeep)
            rec->KeepLiveRow();
        else
            rec->DropLiveRow();
    }
}

// ---- Predicates ----

bool CQEL_VZIVDoc::IsHorizontalTest() const {
    const int type = m_InitSetDlg.m_nExpType;
    return (m_nVZ6Mode == 0 && type == 10) || (m_nVZ6Mode == 1 && type == 8);
}

bool CQEL_VZIVDoc::IsHorizontalCyclicTest() const { return IsHorizontalTest() && m_InitSetDlg.m_nTestMethod == 0; }

bool CQEL_VZIVDoc::IsPileTest() const {
    const int type = m_InitSetDlg.m_nExpType;
    return (type >= 0 && type <= 3) || IsHorizontalTest();
}

int CQEL_VZIVDoc::GetDisplacementDecimals() const {
    const int rockPosition = m_nVZ6Mode == 0 ? 9 : 7;
    return (m_InitSetDlg.m_nExpType == rockPosition && m_SensorSetDlg.m_nDecimals == 3) ? 3 : 2;
}

bool CQEL_VZIVDoc::IsDBJ1560Standard() const {
    return catalogue::IsDBJ1560Standard(m_ExpList, m_InitSetDlg.m_nExpType, m_DataSetDlg.m_nStandard);
}

bool CQEL_VZIVDoc::IsDBJT1560PlateStandard() const {
    const int type = m_InitSetDlg.m_nExpType;
    if (type < 4 || type > 6 || type >= static_cast<int>(m_ExpList.size()))
        return false;
    const auto& list = m_ExpList[type].m_GuiFanList;
    const int standard = m_DataSetDlg.m_nStandard;
    if (standard < 0 || standard >= static_cast<int>(list.size()))
        return false;
    return list[standard].m_strCode == "DBJ/T15-60-2019";
}

bool CQEL_VZIVDoc::IsPreloadRow(int nRow) const {
    // Only the rows up to the third distinct load are looked at (read again only when they change).
    const CTestData::FirstLoads f = m_TestData.FirstThreeLoads();
    if (f.found < 3)
        return false;
    if (nRow == -1 || (nRow >= f.secondRow && nRow <= f.secondLast))
        return f.loads[0] > f.loads[1] + 0.1 && f.loads[2] > f.loads[1] + 0.1;
    return false;
}

// ---- Channels ----

int CQEL_VZIVDoc::GetChannelDirection(int nChannel) const {
    if (nChannel < 0 || nChannel >= 16 || !m_SensorSetDlg.m_bChannel[nChannel])
        return -1;
    const bool selfBalanced = m_InitSetDlg.m_nExpType == 3;
    if (selfBalanced || IsHorizontalTest()) {
        const int direction = m_SensorSetDlg.m_nDirection[nChannel];
        if (direction == 0 || direction == 1)
            return direction;
        return (direction == 2 && selfBalanced) ? 2 : -1;
    }
    char code;
    {
        auto lock = m_TestData.Lock();
        code = m_TestData.m_cChannelCode[nChannel];
    }
    return code == '2' ? 1 : code == '3' ? 0 : -1;
}

void CQEL_VZIVDoc::SetDefaultChannelCodes() {
    const int type = m_InitSetDlg.m_nExpType;
    if (type == 3 || IsHorizontalTest())
        return;
    const bool uplift = type == 1 || type == 2;
    auto lock = m_TestData.Lock();
    for (int i = 0; i < 16; ++i) {
        m_SensorSetDlg.m_byDirection[i] = uplift ? 0 : 1;
        m_TestData.m_cChannelCode[i] = uplift ? '3' : '2';
    }
}

int CQEL_VZIVDoc::CountPileTopChannels() const {
    std::string message;
    return m_SensorSetDlg.CountPileTopChannels(message, labels::AppliedLanguage() != labels::LANGUAGE_CHINESE);
}

bool CQEL_VZIVDoc::IsSensorChannelOn(int nChannel) const {
    return nChannel >= 0 && nChannel < 16 && m_SensorSetDlg.m_bChannel[nChannel] != 0;
}

int CQEL_VZIVDoc::GetSensorDirection(int nChannel) const {
    return (nChannel >= 0 && nChannel < 16) ? m_SensorSetDlg.m_nDirection[nChannel] : -1;
}

const std::vector<std::string>& CQEL_VZIVDoc::GetTwoGroupTypeNames() const {
    // (the label table's texts in each language: the same whatever the interface language,
    // made once; the charts ask at every paint)
    static const std::vector<std::string> names = [] {
        std::vector<std::string> texts;
        for (const std::string* label : {&g_strExpSelfBalanced, &g_strExpHorizontal}) {
            texts.push_back(labels::TextIn(label, labels::LANGUAGE_CHINESE));
            texts.push_back(labels::TextIn(label, labels::LANGUAGE_ENGLISH));
        }
        return texts;
    }();
    return names;
}

// ---- Catalogue ----

void CQEL_VZIVDoc::BuildStandardCatalogue() {
    const std::vector<std::string> typeNames = labels::ExpTypeNames();
    m_ExpTypeNames.clear();
    for (int p = 0; p < catalogue::TypeCount(m_nVZ6Mode); ++p)
        m_ExpTypeNames.push_back(typeNames[catalogue::ExpTypeAt(m_nVZ6Mode, p)]);
    m_ExpList = CatalogueFor(m_nVZ6Mode, typeNames, labels::UiLanguage() != labels::LANGUAGE_CHINESE);

    if (m_DataSetDlg.m_bCustomStandard) {
        const int type = m_InitSetDlg.m_nExpType;
        if (type < 0 || type >= static_cast<int>(m_ExpList.size()))
            return; // no valid type yet: nothing to point at
        m_DataSetDlg.m_nStandard = static_cast<int>(m_ExpList[type].m_GuiFanList.size()) - 1;
        ApplyCustomStandard();
    }
}

void CQEL_VZIVDoc::ApplyCustomStandard() {
    const int type = m_InitSetDlg.m_nExpType;
    if (type < 0 || type >= static_cast<int>(m_ExpList.size()))
        return;
    auto& list = m_ExpList[type].m_GuiFanList;
    const int standard = m_DataSetDlg.m_nStandard;
    if (standard < 0 || standard >= static_cast<int>(list.size()))
        return;
    catalogue::ApplyCustomUpdate(list[standard], m_DataSetDlg);
}

int CQEL_VZIVDoc::FindExpTypePosition(const std::string& name) const {
    for (std::size_t i = 0; i < m_ExpTypeNames.size(); ++i) {
        if (m_ExpTypeNames[i] == name)
            return static_cast<int>(i);
    }
    // A name recorded in the other interface language.
    const int expType = labels::ExpTypeFromName(name);
    return expType < 0 ? -1 : catalogue::PositionOf(m_nVZ6Mode, expType);
}

void CQEL_VZIVDoc::ComputeReadingsPerLevel(CDataSetDlg& scheme, const std::vector<CExp>& expList) {
    int position = FindExpTypePosition(m_InitSetDlg.m_strComboExpType);
    if (position < 0)
        position = 0;
    if (position >= static_cast<int>(expList.size()))
        return;
    const auto& standards = expList[position].m_GuiFanList;
    const int standard = scheme.m_nStandard;
    if (standard < 0 || standard >= static_cast<int>(standards.size()))
        return;
    const CExpGuiFan& entry = standards[standard];
    const int window = catalogue::ReadingWindow(labels::ExpTypeFromName(m_InitSetDlg.m_strComboExpType),
                                                entry.m_strCode);
    if (window <= 0)
        return;
    scheme.m_nReadingsPerLevel = catalogue::ReadingsPerLevel(window, scheme.m_nLoadTime, entry.m_Method[0]);
}

void CQEL_VZIVDoc::SetLoadIntervals(int32_t* intervals, int t1, int t2, int t3, int t4, int t5, int t6, int t7,
                                    int t8, int t9) {
    catalogue::SetLoadIntervals(intervals, t1, t2, t3, t4, t5, t6, t7, t8, t9);
}

void CQEL_VZIVDoc::SetStability(CExpLoadMethod& method, float stopSubside, int decideTime, int decideShiJian,
                                int perUnloadTime, int lastTime, int maintainTime) {
    catalogue::SetStability(method, stopSubside, decideTime, decideShiJian, perUnloadTime, lastTime,
                            maintainTime);
}

void CQEL_VZIVDoc::DeleteCurvePictures() {
    if (m_strReportPictureDir.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_strReportPictureDir, ec);
    m_strReportPictureDir.clear();
}
