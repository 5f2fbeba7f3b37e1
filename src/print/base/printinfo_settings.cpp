// Section "PrintInfo" of the settings file: the print and curve style record key by key.
#include "platform/core/profile.h"
#include "print/base/printinfo_struct.h"
#include "record/mathoperation.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Passed to each platform read and write in this file; under another section name the values users
// have already stored would no longer be found and would load as missing keys.
constexpr const char* kSection = "PrintInfo";

// The kind decides both the written form and the type the untyped field pointer is cast back to:
// Float and Float1 need a float member, Int and Bool an int, Colour a COLORREF and Text a
// std::string. A kind that does not match its member compiles, but reads or writes the wrong
// memory.
enum class Kind { Float, Float1, Int, Bool, Colour, Text };

// Bounds of a number read from the file: a value outside them (a damaged or hand-edited file)
// is taken as damaged and the key's default is used instead, so that no width, height or count
// overflows where it is turned into pixels or drives a loop. Enumerations have none: their uses
// treat unknown values.
struct Bounds {
    // Both ends are allowed values.
    double lo, hi;
};
// Wider than an int or a finite float can get, so with these bounds only inf or nan is turned
// down.
constexpr Bounds kAny{-1e300, 1e300};
constexpr Bounds kMm{0.0, 100.0};          // line widths, point diameter, width limits
constexpr Bounds kFontHeight{0.0, 500.0};  // font heights
// A paper size of 0 passes here but not the page check in LoadPrintInfo: margins are at least 0,
// so their sum is not below a paper of 0 mm and the page goes back to its defaults.
constexpr Bounds kPaperMm{0.0, 5000.0};    // paper sizes
constexpr Bounds kMarginMm{0.0, 1000.0};   // margins and the table's row height
constexpr Bounds kGridLines{0.0, 100.0};   // grid lines per axis division
constexpr Bounds kPageNumber{0.0, 1e6};    // first page number and page count

// One row ties a key of the section to a record member, so SaveField and LoadField work from the
// same entry and cannot disagree about name or form. A new member is stored only once it has a row
// in one of the tables below.
struct Field {
    // Also the key in the file, and for a colour the stem of three keys. Renaming it cuts the link
    // to values already stored.
    const char* name;
    Kind kind;
    // Gives the address of the member in the record passed in, so one shared table serves any
    // number of records.
    std::function<void*(PrintInfo_Struct&)> at;
    const char* missing; // value of a missing key (texts and floats as text, others as a number)
    // Checked for Float, Float1 and Int only; LoadField does not look at it for the other kinds.
    Bounds bounds = kAny;
};

// T is deduced from the member and then lost in the void pointer, so the compiler cannot check the
// row's kind against it.
template <typename T> std::function<void*(PrintInfo_Struct&)> M(T PrintInfo_Struct::*member) {
    // The member pointer is captured by value and applied to the record given at call time; the
    // address is valid only as long as that record lives.
    return [member](PrintInfo_Struct& r) -> void* { return &(r.*member); };
}

