// The VZ6 layout of the one-decimal instrument generation: an 80-byte header, a table of section
// offsets, the parameter groups, three blocks of reading rows, the modification log and the
// curve-axis block.
#include "document/fileorg_vz6.h"

#include "document/fileorg.h"
#include "document/fileorg_record.h"
#include "document/fileorg_rows.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "record/filebytes.h"
#include "setup/standardcatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 80;
constexpr std::size_t kOffsetTablePos = 0x50;
constexpr std::size_t kOffsetTableSize = 40;
constexpr std::size_t kParamPos = kOffsetTablePos + kOffsetTableSize; // 0x78
constexpr std::size_t kTimeField = 19;
constexpr std::size_t kRawRowSize = 127;
constexpr std::size_t kDataRowSize = 135;
constexpr std::size_t kTempRowSize = 135;
constexpr std::size_t kLogEntrySize = 58;
constexpr std::size_t kLogTextSize = 30;
constexpr std::size_t kAxisBlockSize = 14;
constexpr int kLevelRecords = 10;

// Header of a document save. The ".ORG" choice of save-as writes the same parameter layout, so
// its header names a version whose files carry that layout (the 2.0.4 variants).
constexpr const char* kSaveHeaderParts[4] = {"QEL", "VZ6D", "5.0.1", "20220415"};
constexpr const char* kOrgHeader = "QEL-VZ6C-2.0.4-20210319-2.0.10222BG";

std::string TrimRightBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// A blank-padded text field: up to its first zero byte, without the pad blanks.
std::string ReadText(CByteReader& r, std::size_t n) {
    return TrimRightBlanks(r.Text(n, 0, false));
}

bool BeginsWithQel(const uint8_t* p, std::size_t n) {
    return n >= 3 &&
           ((p[0] == 'Q' && p[1] == 'E' && p[2] == 'L') || (p[0] == 'q' && p[1] == 'e' && p[2] == 'l'));
}

} // namespace

std::size_t vz6::ParamSize(int cls) {
    std::size_t n = 0;
    n += 4 + 1 + 3 * 80 + 4 * 4 + (cls >= 4 ? 4 : 0) + 4 + 3 * 80 + 10 + 8 + 80; // A
    n += 6 * 4;                                                                  // B
    n += 4 + 40 + 1 + 4 + 1 + 3 * 4 + 4 + 2 * 4 + 4 + 4 * 4 + 20 * 4 + (cls >= 4 ? 20 * 4 : 0) + 20 * 4 +
         (cls >= 2 ? 4 : 0); // C
    n += 4 * 4 + 4 * 4;      // D, common part
    if (cls >= 4)
        n += 4 + 1 + 4 + 1 + 1 + kLevelRecords * 320;
    else
        n += 3 * 4 + 2 * 4 + 4 + 1 + 4 + 1 + 50 * 4 + 1 + 25 * 4;
    const std::size_t jacks = cls >= 2 ? 8 : 5;
    n += 2 * 4 + 2 * 4 + 3 * 4 + 4 + 2 * 4 + 10 * 4 + 10 * 4 + 2 * jacks * 4 + 5 * 4 + 5 * 4 + 5 * 4 + 2 * 4 +
         8 * 4 + 8 * 4;                                           // E
    n += 16 + 16 + 16 * 4 + 4 + 2 + 16 + 4 + 16 * 10;             // F
    n += 1 + 8 + 16 + 4 + 8 * 4 + 16 * 4 + 1 + 1 + 1 + 4 + 4 + 1; // G
    n += 4 + 100 + 20 + 20 + (cls >= 3 ? 16 : 8) + 16 + 4 * 4;    // H
    return n;
}

namespace {

// The test type and standard that a one-decimal file states, in the one-decimal lists that its
// reader uses. A one-decimal document states its own. An integer-load document states the same
// type and standard found by name in the one-decimal lists; the two in-situ types, which that
// list lacks, are stated as the nearest kind it has (soil: shallow plate; rock: rock load). A
// standard the one-decimal list lacks is stated by its code at the custom standard's index, so
// that it reopens as the custom standard with the file's own loading scheme.
struct Vz6TypeAndStandard {
    int type = 0;
    int standard = 0;
    std::string code;
};

Vz6TypeAndStandard StatedTypeAndStandard(const CQEL_VZIVDoc& doc) {
    Vz6TypeAndStandard out;
    const int type = doc.m_InitSetDlg.m_nExpType;
    const int standard = doc.m_DataSetDlg.m_nStandard;
    out.type = type;
    out.standard = standard;
    if (type >= 0 && type < static_cast<int>(doc.m_ExpList.size())) {
        const auto& list = doc.m_ExpList[type].m_GuiFanList;
        if (standard >= 0 && standard < static_cast<int>(list.size()))
            out.code = list[standard].m_strCode;
    }
    if (doc.IsVZ6Mode())
        return out;

    int expType = catalogue::ExpTypeAt(0, type);
    if (expType == EXP_INSITU_SOIL)
        expType = EXP_SHALLOW_PLATE;
    else if (expType == EXP_INSITU_ROCK)
        expType = EXP_ROCK_FOUNDATION;
    out.type = std::max(0, catalogue::PositionOf(1, expType));
    const std::vector<CExp> vz6List = catalogue::BuildCatalogue(
        1, labels::ExpTypeNames(), labels::UiLanguage() != labels::LANGUAGE_CHINESE);
    if (out.type >= static_cast<int>(vz6List.size()))
        return out;
    const CExp& entry = vz6List[out.type];
    const int last = static_cast<int>(entry.m_GuiFanList.size()) - 1;
    const int found = out.code.empty() || doc.m_DataSetDlg.m_bCustomStandard
                          ? -1
                          : catalogue::FindStandard(entry, out.code);
    out.standard = found >= 0 ? found : std::max(last, 0);
    return out;
}

} // namespace

