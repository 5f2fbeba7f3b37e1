// The document's table heads: the catalogue of head keys, the built-in layouts, the preparation
// before every print and export, and the head files in the program folder.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/paths.h"
#include "print/base/headfile.h"

#include <cstdio>

namespace {

// The format must consume exactly one double, as "%.2fm" does. Text beyond 127 characters is cut
// off by snprintf rather than overrunning the buffer.
std::string Format(const char* fmt, double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Items and flagged cells pair up one to one, so both lists must describe the same number of
// entries. The short rows flag 2 + 3 = 5 cells for 5 items, and the long rows flag 2 + 3 + 3 + 2 +
// 1 + 2 + 1 + 1 + 1 = 16 cells for 16 items.
struct DefaultLayout {
    // These are indexes into the order of the add() calls in BuildHeadCatalogue: 0 is the project
    // name, 2 the pile number, 6 the test date. Inserting or moving an add() call there shifts the
    // meaning of these numbers.
    std::vector<int> items;             // catalogue positions in item order
    std::vector<std::vector<int>> rows; // flagged cells of each row
};

// There is no range check here, so n must be 0 to 3; SetDefaultHead tests it before calling. Even
// layouts are for pile tests and odd ones for the others, with 0 and 1 short, 2 and 3 long.
const DefaultLayout& Layout(int n) {
    static const std::vector<std::vector<int>> shortRows = {{0, 1}, {0, 1, 2}};
    static const std::vector<std::vector<int>> longRows = {{0, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1}, {0},
                                                           {0, 1}, {0},       {0},       {0}};
    static const DefaultLayout layouts[4] = {
        {{0, 2, 6, 8, 4}, shortRows},
        {{0, 3, 6, 10, 11}, shortRows},
        {{0, 2, 8, 4, 6, 7, 13, 9, 14, 15, 16, 17, 18, 19, 20, 21}, longRows},
        {{0, 3, 11, 12, 6, 7, 13, 9, 14, 15, 16, 17, 18, 19, 20, 21}, longRows},
    };
    return layouts[n];
}

// Both message arrays are indexed by head kind, in the same order as GetHead: 0 summary, 1 detail,
// 2 curve, 3 raw.
const char* const kNoHeadZh[4] = {
    "您选择的是自定义表头模式，请先自定义一个总表表头!",
    "您选择的是自定义表头模式，请先自定义一个详表表头!",
    "您选择的是自定义表头模式，请先自定义一个曲线表头!",
    "您选择的是自定义表头模式，请先自定义一个原始表表头!",
};
const char* const kNoHeadEn[4] = {
    "You choose the custom header mode. Please customize a Total table header!",
    "You choose the custom header mode. Please customize a Detail table header first!",
    "You choose the custom header mode. Please customize a Curve table header first!",
    "You choose the custom header mode. Please customize a Original table header first!",
};

} // namespace

// One set of hooks is shared by all documents. It is handed out by reference, so a hook assigned
// through it takes effect at the next PrepareTableHeads of whichever document runs it.
CQEL_VZIVDoc::HeadHooks& CQEL_VZIVDoc::GetHeadHooks() {
    static HeadHooks hooks;
    return hooks;
}

// Kind 0 and any value outside 1 to 3 give the summary head, so a wrong kind silently reads or
// changes that one.
TableHead_Struct& CQEL_VZIVDoc::GetHead(int nKind) {
    switch (nKind) {
    case 1:
        return m_HeadXB;
    case 2:
        return m_HeadQX;
    case 3:
        return m_HeadYS;
    default:
        return m_HeadZB;
    }
}

std::string CQEL_VZIVDoc::GetProgramDir() {
    return platform::paths::ProgramDir();
}

// Fills two parallel lists in which keys[i] belongs to values[i]. An entry is added even when its
// value is empty, because the default layouts find entries by position. The editor variant differs
// in the rounding hair, the key of the bearing capacity and the wording of the plate shape; the
// order is the same in both.
void CQEL_VZIVDoc::BuildHeadCatalogue(std::vector<std::string>& keys, std::vector<std::string>& values,
                                      bool bEditorList) const {
    const bool bEnglish = labels::UiLanguage() == 1;
    const CInitSetDlg& init = m_InitSetDlg;
    // The hair lifts values just under a rounding boundary: a length of 9.99496 prints as "9.99m"
    // by itself, but 9.99496 + 0.000052 = 9.995012 prints as "10.00m". It is applied to pile
    // length, plate area and maximum load.
    const CDataSetDlg& scheme = m_DataSetDlg;
    // The catalogue rounds the printed values up by a hair; the editor shows the stored floats.
    const double hair = bEditorList ? 0.0 : 0.000052;
    keys.clear();
    values.clear();
    auto add = [&](const std::string& key, const std::string& value) {
        keys.push_back(key);
        values.push_back(value);
    };
    const std::string date = platform::OleDateTime(init.m_Time).Format("%Y-%m-%d");

    add(g_strProjectName, init.m_strProjectName);
    add(g_strTestCompany, init.m_strTestCompany);
    add(g_strPileNo, init.m_strPileNo);
    // The point number has no source of its own: it repeats the pile number under another key, so
    // pile layouts can pick position 2 and the others position 3.
    add(g_strPointNo, init.m_strPileNo);
    add(g_strPileDiameter, Format("%.0fmm", init.m_fPegPathway));
    {
        // Typed and kept in the test's unit (kPa on a plate test): shown as it is.
        const double capacity = init.m_fCarryCapacity;
        std::string text = Format(m_nVZ6Mode == 1 ? "%.1f" : "%.0f", capacity);
        text += init.m_nKp == 1 ? "kPa" : "kN";
        const std::string key =
            bEditorList ? (bEnglish ? "Design Bearing Capacity" : "承载力特征值") : g_strCapacity;
        add(key, text);
    }
    add(g_strTestDate, date);
    {
        // Both the test type and the scheme's standard index are checked against the loaded lists.
        // If either is out of range the value stays empty, but the key is still added so later
        // positions do not shift.
        std::string standard;
        const int type = init.m_nExpType, s = scheme.m_nStandard;
        if (type >= 0 && type < static_cast<int>(m_ExpList.size()) && s >= 0 &&
            s < static_cast<int>(m_ExpList[type].m_GuiFanList.size()))
            standard = m_ExpList[type].m_GuiFanList[s].m_strCode;
        add(g_strTestStandard, standard);
    }
    add(g_strPileLength, Format("%.2fm", init.m_fPegLength + hair));
    add(g_strInstrumentNo, init.m_strDeviceNum);
    add(g_strReplacementRate, "");
    add(g_strPlateArea, Format("%.2fm²", init.m_fBoardArea + hair));
    {
        // The diameter field doubles as a shape code, compared with a small tolerance because it
        // is a float. A value of 1 means circular, 2 another shape, and anything else, such as 0
        // or 800, falls to square.
        const float code = init.m_fPegPathway;
        int shape = 0;
        if (code > 1.0f - 0.00001f && code < 1.0f + 0.00001f)
            shape = 1;
        else if (code > 2.0f - 0.00001f && code < 2.0f + 0.00001f)
            shape = 2;
        std::string text;
        if (bEditorList) {
            static const char* const zh[3] = {"方形", "圆形", "其他板形"};
            static const char* const en[3] = {"square", "circular", "Other plate shapes"};
            text = bEnglish ? en[shape] : zh[shape];
        } else {
            text = shape == 1 ? g_strCircular : shape == 2 ? g_strOtherShape : g_strSquare;
        }
        add(g_strPlateShape, text);
    }
    // The scheme keeps the jack load (kN): a plate test states it as the pressure on the plate.
    const double maxLoad =
        init.m_nKp == 1 && init.m_fBoardArea > 0.0f ? scheme.m_fMaxLoad / init.m_fBoardArea : scheme.m_fMaxLoad;
    add(g_strMaxEstimatedLoad, Format(init.m_nKp == 1 ? "%.2fKPa" : "%.2fKN", maxLoad + hair));
    add(g_strPressureSensorNo, init.m_strStressSensorNum);
    add(g_strOriginalFileNo, m_strOriginalFileNo);
    add(g_strDispSensorNo, init.m_strDisplaceSensorNum);
    add(g_strJackCount, std::to_string(scheme.m_ConversionDlg.m_iqiannumber));
    {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Y(MPa)=(%.4f)*X(KN)+(%.4f)MPa",
                      static_cast<double>(scheme.m_ConversionDlg.m_fA),
                      static_cast<double>(scheme.m_ConversionDlg.m_fB));
        add(g_strJackEquation, buf);
    }
    add(g_strJackNo, init.m_strJackNum);
    // The array parameter is really a pointer, so the caller must pass at least nine entries. Nine
    // 32-bit numbers of up to 11 characters, the commas and the suffix come to 112 characters,
    // which fits the buffer.
    auto intervals = [](const int32_t t[9]) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d,%d(min)", t[0], t[1], t[2], t[3], t[4], t[5],
                      t[6], t[7], t[8]);
        return std::string(buf);
    };
    add(g_strLoadInterval, intervals(scheme.m_nLoadTime));
    add(g_strUnloadInterval, intervals(scheme.m_nUnloadTime));
    add(g_strTestStartTime, date + " " + init.m_strStartTime);
}

