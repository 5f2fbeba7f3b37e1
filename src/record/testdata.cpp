#include "record/testdata.h"

#include "platform/core/text.h"
#include "record/mathoperation.h"
#include "record/numtext.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace {

std::mutex g_randomMutex;
std::mt19937& RandomSource() {
    static std::mt19937 source(std::random_device{}());
    return source;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string TrimmedLeft(const std::string& s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return s.substr(b);
}

// The part before the first blank; the whole text when it has none.
std::string BeforeBlank(const std::string& s) {
    const std::size_t pos = s.find(' ');
    return pos == std::string::npos ? s : s.substr(0, pos);
}

// The part after the first blank; the whole text when it has none.
std::string AfterBlank(const std::string& s) {
    const std::size_t pos = s.find(' ');
    return pos == std::string::npos ? s : s.substr(pos + 1);
}

bool StartsLikeNumber(const std::string& word) {
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    if (i < word.size() && word[i] == '.')
        ++i;
    return i < word.size() && word[i] >= '0' && word[i] <= '9';
}

// One list of a copy of the per-row series. A list whose array is not pinned is shared (see
// CowVector); a pinned one is copied, and the copy may be shared by later copies.
template <class T, class A> void CopySeries(CowVector<T, A>& to, const CowVector<T, A>& from) {
    if (from.IsPinned() && !to.IsPinned())
        to = CowVector<T, A>(from.vec()); // not a copy of `to`'s own array, which it lets go
    else
        to = from; // shares, or copies into a pinned list in place
}

} // namespace

CTestDataRowSeries::CTestDataRowSeries(const CTestDataRowSeries& other) {
    *this = other;
}

CTestDataRowSeries& CTestDataRowSeries::operator=(const CTestDataRowSeries& other) {
    if (this == &other)
        return *this;
    // every list of the class (a list added there goes here too)
    static_assert(sizeof(CTestDataRowSeries) == 16 * sizeof(SeriesList));
    CopySeries(m_vXtable, other.m_vXtable);
    CopySeries(m_vXtableB, other.m_vXtableB);
    CopySeries(m_vXtableTop, other.m_vXtableTop);
    CopySeries(m_vMinute, other.m_vMinute);
    CopySeries(m_vIncrement, other.m_vIncrement);
    CopySeries(m_vIncrementB, other.m_vIncrementB);
    CopySeries(m_vIncrementTop, other.m_vIncrementTop);
    CopySeries(m_vLevelDisp, other.m_vLevelDisp);
    CopySeries(m_vLevelDispB, other.m_vLevelDispB);
    CopySeries(m_vLevelDispTop, other.m_vLevelDispTop);
    CopySeries(m_vAverage, other.m_vAverage);
    CopySeries(m_vAverageB, other.m_vAverageB);
    CopySeries(m_vAverageTop, other.m_vAverageTop);
    CopySeries(m_vRawAverage, other.m_vRawAverage);
    CopySeries(m_vRawAverageB, other.m_vRawAverageB);
    CopySeries(m_vRawAverageTop, other.m_vRawAverageTop);
    return *this;
}

CTestData::CTestData(CRecordOwner* pDoc) {
    m_pDoc = pDoc;
    MarkChanged();
}

CTestData::CTestData(const CTestData& other) : CTestDataFields() {
    std::lock_guard lock(other.m_mutex);
    static_cast<CTestDataFields&>(*this) = other;
    MarkChanged();
    AcceptRowWrites();
    m_TablesRows = {m_vRowsEpochs.back().epoch, other.RowsWithTables()};
}

CTestData& CTestData::operator=(const CTestData& other) {
    if (this == &other)
        return *this;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    static_cast<CTestDataFields&>(*this) = other;
    MarkChanged();
    AcceptRowWrites();
    m_TablesRows = {m_vRowsEpochs.back().epoch, other.RowsWithTables()};
    return *this;
}

CTestData::~CTestData() = default;