namespace {

// Checks one block of rows at the reader's position: an int32 count (0 or less: no rows, more
// than nMax: no block of this layout) and that many rows of nRowSize bytes. Leaves the reader
// after the block.
bool SkipBlock(CByteReader& r, std::size_t nRowSize, int32_t nMax) {
    if (!r.Has(4))
        return false;
    const int32_t count = r.I32();
    if (count <= 0)
        return true;
    if (count > nMax || !r.HasItems(static_cast<uint64_t>(count), nRowSize))
        return false;
    return r.Skip(static_cast<std::size_t>(count) * nRowSize);
}

// A time field's text without its pad blanks at the end.
std::string_view WithoutPadBlanks(std::string_view text) {
    std::size_t len = text.size();
    while (len > 0 && text[len - 1] == ' ')
        --len;
    return text.substr(0, len);
}

// The text of a row's time field: up to its first zero byte, pad blanks removed.
std::string_view TimeFieldText(std::string_view raw) {
    return WithoutPadBlanks(raw.substr(0, std::min(raw.size(), raw.find('\0'))));
}

// The time field of a row. Time texts are plain ASCII; anything else goes through the
// code-page conversion.
std::string ReadTimeField(CByteReader& r) {
    const std::string_view text = TimeFieldText(r.Bytes(kTimeField));
    return platform::text::GbkToUtf8(text);
}

// The fields every row starts with (control load, time, load, eight pressures, oil pressure),
// read from a row at p that lies wholly inside the checked block. Returns the place after them.
// `day` is what the times of the rows before left (TimeText::Day).
const uint8_t* RowHead(const uint8_t* p, float& control, TimeText& time, float& load, float* pressure,
                       float& oil, TimeText::Day& day) {
    control = CByteReader::LoadF32(p);
    p += 4;
    if (!time.AssignSameDay(reinterpret_cast<const char*>(p), day)) {
        bool ascii = true;
        const std::size_t len = CByteReader::FieldLength<kTimeField>(p, ascii);
        // the field's text up to its first zero byte
        const std::string_view text =
            WithoutPadBlanks(std::string_view(reinterpret_cast<const char*>(p), len));
        if (ascii)
            time.AssignField<kTimeField>(text.data(), text.size(), day);
        else
            time = platform::text::GbkToUtf8(text);
    }
    p += kTimeField;
    load = CByteReader::LoadF32(p);
    p += 4;
    for (int i = 0; i < 8; ++i, p += 4)
        pressure[i] = CByteReader::LoadF32(p);
    oil = CByteReader::LoadF32(p);
    return p + 4;
}

const uint8_t* RowHead(const uint8_t* p, float& control, TimeText& time, float& load,
                       FurtherPressures& pressure, float& oil, TimeText::Day& day) {
    float pressures[8];
    p = RowHead(p, control, time, load, pressures, oil, day);
    pressure.Assign(pressures);
    return p;
}

const uint8_t* RowFloats(const uint8_t* p, float* out, int n) {
    for (int i = 0; i < n; ++i, p += 4)
        out[i] = CByteReader::LoadF32(p);
    return p;
}

// A block of rows in the file: its count, then the rows. The layout check before the read has
// made sure that the rows lie inside the file.
struct RowBlock {
    std::size_t count = 0;
    const uint8_t* rows = nullptr;
};

// The block at the reader's place; the reader moves past it (past its count alone when the rows
// do not fit).
RowBlock FindRowBlock(CByteReader& r, std::size_t rowSize) {
    const int32_t n = r.I32();
    if (n <= 0 || !r.HasItems(static_cast<uint64_t>(n), rowSize))
        return {};
    const RowBlock block{static_cast<std::size_t>(n), r.Here()};
    r.Skip(block.count * rowSize);
    return block;
}

// Appends the rows of the block to list; `read` fills a row from its bytes (every field of a reading
// row, see orgfile::AppendFilledRows), with what the times of the rows before it left.
template <typename Row, typename Read>
void FillRows(std::vector<Row, RowAllocator<Row>>& list, const RowBlock& block, std::size_t rowSize,
              Read read) {
    TimeText::Day day;
    orgfile::AppendFilledRows(list, block.count, [&](Row* rows, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            read(block.rows + i * rowSize, rows[i], day);
    });
}

void WriteTimeField(CByteWriter& w, const std::string& strTime) {
    // The text, then zero bytes: a shorter text ends with a zero byte.
    w.RawText(platform::text::Utf8ToGbk(strTime), kTimeField, '\0');
}

void ReadFloats(CByteReader& r, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = r.F32();
}

void WriteFloats(CByteWriter& w, const float* v, int n) {
    for (int i = 0; i < n; ++i)
        w.F32(v[i]);
}

void WriteInts(CByteWriter& w, int32_t v, int n) {
    for (int i = 0; i < n; ++i)
        w.I32(v);
}

} // namespace

namespace vz6 {

int VersionClass(const std::string& header) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = header.find('-', start);
        pieces.push_back(header.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (pieces.size() <= 3)
        return 0;
    std::string version;
    for (char c : pieces[2]) {
        if (c != '.' && c != ' ')
            version += c;
    }
    if (version == "201")
        return 1;
    if (version == "202")
        return 2;
    if (version == "203")
        return 3;
    if (version == "204")
        return 4;
    if (!version.empty() && version[0] == '5')
        return platform::text::LeadingInt(version) == 501 ? 4 : 3;
    return 0;
}

} // namespace vz6