// Copies keys and values out of the current catalogue, so the catalogue must be filled first and
// later changes to it do not reach the head. A layout number outside 0 to 3 leaves the head empty.
void CQEL_VZIVDoc::SetDefaultHead(TableHead_Struct& head, int nLayout) {
    head.m_Keys.clear();
    head.m_Values.clear();
    tablehead::ClearLayout(head.m_Layout);
    if (nLayout < 0 || nLayout > 3)
        return;
    const DefaultLayout& layout = Layout(nLayout);
    for (int pos : layout.items) {
        // A catalogue filled by a hook may be shorter than the built-in one. Missing positions
        // then become empty strings instead of being skipped, which keeps the following items in
        // their cells.
        const bool have = pos < static_cast<int>(m_HeadItemKeys.size());
        head.m_Keys.push_back(have ? m_HeadItemKeys[pos] : std::string());
        head.m_Values.push_back(pos < static_cast<int>(m_HeadItemValues.size()) ? m_HeadItemValues[pos]
                                                                                : std::string());
    }
    for (std::size_t r = 0; r < layout.rows.size(); ++r)
        for (int c : layout.rows[r])
            head.m_Layout[r][c] = 1;
    // Column 3 holds the number of flagged cells in the row: a row with cells 0 and 1 gets 2, and
    // unused rows get 0. It must be recomputed whenever the flags change.
    for (int r = 0; r < 10; ++r)
        head.m_Layout[r][3] = head.m_Layout[r][0] + head.m_Layout[r][1] + head.m_Layout[r][2];
}

