// The VZ5A layout of the integer-load documents: writer (save and autosave variants) and reader
// (versions, defaults and repairs).
#include "document/fileorg.h"

#include "document/fileorg_record.h"
#include "document/fileorg_rows.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "record/filebytes.h"
#include "record/mathoperation.h"
#include "setup/standardcatalogue.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr int kMaxRows = 9999999;
constexpr int kMaxLog = 99999999;
constexpr int kMaxSecondary = 99999999;
constexpr std::size_t kRowBytes = 4 + 19 + 4 + 4 + 16 * 4; // one row of the reading columns

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (b < e && white(s[b]))
        ++b;
    while (e > b && white(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

void RemoveAll(std::string& s, const std::string& what) {
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p))
        s.erase(p, what.size());
}

int Digit(const std::string& s, std::size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0;
}

// Gauge values below 0.01 on channels that are off are stored as "no reading".
float DispToWrite(float v, bool channelOn) {
    return (!channelOn && std::fabs(v) < 0.01f) ? NO_READING : v;
}

// Date text "%Y-%m-%d" from a date field: "YYYYMMDD..." is split, a text with '-' is cut to ten.
std::string DateFromField(const std::string& s) {
    if (s.find('-') == std::string::npos) {
        auto part = [&](std::size_t b, std::size_t n) {
            return b < s.size() ? s.substr(b, n) : std::string();
        };
        return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2);
    }
    return s.substr(0, 10);
}

bool InRange(float v) {
    return v > 0.0f && v <= 100000000.0f;
} // false for NaN as well

float RoundTwo(float v) {
    float out = v;
    StrToFloat(platform::text::Format("%.2f", static_cast<double>(v) + 0.000052), out);
    return out;
}

// Fields of the VZ5A header (the leading text of the file).
struct VZ5AHeader {
    std::string model, version, date;
    std::string date40; // the date as the 40-byte header field alone holds it
    int major = 0, minor = 0, patch = 0;
};

void SplitHeader(std::string text, VZ5AHeader& h, std::string* date) {
    RemoveAll(text, "-BT");
    text = Trim(text);
    text = text.size() > 4 ? text.substr(4) : std::string();
    const std::size_t dash = text.find('-');
    h.model = Trim(text.substr(0, dash));
    std::string rest = dash == std::string::npos ? std::string() : text.substr(dash + 1);
    const std::size_t dash2 = rest.find('-');
    h.version = Trim(rest.substr(0, dash2).substr(0, 5));
    *date = dash2 == std::string::npos ? std::string() : Trim(rest.substr(dash2 + 1));
}

VZ5AHeader ParseHeader(const std::string& leading, const uint8_t* pData, std::size_t nSize) {
    VZ5AHeader h;
    SplitHeader(leading, h, &h.date);
    // The same split over the 40 header bytes alone, for the date that the writer put there.
    const std::size_t n = std::min<std::size_t>(nSize, CFileORG::kVZ5AHeaderSize);
    std::string head(reinterpret_cast<const char*>(pData), n);
    head = head.substr(0, head.find('\0'));
    VZ5AHeader h40;
    SplitHeader(platform::text::GbkToUtf8(head), h40, &h.date40);
    h.major = Digit(h.version, 0);
    h.minor = Digit(h.version, 2);
    h.patch = Digit(h.version, 4);
    return h;
}

// Which blocks a VZ5A file carries, from its version.
struct VZ5ALayout {
    bool axis = false, jack = false, longTimes = false, ext = false, raw = false;
    std::size_t timeWidth = 8;
};

// The version gates; `writerV3` gives a version-3 file of this writer every block.
VZ5ALayout VZ5AGates(const VZ5AHeader& h, bool bSave, bool writerV3) {
    const int major = h.major, minor = h.minor, patch = h.patch;
    VZ5ALayout l;
    l.axis = (bSave && major == 4 && ((minor == 2 && patch >= 9) || minor >= 3)) || writerV3;
    l.jack =
        (major == 2 && minor >= 3) || (major == 4 && ((minor == 2 && patch >= 8) || minor >= 3)) || writerV3;
    l.longTimes = (major == 2 && minor >= 3) || (major == 4 && ((minor == 2 && patch >= 8) || minor >= 3)) ||
                  (major == 3 && bSave && ((minor == 2 && patch >= 8) || minor >= 3));
    l.ext = (major == 2 && ((minor == 1 && patch >= 1) || minor >= 2)) ||
            (major == 4 && ((minor == 2 && patch >= 7) || minor >= 3)) || writerV3;
    l.raw =
        (major == 2 && (minor >= 2 || patch >= 2)) || (major == 4 && (minor >= 3 || patch >= 7)) || writerV3;
    l.timeWidth = l.longTimes ? 19 : 8;
    return l;
}

constexpr int kProbeRetry = 2; // CFileORG::kRetry

// Checks the counts of a VZ5A file under a layout before anything is read: the parameter block
// is whole, the tail is where the attempt expects it, the row count is in range and its rows
// fit, and the log count is not above its limit. 1 when the file reads, 0 when it is refused,
// kProbeRetry when the second attempt is to be made. `head` holds the file's first bytes (the
// header and parameter blocks at least, or the whole file), `i32At` gives the int32 field at an
// offset of the file (nullopt past its end): the check needs no more of the file than that.
int ProbeVZ5A(const uint8_t* head, std::size_t headSize, uint64_t fileSize, const CFileORG::I32Reader& i32At,
              const VZ5ALayout& l, bool bSave, int nAttempt) {
    const std::size_t paramStart = CFileORG::kVZ5AHeaderSize + (l.axis ? CFileORG::kVZ5AAxisBlockSize : 0);
    const std::size_t tailSize = bSave ? 0 : (CFileORG::kVZ5AAutoParamSize - 1605);
    uint64_t pos = paramStart + 1605 + tailSize;
    if (fileSize < pos)
        return 0;
    if (bSave) {
        bool marker = pos < fileSize && pos < headSize && head[pos] == 1;
        if (marker && nAttempt == 1)
            marker =
                pos + 41 <= fileSize && pos + 41 <= headSize && std::memchr(head + pos + 1, 0, 40) == nullptr;
        if (marker || nAttempt >= 2) {
            if (marker)
                ++pos;
            if (pos + 40 > fileSize)
                return nAttempt >= 2 ? 0 : kProbeRetry;
            pos += 40;
        }
    }
    const std::optional<int32_t> nRows = pos + 4 <= fileSize ? i32At(pos) : std::nullopt;
    if (!nRows)
        return kProbeRetry;
    pos += 4;
    if (*nRows < 0 || *nRows > kMaxRows || uint64_t(*nRows) > (fileSize - pos) / (12 + l.timeWidth + 64))
        return kProbeRetry;
    pos += (76 + l.timeWidth) * uint64_t(*nRows);
    if (const std::optional<int32_t> log = pos + 4 <= fileSize ? i32At(pos) : std::nullopt;
        log && *log > kMaxLog)
        return 0;
    return 1;
}

// The same on the whole file in memory.
int ProbeVZ5A(const uint8_t* pData, std::size_t nSize, const VZ5ALayout& l, bool bSave, int nAttempt) {
    const auto i32At = [pData, nSize](uint64_t pos) -> std::optional<int32_t> {
        if (pos + 4 > nSize)
            return std::nullopt;
        return static_cast<int32_t>(CByteReader::LoadU32(pData + pos));
    };
    return ProbeVZ5A(pData, nSize, nSize, i32At, l, bSave, nAttempt);
}

