/*
 * Fills the style record with its language defaults, forces and gives back the output choices of
 * horizontal tests, and picks the report title that suits a test type. Both language setters lay
 * down the common values first and then add what differs, and a new record starts out Chinese.
 * Each force function has a partner that copies the same fields back from another record; the two
 * must name the same fields, or a forced choice would stay behind as if it had been chosen. The
 * title lists are looked up by test type, so the order of their entries matters as much as the
 * texts.
 */
#include "print/base/printinfo_struct.h"

#include <algorithm>

PrintInfo_Struct::PrintInfo_Struct() {
    // The flag 0 keeps the in-situ titles, so a new record offers twelve titles; its report title
    // stays empty.
    SetChineseDefaults(0);
}

// Leaving out the in-situ pair moves the later titles up by two: "岩基荷载试验" stands at index 9 in the
// full list and at 7 in the short one. An index is therefore only good for the list it was made
// for.
std::vector<std::string> PrintInfo_Struct::ChineseTitles(bool bNoInSitu) {
    std::vector<std::string> titles{"单桩竖向抗压静载试验", "单桩竖向抗拔静载试验", "锚杆抗拔静载试验",
                                    "自平衡静载试验",       "复合地基载荷试验",     "浅层平板载荷试验",
                                    "深层平板载荷试验"};
    if (!bNoInSitu) {
        titles.emplace_back("原位载荷试验-土层");
        titles.emplace_back("原位载荷试验-岩基");
    }
    titles.emplace_back("岩基荷载试验");
    titles.emplace_back("单桩水平静载试验");
    // Has to stay last: TitleOfTestType skips the last entry of each language list when it looks
    // for known titles.
    titles.emplace_back("添加自定义");
    return titles;
}

// "Custom" closes this list for the same reason as the last Chinese entry.
std::vector<std::string> PrintInfo_Struct::EnglishTitles() {
    return {"Vertical Bearing Capacity of Single Pile Static Test",
            "Vertical Resistance Capacity of single pile Static Test",
            "The uplift resistance of rock bolt Static Test",
            "Self-balancing Static Test",
            "Composite foundation Static Test",
            "Shallow plate Static Test",
            "Deep plate Static Test",
            "In situ test-soil Static Test",
            "In situ test-rock Static Test",
            "Rock load Static Test",
            "Custom"};
}