// The order matters: the catalogue and m_bPileHead are inputs to the default heads built at the
// end. A buildInitialInfo hook replaces the built-in catalogue entirely and runs before
// m_bPileHead is refreshed. The chain stops at the first kind that fails, so at most one
// missing-head message appears and the later kinds are left unprepared.
bool CQEL_VZIVDoc::PrepareTableHeads() {
    if (const auto& build = GetHeadHooks().buildInitialInfo)
        build(*this);
    else
        BuildHeadCatalogue(m_HeadItemKeys, m_HeadItemValues, false);
    m_bPileHead = IsPileTest() ? 1 : 0;
    return PrepareSummaryHead() && PrepareDetailHead() && PrepareCurveHead() && PrepareRawHead();
}

namespace {
// Without a headTypes hook each kind has type 0, the short default. The hook receives all four
// slots, and those it does not set stay 0.
int HeadType(CQEL_VZIVDoc& doc, int nKind) {
    int types[4] = {0, 0, 0, 0};
    if (const auto& hook = CQEL_VZIVDoc::GetHeadHooks().headTypes)
        hook(doc, types);
    return types[nKind];
}
} // namespace

// Types 0 and 1 rebuild a default head on every call, discarding what the head held. A negative
// type leaves the head untouched. Any higher type is a custom head: the one in memory wins and is
// written to disk, otherwise the saved file is tried, and only if that also fails is the user told
// and false returned.
static bool PrepareKind(CQEL_VZIVDoc& doc, int nKind) {
    TableHead_Struct& head = doc.GetHead(nKind);
    const int t = HeadType(doc, nKind);
    if (t == 0 || t == 1) {
        // Type 1 on a test that is not a pile test gives 2 + 1 = 3, the long layout with point
        // number, plate area and plate shape.
        doc.SetDefaultHead(head, (t == 0 ? 0 : 2) + (doc.m_bPileHead ? 0 : 1));
        return true;
    }
    if (t < 0)
        return true;
    if (!head.m_Keys.empty()) {
        doc.SaveUsedHead(nKind);
        return true;
    }
    if (doc.LoadUsedHead(nKind))
        return true;
    const bool bEnglish = labels::UiLanguage() == 1;
    platform::ShowMessageBox(bEnglish ? kNoHeadEn[nKind] : kNoHeadZh[nKind], g_strWarningCaption,
                             MB_ICONINFORMATION);
    return false;
}