// The keys in the order of the section, up to the report title.
const std::vector<Field>& HeadFields() {
    // Built on the first call and then shared. The missing-key values are not simply those of a
    // fresh record: m_bpheadFrame is "0" here but 1 in the Chinese defaults, and m_MarkFontType is
    // "宋体" here but "Times New Roman" there. Changing one side does not change the other. A
    // numeric default has to lie within its own bounds, since a missing key goes through the same
    // check as a stored one.
    static const std::vector<Field> fields = {
        {"m_WireWidthMax", Kind::Float, M(&PrintInfo_Struct::m_WireWidthMax), "4", kMm},
        {"m_WireWidthMin", Kind::Float, M(&PrintInfo_Struct::m_WireWidthMin), "0.1", kMm},
        {"m_strpheadfont", Kind::Text, M(&PrintInfo_Struct::m_strpheadfont), "宋体"},
        {"m_nHeadTypeIndex", Kind::Int, M(&PrintInfo_Struct::m_nHeadTypeIndex), "0"},
        {"m_nXBHeadTypeIndex", Kind::Int, M(&PrintInfo_Struct::m_nXBHeadTypeIndex), "0"},
        {"m_nQXHeadTypeIndex", Kind::Int, M(&PrintInfo_Struct::m_nQXHeadTypeIndex), "0"},
        {"m_nYSHeadTypeIndex", Kind::Int, M(&PrintInfo_Struct::m_nYSHeadTypeIndex), "0"},
        {"m_npheadhei", Kind::Float1, M(&PrintInfo_Struct::m_npheadhei), "10.5", kFontHeight},
        {"m_npheadRowledge", Kind::Int, M(&PrintInfo_Struct::m_npheadRowledge), "0"},
        {"m_bpheadUnit", Kind::Bool, M(&PrintInfo_Struct::m_bpheadUnit), "0"},
        {"m_bpheadFrame", Kind::Bool, M(&PrintInfo_Struct::m_bpheadFrame), "0"},
        {"m_bXBpheadFrame", Kind::Bool, M(&PrintInfo_Struct::m_bXBpheadFrame), "0"},
        {"m_bQXpheadFrame", Kind::Bool, M(&PrintInfo_Struct::m_bQXpheadFrame), "0"},
        {"m_bYSpheadFrame", Kind::Bool, M(&PrintInfo_Struct::m_bYSpheadFrame), "0"},
        {"m_bCurveFrame", Kind::Bool, M(&PrintInfo_Struct::m_bCurveFrame), "0"},
        {"m_ColorJiaWave", Kind::Colour, M(&PrintInfo_Struct::m_ColorJiaWave), "0,0,255"},
        {"m_WireTypeJiaWave", Kind::Int, M(&PrintInfo_Struct::m_WireTypeJiaWave), "0"},
        {"m_WireWidthJiaWave", Kind::Float, M(&PrintInfo_Struct::m_WireWidthJiaWave), "0.1", kMm},
        {"m_ColorXieWave", Kind::Colour, M(&PrintInfo_Struct::m_ColorXieWave), "255,0,0"},
        {"m_WireTypeXieWave", Kind::Int, M(&PrintInfo_Struct::m_WireTypeXieWave), "0"},
        {"m_WireWidthXieWave", Kind::Float, M(&PrintInfo_Struct::m_WireWidthXieWave), "0.1", kMm},
        {"m_ColorPoint", Kind::Colour, M(&PrintInfo_Struct::m_ColorPoint), "0,0,255"},
        {"m_FillPoint", Kind::Int, M(&PrintInfo_Struct::m_FillPoint), "1"},
        {"m_DPoint", Kind::Float, M(&PrintInfo_Struct::m_DPoint), "2.5", kMm},
        {"m_bmp_emf", Kind::Bool, M(&PrintInfo_Struct::m_bmp_emf), "1"},
        {"m_TitleColor", Kind::Colour, M(&PrintInfo_Struct::m_TitleColor), "0,0,0"},
        {"m_TitleFontType", Kind::Text, M(&PrintInfo_Struct::m_TitleFontType), "宋体"},
        {"m_TitleHeight", Kind::Int, M(&PrintInfo_Struct::m_TitleHeight), "20", kFontHeight},
        {"m_ScaleColor", Kind::Colour, M(&PrintInfo_Struct::m_ScaleColor), "0,0,0"},
        {"m_ScaleFontType", Kind::Text, M(&PrintInfo_Struct::m_ScaleFontType), "Times New Roman"},
        {"m_ScaleFontHeight", Kind::Int, M(&PrintInfo_Struct::m_ScaleFontHeight), "18", kFontHeight},
        {"m_ScaleLineColor", Kind::Colour, M(&PrintInfo_Struct::m_ScaleLineColor), "0,0,0"},
        {"m_ScaleLineWidth", Kind::Float, M(&PrintInfo_Struct::m_ScaleLineWidth), "0.1", kMm},
        {"m_GridView", Kind::Bool, M(&PrintInfo_Struct::m_GridView), "0"},
        {"m_GridNums", Kind::Int, M(&PrintInfo_Struct::m_GridNums), "3", kGridLines},
        {"m_MarkFontColor", Kind::Colour, M(&PrintInfo_Struct::m_MarkFontColor), "0,0,0"},
        {"m_MarkFontType", Kind::Text, M(&PrintInfo_Struct::m_MarkFontType), "宋体"},
        {"m_MarkFontHeight", Kind::Int, M(&PrintInfo_Struct::m_MarkFontHeight), "12", kFontHeight},
        {"m_MarkLineColor", Kind::Colour, M(&PrintInfo_Struct::m_MarkLineColor), "0,0,0"},
        {"m_MarkLineType", Kind::Int, M(&PrintInfo_Struct::m_MarkLineType), "1"},
        {"m_MarkLineWidth", Kind::Float, M(&PrintInfo_Struct::m_MarkLineWidth), "0.1", kMm},
        {"m_MarkSign", Kind::Int, M(&PrintInfo_Struct::m_MarkSign), "0"},
        {"m_BKColor", Kind::Colour, M(&PrintInfo_Struct::m_BKColor), "255,255,255"},
        {"m_PapleType", Kind::Int, M(&PrintInfo_Struct::m_PapleType), "0"},
        {"m_PapleWidth", Kind::Float, M(&PrintInfo_Struct::m_PapleWidth), "210", kPaperMm},
        {"m_PapleHeight", Kind::Float, M(&PrintInfo_Struct::m_PapleHeight), "297", kPaperMm},
        {"m_PapleHorizontal", Kind::Int, M(&PrintInfo_Struct::m_PapleHorizontal), "0"},
        {"m_nMarginTop", Kind::Int, M(&PrintInfo_Struct::m_nMarginTop), "25", kMarginMm},
        {"m_nMarginBottom", Kind::Int, M(&PrintInfo_Struct::m_nMarginBottom), "15", kMarginMm},
        {"m_nMarginLeft", Kind::Int, M(&PrintInfo_Struct::m_nMarginLeft), "25", kMarginMm},
        {"m_nMarginRight", Kind::Int, M(&PrintInfo_Struct::m_nMarginRight), "25", kMarginMm},
        {"m_nRowHeight", Kind::Int, M(&PrintInfo_Struct::m_nRowHeight), "6", kMarginMm},
        {"m_PagenumPrint", Kind::Int, M(&PrintInfo_Struct::m_PagenumPrint), "1"},
        {"m_PagenumType", Kind::Int, M(&PrintInfo_Struct::m_PagenumType), "0"},
        {"m_PagenumPosition", Kind::Int, M(&PrintInfo_Struct::m_PagenumPosition), "2"},
        {"m_PagenumBegin", Kind::Int, M(&PrintInfo_Struct::m_PagenumBegin), "1", kPageNumber},
        {"m_PagenumCount", Kind::Int, M(&PrintInfo_Struct::m_PagenumCount), "0", kPageNumber},
        {"m_HeadPrint", Kind::Bool, M(&PrintInfo_Struct::m_HeadPrint), "0"},
        {"m_HeadStr", Kind::Text, M(&PrintInfo_Struct::m_HeadStr), ""},
        {"m_FootPrint", Kind::Bool, M(&PrintInfo_Struct::m_FootPrint), "0"},
        {"m_FootStr", Kind::Text, M(&PrintInfo_Struct::m_FootStr), ""},
        {"m_PrintSTotleTable", Kind::Bool, M(&PrintInfo_Struct::m_PrintSTotleTable), "1"},
        {"m_PrintPerClassSettlement", Kind::Bool, M(&PrintInfo_Struct::m_PrintPerClassSettlement), "1"},
        {"m_PrintT", Kind::Bool, M(&PrintInfo_Struct::m_PrintT), "0"},
        {"m_PrintQ", Kind::Bool, M(&PrintInfo_Struct::m_PrintQ), "1"},
        {"m_PrintLgt", Kind::Bool, M(&PrintInfo_Struct::m_PrintLgt), "1"},
        {"m_PrintLgQ", Kind::Bool, M(&PrintInfo_Struct::m_PrintLgQ), "1"},
        {"m_PrintLengthWidthRatio", Kind::Int, M(&PrintInfo_Struct::m_PrintLengthWidthRatio), "0"},
        {"m_PrintLayout", Kind::Int, M(&PrintInfo_Struct::m_PrintLayout), "3"},
        {"m_PrintDetailTable", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTable), "1"},
        {"m_PrintDetailTableKongZai", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableKongZai), "1"},
        {"m_PrintDetailTableHeZai", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableHeZai), "1"},
        {"m_PrintDetailTableDetailTime", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableDetailTime), "1"},
        {"m_PrintDetailTablePressure", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTablePressure), "1"},
        {"m_PrintDetailTableInterval", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableInterval), "1"},
        {"m_PrintDetailTableTime", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableTime), "1"},
        {"m_PrintDetailTableTotle", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableTotle), "1"},
        {"m_PrintDetailTableLevel", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableLevel), "1"},
        {"m_PrintDetailTableRemark", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableRemark), "0"},
        {"m_PrintTotleTable", Kind::Bool, M(&PrintInfo_Struct::m_PrintTotleTable), "1"},
    };
    return fields;
}