// Where attempt nAttempt finds the row count under a layout (the first steps of ProbeVZ5A, on the
// file's first bytes `head`); 0 when the attempt fails before it.
std::size_t RowCountPos(const uint8_t* head, std::size_t headSize, uint64_t fileSize, const VZ5ALayout& l,
                        bool bSave, int nAttempt) {
    const std::size_t paramStart = CFileORG::kVZ5AHeaderSize + (l.axis ? CFileORG::kVZ5AAxisBlockSize : 0);
    const std::size_t tailSize = bSave ? 0 : (CFileORG::kVZ5AAutoParamSize - 1605);
    std::size_t pos = paramStart + 1605 + tailSize;
    if (fileSize < pos)
        return 0;
    if (bSave) {
        bool marker = pos < headSize && head[pos] == 1;
        if (marker && nAttempt == 1)
            marker = pos + 41 <= headSize && std::memchr(head + pos + 1, 0, 40) == nullptr;
        if (marker || nAttempt >= 2) {
            if (marker)
                ++pos;
            if (fileSize < pos + 40)
                return 0;
            pos += 40;
        }
    }
    return pos;
}

bool HeaderFails(const VZ5AHeader& h, bool bSave) {
    const char first = h.version.empty() ? '\0' : h.version[0];
    if (first == '4' && h.model != "VZ")
        return true;
    if (first == '1' && h.model == "VZ")
        return true;
    if (bSave && first != '4' && first != '3')
        return true;
    return h.model.empty() || h.version.empty() || h.date.empty();
}

// The log texts that a file keeps for the instrument only.
bool IsInstrumentLogText(const char* text) {
    static const std::string autoEnd = platform::text::Utf8ToGbk("自动结束");
    const std::string_view t(text);
    return t.rfind("L-WeiYi", 0) == 0 || t.rfind("C-WeiYi", 0) == 0 ||
           t.find(autoEnd) != std::string_view::npos || t.find("State:") != std::string_view::npos ||
           t.find("Size:") != std::string_view::npos;
}

// Standard code written at P+694: the integer-load files keep an older numbering for the last
// standards of some types; the code text beside it names the standard exactly.
int StandardCodeToWrite(int type, int s, int n, int& fastLoad) {
    if (type == 0) {
        if (s == n - 5) {
            fastLoad = 1;
            return 16;
        }
        if (s == n - 4) {
            fastLoad = 1;
            return 0;
        }
        if (s == n - 3) {
            fastLoad = 1;
            return 12;
        }
        if (s == n - 2) {
            fastLoad = 1;
            return 13;
        }
        if (s == n - 1)
            return n - 5;
    } else if (type == 1 || type == 5 || type == 6) {
        if (s == n - 2) {
            fastLoad = 1;
            return 7;
        }
        if (s == n - 1)
            return n - 2;
    }
    return s;
}

} // namespace

RowVector orgfile::RowsToWrite(const CTestData& rec) {
    return rec.CompleteRows();
}

namespace {

template <class Row, class Alloc>
void WriteRowColumns(CByteWriter& w, const std::vector<Row, Alloc>& rows, const uint8_t channelOn[16]) {
    for (const Row& r : rows)
        w.F32(r.m_fControlLoad);
    for (const Row& r : rows)
        w.RawText(r.m_strTime, 19, ' ');
    for (const Row& r : rows)
        w.F32(r.m_fLoad);
    for (const Row& r : rows)
        w.F32(r.m_fOilPressure);
    for (int c = 0; c < 16; ++c)
        for (const Row& r : rows)
            w.F32(DispToWrite(r.m_fDisp[c], channelOn[c] != 0));
}

template <class Row, class Alloc>
void WritePressureColumns(CByteWriter& w, const std::vector<Row, Alloc>& rows) {
    for (int c = 0; c < 8; ++c)
        for (const Row& r : rows)
            w.F32(r.m_fPressure[c]);
}

// The reading columns of n rows as a file lays them out from `at`: control loads, times of
// timeWidth bytes, loads, oil pressures and the 16 gauge columns; the 8 pressure columns stand
// elsewhere, when there are any.
struct RowColumns {
    RowColumns(const uint8_t* at, std::size_t count, std::size_t width)
        : controls(at), times(at + 4 * count), loads(times + width * count), oils(loads + 4 * count),
          gauges(oils + 4 * count), n(count), timeWidth(width) {}

    const uint8_t* controls;
    const uint8_t* times;
    const uint8_t* loads;
    const uint8_t* oils;
    const uint8_t* gauges;
    const uint8_t* pressures = nullptr; // none: the rows keep theirs
    std::size_t n;
    std::size_t timeWidth;
};

// Appends c.n rows to list, filled from the columns, and returns the first: the numbers, the
// times when withTimes (times of day that need the row before are the caller's; the rows' times
// are empty until then), the fields the file does not carry as an empty row has them, then
// adjust(row).
// Whether count floats from p are all the no-reading marker (pressure columns that carry nothing,
// as most files' do: then the rows need not read them one by one).
bool AllNoReading(const uint8_t* p, std::size_t count) {
    const uint32_t marker = std::bit_cast<uint32_t>(NO_READING);
    const uint64_t two = (uint64_t{marker} << 32) | marker;
    uint64_t differs = 0;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t w;
        std::memcpy(&w, p + 4 * i, 8);
        differs |= w ^ two;
    }
    if (i < count)
        differs |= CByteReader::LoadU32(p + 4 * i) ^ marker;
    return differs == 0;
}

#if defined(__SSE2__)
// The 16 gauge readings of the rows begin .. end - 1 (a whole number of fours) from the file's
// gauge columns (column g holds the n readings of gauge g): four readings of four gauges are read
// as four vectors, one from each column, and turned into four vectors of one row's readings each.
void GaugesOfFours(Data_Struct* rows, const uint8_t* gauges, std::size_t n, std::size_t begin,
                   std::size_t end) {
    for (std::size_t i = begin; i < end; i += 4)
        for (std::size_t g = 0; g < 16; g += 4) {
            const auto* column = reinterpret_cast<const float*>(gauges + 4 * (g * n + i));
            __m128 a = _mm_loadu_ps(column);
            __m128 b = _mm_loadu_ps(column + n);
            __m128 c = _mm_loadu_ps(column + 2 * n);
            __m128 d = _mm_loadu_ps(column + 3 * n);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            _mm_storeu_ps(rows[i].m_fDisp + g, a);
            _mm_storeu_ps(rows[i + 1].m_fDisp + g, b);
            _mm_storeu_ps(rows[i + 2].m_fDisp + g, c);
            _mm_storeu_ps(rows[i + 3].m_fDisp + g, d);
        }
}
#endif

// The time of row i read from its field of the time column (a full date-time).
struct FieldTimes {
    const uint8_t* times;
    std::size_t width;
    void operator()(std::size_t i, TimeText& out, TimeText::Day& day) const {
        CByteReader(times + width * i, width).TimeField(width, out, day);
    }
};