// A value that differs between the languages belongs in both setters instead. The report title is
// not touched here, because the Chinese setter has to leave it as it is.
void PrintInfo_Struct::SetCommonDefaults() {
    const COLORREF black = MakeColorRef(0, 0, 0);
    const COLORREF blue = MakeColorRef(0, 0, 255);

    m_WireWidthMax = 4.0f;
    m_WireWidthMin = 0.1f;
    m_strpheadfont = "宋体";
    m_nHeadTypeIndex = 0;
    m_nXBHeadTypeIndex = 0;
    m_nQXHeadTypeIndex = 0;
    m_npheadhei = 10.5f;
    m_npheadRowledge = 0;
    m_bpheadUnit = 0;
    m_ColorJiaWave = blue;
    m_WireTypeJiaWave = 0;
    m_WireWidthJiaWave = 0.1f;
    m_ColorXieWave = MakeColorRef(255, 0, 0);
    m_WireTypeXieWave = 0;
    m_WireWidthXieWave = 0.1f;
    m_ColorPoint = blue;
    m_FillPoint = 1;
    m_DPoint = 2.5f;
    m_bmp_emf = 1;
    m_TitleColor = black;
    m_TitleFontType = "宋体";
    m_TitleHeight = 20;
    m_ScaleColor = black;
    m_ScaleFontType = "Times New Roman";
    m_ScaleLineColor = black;
    m_ScaleLineWidth = 0.1f;
    m_GridView = 0;
    m_GridNums = 3;
    m_MarkFontColor = black;
    m_MarkFontType = "Times New Roman";
    m_MarkFontHeight = 12;
    m_MarkLineColor = black;
    m_MarkLineType = 1;
    m_MarkLineWidth = 0.1f;
    m_MarkSign = 0;
    m_BKColor = MakeColorRef(255, 255, 255);
    m_PapleType = 0;
    // Paper, margins, row height and font heights are also written out as fallbacks in
    // LoadPrintInfo and its key table; a new default here does not reach them.
    m_PapleWidth = 210.0f;
    m_PapleHeight = 297.0f;
    m_PapleHorizontal = 0;
    m_nMarginTop = 25;
    m_nMarginBottom = 15;
    m_nMarginLeft = 25;
    m_nMarginRight = 25;
    m_nRowHeight = 6;
    m_PagenumPrint = 1;
    m_PagenumType = 0;
    m_PagenumPosition = 2;
    m_PagenumBegin = 1;
    m_PagenumCount = 0;
    m_HeadPrint = 0;
    m_HeadStr.clear();
    m_FootPrint = 0;
    m_FootStr.clear();
    m_PrintSTotleTable = 1;
    m_PrintPerClassSettlement = 1;
    m_PrintT = 0;
    m_PrintQ = 1;
    m_PrintLgt = 1;
    m_PrintLgQ = 1;
    m_PrintLayout = 3;
    m_PrintDetailTable = 1;
    m_PrintDetailTableKongZai = 1;
    m_PrintDetailTableHeZai = 1;
    m_PrintDetailTableDetailTime = 1;
    m_PrintDetailTablePressure = 1;
    m_PrintDetailTableInterval = 1;
    m_PrintDetailTableTime = 1;
    m_PrintDetailTableTotle = 1;
    m_PrintDetailTableLevel = 1;
    m_PrintDetailTableRemark = 0;
    m_PrintTotleTable = 1;
    m_PrintLable = 0;
    m_PrintDetailTableZero = 1;
    m_PrintOriginalTable = 0;
    m_PrintOriginalTableKongZai = 1;
    m_PrintOriginalTableHeZai = 1;
    m_PrintOriginalTableDetailTime = 1;
    m_PrintOriginalTablePressure = 1;
    m_PrintOriginalTableNormInterval = 0;
    m_PrintOriginalTableRealInterval = 1;
    // Off here, while a settings file without this key loads it as 1; the same holds for
    // m_PrintOriginalTableRemark below.
    m_PrintOriginalTableTime = 0;
    m_PrintOriginalTableTotle = 1;
    m_PrintOriginalTableLevel = 1;
    m_PrintOriginalTableRemark = 0;
    m_pPrintComTable = 0;
}

// The common values go first, so what is set below has the last word.
void PrintInfo_Struct::SetChineseDefaults(int bNoInSitu) {
    SetCommonDefaults();
    m_nYSHeadTypeIndex = 0;
    m_bpheadFrame = 1;
    m_bXBpheadFrame = 1;
    m_bQXpheadFrame = 1;
    m_bYSpheadFrame = 1;
    m_bCurveFrame = 0;
    m_ScaleFontHeight = 18;
    m_PrintLengthWidthRatio = 1;
    m_PrintJackLoad.fill(1);
    m_TitleList = ChineseTitles(bNoInSitu != 0);
}

void PrintInfo_Struct::SetEnglishDefaults() {
    SetCommonDefaults();
    m_bpheadFrame = 0;
    m_bXBpheadFrame = 0;
    m_bQXpheadFrame = 0;
    m_ScaleFontHeight = 15;
    m_PrintLengthWidthRatio = 0;
    m_PrintJackLoad.fill(0);
    m_TitleList = EnglishTitles();
    // Needs the list filled on the line before; the title becomes the one for index 0.
    m_PrintTableTitle = m_TitleList.front();
}

void ForceCyclicTableChoices(PrintInfo_Struct& info) {
    info.m_PrintDetailTableKongZai = 1;
    info.m_PrintDetailTableZero = 1;
    info.m_PrintDetailTableHeZai = info.m_PrintDetailTablePressure = info.m_PrintDetailTableTotle = 0;
    info.m_PrintDetailTableTime = info.m_PrintDetailTableLevel = info.m_PrintDetailTableRemark = 0;
    info.m_PrintOriginalTable = 0;
    // Reads the observation time without changing it: a value of 1 gives interval 0, anything else
    // gives interval 1, so exactly one of the two columns is on.
    info.m_PrintDetailTableInterval = info.m_PrintDetailTableDetailTime != 1 ? 1 : 0;
}