// The raw-table keys after the report title.
const std::vector<Field>& RawFields() {
    // A table of its own because the report title, which has no row, is written between the keys
    // above and these.
    static const std::vector<Field> fields = {
        {"m_PrintOriginalTable", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTable), "0"},
        {"m_PrintOriginalTableKongZai", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableKongZai), "1"},
        {"m_PrintOriginalTableHeZai", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableHeZai), "1"},
        {"m_PrintOriginalTableDetailTime", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableDetailTime),
         "1"},
        {"m_PrintOriginalTablePressure", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTablePressure), "1"},
        {"m_PrintOriginalTableNormInterval", Kind::Bool,
         M(&PrintInfo_Struct::m_PrintOriginalTableNormInterval), "0"},
        {"m_PrintOriginalTableRealInterval", Kind::Bool,
         M(&PrintInfo_Struct::m_PrintOriginalTableRealInterval), "1"},
        {"m_PrintOriginalTableTime", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableTime), "1"},
        {"m_PrintOriginalTableTotle", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableTotle), "1"},
        {"m_PrintOriginalTableLevel", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableLevel), "1"},
        {"m_PrintOriginalTableRemark", Kind::Bool, M(&PrintInfo_Struct::m_PrintOriginalTableRemark), "1"},
    };
    return fields;
}