// The times of the older layout, times of day alone: each is completed from the full time of the
// row before it (the first from the test's date), so the rows are taken in order. A plain clock
// time after a plain full time is completed in place (TimeOfDayAligner::AfterInto).
class TimesOfDay {
public:
    TimesOfDay(const uint8_t* times, std::size_t width, const std::string& date)
        : m_pTimes(times), m_nWidth(width), m_strDate(date) {}
    void operator()(std::size_t i, TimeText& out, TimeText::Day& day) {
        const std::string_view field(reinterpret_cast<const char*>(m_pTimes + m_nWidth * i), m_nWidth);
        // the full time before: the aligner's own, or one made the general way (a failed
        // completion leaves the aligner's text as it was)
        const std::string_view previous =
            m_bLastMade ? std::string_view(m_Aligner.Last(), 19) : std::string_view(m_strPrevious);
        if (i > 0 && m_Aligner.AfterInto(previous, m_bLastMade, field, out, day)) {
            m_bLastMade = true;
            return;
        }
        if (m_bLastMade)
            m_strPrevious.assign(m_Aligner.Last(), 19);
        m_bLastMade = false;
        CByteReader reader(m_pTimes + m_nWidth * i, m_nWidth);
        std::string t = reader.Text(m_nWidth, m_nWidth);
        t = i == 0 ? m_strDate + " " + t : AlignTimeAfter(m_strPrevious.substr(0, 11) + t, m_strPrevious);
        m_strPrevious = t;
        out = t;
    }

private:
    const uint8_t* m_pTimes;
    std::size_t m_nWidth;
    const std::string& m_strDate;
    TimeOfDayAligner m_Aligner;
    std::string m_strPrevious; // the full time before, unless the aligner made it (m_bLastMade)
    bool m_bLastMade = false;
};