// ---------------------------------------------------------------------------------------------
// Reading

int CFileORG::ReadVZ6(const uint8_t* pData, std::size_t nSize, CQEL_VZIVDoc* pDoc, bool /*bSave*/) {
    if (!pDoc || !pData)
        return 0;
    if (!m_pTestData)
        m_pTestData = &pDoc->m_SavedData;
    pDoc->m_nVZ6Mode = 1;
    if (!BeginsWithQel(pData, nSize))
        return -3;

    // Header text: the first 80 bytes up to a zero byte.
    std::size_t headerLen = 0;
    while (headerLen < kHeaderSize && headerLen < nSize && pData[headerLen] != 0)
        ++headerLen;
    int cls = vz6::VersionClass(std::string(reinterpret_cast<const char*>(pData), headerLen));

    // ---- Check the whole layout against the file before anything is taken from it ----
    if (nSize < kParamPos)
        return 0;
    CByteReader r(pData, nSize);
    r.Seek(kOffsetTablePos);
    const int32_t nParamPos = r.I32();
    const int32_t nDataPos = r.I32();
    const int32_t nLogPos = r.I32();
    const int32_t nAxisPos = r.I32();
    // The ".ORG" save-as of earlier releases wrote the 2.0.4 parameter groups under the fixed
    // 2.0.3 header. Every writer puts the data section right behind the parameter groups: when
    // that span is not the size of the header class's groups but is the size of another class's,
    // the file holds that class's groups.
    if (nParamPos > 0 && nDataPos > nParamPos) {
        const std::size_t span = static_cast<std::size_t>(nDataPos) - static_cast<std::size_t>(nParamPos);
        if (span != vz6::ParamSize(cls)) {
            for (int other = 4; other >= 1; --other) {
                if (vz6::ParamSize(other) == span) {
                    cls = other;
                    break;
                }
            }
        }
    }
    auto within = [&](int32_t pos, std::size_t len) {
        return static_cast<uint64_t>(pos) + len <= static_cast<uint64_t>(nSize);
    };
    // The parameters stand behind the offset table, and the data section behind them.
    if (nParamPos > 0 && (static_cast<std::size_t>(nParamPos) < kParamPos || !within(nParamPos, vz6::ParamSize(cls))))
        return 0;
    if (nParamPos > 0 && nDataPos > nParamPos &&
        static_cast<std::size_t>(nDataPos - nParamPos) < vz6::ParamSize(cls))
        return 0;
    // Each section ends where the writer began the next one: the data section's blocks where the
    // log begins, the log where the axis block begins. A block count or an offset changed by
    // damage ends a section elsewhere, and its rows would be read from the next section's bytes.
    // A block holds no more rows than the layout's limit. The quick read takes the head alone
    // (the file's first bytes): the sections behind the parameters are not looked at.
    bool bAxis = false;
    if (!s_bQuickRead) {
        std::size_t nDataEnd = 0, nLogEnd = 0;
        if (nDataPos > 0) {
            CByteReader check(pData, nSize);
            if (!check.Seek(static_cast<std::size_t>(nDataPos)) ||
                !SkipBlock(check, kRawRowSize, vz6::kMaxRows) ||
                !SkipBlock(check, kDataRowSize, vz6::kMaxRows) ||
                !SkipBlock(check, kTempRowSize, vz6::kMaxRows))
                return 0;
            nDataEnd = check.Pos();
        }
        if (nLogPos > 0) {
            CByteReader check(pData, nSize);
            if (!check.Seek(static_cast<std::size_t>(nLogPos)) ||
                !SkipBlock(check, kLogEntrySize, vz6::kMaxLog))
                return 0;
            nLogEnd = check.Pos();
        }
        if (nDataPos > 0 && nLogPos > nDataPos && nDataEnd != static_cast<std::size_t>(nLogPos))
            return 0;
        bAxis = nAxisPos > 0 && static_cast<std::size_t>(nAxisPos) < nSize;
        if (bAxis && !within(nAxisPos, kAxisBlockSize))
            return 0;
        if (bAxis && nLogPos > 0 && nAxisPos > nLogPos && nLogEnd != static_cast<std::size_t>(nAxisPos))
            return 0;
    }

    CInitSetDlg& init = pDoc->m_InitSetDlg;
    CDataSetDlg& scheme = pDoc->m_DataSetDlg;
    CConversionDlg& conv = scheme.m_ConversionDlg;
    CSensorSetDlg& sensor = pDoc->m_SensorSetDlg;
    CTestData& rec = *m_pTestData;
    auto lock = rec.Lock();

    // ---- Parameters ----
    if (nParamPos > 0) {
        r.Seek(static_cast<std::size_t>(nParamPos));
        // A: test information.
        init.m_nExpType = r.I32();
        init.m_nKp = r.U8();
        init.m_nUnitChoice = init.m_nKp + 1; // the file states the unit: 1 kN, 2 kPa
        init.m_strPileNo = ReadText(r, 80);
        init.m_strProjectName = ReadText(r, 80);
        if (s_bQuickRead)
            return 1;
        init.m_strTestCompany = ReadText(r, 80);
        init.m_fPegLength = r.F32();
        init.m_fPegPathway = r.F32();
        init.m_nExtraInfo = r.I32();
        init.m_fBoardArea = r.F32();
        if (std::fabs(init.m_fBoardArea) < 1e-5f || init.m_nKp == 0)
            init.m_fBoardArea = 1.0f;
        if (cls >= 4)
            r.Skip(4);
        init.m_fCarryCapacity = r.F32();
        init.m_strJackNum = ReadText(r, 80);
        init.m_strStressSensorNum = ReadText(r, 80);
        init.m_strDisplaceSensorNum = ReadText(r, 80);
        {
            std::string date = ReadText(r, 10);
            if (date.find('-') == std::string::npos) {
                auto part = [&](std::size_t pos, std::size_t n) {
                    return pos < date.size() ? date.substr(pos, n) : std::string();
                };
                date = part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2);
            } else {
                date = date.substr(0, 10);
            }
            platform::OleDateTime parsed;
            if (parsed.ParseDateTime(date, "%Y-%m-%d")) {
                init.m_Time = parsed.m_dt;
                // the date of the readings that carry their time of day only
                rec.m_strTestDate = parsed.Format("%Y-%m-%d");
            }
        }
        init.m_strStartTime = ReadText(r, 8);
        r.Skip(80); // reserved text

        // B: pile data of the self-balanced test.
        InitSetAdd& add = init.m_InitSetAdd;
        add.m_fUpPegLength = r.F32();
        add.m_fPegModulus = r.F32();
        add.m_fPegDen = r.F32();
        add.m_fRes = r.F32();
        add.m_fMidPegLen = r.F32();
        add.m_fAddWeight = r.F32();

        // C: standard and loading scheme.
        int nStandard = r.I32();
        const std::string strCode = ReadText(r, 40);
        scheme.m_nTestMethod = r.U8();
        scheme.m_iSingleCycle = r.I32();
        scheme.m_nFastLoad = r.U8();
        scheme.m_nMaintainTime = r.I32();
        scheme.m_nPerUnloadTime = r.I32();
        scheme.m_nLastTime = r.I32();
        r.Skip(4);
        scheme.m_nDecideTime = r.I32();
        scheme.m_nDecideShiJian = r.I32();
        scheme.m_fStopSubside = r.F32();
        r.Skip(16);
        for (int i = 0; i < 20; ++i) {
            const int32_t v = r.I32();
            if (i < 9)
                scheme.m_nLoadTime[i] = v;
        }
        if (cls >= 4)
            r.Skip(80);
        for (int i = 0; i < 20; ++i) {
            const int32_t v = r.I32();
            if (i < 9)
                scheme.m_nUnloadTime[i] = v;
        }
        if (cls >= 2)
            r.Skip(4);

        // The standard: by its stored code when the catalogue has it (in either language),
        // else by the stored index; an index at or past the last entry is the custom standard.
        {
            pDoc->BuildStandardCatalogue();
            const int type =
                init.m_nExpType >= 0 && init.m_nExpType < static_cast<int>(pDoc->m_ExpList.size())
                    ? init.m_nExpType
                    : 0;
            const int count =
                pDoc->m_ExpList.empty() ? 0 : static_cast<int>(pDoc->m_ExpList[type].m_GuiFanList.size());
            if (nStandard < 0 || nStandard > count)
                nStandard = 0;
            if (!strCode.empty() && !pDoc->m_ExpList.empty()) {
                const int found = catalogue::FindStandard(pDoc->m_ExpList[type], strCode);
                if (found >= 0)
                    nStandard = found;
            }
            if (count > 0 && nStandard >= count - 1) {
                nStandard = count - 1;
                scheme.m_bCustomStandard = 1;
            } else {
                scheme.m_bCustomStandard = 0;
            }
            scheme.m_nStandard = nStandard;
        }

        // D: limits and load levels.
        scheme.m_fSubsideMultiply = r.F32();
        scheme.m_fSubsideAllow = r.F32();
        scheme.m_nMaxLoadTime = r.I32();
        scheme.m_fMaxSubside = r.F32();
        r.Skip(16);
        auto readCustom = [&] {
            for (int i = 0; i < 50; ++i) {
                const float v = r.F32();
                if (i < 20)
                    scheme.m_fCustomLoad[i] = v;
            }
        };
        auto readCustomUnload = [&] {
            for (int i = 0; i < 25; ++i) {
                const float v = r.F32();
                if (i < 10)
                    scheme.m_fCustomUnload[i] = v;
            }
        };
        if (cls >= 4) {
            scheme.m_fPressureCoef = r.F32();
            sensor.m_nDecimals = r.U8();
            r.Skip(4);
            scheme.m_bCustomLoad = r.U8();
            scheme.m_bCustomLoad = r.U8();
            scheme.m_fMaxLoad = r.F32();
            scheme.m_fFirstLoad = r.F32();
            scheme.m_fAllowDrop = r.F32();
            scheme.m_nLoadGread = r.I32();
            scheme.m_nUnloadGread = r.I32();
            readCustom();
            readCustomUnload();
            r.Skip((kLevelRecords - 1) * 320);
        } else {
            scheme.m_fMaxLoad = r.F32();
            scheme.m_fFirstLoad = r.F32();
            scheme.m_fAllowDrop = r.F32();
            scheme.m_nLoadGread = r.I32();
            scheme.m_nUnloadGread = r.I32();
            scheme.m_fPressureCoef = r.F32();
            sensor.m_nDecimals = r.U8();
            r.Skip(4);
            scheme.m_bCustomLoad = r.U8();
            readCustom();
            scheme.m_bCustomLoad = r.U8();
            readCustomUnload();
        }

        // E: load conversion.
        conv.m_nMethod = r.I32();
        conv.m_nMethod = r.I32();
        conv.m_nADH = r.I32();
        conv.m_nADL = r.I32();
        conv.m_fSensorStress = r.F32();
        conv.m_fqianstress = r.F32();
        conv.m_fqianpress = r.F32();
        conv.m_iqiannumber = r.I32();
        conv.m_fA = r.F32();
        conv.m_fB = r.F32();
        ReadFloats(r, conv.m_fPa, 10);
        ReadFloats(r, conv.m_fStress, 10);
        const int jacks = cls >= 2 ? 8 : 5;
        ReadFloats(r, conv.m_fa, jacks);
        ReadFloats(r, conv.m_fb, jacks);
        // Each jack is marked from its own coefficient, set or cleared: marks kept in the
        // settings file from an earlier test do not carry over into this one.
        for (int i = 0; i < 8; ++i) {
            const bool used = i < jacks && conv.m_fa[i] > 1e-7f;
            conv.m_bDlg4Check[i] = used ? 1 : 0;
            if (used) {
                conv.m_fRatedKN[i] = conv.m_fqianpress;
                conv.m_bEquation = 0;
            }
        }
        r.Skip(20);
        ReadFloats(r, conv.m_fFactKN, 5);
        ReadFloats(r, conv.m_fShowKN, 5);
        r.Skip(8);
        ReadFloats(r, conv.m_fJackTableB, 8);
        ReadFloats(r, conv.m_fJackTableA, 8);

        // F: sensors.
        for (uint8_t& d : sensor.m_byDirection)
            d = r.U8();
        for (int i = 0; i < 16; ++i) {
            sensor.m_bChannelAvailable[i] = r.U8();
            sensor.m_bChannel[i] = sensor.m_bChannelAvailable[i] == 1 ? 1 : 0;
        }
        ReadFloats(r, sensor.m_fCorrection, 16);
        sensor.m_fOverThreshold = r.F32();
        r.Skip(2);
        for (int& d : sensor.m_nDirection)
            d = r.U8();
        sensor.m_fGaugeDistance = r.F32();
        r.Skip(160);

        // G: run state.
        pDoc->m_bNoExtraPressure = r.U8();
        for (uint8_t& on : pDoc->m_bExtraPressureShown)
            on = r.U8();
        r.Skip(16 + 4 + 32);
        ReadFloats(r, pDoc->m_fGaugeZero, 16);
        std::memcpy(rec.m_fAdjustValues, pDoc->m_fGaugeZero, sizeof rec.m_fAdjustValues);
        pDoc->m_bAutoStart = r.U8();
        r.Skip(1);
        pDoc->m_bProtection = r.U8();
        pDoc->m_nSpeedJiazai = r.I32();
        pDoc->m_nSpeedBuzai = r.I32();
        r.Skip(1);

        // H: device. The instrument and original file numbers are the test's own: a save writes
        // them back, and the report heads show them (not those of the test open before).
        r.Skip(4 + 100);
        init.m_strDeviceNum = ReadText(r, 20);
        pDoc->m_strOriginalFileNo = ReadText(r, 20);
        // The rest of H is not taken.
    }

    // ---- Reading rows ----
    if (nDataPos > 0) {
        r.Seek(static_cast<std::size_t>(nDataPos));
        // (the layout check above has found every row of the three blocks inside the file)
        const RowBlock raw = FindRowBlock(r, kRawRowSize);
        const RowBlock data = FindRowBlock(r, kDataRowSize);
        const RowBlock temp = FindRowBlock(r, kTempRowSize);
        // The lists are filled in place (a shared array is let go first, not copied); one that
        // nothing held pinned before shares again after.
        const bool rawPinned = rec.m_vRawData.IsPinned(), dataPinned = rec.m_vData.IsPinned(),
                   tempPinned = rec.m_vDataTemp.IsPinned();
        rec.m_vRawData.clear();
        rec.m_vOrgData.clear();
        rec.m_vData.clear();
        rec.m_vDataTemp.clear();
        FillRows(rec.m_vRawData.Mutable(), raw, kRawRowSize,
                 [](const uint8_t* p, Data_Struct& row, TimeText::Day& day) {
                     p = RowHead(p, row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure,
                                 row.m_fOilPressure, day);
                     RowFloats(p, row.m_fDisp, 16);
                     row.m_nMinute = 0;
                     row.m_nScheduled = -1;
                 });
        FillRows(rec.m_vData.Mutable(), data, kDataRowSize,
                 [](const uint8_t* p, Data_Struct& row, TimeText::Day& day) {
                     p = RowHead(p, row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure,
                                 row.m_fOilPressure, day);
                     row.m_nMinute = static_cast<int32_t>(CByteReader::LoadU32(p));
                     RowFloats(p + 8, row.m_fDisp, 16);
                     row.m_nScheduled = -1;
                 });
        if (!rawPinned)
            rec.m_vRawData.Unpin();
        if (!dataPinned)
            rec.m_vData.Unpin();
        rec.m_vOrgData = rec.m_vData;
        rec.m_bRefilter = true;
        FillRows(rec.m_vDataTemp.Mutable(), temp, kTempRowSize,
                 [](const uint8_t* p, DataTemp_Struct& row, TimeText::Day& day) {
                     p = RowHead(p, row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure,
                                 row.m_fOilPressure, day);
                     p = RowFloats(p, row.m_fDisp, 16);
                     row.m_nValue1 = static_cast<int32_t>(CByteReader::LoadU32(p));
                     row.m_nValue2 = static_cast<int32_t>(CByteReader::LoadU32(p + 4));
                 });
        if (!tempPinned)
            rec.m_vDataTemp.Unpin();
    }

    // ---- Log ----
    if (nLogPos > 0) {
        r.Seek(static_cast<std::size_t>(nLogPos));
        rec.m_vLog.clear();
        const int32_t n = r.I32();
        for (int32_t i = 0; i < n; ++i) {
            Log_Struct entry;
            entry.m_nKind = r.U8();
            const std::string_view text = r.Bytes(kLogTextSize);
            std::size_t len = 0;
            while (len < text.size() && text[len] != '\0')
                ++len;
            std::memcpy(entry.m_szText, text.data(), len);
            entry.m_szText[len] = '\0';
            const std::string time = ReadTimeField(r);
            entry.m_Time = platform::OleDateTime::Parse(time);
            entry.m_fOld = r.F32();
            entry.m_fNew = r.F32();
            rec.m_vLog.push_back(entry);
        }
    }

    // ---- Curve axis ----
    if (bAxis) {
        r.Seek(static_cast<std::size_t>(nAxisPos));
        pDoc->m_bFileAxis = 1;
        pDoc->m_nBeginPointType = r.I32();
        pDoc->m_AxisSettings.m_bUserXAxis = r.U8();
        pDoc->m_AxisSettings.m_bUserYAxis = r.U8();
        pDoc->m_AxisSettings.m_fAxisYMin = r.F32();
        pDoc->m_AxisSettings.m_fAxisYMax = r.F32();
    }

    // ---- Channels ----
    orgfile::ChannelsFromSensors(sensor, rec, *pDoc);

    // ---- Type and standard against the rebuilt catalogue ----
    pDoc->BuildStandardCatalogue();
    const int nTypes = static_cast<int>(pDoc->m_ExpTypeNames.size());
    if (init.m_nExpType < 0 || init.m_nExpType >= nTypes)
        init.m_nExpType = 0;
    init.m_strComboExpType = nTypes > 0 ? pDoc->m_ExpTypeNames[init.m_nExpType] : std::string();
    if (init.m_nExpType < static_cast<int>(pDoc->m_ExpList.size())) {
        const int count = static_cast<int>(pDoc->m_ExpList[init.m_nExpType].m_GuiFanList.size());
        if (count > 0 && scheme.m_nStandard >= count)
            scheme.m_nStandard = count - 1;
    }

    // ---- Into the record ----
    rec.m_strExpType = init.m_strComboExpType;
    rec.m_nExpType = init.m_nExpType;
    rec.m_nStandard = scheme.m_nStandard;
    rec.m_nTestMethod = scheme.m_nTestMethod;
    init.m_nTestMethod = scheme.m_nTestMethod;
    rec.m_nADH = conv.m_nADH;
    rec.m_nADL = conv.m_nADL;
    scheme.m_nADH = conv.m_nADH;
    scheme.m_nADL = conv.m_nADL;
    pDoc->m_nPressureFull = conv.m_nADH;
    pDoc->m_nPressureZero = conv.m_nADL;
    rec.m_fInfoPressureCoef = scheme.m_fPressureCoef;

    // Load step; a level count of 0 or less counts as one level.
    {
        const float maxLoad = scheme.m_fMaxLoad <= 1.0f ? 1.5f : scheme.m_fMaxLoad;
        const float step =
            scheme.m_nLoadGread > 0 ? maxLoad / static_cast<float>(scheme.m_nLoadGread) : maxLoad;
        scheme.m_fSingleLoad = step;
        rec.m_fSingleLoad = step;
        scheme.m_fLoadEmend = step < 10.0f ? step : step / 10.0f;
    }
    conv.m_nLength = 0;
    for (float s : conv.m_fStress) {
        if (s != 0.0f)
            ++conv.m_nLength;
    }

    // Settings snapshot.
    orgfile::SchemeIntoRecord(init, scheme, rec);
    rec.m_fPressureCoef = scheme.m_fPressureCoef;
    pDoc->m_fPressureCoef = scheme.m_fPressureCoef;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string CFileORG::BuildVZ6Bytes(CQEL_VZIVDoc* pDoc, bool bSave) {
    if (!m_pTestData)
        m_pTestData = &pDoc->m_SavedData;
    if (m_pTestData != &pDoc->m_TestData) {
        pDoc->m_TestData.CarryLogOf(*m_pTestData); // entries written to the saved record alone stay
        *m_pTestData = pDoc->m_TestData;
        m_pTestData->DropLiveRow(); // a running test's live row is no reading to keep
    }
    if (m_strVersion.empty())
        m_strVersion = "1.2.9";
    m_strVersion[0] = pDoc->m_bOldFileVersion ? '3' : '4';

    const CInitSetDlg& init = pDoc->m_InitSetDlg;
    const CDataSetDlg& scheme = pDoc->m_DataSetDlg;
    const CConversionDlg& conv = scheme.m_ConversionDlg;
    const CSensorSetDlg& sensor = pDoc->m_SensorSetDlg;
    CTestData& rec = *m_pTestData;
    auto lock = rec.Lock();

    CByteWriter w;
    w.Reserve(kParamPos + vz6::ParamSize(4) + 16 + rec.m_vRawData.size() * kRawRowSize +
              rec.m_vData.size() * kDataRowSize + rec.m_vDataTemp.size() * kTempRowSize +
              rec.m_vLog.size() * kLogEntrySize + kAxisBlockSize);

    // Header and the offset table (filled in at the end).
    std::string header;
    if (bSave) {
        for (const char* part : kSaveHeaderParts) {
            if (!header.empty())
                header += '-';
            header += part;
        }
    } else {
        header = kOrgHeader;
    }
    w.Text(header, kHeaderSize);
    w.Zero(kOffsetTableSize);

    // A: test information.
    const std::size_t nParamPos = w.Size();
    const Vz6TypeAndStandard stated = StatedTypeAndStandard(*pDoc);
    w.I32(stated.type);
    w.U8(static_cast<uint8_t>(init.m_nKp));
    w.Text(init.m_strPileNo, 80);
    w.Text(init.m_strProjectName, 80);
    w.Text(init.m_strTestCompany, 80);
    w.F32(init.m_fPegLength);
    w.F32(init.m_fPegPathway);
    w.I32(init.m_nExtraInfo);
    w.F32(init.m_fBoardArea);
    w.I32(0);
    w.F32(init.m_fCarryCapacity);
    w.Text(init.m_strJackNum, 80);
    w.Text(init.m_strStressSensorNum, 80);
    w.Text(init.m_strDisplaceSensorNum, 80);
    w.Text(platform::OleDateTime(init.m_Time).Format("%Y%m%d") + "  ", 10);
    w.RawText(platform::text::Utf8ToGbk(init.m_strStartTime), 8);
    w.Text(init.m_strTestCompany, 80);

    // B: pile data of the self-balanced test.
    const InitSetAdd& add = init.m_InitSetAdd;
    w.F32(add.m_fUpPegLength);
    w.F32(add.m_fPegModulus);
    w.F32(add.m_fPegDen);
    w.F32(add.m_fRes);
    w.F32(add.m_fMidPegLen);
    w.F32(add.m_fAddWeight);

    // C: standard and loading scheme.
    w.I32(stated.standard);
    w.Text(stated.code, 40);
    w.U8(static_cast<uint8_t>(scheme.m_nTestMethod));
    w.I32(scheme.m_iSingleCycle);
    w.U8(static_cast<uint8_t>(scheme.m_nFastLoad));
    w.I32(scheme.m_nMaintainTime);
    w.I32(scheme.m_nPerUnloadTime);
    w.I32(scheme.m_nLastTime);
    w.I32(1);
    w.I32(scheme.m_nDecideTime);
    w.I32(scheme.m_nDecideShiJian);
    w.F32(scheme.m_fStopSubside);
    WriteInts(w, 1, 4);
    for (int i = 0; i < 20; ++i)
        w.I32(scheme.m_nLoadTime[i < 9 ? i : 8]);
    WriteInts(w, 0, 20);
    for (int i = 0; i < 20; ++i)
        w.I32(scheme.m_nUnloadTime[i < 9 ? i : 8]);
    w.I32(0);

    // D: limits and load levels (the level record ten times).
    w.F32(scheme.m_fSubsideMultiply);
    w.F32(scheme.m_fSubsideAllow);
    w.I32(scheme.m_nMaxLoadTime);
    w.F32(scheme.m_fMaxSubside);
    WriteInts(w, 0, 4);
    w.F32(scheme.m_fPressureCoef);
    w.U8(static_cast<uint8_t>(sensor.m_nDecimals));
    w.I32(0);
    w.U8(static_cast<uint8_t>(scheme.m_bCustomLoad));
    w.U8(static_cast<uint8_t>(scheme.m_bCustomLoad));
    for (int level = 0; level < kLevelRecords; ++level) {
        w.F32(scheme.m_fMaxLoad);
        w.F32(scheme.m_fFirstLoad);
        w.F32(scheme.m_fAllowDrop);
        w.I32(scheme.m_nLoadGread);
        w.I32(scheme.m_nUnloadGread);
        WriteFloats(w, scheme.m_fCustomLoad, 20);
        WriteInts(w, 0, 30);
        WriteFloats(w, scheme.m_fCustomUnload, 10);
        WriteInts(w, 0, 15);
    }

    // E: load conversion.
    w.I32(conv.m_nMethod);
    w.I32(conv.m_nMethod);
    w.I32(conv.m_nADH);
    w.I32(conv.m_nADL);
    w.F32(conv.m_fSensorStress);
    w.F32(conv.m_fqianstress);
    w.F32(conv.m_fqianpress);
    w.I32(conv.m_iqiannumber);
    w.F32(conv.m_fA);
    w.F32(conv.m_fB);
    WriteFloats(w, conv.m_fPa, 10);
    WriteFloats(w, conv.m_fStress, 10);
    WriteFloats(w, conv.m_fa, 8);
    WriteFloats(w, conv.m_fb, 8);
    WriteInts(w, 0, 5);
    WriteFloats(w, conv.m_fFactKN, 5);
    WriteFloats(w, conv.m_fShowKN, 5);
    WriteInts(w, 0, 2);
    WriteFloats(w, conv.m_fJackTableB, 8);
    WriteFloats(w, conv.m_fJackTableA, 8);

    // F: sensors.
    for (uint8_t d : sensor.m_byDirection)
        w.U8(d);
    for (int on : sensor.m_bChannel)
        w.U8(static_cast<uint8_t>(on));
    WriteFloats(w, sensor.m_fCorrection, 16);
    w.F32(sensor.m_fOverThreshold);
    w.U8(0xFF);
    w.U8(0xFF);
    for (int d : sensor.m_nDirection)
        w.U8(static_cast<uint8_t>(d));
    w.F32(sensor.m_fGaugeDistance);
    w.Bytes().append(16 * 10, ' ');

    // G: run state.
    w.U8(pDoc->m_bNoExtraPressure);
    for (uint8_t on : pDoc->m_bExtraPressureShown)
        w.U8(on);
    for (int i = 0; i < 16; ++i)
        w.U8(1);
    w.I32(1);
    WriteInts(w, 1, 8);
    WriteFloats(w, pDoc->m_fGaugeZero, 16);
    w.U8(pDoc->m_bAutoStart);
    w.U8(static_cast<uint8_t>(scheme.sendType));
    w.U8(pDoc->m_bProtection);
    w.I32(pDoc->m_nSpeedJiazai);
    w.I32(pDoc->m_nSpeedBuzai);
    w.U8(1);

    // H: device.
    w.I32(1);
    w.Bytes().append(100, ' ');
    w.Text(init.m_strDeviceNum, 20);
    w.Text(pDoc->m_strOriginalFileNo, 20);
    w.F64(50.0);
    w.F64(50.0);
    w.Bytes().append(16, ' ');
    WriteInts(w, 1, 4);

    // Data: raw rows, shown rows with their reading marks, secondary rows.
    const std::size_t nDataPos = w.Size();
    auto writeHead = [&](float control, const std::string& time, float load, const float* pressure,
                         float oil) {
        w.F32(control);
        WriteTimeField(w, time);
        w.F32(load);
        WriteFloats(w, pressure, 8);
        w.F32(oil);
    };
    w.I32(static_cast<int32_t>(rec.m_vRawData.size()));
    for (const Data_Struct& row : rec.m_vRawData) {
        writeHead(row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure.begin(), row.m_fOilPressure);
        WriteFloats(w, row.m_fDisp, 16);
    }
    {
        const bool fastHorizontal = stated.type == catalogue::PositionOf(1, EXP_HORIZONTAL) &&
                                    scheme.m_nTestMethod == 0 && scheme.m_nFastLoad != 0;
        // The reading marks of rows in order: 0 at each level's first row, then the level's
        // reading intervals.
        auto markRows = [&](auto& rows) {
            bool loading = true;
            int k = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                Data_Struct& row = rows[i];
                const float diff = i == 0 ? 0.0f : row.m_fControlLoad - rows[i - 1].m_fControlLoad;
                if (i == 0 || std::fabs(diff) > 0.01f) {
                    row.m_nMinute = 0;
                    k = 0;
                    if (i > 0)
                        loading = diff > 0.01f;
                } else if (fastHorizontal) {
                    row.m_nMinute = loading ? 4 : 2;
                } else {
                    row.m_nMinute = loading ? scheme.m_nLoadTime[k] : scheme.m_nUnloadTime[k];
                    if (k < 8)
                        ++k;
                }
            }
        };
        markRows(rec.m_vData);
        // Under a DBJ15-60 standard the shown rows leave out each level's minute-0 reading: the
        // file keeps every recorded reading (the reader leaves it out of the shown rows again).
        RowVector rows = orgfile::RowsToWrite(rec);
        if (rec.m_bDBJFiltered)
            markRows(rows);
        w.I32(static_cast<int32_t>(rows.size()));
        for (const Data_Struct& row : rows) {
            writeHead(row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure.begin(), row.m_fOilPressure);
            w.I32(row.m_nMinute);
            w.I32(1);
            WriteFloats(w, row.m_fDisp, 16);
        }
    }
    w.I32(static_cast<int32_t>(rec.m_vDataTemp.size()));
    for (const DataTemp_Struct& row : rec.m_vDataTemp) {
        writeHead(row.m_fControlLoad, row.m_strTime, row.m_fLoad, row.m_fPressure, row.m_fOilPressure);
        WriteFloats(w, row.m_fDisp, 16);
        w.I32(row.m_nValue1);
        w.I32(row.m_nValue2);
    }

    // Log: entries whose date-time reads as a date; the count says how many were written.
    const std::size_t nLogPos = w.Size();
    w.I32(0);
    int32_t nWritten = 0;
    for (const Log_Struct& entry : rec.m_vLog) {
        const std::string time = entry.m_Time.Format(platform::kDateTimeFormat);
        const std::size_t dash = time.find('-');
        const std::size_t colon = time.find(':');
        if (!((dash != std::string::npos && dash >= 2) || (colon != std::string::npos && colon >= 2)))
            continue;
        w.U8(static_cast<uint8_t>(entry.m_nKind));
        w.Raw(orgfile::LogTextField(entry));
        w.RawText(time, kTimeField, '\0');
        w.F32(entry.m_fOld);
        w.F32(entry.m_fNew);
        ++nWritten;
    }
    std::string& bytes = w.Bytes();
    auto patch = [&](std::size_t pos, int32_t v) {
        CByteWriter tmp;
        tmp.I32(v);
        bytes.replace(pos, 4, tmp.Bytes());
    };
    patch(nLogPos, nWritten);

    // Curve axis (document saves only): its offset equals the file length otherwise.
    const std::size_t nAxisPos = w.Size();
    if (bSave) {
        w.I32(pDoc->m_nBeginPointType);
        w.U8(pDoc->m_AxisSettings.m_bUserXAxis == 1 ? 1 : 0);
        w.U8(pDoc->m_AxisSettings.m_bUserYAxis == 1 ? 1 : 0);
        w.F32(pDoc->m_AxisSettings.m_fAxisYMin);
        w.F32(pDoc->m_AxisSettings.m_fAxisYMax);
    }

    patch(kOffsetTablePos, static_cast<int32_t>(nParamPos));
    patch(kOffsetTablePos + 4, static_cast<int32_t>(nDataPos));
    patch(kOffsetTablePos + 8, static_cast<int32_t>(nLogPos));
    patch(kOffsetTablePos + 12, static_cast<int32_t>(nAxisPos));
    return std::move(w.Bytes());
}

int CFileORG::WriteVZ6File(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave) {
    if (!pDoc)
        return -1;
    const std::string bytes = BuildVZ6Bytes(pDoc, bSave);
    return WriteFileReplacing(strPath, bytes) ? 0 : -1;
}