// The keys that follow the title list, which also has no row because its number of keys varies.
const std::vector<Field>& TailFields() {
    static const std::vector<Field> fields = {
        {"m_PrintLable", Kind::Int, M(&PrintInfo_Struct::m_PrintLable), "0"},
        {"m_PrintDetailTableZero", Kind::Bool, M(&PrintInfo_Struct::m_PrintDetailTableZero), "1"},
        {"m_pPrintComTable", Kind::Bool, M(&PrintInfo_Struct::m_pPrintComTable), "0"},
    };
    return fields;
}

// The buffer holds the longest case: the largest float has 39 digits before the point, which with
// a sign, the point and eight decimals makes 49 characters. Longer text would be cut, not overrun.
std::string Fmt(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Takes the path first, while the platform call takes it last; since path, key and value are all
// strings, swapped arguments would compile.
void Write(const std::string& path, const std::string& key, const std::string& value) {
    platform::WritePrivateProfileString(kSection, key, value, path); // failures are ignored
}

// The counterpart of LoadField: a change to the written form of a kind has to be made in both.
void SaveField(const PrintInfo_Struct& r, const Field& f, const std::string& path) {
    // The accessor wants a record it may change; the cast holds no danger for a const record as
    // long as this function only reads through p.
    void* p = f.at(const_cast<PrintInfo_Struct&>(r));
    switch (f.kind) {
    case Kind::Float:
        // Eight decimals bring the usual widths back to the same float: 0.1f is written as
        // "0.10000000".
        Write(path, f.name, Fmt("%.8f", *static_cast<float*>(p)));
        break;
    case Kind::Float1:
        // One decimal only, so a finer font height is rounded by saving: 10.26 comes back as 10.3.
        Write(path, f.name, Fmt("%.1f", *static_cast<float*>(p)));
        break;
    case Kind::Int:
        Write(path, f.name, std::to_string(*static_cast<int*>(p)));
        break;
    case Kind::Bool:
        // Any nonzero value is stored as "1" because LoadField accepts only 1 as on; a field
        // holding 2 would otherwise come back switched off.
        Write(path, f.name, *static_cast<int*>(p) != 0 ? "1" : "0");
        break;
    case Kind::Colour: {
        // Split over three keys with 0 for red, 1 for green and 2 for blue appended. The blue of
        // m_ColorJiaWave becomes m_ColorJiaWave0=0, m_ColorJiaWave1=0 and m_ColorJiaWave2=255.
        const COLORREF c = *static_cast<COLORREF*>(p);
        Write(path, std::string(f.name) + "0", std::to_string(GetRValue(c)));
        Write(path, std::string(f.name) + "1", std::to_string(GetGValue(c)));
        Write(path, std::string(f.name) + "2", std::to_string(GetBValue(c)));
        break;
    }
    case Kind::Text:
        Write(path, f.name, *static_cast<std::string*>(p));
        break;
    }
}

// The default comes back for a missing key; 260 is the size limit handed to the platform read.
std::string ReadText(const std::string& path, const std::string& key, const std::string& def) {
    return platform::GetPrivateProfileString(kSection, key, def, path, 260);
}

// A nan fails both comparisons and so counts as outside. An int converts to double without loss.
bool Within(double v, const Bounds& b) {
    return v >= b.lo && v <= b.hi;
}

// A missing key takes its default silently; a number out of bounds takes the same default but is
// also named in `reset`, so the caller can tell the two apart.
void LoadField(PrintInfo_Struct& r, const Field& f, const std::string& path,
               std::vector<std::string>* reset) {
    void* p = f.at(r);
    // Names the key, not the value that was refused.
    const auto damaged = [&] {
        if (reset)
            reset->push_back(f.name);
    };
    switch (f.kind) {
    case Kind::Float:
    case Kind::Float1: {
        // Starts from the field's present value. When StrToFloat does not return 1 the field is
        // left as it was, with no default set and nothing reported.
        float v = *static_cast<float*>(p);
        // A number beyond what a float holds (inf) or no number at all (nan) is damaged too.
        if (StrToFloat(ReadText(path, f.name, f.missing), v) == 1) {
            // With m_DPoint=150 the number is finite but above the 100 mm limit, so the point
            // diameter becomes 2.5 and the key is reported.
            if (std::isfinite(v) && Within(v, f.bounds)) {
                *static_cast<float*>(p) = v;
            } else {
                *static_cast<float*>(p) = static_cast<float>(std::atof(f.missing));
                damaged();
            }
        }
        break;
    }
    case Kind::Int: {
        // The default goes into the read itself, so a missing key passes the check below. A stored
        // m_GridNums=500 does not: it exceeds 100 and becomes 3.
        const int v = platform::GetPrivateProfileInt(kSection, f.name, std::atoi(f.missing), path);
        if (Within(v, f.bounds)) {
            *static_cast<int*>(p) = v;
        } else {
            *static_cast<int*>(p) = std::atoi(f.missing);
            damaged();
        }
        break;
    }
    // Only 1 means on: a stored 2 or -1 loads as 0, and no report is made.
    case Kind::Bool:
        *static_cast<int*>(p) =
            platform::GetPrivateProfileInt(kSection, f.name, std::atoi(f.missing), path) == 1 ? 1 : 0;
        break;
    case Kind::Colour: {
        int rgb[3] = {0, 0, 0};
        // The default triple is taken apart first so that each component has its own fallback.
        std::sscanf(f.missing, "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
        // The components are read independently: with only m_BKColor1=0 in the file, the white
        // default gives 255,0,255. MakeColorRef keeps the low eight bits, so 256 turns into 0 and
        // is not reported.
        for (int i = 0; i < 3; ++i)
            rgb[i] = platform::GetPrivateProfileInt(kSection, std::string(f.name) + std::to_string(i), rgb[i],
                                                    path);
        *static_cast<COLORREF*>(p) = MakeColorRef(rgb[0], rgb[1], rgb[2]);
        break;
    }
    case Kind::Text:
        *static_cast<std::string*>(p) = ReadText(path, f.name, f.missing);
        break;
    }
}

} // namespace

// Goes through the tables in the same order as LoadPrintInfo, with the title and the title list in
// between. No value is checked here; bounds apply on loading only.
void PrintInfo_Struct::SavePrintInfo(const std::string& strPath) const {
    for (const Field& f : HeadFields())
        SaveField(*this, f, strPath);
    // Written by hand because its missing-key value comes from the caller of LoadPrintInfo and so
    // cannot stand in a table.
    Write(strPath, "m_PrintTableTitle", m_PrintTableTitle);
    for (const Field& f : RawFields())
        SaveField(*this, f, strPath);
    // The count tells the loader where the list ends, so an indexed title beyond it, left from a
    // longer list, is not read. An empty list is stored as 0, which loads like a missing count.
    Write(strPath, "titleListNums", std::to_string(m_TitleList.size()));
    for (std::size_t i = 0; i < m_TitleList.size(); ++i)
        Write(strPath, "titleListNums" + std::to_string(i), m_TitleList[i]);
    for (const Field& f : TailFields())
        SaveField(*this, f, strPath);
}

// Works in two passes: each key is first checked against its own bounds, then the values are
// checked against each other. The second pass needs paper, margins, row and font heights all
// loaded, so it has to stay after the tables.
void PrintInfo_Struct::LoadPrintInfo(const std::string& strPath, const std::string& strTitleDefault,
                                     std::vector<std::string>* pReset) {
    // Collected locally so that the checks need not care whether the caller asked for the report.
    std::vector<std::string> reset;
    for (const Field& f : HeadFields())
        LoadField(*this, f, strPath, &reset);
    m_PrintTableTitle = ReadText(strPath, "m_PrintTableTitle", strTitleDefault);
    for (const Field& f : RawFields())
        LoadField(*this, f, strPath, &reset);
    // With a missing, zero or negative count the list already in the record stays, so a fresh
    // record keeps its Chinese titles.
    const int n = platform::GetPrivateProfileInt(kSection, "titleListNums", 0, strPath);
    if (n > 0) {
        // A damaged count is not believed: at most kMaxTitles titles are read.
        const int count = std::min(n, kMaxTitles);
        // Cleared only once a positive count is known. An indexed key that is missing adds an
        // empty title, which keeps the later titles at their positions.
        m_TitleList.clear();
        for (int i = 0; i < count; ++i)
            m_TitleList.push_back(ReadText(strPath, "titleListNums" + std::to_string(i), ""));
    }
    for (const Field& f : TailFields())
        LoadField(*this, f, strPath, &reset);

    // What a page can hold: the margins leave room on the paper, no table row is higher than the
    // paper and no letter taller than the room between the margins. A value beyond that is
    // damaged and its default is used.
    const auto resetTo = [&](auto& field, auto value, const char* name) {
        // The generic parameters let one helper serve both float and int fields. A key reset in
        // the first pass can be reset here again and then appears twice in the report.
        field = value;
        reset.push_back(name);
    };
    // Equality counts as no room: margins of 25 and 15 on paper 40 mm high leave nothing to print
    // on. The bounds keep each margin within 0 to 1000, so the int sums cannot overflow.
    if (m_nMarginTop + m_nMarginBottom >= m_PapleHeight || m_nMarginLeft + m_nMarginRight >= m_PapleWidth) {
        // All six values go back together even if only one direction failed, because a default
        // margin need not fit a stored paper size. The defaults leave 160 by 257 mm between the
        // margins.
        resetTo(m_PapleWidth, 210.0f, "m_PapleWidth");
        resetTo(m_PapleHeight, 297.0f, "m_PapleHeight");
        resetTo(m_nMarginTop, 25, "m_nMarginTop");
        resetTo(m_nMarginBottom, 15, "m_nMarginBottom");
        resetTo(m_nMarginLeft, 25, "m_nMarginLeft");
        resetTo(m_nMarginRight, 25, "m_nMarginRight");
    }
    // A row exactly as high as the paper is still accepted.
    if (m_nRowHeight > m_PapleHeight)
        resetTo(m_nRowHeight, 6, "m_nRowHeight");
    // Taken after the margin check, which may have replaced these three values and which makes the
    // result greater than 0. The default page gives 297 - 25 - 15 = 257 mm.
    const double printableMm = m_PapleHeight - m_nMarginTop - m_nMarginBottom;
    // Converts points to millimetres, 72 points being one inch of 25.4 mm. The largest height the
    // bounds allow, 500 points, is about 176 mm and fits the default page; with 100 mm of room a
    // 300 point letter, about 106 mm, is too tall.
    const auto tooTall = [printableMm](double points) { return points * 25.4 / 72.0 > printableMm; };
    if (tooTall(m_npheadhei))
        resetTo(m_npheadhei, 10.5f, "m_npheadhei");
    // This and the two heights below are whole points, so their defaults are ints, unlike the
    // float above.
    if (tooTall(m_TitleHeight))
        resetTo(m_TitleHeight, 20, "m_TitleHeight");
    if (tooTall(m_ScaleFontHeight))
        resetTo(m_ScaleFontHeight, 18, "m_ScaleFontHeight");
    if (tooTall(m_MarkFontHeight))
        resetTo(m_MarkFontHeight, 12, "m_MarkFontHeight");
    // Appended, so names the caller has already collected stay. Without a list the defaults are
    // used all the same, only unreported.
    if (pReset)
        pReset->insert(pReset->end(), reset.begin(), reset.end());
}