// timeOf(i, time, day) gives row i its time, in the order of the rows.
template <class TimeOf, class Adjust>
Data_Struct* FillRowsFromColumns(RowVector& list, RowColumns c, TimeOf timeOf, Adjust adjust) {
    const std::size_t n = c.n;
    if (c.pressures && AllNoReading(c.pressures, 8 * n))
        c.pressures = nullptr;
    TimeText::Day day; // the times of a test's rows are mostly of the day of the row before
    return orgfile::AppendFilledRows(list, n, [&](Data_Struct* rows, std::size_t begin, std::size_t end) {
#if defined(__SSE2__)
        const std::size_t fours = begin + (end - begin) / 4 * 4; // rows before it: whole fours
#else
        const std::size_t fours = begin; // each row takes its gauges below
#endif
        for (std::size_t i = begin; i < end; ++i) {
            Data_Struct& row = rows[i];
            row.m_fControlLoad = CByteReader::LoadF32(c.controls + 4 * i);
            row.m_nMinute = 0;
            timeOf(i, row.m_strTime, day);
            row.m_fLoad = CByteReader::LoadF32(c.loads + 4 * i);
            row.m_fOilPressure = CByteReader::LoadF32(c.oils + 4 * i);
            if (i >= fours) // the rows of the whole fours take theirs at once, after this loop
                for (std::size_t g = 0; g < 16; ++g)
                    row.m_fDisp[g] = CByteReader::LoadF32(c.gauges + 4 * (g * n + i));
            if (c.pressures) {
                float pressures[8];
                for (std::size_t k = 0; k < 8; ++k)
                    pressures[k] = CByteReader::LoadF32(c.pressures + 4 * (k * n + i));
                row.m_fPressure.Assign(pressures);
            } else {
                row.m_fPressure.Clear();
            }
            row.m_nScheduled = -1;
            adjust(row);
        }
#if defined(__SSE2__)
        GaugesOfFours(rows, c.gauges, n, begin, fours);
#endif
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer

std::string CFileORG::BuildVZ5ABytes(CQEL_VZIVDoc* pDoc, bool bSave) {
    CQEL_VZIVDoc& doc = *pDoc;
    CTestData& rec = m_pTestData ? *m_pTestData : doc.m_SavedData;
    if (&rec != &doc.m_TestData) {
        doc.m_TestData.CarryLogOf(rec); // entries written to the saved record alone stay
        rec = doc.m_TestData; // the copy locks the working record, so each row is copied whole
        rec.DropLiveRow();    // a running test's live row is no reading to keep
    }
    auto lock = rec.Lock();

    CInitSetDlg& info = doc.m_InitSetDlg;
    CDataSetDlg& scheme = doc.m_DataSetDlg;
    CConversionDlg& conv = scheme.m_ConversionDlg;
    CSensorSetDlg& sensors = doc.m_SensorSetDlg;

    CByteWriter w;
    w.Reserve(4096 + rec.m_vData.size() * (kRowBytes + 32) + rec.m_vLog.size() * 58 +
              rec.m_vDataTemp.size() * (kRowBytes + 40) + rec.m_vRawData.size() * (kRowBytes + 32));

    // Header. The save variant always carries the curve-axis block, which readers expect after
    // a version-4 header; so it is always labelled with the current version.
    if (bSave) {
        if (m_strVersion.empty())
            m_strVersion = "4.2.9";
        m_strVersion[0] = '4';
        w.Text("QEL-VZ-" + m_strVersion + "-" + m_strDate, kVZ5AHeaderSize);
        w.I32(doc.m_nBeginPointType);
        w.U8(doc.m_AxisSettings.m_bUserXAxis == 1 ? 1 : 0);
        w.U8(doc.m_AxisSettings.m_bUserYAxis == 1 ? 1 : 0);
        w.F32(doc.m_AxisSettings.m_fAxisYMin);
        w.F32(doc.m_AxisSettings.m_fAxisYMax);
    } else {
        w.Text(kVZ5AAutosaveHeader, kVZ5AHeaderSize);
    }

    // Parameter block.
    w.I32(info.m_nExpType);
    w.Text(info.m_strProjectName, 80);
    w.Text(info.m_strPileNo, 80);
    w.F32(static_cast<float>(doc.m_dLongitude)); // single-precision in the four bytes
    w.F32(static_cast<float>(doc.m_dLatitude));
    w.F32(info.m_fCarryCapacity);
    w.F32(info.m_fPegLength);
    w.F32(info.m_fPegPathway);
    w.I32(info.m_nExtraInfo);
    w.F32(info.m_fBoardArea);
    w.Text(info.m_strJackNum, 80);
    w.Text(info.m_strDisplaceSensorNum, 80);
    w.Text(info.m_strStressSensorNum, 80);
    w.Text(info.m_strTestCompany, 80);
    w.Text(info.m_strTestCompany, 80);
    w.Text(platform::OleDateTime(info.m_Time).Format("%Y%m%d"), 8);
    {
        const std::string gbk = platform::text::Utf8ToGbk(info.m_strStartTime);
        w.RawText(gbk.substr(0, 8), 8);
    }
    w.Zero(20);
    const InitSetAdd& add = info.m_InitSetAdd;
    w.F32(add.m_fUpPegLength);
    w.F32(add.m_fPegModulus);
    w.F32(add.m_fPegDen);
    w.F32(add.m_fRes);
    w.F32(add.m_fMidPegLen);
    w.Zero(10);

    const int type = info.m_nExpType;
    const bool typeValid = type >= 0 && type < static_cast<int>(doc.m_ExpList.size());
    const int n = typeValid ? static_cast<int>(doc.m_ExpList[type].m_GuiFanList.size()) : 0;
    const int code = StandardCodeToWrite(type, scheme.m_nStandard, n, scheme.m_nFastLoad);
    std::string codeText;
    if (typeValid && scheme.m_nStandard >= 0 && scheme.m_nStandard < n)
        codeText = doc.m_ExpList[type].m_GuiFanList[scheme.m_nStandard].m_strCode;

    w.F32(scheme.m_fSubsideMultiply);
    w.F32(scheme.m_fSubsideAllow);
    w.I32(scheme.m_nMaxLoadTime);
    w.F32(scheme.m_fMaxSubside);
    w.F32(scheme.m_fMaxLoad);
    w.F32(scheme.m_fFirstLoad);
    w.F32(scheme.m_fAllowDrop);
    w.I32(scheme.m_nLoadGread);
    w.I32(scheme.m_nUnloadGread);
    w.I32(code);
    for (int32_t t : scheme.m_nLoadTime)
        w.I32(t);
    w.Zero(4);
    for (int32_t t : scheme.m_nUnloadTime)
        w.I32(t);
    w.Zero(4);
    w.I32(scheme.m_nPerUnloadTime);
    w.I32(scheme.m_nLastTime);
    w.I32(scheme.m_nDecideTime);
    w.I32(scheme.m_nDecideShiJian);
    w.F32(scheme.m_fStopSubside);
    w.U8(static_cast<uint8_t>(scheme.m_nFastLoad));
    w.I32(scheme.m_nMaintainTime);
    w.U8(static_cast<uint8_t>(scheme.m_nNoStress));
    w.F32(scheme.m_fStressShield);
    w.U8(static_cast<uint8_t>(scheme.m_bCustomLoad));
    for (float v : scheme.m_fCustomLoad)
        w.F32(v);
    for (int copy = 0; copy < 2; ++copy)
        for (float v : scheme.m_fCustomUnload)
            w.F32(v);
    w.F32(scheme.m_fPressureCoef);
    w.I32(conv.m_nADH);
    w.I32(conv.m_nADL);
    w.F32(conv.m_fSensorStress);
    w.F32(conv.m_fqianstress);
    w.F32(conv.m_fqianpress);
    w.I32(conv.m_iqiannumber);
    w.F32(conv.m_fA);
    w.F32(conv.m_fB);
    for (float v : conv.m_fPa)
        w.F32(v);
    for (float v : conv.m_fStress)
        w.F32(v);
    for (const float* group : {conv.m_fa, conv.m_fb, conv.m_fRatedKN, conv.m_fFactKN, conv.m_fShowKN}) {
        for (int i = 0; i < 5; ++i)
            w.F32(group[i]);
        w.Zero(20);
    }
    w.I32(conv.m_nMethod);
    w.Text(codeText, 40);
    w.F32(scheme.m_fSingleLoad);
    w.U8(static_cast<uint8_t>(info.m_nKp + 1));
    w.U8(static_cast<uint8_t>(sensors.m_nDecimals));
    w.U8(static_cast<uint8_t>(info.m_nTestMethod));
    w.U8(static_cast<uint8_t>(scheme.m_iSingleCycle));
    w.Zero(4);
    w.U8(doc.m_bNoExtraPressure);
    for (uint8_t b : doc.m_bExtraPressureShown)
        w.U8(b);
    w.Zero(39);
    uint8_t channelOn[16];
    for (int c = 0; c < 16; ++c)
        channelOn[c] = static_cast<uint8_t>(sensors.m_bChannel[c]);
    for (uint8_t b : channelOn)
        w.U8(b);
    for (uint8_t b : sensors.m_byDirection)
        w.U8(b);
    for (uint8_t b : channelOn)
        w.U8(b);
    for (float v : sensors.m_fCorrection)
        w.F32(v);
    w.F32(sensors.m_fOverThreshold);
    w.Zero(2);
    for (int d : sensors.m_nDirection)
        w.U8(static_cast<uint8_t>(d));
    w.F32(sensors.m_fGaugeDistance);
    w.Zero(78);

    if (bSave) {
        w.U8(1);
        w.Text(info.m_strDeviceNum, 20);
        w.Text(doc.m_strOriginalFileNo, 20);
    } else {
        w.U8(scheme.m_CheckFlag3);
        for (float v : doc.m_fGaugeZero)
            w.F32(v);
        w.U8(doc.m_bProtection);
        w.U8(doc.m_bAutoStart);
        w.I32(doc.m_nSpeedJiazai);
        w.I32(doc.m_nSpeedBuzai);
        w.Zero(3);
        w.Text(info.m_strDeviceNum, 20);
        w.Text(doc.m_strOriginalFileNo, 20);
        w.Zero(7);
    }

    // Reading rows.
    const RowVector rows = orgfile::RowsToWrite(rec);
    w.U32(static_cast<uint32_t>(rows.size()));
    WriteRowColumns(w, rows, channelOn);

    // Modification log.
    const auto& log = rec.m_vLog;
    w.U32(static_cast<uint32_t>(log.size()));
    for (const Log_Struct& e : log)
        w.U8(static_cast<uint8_t>(e.m_nKind));
    for (const Log_Struct& e : log)
        w.Raw(orgfile::LogTextField(e));
    for (const Log_Struct& e : log)
        w.RawText(e.m_Time.Format(), 19);
    for (const Log_Struct& e : log)
        w.F32(e.m_fOld);
    for (const Log_Struct& e : log)
        w.F32(e.m_fNew);

    // Extension.
    WritePressureColumns(w, rows);
    for (float v : conv.m_fJackTableB)
        w.F32(v);
    for (float v : conv.m_fJackTableA)
        w.F32(v);
    w.Zero(200);
    w.U16(10);
    const auto& temp = rec.m_vDataTemp.vec();
    w.U32(static_cast<uint32_t>(temp.size()));
    WriteRowColumns(w, temp, channelOn);
    WritePressureColumns(w, temp);
    for (const DataTemp_Struct& r : temp)
        w.I32(r.m_nValue1);
    for (const DataTemp_Struct& r : temp)
        w.I32(r.m_nValue2);
    w.U16(10);
    w.I32(10); // always 10: older readers then leave the raw rows that follow alone
    WriteRowColumns(w, rec.m_vRawData.vec(), channelOn);
    WritePressureColumns(w, rec.m_vRawData.vec());
    return std::move(w.Bytes());
}

int CFileORG::WriteVZ5AFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave) {
    if (!pDoc)
        return -1;
    const std::string bytes = BuildVZ5ABytes(pDoc, bSave);
    return WriteFileReplacing(strPath, bytes) ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Reader

int CFileORG::ReadVZ5A(const uint8_t* pData, std::size_t nSize, const std::string& strLeading,
                       CQEL_VZIVDoc* pDoc, bool bSave, int nAttempt) {
    CQEL_VZIVDoc& doc = *pDoc;
    CTestData& rec = m_pTestData ? *m_pTestData : doc.m_SavedData;
    CInitSetDlg& info = doc.m_InitSetDlg;
    CDataSetDlg& scheme = doc.m_DataSetDlg;
    CConversionDlg& conv = scheme.m_ConversionDlg;
    CSensorSetDlg& sensors = doc.m_SensorSetDlg;

    const VZ5AHeader h = ParseHeader(strLeading, pData, nSize);
    if (HeaderFails(h, bSave))
        return -3;
    const bool v3 = !h.version.empty() && h.version[0] == '3';
    const bool writerDate = h.date40 == m_strDate; // written by the save variant of this layout

    // Version-3 documents saved by this writer carry every block of the current layout (the
    // curve-axis block, the jack flags, the extension and the raw rows); other version-3 files
    // of that date follow the version gates. The rows tell which one a file is.
    VZ5ALayout layout = VZ5AGates(h, bSave, false);
    int probe = ProbeVZ5A(pData, nSize, layout, bSave, nAttempt);
    if (bSave && h.major == 3 && writerDate && ((h.minor == 2 && h.patch >= 9) || h.minor >= 3)) {
        const VZ5ALayout writer = VZ5AGates(h, bSave, true);
        const int writerProbe = ProbeVZ5A(pData, nSize, writer, bSave, nAttempt);
        if (writerProbe == 1 || probe != 1) {
            layout = writer;
            probe = writerProbe;
        }
    }
    // Nothing is taken from a file that fails its counts.
    if (probe != 1)
        return probe;
    const bool axisGate = layout.axis, jackGate = layout.jack, longTimes = layout.longTimes;
    const bool extGate = layout.ext, rawGate = layout.raw;
    const std::size_t timeWidth = layout.timeWidth;

    auto lock = rec.Lock();
    CByteReader r(pData, nSize);
    r.Seek(kVZ5AHeaderSize);

    doc.m_bOldFileVersion = v3 ? 1 : 0;
    rec.m_nSettingsInFile = 1;

    if (axisGate) {
        doc.m_bFileAxis = 1;
        doc.m_nBeginPointType = r.I32();
        doc.m_AxisSettings.m_bUserXAxis = r.U8() == 1;
        doc.m_AxisSettings.m_bUserYAxis = r.U8() == 1;
        doc.m_AxisSettings.m_fAxisYMin = r.F32();
        doc.m_AxisSettings.m_fAxisYMax = r.F32();
    }

    info.m_nExpType = r.I32();
    if (info.m_nExpType < 0 || info.m_nExpType > 10)
        info.m_nExpType = 0;
    info.m_strProjectName = r.Text(80, 40);
    if (s_bQuickRead)
        return 1;

    info.m_strPileNo = r.Text(80, 40);
    doc.m_dLongitude = r.F32();
    doc.m_dLatitude = r.F32();
    info.m_fCarryCapacity = r.F32();
    info.m_fPegLength = r.F32();
    info.m_fPegPathway = r.F32();
    info.m_nExtraInfo = r.I32();
    info.m_fBoardArea = r.F32();
    info.m_strJackNum = r.Text(80, 40);
    info.m_strDisplaceSensorNum = r.Text(80, 40);
    info.m_strStressSensorNum = r.Text(80, 40);
    info.m_strTestCompany = r.Text(80, 40);
    r.Skip(80);

    // Date and start time: the date field runs on into the start-time field.
    const std::size_t dateAt = r.Pos();
    std::string dateRaw = r.Text(16, 0, false);
    r.Seek(dateAt + 8);
    const std::string dateText = DateFromField(Trim(dateRaw));
    {
        const platform::OleDateTime d = platform::OleDateTime::Parse(dateText, "%Y-%m-%d");
        if (d.IsValid())
            info.m_Time = d.m_dt;
    }
    rec.m_strTestDate = dateText;
    info.m_strStartTime = r.Text(8, 8);
    const std::string startDate = DateFromField(info.m_strStartTime);

    // The self-balanced values: older save files put them right after the start time, the
    // writer after 20 reserved bytes. The reserved bytes are zero in the writer's arrangement.
    bool early = bSave && (startDate == dateText || writerDate);
    if (early) {
        bool anySet = false;
        for (std::size_t i = 0; i < 20; ++i)
            anySet = anySet || r.Here()[i] != 0;
        early = anySet;
    }
    if (!early)
        r.Skip(20);
    InitSetAdd& add = info.m_InitSetAdd;
    add.m_fUpPegLength = r.F32();
    add.m_fPegModulus = r.F32();
    add.m_fPegDen = r.F32();
    add.m_fRes = r.F32();
    add.m_fMidPegLen = r.F32();
    r.Skip(early ? 30 : 10);
    if (!InRange(add.m_fUpPegLength))
        add.m_fUpPegLength = info.m_fPegLength;
    auto repair = [](float& v, float fallback) {
        v = RoundTwo(v);
        if (!InRange(v))
            v = fallback;
    };
    repair(add.m_fPegModulus, 30.0f);
    repair(add.m_fPegDen, 2500.0f);
    repair(add.m_fRes, 0.8f);
    repair(add.m_fAddWeight, 0.0f);
    repair(add.m_fMidPegLen, 0.0f);

    // Loading scheme.
    scheme.m_fSubsideMultiply = r.F32();
    scheme.m_fSubsideAllow = r.F32();
    scheme.m_nMaxLoadTime = r.I32();
    scheme.m_fMaxSubside = r.F32();
    scheme.m_fMaxLoad = r.F32();
    scheme.m_fFirstLoad = r.F32();
    scheme.m_fAllowDrop = r.F32();
    scheme.m_nLoadGread = r.I32();
    scheme.m_nUnloadGread = r.I32();
    const int standardRead = r.I32();
    for (int32_t& t : scheme.m_nLoadTime)
        t = r.I32();
    r.Skip(4);
    for (int32_t& t : scheme.m_nUnloadTime)
        t = r.I32();
    r.Skip(4);
    scheme.m_nPerUnloadTime = r.I32();
    scheme.m_nLastTime = r.I32();
    scheme.m_nDecideTime = r.I32();
    scheme.m_nDecideShiJian = r.I32();
    scheme.m_fStopSubside = r.F32();
    scheme.m_nFastLoad = r.U8();
    scheme.m_nMaintainTime = r.I32();
    scheme.m_nNoStress = r.U8();
    scheme.m_fStressShield = r.F32();
    scheme.m_bCustomLoad = r.U8();
    for (float& v : scheme.m_fCustomLoad)
        v = r.F32();
    for (float& v : scheme.m_fCustomUnload)
        v = r.F32();
    r.Skip(40);
    scheme.UpdateMinUnloadLoad();

    // Conversion.
    scheme.m_fPressureCoef = r.F32();
    conv.m_nADH = r.I32();
    conv.m_nADL = r.I32();
    conv.m_fSensorStress = r.F32();
    conv.m_fqianstress = r.F32();
    conv.m_fqianpress = r.F32();
    conv.m_iqiannumber = r.I32();
    conv.m_fA = r.F32();
    conv.m_fB = r.F32();
    for (float& v : conv.m_fPa)
        v = r.F32();
    for (float& v : conv.m_fStress)
        v = r.F32();
    if (v3) {
        if (conv.m_nADH <= 0)
            conv.m_nADH = 3000;
        if (conv.m_nADL <= 0)
            conv.m_nADL = 600;
        if (!(conv.m_fSensorStress > 0.1f))
            conv.m_fSensorStress = 70.0f;
    }
    for (float* group : {conv.m_fa, conv.m_fb, conv.m_fRatedKN, conv.m_fFactKN, conv.m_fShowKN}) {
        for (int i = 0; i < 5; ++i)
            group[i] = r.F32();
        r.Skip(20);
    }
    conv.m_nMethod = r.I32();

    // Standard: found by its code text (either language's code), else by the number.
    const std::string codeText = r.Text(40, 40);
    doc.BuildStandardCatalogue();
    scheme.m_nStandard = standardRead;
    {
        const int type = info.m_nExpType;
        const bool typeValid = type < static_cast<int>(doc.m_ExpList.size());
        int found = -1;
        if (typeValid && !codeText.empty()) {
            const CExp& exp = doc.m_ExpList[type];
            // A code can stand twice in a type's list: the number read names the entry when its
            // code is the text (a number the writer remapped names an entry of another code).
            const bool numberNamesText =
                standardRead >= 0 && standardRead < static_cast<int>(exp.m_GuiFanList.size()) && [&] {
                    const std::string code = Trim(exp.m_GuiFanList[standardRead].m_strCode);
                    const std::string other = catalogue::OtherLanguageCode(codeText);
                    return code == codeText || (!other.empty() && code == other);
                }();
            if (numberNamesText) {
                found = standardRead;
            } else if (type == 0 && codeText == "DBJ15-60-2008") {
                found = catalogue::FindStandard(exp, "DBJ15-60-2008收敛");
            } else {
                found = catalogue::FindStandard(exp, codeText);
                if (found < 0) {
                    for (std::size_t i = 0; i < exp.m_GuiFanList.size() && found < 0; ++i)
                        if (Trim(exp.m_GuiFanList[i].m_strCode) == codeText)
                            found = static_cast<int>(i);
                }
            }
            if (found >= 0)
                scheme.m_nStandard = found;
        }
        const int n = typeValid ? static_cast<int>(doc.m_ExpList[type].m_GuiFanList.size()) : 0;
        if (scheme.m_nStandard < 0 || scheme.m_nStandard >= n)
            scheme.m_nStandard = n - 1;
        scheme.m_bCustomStandard = scheme.m_nStandard == n - 1 ? 1 : 0;
        if (type == 10)
            scheme.m_nStandard = found >= 0 ? found : 0;
    }

    r.Skip(4); // the single load is derived below
    conv.m_bEquation = 1;

    int unit = r.U8();
    if (unit > 2)
        unit = 0;
    info.m_nUnitChoice = unit;
    if (unit == 0)
        info.m_fBoardArea = 1.0f;

    sensors.m_nDecimals = r.U8();
    if (info.m_nExpType != 9)
        sensors.m_nDecimals = 2;
    if (sensors.m_nDecimals < 2 || sensors.m_nDecimals > 3)
        sensors.m_nDecimals = 2;

    info.m_nTestMethod = r.U8();
    if (info.m_nTestMethod == 0)
        scheme.m_nFastLoad = 1;
    scheme.m_iSingleCycle = r.U8();
    r.Skip(4);

    if (jackGate) {
        doc.m_bNoExtraPressure = r.U8();
        for (uint8_t& b : doc.m_bExtraPressureShown)
            b = r.U8();
    } else {
        doc.m_bNoExtraPressure = 1;
        r.Skip(9);
    }
    r.Skip(39);

    for (uint8_t& b : sensors.m_bChannelAvailable)
        b = r.U8();
    for (uint8_t& b : sensors.m_byDirection)
        b = r.U8();
    for (int c = 0; c < 16; ++c) {
        const uint8_t used = r.U8();
        sensors.m_bChannel[c] = sensors.m_bChannelAvailable[c] ? used : 0;
    }
    for (float& v : sensors.m_fCorrection)
        v = r.F32();
    sensors.m_fOverThreshold = r.F32();
    r.Skip(2);
    for (int& d : sensors.m_nDirection)
        d = r.U8();
    if (info.m_nExpType == 3 && std::all_of(std::begin(sensors.m_nDirection), std::end(sensors.m_nDirection),
                                            [](int d) { return d == 0; })) {
        for (int c = 0; c < 16; ++c)
            if (sensors.m_bChannelAvailable[c] && sensors.m_bChannel[c] && sensors.m_byDirection[c] == 1)
                sensors.m_nDirection[c] = 1;
    }
    sensors.m_fGaugeDistance = r.F32();
    r.Skip(78);

    // Tail.
    if (!bSave) {
        scheme.m_CheckFlag3 = r.U8();
        for (int c = 0; c < 16; ++c) {
            doc.m_fGaugeZero[c] = r.F32();
            rec.m_fAdjustValues[c] = doc.m_fGaugeZero[c];
        }
        doc.m_bProtection = r.U8();
        doc.m_bAutoStart = r.U8();
        doc.m_nSpeedJiazai = r.I32();
        doc.m_nSpeedBuzai = r.I32();
        r.Skip(3);
        info.m_strDeviceNum = r.Text(20, 20);
        doc.m_strOriginalFileNo = r.Text(20, 20);
        r.Skip(7);
    } else {
        scheme.m_CheckFlag3 = 0;
        for (int c = 0; c < 16; ++c) {
            doc.m_fGaugeZero[c] = 0.0f;
            rec.m_fAdjustValues[c] = 0.0f;
        }
        doc.m_bProtection = 0;
        doc.m_bAutoStart = 0;
        doc.m_nSpeedJiazai = 50;
        doc.m_nSpeedBuzai = 30;
        // The two texts after a marker are blank-padded and hold no zero byte, while a row count
        // (at most 9999999) has a zero fourth byte: a count whose first byte is 1 is no marker.
        bool marker = r.Has(1) && r.Here()[0] == 1;
        if (marker && nAttempt == 1)
            marker = r.Has(41) && std::memchr(r.Here() + 1, 0, 40) == nullptr;
        if (marker || nAttempt >= 2) {
            if (marker)
                r.Skip(1);
            if (r.Has(40)) {
                info.m_strDeviceNum = r.Text(20, 20);
                doc.m_strOriginalFileNo = r.Text(20, 20);
            } else {
                return nAttempt >= 2 ? 0 : kRetry;
            }
        }
    }

    // Reading rows.
    if (!r.Has(4))
        return kRetry;
    const int32_t nRows = r.I32();
    if (nRows < 0 || nRows > kMaxRows || !r.HasItems(static_cast<uint64_t>(nRows), 12 + timeWidth + 64))
        return kRetry;
    const std::size_t N = static_cast<std::size_t>(nRows);
    const std::size_t base = rec.m_vData.size();
    const uint8_t* pressureColumns = nullptr;
    // The original rows: the rows as read, pressure columns included.
    auto fillOriginals = [&rec, base] {
        if (base == 0 && rec.m_vOrgData.empty()) {
            // all rows are this read's and no reference into them is held here: share them
            rec.m_vData.Unpin();
            rec.m_vOrgData = rec.m_vData;
            return;
        }
        rec.m_vOrgData.insert(rec.m_vOrgData.end(), rec.m_vData.begin() + static_cast<long>(base),
                              rec.m_vData.end());
    };
    {
        // Column by column in the file, row by row here: one pass over the rows.
        RowColumns columns(r.Here(), N, timeWidth);
        const uint8_t* const times = columns.times;
        const uint8_t* const loads = columns.loads;
        // The loads are all replaced when they are all equal (at least two rows).
        bool allEqual = N >= 2;
        {
            const float first = N > 0 ? CByteReader::LoadF32(loads) : 0.0f;
            for (std::size_t i = 1; i < N && allEqual; ++i)
                allEqual = std::fabs(CByteReader::LoadF32(loads + 4 * i) - first) <= 0.000001f;
        }
        // The pressure columns of the extension after the log, found ahead so that the one pass
        // over the rows reads them too (the extension below checks the same place).
        pressureColumns = nullptr;
        if (extGate) {
            CByteReader peek = r;
            peek.Skip((76 + timeWidth) * N);
            bool logFits = false;
            if (peek.Has(4)) {
                const int32_t L = std::max<int32_t>(peek.I32(), 0);
                const std::size_t nLog = static_cast<std::size_t>(L);
                if (L <= kMaxLog && (nLog == 0 || peek.HasItems(nLog, 1 + 30 + timeWidth + 8))) {
                    peek.Skip((1 + 30 + timeWidth + 8) * nLog);
                    logFits = true;
                }
            }
            if (logFits && peek.Remaining() > 0 && peek.HasItems(N, 32) && peek.Has(32 * N + 64 + 200 + 2))
                pressureColumns = peek.Here();
        }
        // One pass over the rows into the live rows; the
        // original rows are copied from them once the pressure columns are in.
        columns.pressures = pressureColumns;
        const auto adjust = [allEqual](Data_Struct& row) {
            if (allEqual)
                row.m_fLoad = -1.0f;
            if (row.m_fLoad < 0.0f)
                row.m_fLoad = 0.0f;
        };
        if (longTimes)
            FillRowsFromColumns(rec.m_vData.Mutable(), columns, FieldTimes{times, timeWidth}, adjust);
        else
            FillRowsFromColumns(rec.m_vData.Mutable(), columns, TimesOfDay(times, timeWidth, dateText),
                                adjust);
        r.Skip((76 + timeWidth) * N);
        rec.m_bRefilter = true;
    }

    // Horizontal cyclic test: cyclic when the first rows fall back by more than 1 kN.
    if (info.m_nExpType == 10 && (info.m_nTestMethod < 0 || info.m_nTestMethod > 1)) {
        int falls = 0;
        if (rec.m_vData.size() > base) {
            const float first = rec.m_vData[base].m_fControlLoad;
            for (std::size_t i = base + 1; i < rec.m_vData.size(); ++i) {
                const float cl = rec.m_vData[i].m_fControlLoad;
                if (cl - first > 1.0f)
                    break;
                if (rec.m_vData[i - 1].m_fControlLoad - cl > 1.0f)
                    ++falls;
            }
        }
        if (falls == 0) {
            info.m_nTestMethod = 1;
        } else {
            info.m_nTestMethod = 0;
            if (scheme.m_iSingleCycle < 1 || scheme.m_iSingleCycle > 5)
                scheme.m_iSingleCycle = falls;
        }
    }
    scheme.m_nTestMethod = info.m_nTestMethod;
    rec.m_strTestDate = dateText;

    // Modification log.
    bool logWhole = false;
    if (r.Has(4)) {
        int32_t L = r.I32();
        if (L < 0)
            L = 0;
        if (L > kMaxLog) {
            fillOriginals();
            return 0;
        }
        const std::size_t nLog = static_cast<std::size_t>(L);
        if (nLog == 0) {
            logWhole = true;
        } else if (r.HasItems(nLog, 1 + 30 + timeWidth + 8)) {
            const uint8_t* kinds = r.Here();
            r.Skip(nLog);
            const uint8_t* texts = r.Here();
            r.Skip(30 * nLog);
            std::vector<std::string> times(nLog);
            std::string previous;
            for (std::size_t i = 0; i < nLog; ++i) {
                std::string t = r.Text(timeWidth, timeWidth);
                if (!longTimes) {
                    t = i == 0 ? dateText + " " + t : AlignTimeAfter(previous.substr(0, 11) + t, previous);
                }
                times[i] = t;
                previous = std::move(t);
            }
            const uint8_t* olds = r.Here();
            r.Skip(4 * nLog);
            const uint8_t* news = r.Here();
            r.Skip(4 * nLog);
            for (std::size_t i = 0; i < nLog; ++i) {
                Log_Struct e;
                std::memcpy(e.m_szText, texts + 30 * i, 30);
                if (IsInstrumentLogText(e.m_szText))
                    continue;
                e.m_nKind = kinds[i];
                e.m_Time = platform::OleDateTime::Parse(times[i]);
                e.m_fOld = CByteReader::LoadF32(olds + 4 * i);
                e.m_fNew = CByteReader::LoadF32(news + 4 * i);
                rec.m_vLog.push_back(e);
            }
            logWhole = true;
        }
    }

    // Extension: pressure columns, jack tables, secondary rows, raw rows.
    const bool extension =
        extGate && logWhole && r.Remaining() > 0 && r.HasItems(N, 32) && r.Has(32 * N + 64 + 200 + 2);
    const bool readAhead = pressureColumns != nullptr;
    if (extension ? pressureColumns != r.Here() : readAhead) {
        // Not where the rows looked for them (not expected): read them here, or take back
        // what was read.
        const uint8_t* columns = r.Here();
        for (std::size_t i = 0; i < N; ++i) {
            float pressures[8];
            for (std::size_t c = 0; c < 8; ++c)
                pressures[c] = extension ? CByteReader::LoadF32(columns + 4 * (c * N + i)) : NO_READING;
            rec.m_vData[base + i].m_fPressure.Assign(pressures);
        }
    }
    if (extension)
        r.Skip(32 * N);
    fillOriginals();
    if (extension) {
        for (float& v : conv.m_fJackTableB)
            v = r.F32();
        for (float& v : conv.m_fJackTableA)
            v = r.F32();
        r.Skip(200);
        r.U16();
        bool rawReachable = true;
        if (r.Has(4)) {
            const int32_t M = r.I32();
            constexpr std::size_t tempBytes = kRowBytes + 32 + 8;
            if (M > 0 && M <= kMaxSecondary) {
                if (r.HasItems(static_cast<uint64_t>(M), tempBytes)) {
                    TempRowVector temp(static_cast<std::size_t>(M));
                    for (auto& t : temp)
                        t.m_fControlLoad = r.F32();
                    for (auto& t : temp)
                        t.m_strTime = r.Text(19, 19);
                    for (auto& t : temp)
                        t.m_fLoad = r.F32();
                    for (auto& t : temp)
                        t.m_fOilPressure = r.F32();
                    for (int c = 0; c < 16; ++c)
                        for (auto& t : temp)
                            t.m_fDisp[c] = r.F32();
                    for (int c = 0; c < 8; ++c)
                        for (auto& t : temp)
                            t.m_fPressure[c] = r.F32();
                    for (auto& t : temp)
                        t.m_nValue1 = r.I32();
                    for (auto& t : temp)
                        t.m_nValue2 = r.I32();
                    const bool tempPinned = rec.m_vDataTemp.IsPinned();
                    rec.m_vDataTemp.insert(rec.m_vDataTemp.vec().end(), std::make_move_iterator(temp.begin()),
                                           std::make_move_iterator(temp.end()));
                    if (!tempPinned)
                        rec.m_vDataTemp.Unpin();
                } else {
                    rawReachable = false; // the rows do not fit: nothing after them is known
                }
            }
        } else {
            rawReachable = false;
        }
        if (rawGate && rawReachable && r.Has(6)) {
            r.U16();
            const int32_t R = r.I32();
            // The writer puts 10 in the field whatever follows, and the raw rows with their
            // pressure columns after it; other writers put the number of rows there.
            std::size_t count = 0;
            // No more raw rows than the layout holds reading rows.
            if (R == 10)
                count = r.Remaining() % (kRowBytes + 32) == 0 ? r.Remaining() / (kRowBytes + 32) : 0;
            else if (R > 0 && R <= kMaxRows && r.HasItems(static_cast<uint64_t>(R), kRowBytes))
                count = static_cast<std::size_t>(R);
            if (count > static_cast<std::size_t>(kMaxRows))
                count = 0;
            if (count > 0) {
                // Column by column in the file, row by row here.
                RowColumns columns(r.Here(), count, 19);
                r.Skip(kRowBytes * count);
                if (r.HasItems(count, 32)) {
                    columns.pressures = r.Here();
                    r.Skip(32 * count);
                }
                FillRowsFromColumns(rec.m_vRawData.Mutable(), columns, FieldTimes{columns.times, 19},
                                    [](Data_Struct&) {});
            }
        }
    }

    // Channel flags from the sensor settings.
    orgfile::ChannelsFromSensors(sensors, rec, doc);

    // Test type, standard and method into the record.
    if (info.m_nExpType < 0 || info.m_nExpType >= static_cast<int>(doc.m_ExpTypeNames.size()))
        info.m_nExpType = 0;
    info.m_strComboExpType = doc.m_ExpTypeNames.empty() ? std::string() : doc.m_ExpTypeNames[info.m_nExpType];
    rec.m_strExpType = info.m_strComboExpType;
    rec.m_nExpType = info.m_nExpType;
    rec.m_nStandard = scheme.m_nStandard;
    rec.m_nTestMethod = info.m_nTestMethod;

    // AD values and pressure coefficient.
    rec.m_nADH = scheme.m_nADH = doc.m_nPressureFull = conv.m_nADH;
    rec.m_nADL = scheme.m_nADL = doc.m_nPressureZero = conv.m_nADL;
    rec.m_fInfoPressureCoef = rec.m_fPressureCoef = doc.m_fPressureCoef = scheme.m_fPressureCoef;

    // Values the file does not carry.
    {
        const float m = scheme.m_fMaxLoad > 1.0f ? scheme.m_fMaxLoad : 1.5f;
        scheme.m_fSingleLoad = scheme.m_nLoadGread > 0 ? m / static_cast<float>(scheme.m_nLoadGread) : m;
        scheme.m_fLoadEmend =
            scheme.m_fSingleLoad < 10.0f ? scheme.m_fSingleLoad : scheme.m_fSingleLoad / 10.0f;
        conv.m_nLength = static_cast<int>(std::count_if(std::begin(conv.m_fStress), std::end(conv.m_fStress),
                                                        [](float v) { return v != 0.0f; }));
    }

    // Settings snapshot of the record.
    orgfile::SchemeIntoRecord(info, scheme, rec);
    if (info.m_nExpType == 0 && scheme.m_nStandard == 21) {
        const int32_t first[5] = {5, 10, 15, 15, 15};
        for (int i = 0; i < 20; ++i)
            rec.m_nMaxLevelTime[i] = i < 5 ? first[i] : 30;
    }
    return 1;
}

int CFileORG::ReadVZ5AHead(const uint8_t* head, std::size_t headSize, uint64_t fileSize,
                           const I32Reader& i32At, const std::string& strLeading, CQEL_VZIVDoc* pDoc,
                           bool bSave) {
    CQEL_VZIVDoc& doc = *pDoc;
    const VZ5AHeader h = ParseHeader(strLeading, head, headSize);
    if (HeaderFails(h, bSave))
        return -3;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The layout as ReadVZ5A chooses it.
        VZ5ALayout layout = VZ5AGates(h, bSave, false);
        int probe = ProbeVZ5A(head, headSize, fileSize, i32At, layout, bSave, attempt);
        if (bSave && h.major == 3 && h.date40 == m_strDate &&
            ((h.minor == 2 && h.patch >= 9) || h.minor >= 3)) {
            const VZ5ALayout writer = VZ5AGates(h, bSave, true);
            const int writerProbe = ProbeVZ5A(head, headSize, fileSize, i32At, writer, bSave, attempt);
            if (writerProbe == 1 || probe != 1) {
                layout = writer;
                probe = writerProbe;
            }
        }
        if (probe == kProbeRetry)
            continue;
        if (probe != 1)
            return probe;
        CByteReader r(head, headSize);
        r.Seek(kVZ5AHeaderSize);
        if (layout.axis) {
            doc.m_bFileAxis = 1;
            doc.m_nBeginPointType = r.I32();
            doc.m_AxisSettings.m_bUserXAxis = r.U8() == 1;
            doc.m_AxisSettings.m_bUserYAxis = r.U8() == 1;
            doc.m_AxisSettings.m_fAxisYMin = r.F32();
            doc.m_AxisSettings.m_fAxisYMax = r.F32();
        }
        CInitSetDlg& info = doc.m_InitSetDlg;
        info.m_nExpType = r.I32();
        if (info.m_nExpType < 0 || info.m_nExpType > 10)
            info.m_nExpType = 0;
        info.m_strProjectName = r.Text(80, 40);
        return 1;
    }
    return 0;
}

uint64_t CFileORG::VZ5ADescribedSize(const uint8_t* head, std::size_t headSize, uint64_t fileSize, bool bSave,
                                     const I32Reader& i32At) {
    std::size_t leadingBytes = 0;
    while (leadingBytes < headSize && head[leadingBytes] != 0)
        ++leadingBytes;
    const std::string leading =
        platform::text::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(head), leadingBytes));
    const VZ5AHeader h = ParseHeader(leading, head, headSize);
    if (HeaderFails(h, bSave))
        return kVZ5AHeaderSize;
    // The layouts the reader tries, in its order: the version gates, and for version-3 files of
    // this writer its own layout.
    std::vector<VZ5ALayout> layouts{VZ5AGates(h, bSave, false)};
    if (bSave && h.major == 3 && ((h.minor == 2 && h.patch >= 9) || h.minor >= 3))
        layouts.push_back(VZ5AGates(h, bSave, true));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        uint64_t end = 0;
        for (const VZ5ALayout& l : layouts) {
            uint64_t pos = RowCountPos(head, headSize, fileSize, l, bSave, attempt);
            const auto rows = pos != 0 ? i32At(pos) : std::nullopt;
            if (!rows || *rows < 0 || *rows > kMaxRows)
                continue;
            const uint64_t n = uint64_t(*rows);
            pos += 4 + n * (76 + l.timeWidth);
            if (pos > fileSize)
                continue;
            // What the reader goes on to read, as far as the counts found say.
            const auto logCount = i32At(pos);
            if (logCount) {
                pos += 4;
                if (*logCount > 0 && *logCount <= kMaxLog)
                    pos += uint64_t(*logCount) * (1 + 30 + l.timeWidth + 8);
            }
            if (logCount && *logCount <= kMaxLog && l.ext) {
                pos += 32 * n + 64 + 200 + 2; // pressure columns, jack tables, reserve, marker
                const auto secondary = i32At(pos);
                pos += 4;
                if (secondary && *secondary > 0 && *secondary <= kMaxSecondary)
                    pos += uint64_t(*secondary) * (kRowBytes + 40);
                if (l.raw) {
                    const auto raw = i32At(pos + 2);
                    pos += 6;
                    // the writer's mark 10: raw rows to the end (no more than the layout holds
                    // reading rows)
                    const uint64_t rest = pos <= fileSize ? fileSize - pos : 0;
                    if (raw && *raw == 10 && rest % (kRowBytes + 32) == 0 && rest / (kRowBytes + 32) <= uint64_t(kMaxRows))
                        pos = fileSize;
                    else if (raw && *raw > 0 && *raw != 10 && *raw <= kMaxRows)
                        pos += uint64_t(*raw) * (kRowBytes + 32);
                }
            }
            end = std::max(end, pos);
        }
        if (end != 0)
            return end;
    }
    return kVZ5AHeaderSize;
}
