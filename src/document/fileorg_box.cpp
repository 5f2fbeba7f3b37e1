// The two oldest test-file layouts, read only: the ORG text-block layout (fifteen 80-byte
// information blocks, then the readings column by column) and the box layout (a 128-byte header
// of fixed fields with big-endian floats and BCD dates, then 69-byte records).
#include "document/fileorg.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "record/filebytes.h"
#include "setup/standardcatalogue.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 80;
constexpr int kBlocks = 15;
constexpr std::size_t kColumnsPos = kBlockSize * kBlocks; // 1200
constexpr int32_t kMaxRows = 100000;
constexpr int32_t kMaxLogEntries = 100000;
constexpr std::size_t kRowBytes = 4 + 8 + 4 + 16 * 4;      // one row over all columns
constexpr std::size_t kLogEntryBytes = 1 + 30 + 8 + 4 + 4; // one entry over all log columns
constexpr std::size_t kSettingsBytes = 336;
constexpr std::size_t kBoxHeaderSize = 128;
constexpr std::size_t kBoxRecordSize = 69;

// Labels of the text-block layout in both interface languages (GBK bytes for the Chinese ones):
// a file is read the same whatever the language of the interface it is opened in.
const std::array<std::string, 2>& LatitudeLabels() {
    static const std::array<std::string, 2> labels = {platform::text::Utf8ToGbk("实验经纬度"),
                                                      "Experimental latitude and longitude"};
    return labels;
}
const std::array<std::string, 2>& ChannelLabels() {
    static const std::array<std::string, 2> labels = {platform::text::Utf8ToGbk("传感器通道"),
                                                      "Channel of sensor"};
    return labels;
}

template <std::size_t N>
bool BeginsWithAny(const std::string& s, const std::array<std::string, N>& prefixes) {
    for (const std::string& p : prefixes) {
        if (s.compare(0, p.size(), p) == 0)
            return true;
    }
    return false;
}

// The narrow text of an information block: its bytes up to the first zero byte, never past the
// block or the end of the file.
std::string BlockBytes(const uint8_t* pData, std::size_t nSize, int nBlock) {
    const std::size_t start = static_cast<std::size_t>(nBlock) * kBlockSize;
    if (start >= nSize)
        return {};
    const std::size_t limit = std::min(kBlockSize, nSize - start);
    std::size_t len = 0;
    while (len < limit && pData[start + len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(pData) + start, len);
}

std::string TrimLeadingBlanks(const std::string& s) {
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    return s.substr(b);
}

// Channel groups and on flags after the first blank of information string 12: each '2'/'3' is
// the group of the next channel, each 'F'/'T' its flag. False when the string has no blank.
bool ParseChannelText(const std::string& s, char codes[16], int& nCodes, char flags[16], int& nFlags) {
    const std::size_t blank = s.find(' ');
    nCodes = nFlags = 0;
    if (blank == std::string::npos)
        return false;
    for (std::size_t i = blank; i < s.size(); ++i) {
        const char c = s[i];
        if ((c == '2' || c == '3') && nCodes < 16)
            codes[nCodes++] = c;
        else if ((c == 'F' || c == 'T') && nFlags < 16)
            flags[nFlags++] = c;
    }
    return true;
}

// Names of the test types that information string 13 may start with: the document's list (at
// most ten) and the same types in the other interface language.
std::vector<std::string> TypeNamesForInfo13(const CQEL_VZIVDoc& doc) {
    std::vector<std::string> names;
    const std::size_t n = std::min<std::size_t>(doc.m_ExpTypeNames.size(), 10);
    const int other = labels::UiLanguage() == labels::LANGUAGE_CHINESE ? labels::LANGUAGE_ENGLISH
                                                                       : labels::LANGUAGE_CHINESE;
    for (std::size_t i = 0; i < n; ++i) {
        names.push_back(doc.m_ExpTypeNames[i]);
        const int expType = labels::ExpTypeFromName(doc.m_ExpTypeNames[i]);
        if (expType >= 0 && expType < static_cast<int>(labels::ExpTypeLabels().size()))
            names.push_back(labels::TextIn(labels::ExpTypeLabels()[expType], other));
    }
    return names;
}

std::string BoxText(const uint8_t* p) {
    std::size_t len = 0;
    while (len < 8 && p[len] != 0)
        ++len;
    return platform::text::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p), len));
}