bool CQEL_VZIVDoc::PrepareSummaryHead() {
    return PrepareKind(*this, 0);
}
bool CQEL_VZIVDoc::PrepareDetailHead() {
    return PrepareKind(*this, 1);
}
bool CQEL_VZIVDoc::PrepareCurveHead() {
    return PrepareKind(*this, 2);
}
bool CQEL_VZIVDoc::PrepareRawHead() {
    return PrepareKind(*this, 3);
}

// ---- Head files ----

void CQEL_VZIVDoc::SaveUsedHead(int nKind) {
    const std::string path = GetProgramDir() + headfile::UsedHeadFileName(nKind);
    const TableHead_Struct& head = GetHead(nKind);
    if (head.m_Keys.empty())
        RemoveFileIfExists(path);
    else
        WriteUsedHeadFile(path, head);
}

bool CQEL_VZIVDoc::LoadUsedHead(int nKind) {
    return ReadUsedHeadFile(GetProgramDir() + headfile::UsedHeadFileName(nKind), GetHead(nKind));
}

// Unlike SaveUsedHead, this writes the file even when the head has no keys and never removes it.
void CQEL_VZIVDoc::SaveHeadModes(int nKind) {
    WriteHeadModesFile(GetProgramDir() + headfile::HeadModesFileName(nKind), GetHead(nKind));
}

bool CQEL_VZIVDoc::LoadHeadModes(int nKind) {
    return ReadHeadModesFile(GetProgramDir() + headfile::HeadModesFileName(nKind), GetHead(nKind));
}

void CQEL_VZIVDoc::SaveUsedHeadZB() {
    SaveUsedHead(0);
}
void CQEL_VZIVDoc::SaveUsedHeadXB() {
    SaveUsedHead(1);
}
void CQEL_VZIVDoc::SaveUsedHeadQX() {
    SaveUsedHead(2);
}
void CQEL_VZIVDoc::SaveUsedHeadYS() {
    SaveUsedHead(3);
}
bool CQEL_VZIVDoc::LoadUsedHeadZB() {
    return LoadUsedHead(0);
}
bool CQEL_VZIVDoc::LoadUsedHeadXB() {
    return LoadUsedHead(1);
}
bool CQEL_VZIVDoc::LoadUsedHeadQX() {
    return LoadUsedHead(2);
}
bool CQEL_VZIVDoc::LoadUsedHeadYS() {
    return LoadUsedHead(3);
}
void CQEL_VZIVDoc::SaveHeadModesZB() {
    SaveHeadModes(0);
}
void CQEL_VZIVDoc::SaveHeadModesXB() {
    SaveHeadModes(1);
}
void CQEL_VZIVDoc::SaveHeadModesQX() {
    SaveHeadModes(2);
}
void CQEL_VZIVDoc::SaveHeadModesYS() {
    SaveHeadModes(3);
}
bool CQEL_VZIVDoc::LoadHeadModesZB() {
    return LoadHeadModes(0);
}
bool CQEL_VZIVDoc::LoadHeadModesXB() {
    return LoadHeadModes(1);
}
bool CQEL_VZIVDoc::LoadHeadModesQX() {
    return LoadHeadModes(2);
}
bool CQEL_VZIVDoc::LoadHeadModesYS() {
    return LoadHeadModes(3);
}

// The head is taken by value, so writing works on a copy and the document's own head stays as it
// was. The read counterparts take a reference because they fill the caller's head.
void CQEL_VZIVDoc::WriteUsedHeadFile(const std::string& strPath, TableHead_Struct head) {
    headfile::WriteUsedHead(strPath, head);
}

bool CQEL_VZIVDoc::ReadUsedHeadFile(const std::string& strPath, TableHead_Struct& head) {
    return headfile::ReadUsedHead(strPath, head);
}

void CQEL_VZIVDoc::WriteHeadModesFile(const std::string& strPath, TableHead_Struct head) {
    headfile::WriteHeadModes(strPath, head);
}

bool CQEL_VZIVDoc::ReadHeadModesFile(const std::string& strPath, TableHead_Struct& head) {
    return headfile::ReadHeadModes(strPath, head);
}

void CQEL_VZIVDoc::RemoveFileIfExists(const std::string& strPath) {
    headfile::RemoveFileIfExists(strPath);
}