// `own` has to hold the choices from before the forcing; the ten fields copied are the ten that
// ForceCyclicTableChoices sets.
void KeepOwnTableChoices(PrintInfo_Struct& info, const PrintInfo_Struct& own) {
    info.m_PrintDetailTableKongZai = own.m_PrintDetailTableKongZai;
    info.m_PrintDetailTableZero = own.m_PrintDetailTableZero;
    info.m_PrintDetailTableHeZai = own.m_PrintDetailTableHeZai;
    info.m_PrintDetailTablePressure = own.m_PrintDetailTablePressure;
    info.m_PrintDetailTableTotle = own.m_PrintDetailTableTotle;
    info.m_PrintDetailTableTime = own.m_PrintDetailTableTime;
    info.m_PrintDetailTableLevel = own.m_PrintDetailTableLevel;
    info.m_PrintDetailTableRemark = own.m_PrintDetailTableRemark;
    info.m_PrintOriginalTable = own.m_PrintOriginalTable;
    info.m_PrintDetailTableInterval = own.m_PrintDetailTableInterval;
}

void ForceCyclicCurveChoices(PrintInfo_Struct& info, int nTestMethod) {
    info.m_PrintLayout = 3;
    info.m_PrintQ = info.m_PrintLgQ = 1;
    info.m_PrintLgt = nTestMethod != 0 ? 1 : 0;
    info.m_PrintT = 0;
    // For other methods these two keep what they hold, which is why KeepOwnCurveChoices copies
    // them under the same condition.
    if (nTestMethod == 0)
        info.m_PrintSTotleTable = info.m_PrintPerClassSettlement = 0;
}

void KeepOwnCurveChoices(PrintInfo_Struct& info, const PrintInfo_Struct& own, int nTestMethod) {
    info.m_PrintLayout = own.m_PrintLayout;
    info.m_PrintQ = own.m_PrintQ;
    info.m_PrintLgQ = own.m_PrintLgQ;
    info.m_PrintLgt = own.m_PrintLgt;
    info.m_PrintT = own.m_PrintT;
    // Method 0 alone had these forced; for another method `info` may carry a real choice that
    // copying would overwrite.
    if (nTestMethod == 0) {
        info.m_PrintSTotleTable = own.m_PrintSTotleTable;
        info.m_PrintPerClassSettlement = own.m_PrintPerClassSettlement;
    }
}

std::string TitleOfTestType(const PrintInfo_Struct& info, const std::vector<std::string>& typeNames, int nType) {
    const std::string& title = info.m_PrintTableTitle;
    // A type outside the catalogue leaves the title alone and also guards the index into typeNames
    // below.
    if (nType < 0 || nType >= static_cast<int>(typeNames.size()))
        return title;
    // The empty text has to be ruled out, since find reports it at position 0 of any string and
    // each title would seem to name that type.
    auto holds = [&title](const std::string& text) { return !text.empty() && title.find(text) != std::string::npos; };
    // The title list can be shorter than the catalogue, so it gets its own range check.
    const bool listed = nType < static_cast<int>(info.m_TitleList.size());
    // Containing the name is enough, so a title with words added around its own type's name is
    // kept as written.
    if (holds(typeNames[nType]) || (listed && holds(info.m_TitleList[nType])))
        return title;
    // A type is named by its catalogue name or by its report title of either language: the
    // in-situ titles (原位载荷试验-岩基) do not hold their type's name (原位试验-岩基), and a
    // one-decimal document's title list does not hold them at all.
    bool other = std::any_of(typeNames.begin(), typeNames.end(), holds);
    for (const std::vector<std::string>& titles :
         {PrintInfo_Struct::ChineseTitles(false), PrintInfo_Struct::EnglishTitles()})
        // the last entry asks for a title of the user's own
        other = other || std::any_of(titles.begin(), titles.end() - 1, holds);
    // With the full Chinese list and type 1, the title "单桩竖向抗压静载试验" is known as that of type 0 and
    // gives way to "单桩竖向抗拔静载试验". A title that names no known type, or an empty one, is kept, as is
    // any title when the list has no entry for the type.
    return other && listed ? info.m_TitleList[nType] : title;
}