const std::string& BoxTypeName(int code) {
    switch (code) {
    case 2:
        return g_strExpPileUplift;
    case 3:
        return g_strExpBoltUplift;
    case 4:
        return g_strExpSelfBalanced;
    case 5:
        return g_strExpComposite;
    case 6:
        return g_strExpShallowPlate;
    case 7:
        return g_strExpDeepPlate;
    case 8:
        return g_strExpInSituSoil;
    case 9:
        return g_strExpInSituRock;
    case 10:
        return g_strExpRockLoad;
    default:
        return g_strExpPileCompression;
    }
}

// Two BCD digits of a byte as a number; -1 when a nibble is no digit.
int BcdValue(uint8_t b) {
    return (b >> 4) > 9 || (b & 0x0F) > 9 ? -1 : (b >> 4) * 10 + (b & 0x0F);
}

bool IsReading(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxInstrumentValue;
}

// Whether a record holds what a box writes: a time of day and readings an instrument can give.
bool IsBoxRecord(const uint8_t* p) {
    const int hour = BcdValue(p[4]), minute = BcdValue(p[5]), second = BcdValue(p[6]);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    if (!IsReading(CFileORG::BigEndianFloat(p)) || !IsReading(CFileORG::BigEndianFloat(p + 7)))
        return false;
    for (int g = 0; g < 8; ++g)
        if (!IsReading(CFileORG::BigEndianFloat(p + 11 + 4 * g)))
            return false;
    return true;
}

