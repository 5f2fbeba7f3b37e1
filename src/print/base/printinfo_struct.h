#pragma once
// The print and curve style record: the look of the curves (pens, points, fonts, colours,
// background, picture format), paper, margins, page numbers, header and footer texts, table
// heads, which tables, columns and curves are output, the curve layout and the report title
// with its list of offered titles.
//
// A plain value type: copying copies every field, the title list by value. A fresh record
// holds the Chinese defaults, so no number is ever uninitialised.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A colour with red in the low byte, green in the second and blue in the third byte.
using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct PrintInfo_Struct {
    PrintInfo_Struct();

    // Chinese defaults; a nonzero flag leaves the two in-situ titles out of the title list.
    // Leaves m_PrintTableTitle untouched.
    void SetChineseDefaults(int bNoInSitu);
    // English defaults. Leaves m_nYSHeadTypeIndex, m_bYSpheadFrame and m_bCurveFrame untouched.
    void SetEnglishDefaults();

    // The report titles the language defaults offer, in order.
    static std::vector<std::string> ChineseTitles(bool bNoInSitu);
    static std::vector<std::string> EnglishTitles();

    // Section "PrintInfo" of the settings file (printinfo_settings.cpp). Loading keeps the
    // fields of missing keys at the values of the missing-key table; a missing report title
    // becomes `strTitleDefault` (the uplift label of the interface language). A value beyond
    // what a page can hold (a letter taller than the room between the margins, a row higher than
    // the paper, margins that leave no room) is damaged: the default is used, and the key is
    // added to `pReset`.
    void SavePrintInfo(const std::string& strPath) const;
    void LoadPrintInfo(const std::string& strPath, const std::string& strTitleDefault,
                       std::vector<std::string>* pReset = nullptr);
    // At most this many report titles are read back.
    static constexpr int kMaxTitles = 1000;

    bool operator==(const PrintInfo_Struct&) const = default;

    float m_WireWidthMax = 0;
    float m_WireWidthMin = 0;
    std::string m_strpheadfont;
    int m_nHeadTypeIndex = 0;
    int m_nXBHeadTypeIndex = 0;
    int m_nQXHeadTypeIndex = 0;
    int m_nYSHeadTypeIndex = 0;
    float m_npheadhei = 0;
    int m_npheadRowledge = 0;
    int m_bpheadUnit = 0;
    int m_bpheadFrame = 0;
    int m_bXBpheadFrame = 0;
    int m_bQXpheadFrame = 0;
    int m_bYSpheadFrame = 0;
    int m_bCurveFrame = 0;
    COLORREF m_ColorJiaWave = 0;
    int m_WireTypeJiaWave = 0;
    float m_WireWidthJiaWave = 0;
    COLORREF m_ColorXieWave = 0;
    int m_WireTypeXieWave = 0;
    float m_WireWidthXieWave = 0;
    COLORREF m_ColorPoint = 0;
    int m_FillPoint = 0;
    float m_DPoint = 0;
    int m_bmp_emf = 0;
    COLORREF m_TitleColor = 0;
    std::string m_TitleFontType;
    int m_TitleHeight = 0;
    COLORREF m_ScaleColor = 0;
    std::string m_ScaleFontType;
    int m_ScaleFontHeight = 0;
    COLORREF m_ScaleLineColor = 0;
    float m_ScaleLineWidth = 0;
    int m_GridView = 0;
    int m_GridNums = 0;
    COLORREF m_MarkFontColor = 0;
    std::string m_MarkFontType;
    int m_MarkFontHeight = 0;
    COLORREF m_MarkLineColor = 0;
    int m_MarkLineType = 0;
    float m_MarkLineWidth = 0;
    int m_MarkSign = 0;
    COLORREF m_BKColor = 0;
    int m_PapleType = 0;
    float m_PapleWidth = 0;
    float m_PapleHeight = 0;
    int m_PapleHorizontal = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    int m_nMarginLeft = 0;
    int m_nMarginRight = 0;
    int m_nRowHeight = 0;
    int m_PagenumPrint = 0;
    int m_PagenumType = 0;
    int m_PagenumPosition = 0;
    int m_PagenumBegin = 0;
    int m_PagenumCount = 0;
    int m_HeadPrint = 0;
    std::string m_HeadStr;
    int m_FootPrint = 0;
    std::string m_FootStr;
    int m_PrintSTotleTable = 0;
    int m_PrintPerClassSettlement = 0;
    int m_PrintT = 0;
    int m_PrintQ = 0;
    int m_PrintLgt = 0;
    int m_PrintLgQ = 0;
    int m_PrintLengthWidthRatio = 0;
    int m_PrintLayout = 0;
    int m_PrintDetailTable = 0;
    int m_PrintDetailTableKongZai = 0;
    int m_PrintDetailTableHeZai = 0;
    int m_PrintDetailTableDetailTime = 0;
    int m_PrintDetailTablePressure = 0;
    int m_PrintDetailTableInterval = 0;
    int m_PrintDetailTableTime = 0;
    int m_PrintDetailTableTotle = 0;
    int m_PrintDetailTableLevel = 0;
    int m_PrintDetailTableRemark = 0;
    int m_PrintTotleTable = 0;
    std::string m_PrintTableTitle;
    std::vector<std::string> m_TitleList;
    int m_PrintLable = 0;
    int m_PrintDetailTableZero = 0;
    std::array<int, 8> m_PrintJackLoad{};
    int m_PrintOriginalTable = 0;
    int m_PrintOriginalTableKongZai = 0;
    int m_PrintOriginalTableHeZai = 0;
    int m_PrintOriginalTableDetailTime = 0;
    int m_PrintOriginalTablePressure = 0;
    int m_PrintOriginalTableNormInterval = 0;
    int m_PrintOriginalTableRealInterval = 0;
    int m_PrintOriginalTableTime = 0;
    int m_PrintOriginalTableTotle = 0;
    int m_PrintOriginalTableLevel = 0;
    int m_PrintOriginalTableRemark = 0;
    int m_pPrintComTable = 0;

private:
    // The fields both languages set to the same value.
    void SetCommonDefaults();
};