void CTestData::UnpinRows() {
    std::lock_guard lock(m_mutex);
    for (RowList* rows : {&m_vData, &m_vRawData, &m_vAllData, &m_vFilteredRows, &m_vOrgData, &m_vSavedRows})
        rows->Unpin();
    m_vFullTime.Unpin();
    m_vDataTemp.Unpin();
    // and the lists derived from the rows (the rebuild writes them through pointers)
    m_vMinute.Unpin();
    for (DetailRowList* list : {&m_vXtable, &m_vXtableB, &m_vXtableTop})
        list->Unpin();
    for (SeriesList* list :
         {&m_vIncrement, &m_vIncrementB, &m_vIncrementTop, &m_vLevelDisp, &m_vLevelDispB, &m_vLevelDispTop,
          &m_vAverage, &m_vAverageB, &m_vAverageTop, &m_vRawAverage, &m_vRawAverageB, &m_vRawAverageTop})
        list->Unpin();
}

void CTestData::AppendFilteredRow(const Data_Struct& row) {
    m_vFilteredAt.push_back(std::as_const(m_vAllData).size());
    m_vAllData.push_back(row);
    m_vFilteredRows.push_back(row);
}

bool CTestData::AddReading(const bool bChannel[16], const Data_Struct& row, bool bFlag) {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    DropLiveRow();
    m_vData.push_back(row);
    // While the shown rows are filtered the complete rows are the ones a change of standard
    // puts back: they get the new row too, or it would be lost then.
    if (m_bDBJFiltered)
        AppendFilteredRow(row);
    TakeNewChangeNumber();
    AcceptRowWrites(); // appended: the rows before it are kept
    return true;
}

void CTestData::SetLiveReading(const Data_Struct& row) {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    DropLiveRow();
    m_vData.push_back(row);
    if (m_bDBJFiltered)
        AppendFilteredRow(row);
    m_bLiveRow = true;
    TakeNewChangeNumber();
    AcceptRowWrites();
}

void CTestData::SetRawPressures(const std::vector<float>& pressures) {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    const RowList& raw = std::as_const(m_vRawData);
    const std::size_t n = std::min(pressures.size(), raw.size());
    std::size_t first = 0;
    while (first < n &&
           std::bit_cast<uint32_t>(raw[first].m_fOilPressure) == std::bit_cast<uint32_t>(pressures[first]))
        ++first;
    if (first == n)
        return;
    for (std::size_t i = first; i < n; ++i)
        m_vRawData[i].m_fOilPressure = pressures[i];
    TakeNewChangeNumber(); // the reading rows and their tables are as they were
    AcceptRowWrites();
}

void CTestData::AddCycleReading(const Data_Struct& row) {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    m_vDataTemp.push_back(SecondaryRowOf(row));
    TakeNewChangeNumber(); // the filtered rows and their tables are as they were
    AcceptRowWrites();
}

void CTestData::AddCycleReading(const Data_Struct& row, CTestData& other) {
    if (&other == this) {
        AddCycleReading(row);
        return;
    }
    std::scoped_lock lock(m_mutex, other.m_mutex);
    // Nothing holds into the lists while both locks are held (the files' readers and writers
    // work under them): they may be shared again. The other record lets go of the array first,
    // so that the append extends it in place instead of copying it.
    m_vDataTemp.Unpin();
    other.m_vDataTemp.Unpin();
    other.m_vDataTemp.clear();
    m_vDataTemp.push_back(SecondaryRowOf(row));
    other.m_vDataTemp = m_vDataTemp;
    MarkChanged();
    other.MarkChanged();
}

bool CTestData::HasLiveRow() const {
    std::lock_guard lock(m_mutex);
    // Only a row the running test appended can be its live row (an edit may have put another
    // row at the end).
    return m_bLiveRow && !m_vData.empty() && m_vData.back().m_nScheduled == 0;
}

void CTestData::KeepLiveRow() {
    std::lock_guard lock(m_mutex);
    m_bLiveRow = false;
}

void CTestData::TakeReadRows(RowVector&& rows) {
    std::lock_guard lock(m_mutex);
    if (m_vData.empty() && m_vOrgData.empty()) {
        const bool pinned = m_vData.IsPinned();
        m_vData = std::move(rows);
        if (!pinned)
            m_vData.Unpin();
        m_vOrgData = m_vData;
        return;
    }
    m_vData.insert(m_vData.end(), rows.begin(), rows.end());
    m_vOrgData.insert(m_vOrgData.end(), rows.begin(), rows.end());
}