void ShowOpenFailure() {
    const bool english = labels::UiLanguage() != labels::LANGUAGE_CHINESE;
    platform::ShowMessageBox(english ? "unable to open the file!" : "不能打开文件!",
                             english ? "Warning" : "警告", platform::MB_ICONWARNING);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Box-layout fields

float CFileORG::BigEndianFloat(const uint8_t* p) {
    const uint32_t bits =
        (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

namespace {

// The two halves of a byte of packed decimal digits, each as its decimal number (a half of 10 to
// 15, which is no digit, as its two digits), then the separator, if any.
void AppendBcdByte(std::string& s, uint8_t b, char separator) {
    for (const int half : {b >> 4, b & 0x0F}) {
        if (half >= 10)
            s += '1';
        s += static_cast<char>('0' + half % 10);
    }
    if (separator)
        s += separator;
}

} // namespace

std::string CFileORG::BcdDateText(const uint8_t* p) {
    std::string s = "20";
    AppendBcdByte(s, p[0], '-');
    AppendBcdByte(s, p[1], '-');
    AppendBcdByte(s, p[2], 0);
    if (s.size() != 10)
        return "ERROR";
    if (s == "2000-00-00")
        return "2010-02-03";
    return s;
}

std::string CFileORG::BcdTimeText(const uint8_t* p) {
    std::string s;
    AppendBcdByte(s, p[0], ':');
    AppendBcdByte(s, p[1], ':');
    AppendBcdByte(s, p[2], 0);
    return s;
}

// ---------------------------------------------------------------------------------------------
// ORG text-block layout

int CFileORG::ReadOrgText(const uint8_t* pData, std::size_t nSize, const std::string& /*strPath*/,
                          CQEL_VZIVDoc* pDoc) {
    if (!pDoc || !pData)
        return 0;
    if (!m_pTestData)
        m_pTestData = &pDoc->m_SavedData;

    // The variant, by the labels of blocks 3 and 12; a file that is neither is a box file.
    const bool bGps = BeginsWithAny(BlockBytes(pData, nSize, 2), LatitudeLabels());
    if (!bGps && !BeginsWithAny(BlockBytes(pData, nSize, 11), ChannelLabels())) {
        // Without the labels of the text-block layout the file is a box file or no test at all.
        const int box = ReadBox(pData, nSize);
        return box == 1 ? 1 : kNotATestFile;
    }
    if (nSize < kColumnsPos)
        return 0;

    // ---- Everything is checked and taken into locals first; the record changes at the end ----
    std::array<std::string, kBlocks> info;
    for (int i = 0; i < kBlocks; ++i) {
        const std::string text = platform::text::GbkToUtf8(BlockBytes(pData, nSize, i));
        info[i] = TrimLeadingBlanks(platform::text::LeftChars(text, kBlockSize));
    }
    for (const std::string& name : TypeNamesForInfo13(*pDoc)) {
        if (name.empty())
            continue;
        const std::size_t at = info[12].find(name);
        if (at != std::string::npos) {
            info[12] = info[12].substr(at);
            break;
        }
    }
    char codes[16], flags[16];
    int nCodes = 0, nFlags = 0;
    if (!ParseChannelText(info[11], codes, nCodes, flags, nFlags))
        return 0;

    CByteReader r(pData, nSize);
    r.Seek(kColumnsPos);
    if (!bGps) {
        while (r.Has(1) && *r.Here() == ' ')
            r.Skip(1);
    }
    if (!r.Has(4))
        return 0;
    const int32_t n = r.I32();
    // A negative count is no count of rows: the file is damaged, not a test without readings.
    if (n > kMaxRows || n < 0)
        return 0;
    if (!r.HasItems(static_cast<uint64_t>(n), kRowBytes))
        return 0;
    const std::size_t rows = static_cast<std::size_t>(n);
    const uint8_t* col = r.Here();
    r.Skip(rows * kRowBytes);

    RowVector vRows(rows);
    TimeText::Day day; // the readings' times are mostly of the day of the reading before
    for (std::size_t i = 0; i < rows; ++i) {
        Data_Struct& row = vRows[i];
        row.m_fControlLoad = CByteReader::LoadF32(col + 4 * i);
        CByteReader cell(col + 4 * rows + 8 * i, 8);
        // The file holds each reading's date with its time: both are kept, so that the rebuild
        // takes the times as recorded instead of scheduling made-up ones for time-of-day rows.
        const double date = cell.F64();
        const std::string time = platform::OleDateTime(date).Format("%Y-%m-%d %H:%M:%S");
        char field[19] = {};
        std::memcpy(field, time.data(), std::min(time.size(), sizeof field));
        row.m_strTime.AssignField<19>(field, std::min(time.size(), sizeof field), day);
        row.m_fLoad = CByteReader::LoadF32(col + 12 * rows + 4 * i);
        row.m_fOilPressure = -1.0f;
        for (int ch = 0; ch < 16; ++ch)
            row.m_fDisp[ch] = CByteReader::LoadF32(col + 16 * rows + 4 * rows * ch + 4 * i);
        row.m_nMinute = 0;
    }

    std::vector<Log_Struct> vLog;
    CTestDataFields settings;
    if (bGps) {
        if (!r.Has(4))
            return 0;
        int32_t m = r.I32();
        if (m > kMaxLogEntries)
            return 0;
        if (m < 0)
            m = 0;
        if (!r.HasItems(static_cast<uint64_t>(m), kLogEntryBytes))
            return 0;
        const std::size_t entries = static_cast<std::size_t>(m);
        const uint8_t* logCols = r.Here();
        r.Skip(entries * kLogEntryBytes);
        vLog.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            Log_Struct& e = vLog[i];
            e.m_nKind = logCols[i];
            const uint8_t* text = logCols + entries + 30 * i;
            std::size_t len = 0;
            while (len < 30 && text[len] != 0)
                ++len;
            std::memcpy(e.m_szText, text, len);
            e.m_szText[len] = '\0';
            CByteReader cell(logCols + 31 * entries + 8 * i, 8);
            e.m_Time = platform::OleDateTime(cell.F64());
            e.m_fOld = CByteReader::LoadF32(logCols + 39 * entries + 4 * i);
            e.m_fNew = CByteReader::LoadF32(logCols + 43 * entries + 4 * i);
        }

        if (!r.Has(kSettingsBytes))
            return 0;
        CTestDataFields& s = settings;
        s.m_nPerUnloadTime = r.I32();
        s.m_nUnloadGread = r.I32();
        s.m_nFastLoad = r.I32();
        s.m_nDecideTime = r.I32();
        s.m_fStopSubside = r.F32();
        s.m_nMaintainTime = r.I32();
        s.m_fStressShield = r.F32();
        s.m_nLastTime = r.I32();
        s.m_bLockLoad = r.I32();
        s.m_fLoadEmend = r.F32();
        s.m_fFirstLoad = r.F32();
        s.m_fPressureCoef = r.F32();
        s.m_fSubsideMultiply = r.F32();
        s.m_fSubsideAllow = r.F32();
        s.m_fMaxSubside = r.F32();
        s.m_nMaxLoadTime = r.I32();
        s.m_fMaxLoad = r.F32();
        s.m_fSingleLoad = r.F32();
        s.m_fAllowDrop = r.F32();
        for (int i = 0; i < 9; ++i)
            s.m_nLoadTime[i] = r.I32();
        for (int i = 0; i < 9; ++i)
            s.m_nUnloadTime[i] = r.I32();
        s.m_nNoStress = r.I32();
        s.m_nbMaintainTime = r.I32();
        for (int32_t& v : s.m_bChannel)
            v = r.I32();
        for (uint8_t& v : s.m_byChannelOn)
            v = r.U8();
        for (int32_t& v : s.m_nDirFlag)
            v = r.U8();
        s.m_fqianstress = r.F32();
        s.m_fSensorStress = r.F32();
        s.m_fqianpress = r.F32();
        s.m_nADH = r.I32();
        s.m_nADL = r.I32();
        for (float& v : s.m_fAdjustValues)
            v = r.F32();
    }

    // ---- Into the record ----
    CTestData& rec = *m_pTestData;
    auto lock = rec.Lock();
    for (int i = 0; i < kBlocks; ++i)
        rec.m_strInfo[i] = info[i];
    for (int i = 0; i < nCodes; ++i)
        rec.m_cChannelCode[i] = codes[i];
    for (int i = 0; i < nFlags; ++i)
        rec.m_cChannelFlag[i] = flags[i];
    rec.TakeReadRows(std::move(vRows));
    rec.m_bRefilter = true;

    if (bGps) {
        const CTestDataFields& s = settings;
        rec.m_vLog = std::move(vLog);
        rec.m_nPerUnloadTime = s.m_nPerUnloadTime;
        rec.m_nUnloadGread = s.m_nUnloadGread;
        rec.m_nFastLoad = s.m_nFastLoad;
        rec.m_nDecideTime = s.m_nDecideTime;
        rec.m_fStopSubside = s.m_fStopSubside;
        rec.m_nMaintainTime = s.m_nMaintainTime;
        rec.m_fStressShield = s.m_fStressShield;
        rec.m_nLastTime = s.m_nLastTime;
        rec.m_bLockLoad = s.m_bLockLoad;
        rec.m_fLoadEmend = s.m_fLoadEmend;
        rec.m_fFirstLoad = s.m_fFirstLoad;
        rec.m_fPressureCoef = s.m_fPressureCoef;
        rec.m_fSubsideMultiply = s.m_fSubsideMultiply;
        rec.m_fSubsideAllow = s.m_fSubsideAllow;
        rec.m_fMaxSubside = s.m_fMaxSubside;
        rec.m_nMaxLoadTime = s.m_nMaxLoadTime;
        rec.m_fMaxLoad = s.m_fMaxLoad;
        rec.m_fSingleLoad = s.m_fSingleLoad;
        rec.m_fAllowDrop = s.m_fAllowDrop;
        std::memcpy(rec.m_nLoadTime, s.m_nLoadTime, 9 * sizeof(int32_t));
        std::memcpy(rec.m_nUnloadTime, s.m_nUnloadTime, 9 * sizeof(int32_t));
        rec.m_nNoStress = s.m_nNoStress;
        rec.m_nbMaintainTime = s.m_nbMaintainTime;
        std::memcpy(rec.m_bChannel, s.m_bChannel, sizeof rec.m_bChannel);
        std::memcpy(rec.m_byChannelOn, s.m_byChannelOn, sizeof rec.m_byChannelOn);
        std::memcpy(rec.m_nDirFlag, s.m_nDirFlag, sizeof rec.m_nDirFlag);
        rec.m_fqianstress = s.m_fqianstress;
        rec.m_fSensorStress = s.m_fSensorStress;
        rec.m_fqianpress = s.m_fqianpress;
        rec.m_nADH = s.m_nADH;
        rec.m_nADL = s.m_nADL;
        std::memcpy(rec.m_fAdjustValues, s.m_fAdjustValues, sizeof rec.m_fAdjustValues);
    } else {
        rec.m_nADH = 3716;
        rec.m_nADL = 456;
        rec.m_fPressureCoef = 0.0f;
    }
    bool repaired = false;
    if (rec.m_nADH < 1) {
        rec.m_nADH = 3716;
        repaired = true;
    }
    if (rec.m_nADL < 0) {
        rec.m_nADL = 456;
        repaired = true;
    }
    if (repaired)
        rec.m_fPressureCoef = 0.0f;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Box layout

int CFileORG::ParseBoxFile(const std::string& strPath) {
    if (IsSpecialFile(strPath))
        return kNotATestFile;
    QFile file;
    const int fd = platform::files::OpenForRead(strPath);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        ShowOpenFailure();
        return 0;
    }
    if (file.size() > kMaxUnmarkedTestFileBytes)
        return kNotATestFile;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return 0;
    return ReadBox(reinterpret_cast<const uint8_t*>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size()));
}

int CFileORG::ReadBox(const uint8_t* pData, std::size_t nSize) {
    if (!pData || nSize < kBoxHeaderSize || !m_pTestData)
        return 0;
    const std::string date = BcdDateText(pData + 106);
    if (date == "ERROR")
        return 0;
    // A month past 12 or a day past 31 is no date a box writes (all three zero is its "no
    // date"), and every record must be one a box writes: otherwise the bytes are another
    // program's, and nothing of them goes into the record.
    if (BcdValue(pData[107]) > 12 || BcdValue(pData[108]) > 31)
        return kNotATestFile;
    const std::size_t records = (nSize - kBoxHeaderSize) / kBoxRecordSize;
    for (std::size_t i = 0; i < records; ++i)
        if (!IsBoxRecord(pData + kBoxHeaderSize + i * kBoxRecordSize))
            return kNotATestFile;

    using platform::text::Format;
    for (std::string& s : m_strBoxHeader)
        s.clear();
    m_strBoxHeader[10] = BoxText(pData + 0);
    m_strBoxHeader[0] = BoxText(pData + 9);
    m_strBoxHeader[1] = BoxText(pData + 18);
    m_strBoxHeader[12] = BoxTypeName(pData[36]);
    m_strBoxHeader[5] = BoxText(pData + 37);
    m_strBoxHeader[6] = BoxText(pData + 46);
    float f = BigEndianFloat(pData + 55);
    m_strBoxHeader[9] = Format("%f", f == 0.0f ? 1.0 : static_cast<double>(f));
    m_strBoxHeader[4] = Format("%f", static_cast<double>(BigEndianFloat(pData + 59)));
    m_strBoxHeader[3] = date;
    unsigned mask = pData[113];

    CTestData& rec = *m_pTestData;
    auto lock = rec.Lock();
    for (int i = 0; i < kBlocks; ++i) {
        if (i == 11 || i == 13)
            continue; // strings 12 and 14 keep their values
        rec.m_strInfo[i] = m_strBoxHeader[i];
    }
    for (int ch = 0; ch < 16; ++ch) {
        if (ch < 8) {
            rec.m_cChannelFlag[ch] = (mask >> ch) & 1 ? 'T' : 'F';
            continue;
        }
        rec.m_cChannelFlag[ch] = 'F';
        rec.m_bChannelUsed[ch] = false;
        rec.m_bChannelSel[ch] = false;
        rec.m_byChannelOn[ch] = 0;
        rec.m_bChannel[ch] = 0;
    }

    // The records hold the time of day; the first one takes the test date of the header with it,
    // so that the rebuild dates the readings from it (the next day after a midnight) instead of
    // scheduling made-up times for all of them.
    const std::string& testDate = m_strBoxHeader[3];
    const bool dated = testDate.size() == 10 && testDate[4] == '-' && testDate[7] == '-';
    RowVector rows;
    rows.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const uint8_t* p = pData + kBoxHeaderSize + i * kBoxRecordSize;
        Data_Struct& row = rows.emplace_back();
        row.m_fControlLoad = BigEndianFloat(p);
        const std::string time = BcdTimeText(p + 4);
        row.m_strTime = i == 0 && dated ? testDate + " " + time : time;
        row.m_fLoad = BigEndianFloat(p + 7);
        row.m_fOilPressure = -1.0f;
        for (int g = 0; g < 8; ++g) {
            row.m_fDisp[g] = BigEndianFloat(p + 11 + 4 * g);
            if (row.m_fDisp[g] != 0.0f)
                mask |= 1u << g; // a channel with a reading is on, whatever the header's mask
        }
    }
    if (records > 0) {
        // the channels as the records leave them, and the last record as a box row
        for (int ch = 0; ch < 8; ++ch) {
            const bool on = (mask >> ch) & 1;
            rec.m_cChannelFlag[ch] = on ? 'T' : 'F';
            rec.m_cChannelCode[ch] = on ? '2' : '3';
            rec.m_bChannelUsed[ch] = on;
            rec.m_bChannelSel[ch] = on;
            rec.m_nDirFlag[ch] = on ? 1 : 0;
            rec.m_bChannel[ch] = 0;
            rec.m_byChannelOn[ch] = 0;
        }
        const Data_Struct& last = rows.back();
        m_BoxRow.m_fControlLoad = last.m_fControlLoad;
        m_BoxRow.m_strTime = BcdTimeText(pData + kBoxHeaderSize + (records - 1) * kBoxRecordSize + 4);
        m_BoxRow.m_fLoad = last.m_fLoad;
        for (int g = 0; g < 8; ++g)
            m_BoxRow.m_fDisp[g] = last.m_fDisp[g];
    }
    rec.TakeReadRows(std::move(rows));
    rec.m_bRefilter = true;
    if (rec.m_nADH < 0)
        rec.m_nADH = 3716;
    if (rec.m_nADL < 0)
        rec.m_nADL = 456;
    rec.m_fPressureCoef = 0.0f;
    return 1;
}