// The table choices a horizontal test under the cyclic method is output with, whatever is chosen
// for other tests: the control-load and zero-reading columns on, the load, pressure, settlement and
// notes columns and the raw-data table off, and the interval column exactly when the observation
// time is not shown (the two exclude each other there).
void ForceCyclicTableChoices(PrintInfo_Struct& info);
// Gives back into `info` the choices ForceCyclicTableChoices sets, as `own` holds them: what such a
// test's output forced stays its own and is not taken for the choice of the other tests. The
// observation time is a choice of the test (its box stays open) and is not among them.
void KeepOwnTableChoices(PrintInfo_Struct& info, const PrintInfo_Struct& own);

// The curve choices a horizontal test under any method but the maintained load (1) is output
// with, whatever is chosen for other tests: its curves all on one page (layout 3), the load and
// gradient curves on, the time curves off, the displacement-log-time curve only for a method other
// than the cyclic one (0), and for the cyclic method no level table under the curves.
void ForceCyclicCurveChoices(PrintInfo_Struct& info, int nTestMethod);
// Gives back into `info` the choices ForceCyclicCurveChoices sets for `nTestMethod`, as `own` holds
// them.
void KeepOwnCurveChoices(PrintInfo_Struct& info, const PrintInfo_Struct& own, int nTestMethod);

// The report title a test of the catalogue's type `nType` is output with: the title `info` holds,
// unless it names another type of the catalogue (`typeNames`, in catalogue order), which gives way
// to the title of type `nType` in the title list.
std::string TitleOfTestType(const PrintInfo_Struct& info, const std::vector<std::string>& typeNames, int nType);