void CTestData::DropLiveRow() {
    std::lock_guard lock(m_mutex);
    if (HasLiveRow()) {
        CheckRowWrites();
        m_vData.pop_back();
        // every row goes to both lists while they are filtered, and the filter keeps the last row
        if (m_bDBJFiltered && !m_vAllData.empty()) {
            m_vAllData.pop_back();
            if (!m_vFilteredRows.empty()) {
                m_vFilteredRows.pop_back();
                m_vFilteredAt.pop_back();
            }
        }
        TakeNewChangeNumber();
        NewRowsEpoch(std::as_const(m_vData).size()); // the rows before it are kept
    }
    m_bLiveRow = false;
}

void CTestData::CarryLogOf(const CTestData& older) {
    if (this == &older)
        return;
    std::scoped_lock lock(m_mutex, older.m_mutex);
    auto same = [](const Log_Struct& a, const Log_Struct& b) {
        return a.m_nKind == b.m_nKind && std::strcmp(a.m_szText, b.m_szText) == 0 &&
               a.m_Time == b.m_Time && a.m_fOld == b.m_fOld && a.m_fNew == b.m_fNew;
    };
    std::vector<Log_Struct> log = older.m_vLog;
    std::vector<char> matched(older.m_vLog.size(), 0);
    for (const Log_Struct& e : m_vLog) {
        bool found = false;
        for (std::size_t i = 0; i < older.m_vLog.size() && !found; ++i)
            if (!matched[i] && same(older.m_vLog[i], e))
                matched[i] = found = true;
        if (!found)
            log.push_back(e);
    }
    m_vLog = std::move(log);
}

void CTestData::SeedScheduleRandom(unsigned nSeed) {
    std::lock_guard lock(g_randomMutex);
    RandomSource().seed(nSeed);
}

int ScheduleRandomSeconds() {
    std::lock_guard lock(g_randomMutex);
    return static_cast<int>(std::uniform_int_distribution<int>(0, 59)(RandomSource()));
}

void CTestData::ParseInfoStrings() {
    std::lock_guard lock(m_mutex);
    using record_detail::LeadingDouble;
    for (std::string& s : m_strInfo)
        s = Trimmed(s);
    m_strExpType = Trimmed(m_strExpType);
    m_strProjectName = Trimmed(m_strProjectName);
    m_strPileNo = Trimmed(m_strPileNo);
    m_strTestDate = Trimmed(m_strTestDate);

    if (m_strInfo[0].empty())
        m_strInfo[0] = GetInterfaceLanguage() == 1 ? "Nil" : "无";

    {
        // The type name before the pressure coefficient. A line of one word is the coefficient
        // alone, or the name alone (the box layout writes no coefficient there).
        const std::string& line = m_strInfo[12];
        const std::size_t pos = line.find(' ');
        if (pos != std::string::npos)
            m_strExpType = line.substr(0, pos);
        else
            m_strExpType = StartsLikeNumber(line) ? std::string() : line;
    }
    m_strInfo[0] = BeforeBlank(m_strInfo[0]);
    m_strProjectName = m_strInfo[0];
    m_strInfo[1] = BeforeBlank(m_strInfo[1]);
    m_strPileNo = m_strInfo[1];
    m_strTestDate = m_strInfo[3];
    m_fCarryCapacity = static_cast<float>(LeadingDouble(m_strInfo[4]));
    m_fPegLength = static_cast<float>(LeadingDouble(m_strInfo[5]));
    m_fPegPathway = static_cast<float>(LeadingDouble(m_strInfo[6]));
    m_strJackNum = m_strInfo[7];
    m_strDisplaceSensorNum = m_strInfo[8];
    m_fBoardArea = static_cast<float>(LeadingDouble(m_strInfo[9]));
    m_strInfo[10] = BeforeBlank(m_strInfo[10]);
    m_strTestCompany = m_strInfo[10];
    m_strSensorTable = m_strInfo[11];

    // Coordinates: the label (one word in Chinese, several in English) is followed by the
    // longitude and the latitude; the last two numbers of the line are taken.
    {
        std::vector<std::string> numbers;
        const std::string rest = AfterBlank(m_strInfo[2]);
        std::size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && IsBlank(rest[i]))
                ++i;
            std::size_t j = i;
            while (j < rest.size() && !IsBlank(rest[j]))
                ++j;
            if (j > i) {
                std::string word = rest.substr(i, j - i);
                if (StartsLikeNumber(word))
                    numbers.push_back(word);
            }
            i = j;
        }
        m_fLongitude = m_fLatitude = 0.0f;
        if (numbers.size() >= 2) {
            m_fLongitude = static_cast<float>(LeadingDouble(numbers[numbers.size() - 2]));
            m_fLatitude = static_cast<float>(LeadingDouble(numbers.back()));
        } else if (numbers.size() == 1) {
            m_fLongitude = static_cast<float>(LeadingDouble(numbers[0]));
        }
    }

    m_fInfoPressureCoef = static_cast<float>(LeadingDouble(TrimmedLeft(AfterBlank(m_strInfo[12]))));
    m_strStressSensorNum = BeforeBlank(m_strInfo[14]);
    for (int ch = 0; ch < 16; ++ch)
        m_bChannelUsed[ch] = m_cChannelFlag[ch] == 'T';
    // A rebuild of the tables that follows sees the channels changed by its settings.
    TakeNewChangeNumber();
}

bool CTestData::SetChannelFlags(const int nValues[16]) {
    std::lock_guard lock(m_mutex);
    for (int ch = 0; ch < 16; ++ch)
        m_bChannelUsed[ch] = nValues[ch] != 0;
    MarkChanged();
    return true;
}

bool CTestData::CountChannelGroups(int& nFirst, int& nSecond) const {
    std::lock_guard lock(m_mutex);
    nFirst = nSecond = 0;
    // The type name may come from a test recorded in either interface language.
    static const std::vector<std::string> kNames{"自平衡", "Self-balancing", "水平静载", "Horizontal"};
    const std::vector<std::string>& names = m_pDoc ? m_pDoc->GetTwoGroupTypeNames() : kNames;
    const bool twoGroupType = std::find(names.begin(), names.end(), m_strExpType) != names.end();
    for (int ch = 0; ch < 16; ++ch) {
        const bool sensorOn = m_pDoc ? m_pDoc->IsSensorChannelOn(ch) : m_bChannel[ch] != 0;
        if (!m_bChannelUsed[ch] || !sensorOn)
            continue;
        if (twoGroupType) {
            const int direction = m_pDoc ? m_pDoc->GetSensorDirection(ch) : m_nDirection[ch];
            if (direction == 1)
                ++nFirst;
            else if (direction == 0)
                ++nSecond;
        } else {
            if (m_cChannelCode[ch] == '2')
                ++nFirst;
            else if (m_cChannelCode[ch] == '3')
                ++nSecond;
        }
    }
    return twoGroupType && nFirst > 0 && nSecond > 0;
}

bool CTestData::HasBothGroups() const {
    int first = 0, second = 0;
    return CountChannelGroups(first, second);
}

int CTestData::CycleCount(const CZtable_Struct& row) {
    return row.m_fLoad > 0.1f ? row.m_nCycle + 1 : 0;
}

const CZtable_Struct* CTestData::CycleRowOf(std::size_t nRow) const {
    std::lock_guard lock(m_mutex);
    // The rows of the summary table fold into the cycle table as it was built from them.
    std::vector<CZtable_Struct> table;
    std::vector<std::size_t> rowOf;
    BuildCycleTable(m_vZtable, table, 2, &rowOf);
    if (nRow >= rowOf.size() || rowOf[nRow] >= m_vCZtable.size())
        return nullptr;
    return &m_vCZtable[rowOf[nRow]];
}

Log_Struct CTestData::AddLog(int nKind, const std::string& strText, float fOld, float fNew) {
    Log_Struct entry;
    entry.m_nKind = nKind;
    // at most 31 bytes of GBK text, never ending inside a double-byte character
    const std::string narrow = platform::text::Utf8ToGbk(strText);
    const std::size_t n = platform::text::GbkPrefixLength(narrow, sizeof entry.m_szText - 1);
    std::memcpy(entry.m_szText, narrow.data(), n);
    entry.m_szText[n] = '\0';
    entry.m_Time = platform::OleDateTime::GetCurrentTime();
    entry.m_fOld = fOld;
    entry.m_fNew = fNew;
    AppendLog(entry);
    return entry;
}

void CTestData::AppendLog(const Log_Struct& entry) {
    std::lock_guard lock(m_mutex);
    m_vLog.push_back(entry);
}

std::string CTestData::ShiftTime(const std::string& strTime, int nMinutes, int nSeconds) const {
    return AddSeconds(strTime, nMinutes * 60 + nSeconds);
}
