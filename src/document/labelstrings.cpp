/*
 * Keeps the program's label texts in global strings and switches them between Chinese and English.
 * One table ties the address of each global to its texts; ApplyLanguage and ResetToCreationTexts
 * write through it, while TextIn reads the table alone and so does not depend on the language
 * applied. The test-type functions build on an ordered list of eleven of these labels, whose
 * positions serve as type numbers. The wanted language comes from an installed source through
 * UiLanguage; labels change only when a caller passes a language to ApplyLanguage.
 */
#include "document/labelstrings.h"

// These initial texts stand again as the creation column of kLabels. Change both together, or
// ResetToCreationTexts will bring back something other than the text the program started with.
std::string g_strExpPileCompression = "单桩竖向抗压";
std::string g_strExpPileUplift = "单桩竖向抗拔";
std::string g_strExpBoltUplift = "锚杆抗拔";
std::string g_strExpSelfBalanced = "自平衡";
std::string g_strExpComposite = "复合地基";
std::string g_strExpShallowPlate = "浅层平板";
std::string g_strExpDeepPlate = "深层平板";
std::string g_strExpInSituSoil = "原位试验-土层";
std::string g_strExpInSituRock = "原位试验-岩基";
std::string g_strExpRockLoad = "岩基荷载";
std::string g_strExpHorizontal = "水平静载";
// This name and the three after it have no switched texts in kLabels, and they are not in
// ExpTypeLabels either, so ExpTypeFromName does not find them.
std::string g_strExpBoltBasic = "锚杆基本试验";
std::string g_strExpBoltAcceptance = "锚杆验收试验";
std::string g_strExpBoltCreep = "锚杆蠕变试验";
std::string g_strExpMultiCycle = "多级多循环试验";
std::string g_strLoadControl = "控载";
std::string g_strLoading = "加载";
std::string g_strUnloading = "卸载";
std::string g_strObserveTime = "观测时间";
std::string g_strIntervalTime = "间隔时间";
std::string g_strOilPressure = "油压";
std::string g_strLoad = "荷载";
std::string g_strUpward = "向上位移";
std::string g_strUpPull = "上拔";
std::string g_strUpperGauge = "上表位移";
std::string g_strDownward = "向下位移";
std::string g_strSettlement = "沉降";
std::string g_strHorizontalDisp = "水平位移(下表位移)";
std::string g_strPileTop = "桩顶位移";
std::string g_strAverage = "平均";
std::string g_strThisTime = "本次";
std::string g_strTotal = "累计";
std::string g_strThisLevel = "本级";
std::string g_strMaxUpward = "最大向上位移";
std::string g_strMaxRebound = "最大回弹量";
std::string g_strReboundRate = "回弹率";
std::string g_strMost = "最";
std::string g_strMaxDownward = "最大向下位移";
std::string g_strMaxUpPull = "最大上拔量";
std::string g_strMaxSettlement = "最大沉降量";
std::string g_strDuration = "历时";
std::string g_strCycles = "循环数";
std::string g_strAddAllAfter = "以后全加";
std::string g_strInputMultiplier = "请输入要乘的数:";
std::string g_strMultiplyAllAfter = "以后全乘";
// Gains a closing exclamation mark with the first ApplyLanguage, even when that applies Chinese.
std::string g_strInputEmpty = "输入不能为空";
std::string g_strWarning = "警告";
std::string g_strInputTooLong = "输入字符过长，请重新输入!";
std::string g_strInputBadFormat = "输入格式不正确!";
std::string g_strInputZero = "输入不能为0，请重新输入!";
std::string g_strShowLog = "显示日志";
std::string g_strCurve = "曲线";
std::string g_strWarningCaption = "警告";
std::string g_strHint = "提示";
// Reads differently once Chinese has been applied: ApplyLanguage(LANGUAGE_CHINESE) turns it into
// "设计承载力", and ResetToCreationTexts brings this text back. Code that compares the label with a
// fixed Chinese text has to reckon with both.
std::string g_strCapacity = "承载力特征值";
std::string g_strProjectName = "工程名称";
std::string g_strTestCompany = "检测单位";
std::string g_strPileNo = "试桩编号";
std::string g_strPointNo = "试点编号";
std::string g_strPileDiameter = "桩径";
std::string g_strTestDate = "检测日期";
std::string g_strTestStandard = "检测标准";
std::string g_strPileLength = "桩长";
std::string g_strInstrumentNo = "仪器编号";
std::string g_strReplacementRate = "置换率";
std::string g_strPlateArea = "承压板面积";
std::string g_strPlateShape = "承压板形状";
std::string g_strMaxEstimatedLoad = "最大预估荷载";
std::string g_strPressureSensorNo = "压力传感器编号";
std::string g_strOriginalFileNo = "原始档案编号";
std::string g_strDispSensorNo = "位移传感器编号";
std::string g_strJackCount = "千斤顶数量";
std::string g_strJackEquation = "千斤顶合方程";
std::string g_strJackNo = "千斤顶编号";
std::string g_strLoadInterval = "加载读数间隔";
std::string g_strUnloadInterval = "卸载读数间隔";
std::string g_strTestStartTime = "检测开始时间";
std::string g_strSquare = "方形";
std::string g_strCircular = "圆形";
std::string g_strOtherShape = "其它板形";
std::string g_strTable = "表";
std::string g_strSummaryTable = "数据总表";
std::string g_strDetailTable = "数据详表";
std::string g_strSerialNo = "序号";

namespace labels {
namespace {

// One label with its texts. The literals stay untouched while the global string changes, so a text
// can be looked up in either language at any time.
struct LabelText {
    // Address of the global itself; it is also the key by which TextIn finds the entry.
    std::string* label;
    const char* creation;
    const char* chinese; // nullptr: not switched
    // Must be set whenever chinese is, and may be null only together with it: ApplyLanguage and
    // TextIn test chinese alone before they use this pointer.
    const char* english;
};

// A new label needs its global, its extern declaration, an entry here and a higher kLabelCount.
// Too many entries do not compile, but too few leave null entries at the end, which
// ResetToCreationTexts would write through. Blanks at the ends of texts such as "Average " and "
// curve" are part of the label.
const LabelText kLabels[kLabelCount] = {
    {&g_strExpPileCompression, "单桩竖向抗压", "单桩竖向抗压", "Vertical Bearing Capacity of Single Pile"},
    {&g_strExpPileUplift, "单桩竖向抗拔", "单桩竖向抗拔", "Vertical Resistance Capacity of single pile"},
    {&g_strExpBoltUplift, "锚杆抗拔", "锚杆抗拔", "The uplift resistance of rock bolt"},
    {&g_strExpSelfBalanced, "自平衡", "自平衡", "Self-balancing"},
    {&g_strExpComposite, "复合地基", "复合地基", "Composite foundation"},
    {&g_strExpShallowPlate, "浅层平板", "浅层平板", "Shallow plate"},
    {&g_strExpDeepPlate, "深层平板", "深层平板", "Deep plate"},
    {&g_strExpInSituSoil, "原位试验-土层", "原位试验-土层", "In situ test-soil"},
    {&g_strExpInSituRock, "原位试验-岩基", "原位试验-岩基", "In situ test-rock"},
    {&g_strExpRockLoad, "岩基荷载", "岩基荷载", "Rock load"},
    {&g_strExpHorizontal, "水平静载", "水平静载", "Horizontal"}, // one word: a record keeps a type name's first word
    {&g_strExpBoltBasic, "锚杆基本试验", nullptr, nullptr},
    {&g_strExpBoltAcceptance, "锚杆验收试验", nullptr, nullptr},
    {&g_strExpBoltCreep, "锚杆蠕变试验", nullptr, nullptr},
    {&g_strExpMultiCycle, "多级多循环试验", nullptr, nullptr},
    {&g_strLoadControl, "控载", "控载", "Load control"},
    {&g_strLoading, "加载", "加载", "Load"},
    {&g_strUnloading, "卸载", "卸载", "Unload"},
    {&g_strObserveTime, "观测时间", "观测时间", "Observation"},
    {&g_strIntervalTime, "间隔时间", "间隔时间", "Interval time"},
    {&g_strOilPressure, "油压", "油压", "Oil pressure"},
    {&g_strLoad, "荷载", "荷载", "Load"},
    {&g_strUpward, "向上位移", "向上位移", "Upward"},
    {&g_strUpPull, "上拔", "上拔", "Up-pull"},
    {&g_strUpperGauge, "上表位移", "上表位移", "Upper gauge displacement"},
    {&g_strDownward, "向下位移", "向下位移", "Downward"},
    {&g_strSettlement, "沉降", "沉降", "Settlement"},
    {&g_strHorizontalDisp, "水平位移(下表位移)", "水平位移(下表位移)", "Horizontal displacement (lower gauge)"},
    {&g_strPileTop, "桩顶位移", "桩顶位移", "PileTop"},
    {&g_strAverage, "平均", "平均", "Average "},
    {&g_strThisTime, "本次", "本次", "This time"},
    {&g_strTotal, "累计", "累计", "Total"},
    {&g_strThisLevel, "本级", "本级", "This level"},
    {&g_strMaxUpward, "最大向上位移", "最大向上位移", "Maximum upward"},
    {&g_strMaxRebound, "最大回弹量", "最大回弹量", "Maximum resilience"},
    {&g_strReboundRate, "回弹率", "回弹率", "Rebound rate"},
    {&g_strMost, "最", "最", "most"},
    {&g_strMaxDownward, "最大向下位移", "最大向下位移", "Maximum downward"},
    {&g_strMaxUpPull, "最大上拔量", "最大上拔量", "Maximum up-pull"},
    {&g_strMaxSettlement, "最大沉降量", "最大沉降量", "Maximum settlement"},
    {&g_strDuration, "历时", "历时", "Last"},
    {&g_strCycles, "循环数", "循环数", "Cycles "},
    {&g_strAddAllAfter, "以后全加", "以后全加", "Plus all afterwards"},
    {&g_strInputMultiplier, "请输入要乘的数:", "请输入要乘的数:", "Please input the multiply number:"},
    {&g_strMultiplyAllAfter, "以后全乘", "以后全乘", "Multiply all afterwards"},
    {&g_strInputEmpty, "输入不能为空", "输入不能为空!", "Input cannot be blank!"},
    {&g_strWarning, "警告", "警告", "Warning"},
    {&g_strInputTooLong, "输入字符过长，请重新输入!", "输入字符过长，请重新输入!", "Input character is too long, please re-enter!"},
    {&g_strInputBadFormat, "输入格式不正确!", "输入格式不正确!", "Input format is incorrect!"},
    {&g_strInputZero, "输入不能为0，请重新输入!", "输入不能为0，请重新输入!", "Input cannot be 0, please re-enter!"},
    {&g_strShowLog, "显示日志", "显示日志", "Display log"},
    {&g_strCurve, "曲线", "曲线", " curve"},
    {&g_strWarningCaption, "警告", "警告", "Warning"},
    {&g_strHint, "提示", "提示", "Hint"},
    {&g_strCapacity, "承载力特征值", "设计承载力", "Capacity"},
    {&g_strProjectName, "工程名称", "工程名称", "Project Name"},
    {&g_strTestCompany, "检测单位", "检测单位", "Test Company"},
    {&g_strPileNo, "试桩编号", "试桩编号", "Test pile Number"},
    {&g_strPointNo, "试点编号", "试点编号", "Pilot number"},
    {&g_strPileDiameter, "桩径", "桩径", "Pile Diameter"},
    {&g_strTestDate, "检测日期", "检测日期", "Test Date"},
    {&g_strTestStandard, "检测标准", "检测标准", "Testing standard"},
    {&g_strPileLength, "桩长", "桩长", "Pile Length"},
    {&g_strInstrumentNo, "仪器编号", "仪器编号", "Instrument No."},
    {&g_strReplacementRate, "置换率", "置换率", "Replacement rate"},
    {&g_strPlateArea, "承压板面积", "承压板面积", "Bearing Plate Area"},
    {&g_strPlateShape, "承压板形状", "承压板形状", "Bearing Plate Shape"},
    {&g_strMaxEstimatedLoad, "最大预估荷载", "最大预估荷载", "Maximum estimated load"},
    {&g_strPressureSensorNo, "压力传感器编号", "压力传感器编号", "Pressure sensor No."},
    {&g_strOriginalFileNo, "原始档案编号", "原始档案编号", "Original file No."},
    {&g_strDispSensorNo, "位移传感器编号", "位移传感器编号", "Displacement sensor No."},
    {&g_strJackCount, "千斤顶数量", "千斤顶数量", "Number of Jack"},
    {&g_strJackEquation, "千斤顶合方程", "千斤顶合方程", "Jacks equation"},
    {&g_strJackNo, "千斤顶编号", "千斤顶编号", "Jack No."},
    {&g_strLoadInterval, "加载读数间隔", "加载读数间隔", "Load reading interval"},
    {&g_strUnloadInterval, "卸载读数间隔", "卸载读数间隔", "Unload reading interval"},
    {&g_strTestStartTime, "检测开始时间", "检测开始时间", "Test start time"},
    {&g_strSquare, "方形", "方形", "Square"},
    {&g_strCircular, "圆形", "圆形", "Circular"},
    {&g_strOtherShape, "其它板形", "其它板形", "Other plate shapes"},
    {&g_strTable, "表", "表", "Table"},
    {&g_strSummaryTable, "数据总表", "数据总表", "Date Total Table"},
    {&g_strDetailTable, "数据详表", "数据详表", "Date Detail Table"},
    {&g_strSerialNo, "序号", "序号", "No."},
};

// Holds one of the two Language values; starts as Chinese because the globals are created with
// Chinese texts.
int g_nAppliedLanguage = LANGUAGE_CHINESE;

// The function-local static is constructed on first use, so a source can be installed even during
// the static initialization of another source file.
std::function<int()>& LanguageSource() {
    static std::function<int()> source;
    return source;
}

} // namespace

// Any value but 0 counts as English and is recorded as LANGUAGE_ENGLISH: ApplyLanguage(5) makes
// AppliedLanguage return 1. Labels without switched texts are passed over and keep their current
// text.
void ApplyLanguage(int language) {
    const bool english = language != LANGUAGE_CHINESE;
    for (const LabelText& t : kLabels) {
        if (t.chinese)
            *t.label = english ? t.english : t.chinese;
    }
    g_nAppliedLanguage = english ? LANGUAGE_ENGLISH : LANGUAGE_CHINESE;
}

// Not the same as applying Chinese: this also rewrites the four unswitched labels and restores the
// creation texts that differ from the Chinese column. AppliedLanguage reports Chinese after
// either.
void ResetToCreationTexts() {
    for (const LabelText& t : kLabels)
        *t.label = t.creation;
    g_nAppliedLanguage = LANGUAGE_CHINESE;
}

int AppliedLanguage() { return g_nAppliedLanguage; }

// Compares addresses, not texts, because texts repeat: g_strLoading and g_strLoad both read "Load"
// in English. A copy of a label therefore yields an empty string.
std::string TextIn(const std::string* label, int language) {
    for (const LabelText& t : kLabels) {
        if (t.label != label)
            continue;
        if (!t.chinese)
            return t.creation;
        return language == LANGUAGE_CHINESE ? t.chinese : t.english;
    }
    return {};
}

// The order is the type number, from 0 for compression to 10 for horizontal.
// BuildStandardCatalogue picks names by these indices, so moving an entry would give types the
// wrong names. The list holds pointers, so it shows a language switch without being rebuilt.
const std::vector<std::string*>& ExpTypeLabels() {
    static const std::vector<std::string*> types = {
        &g_strExpPileCompression, &g_strExpPileUplift, &g_strExpBoltUplift, &g_strExpSelfBalanced,
        &g_strExpComposite,       &g_strExpShallowPlate, &g_strExpDeepPlate, &g_strExpInSituSoil,
        &g_strExpInSituRock,      &g_strExpRockLoad,   &g_strExpHorizontal,
    };
    return types;
}

// Returns copies, which do not follow a later switch. The document's constructor therefore applies
// the language before it builds its catalogue from these names.
std::vector<std::string> ExpTypeNames() {
    std::vector<std::string> names;
    for (const std::string* label : ExpTypeLabels())
        names.push_back(*label);
    return names;
}

int ExpTypeFromName(const std::string& name) {
    // The current texts go first, since the globals can be written elsewhere and may hold a text
    // that is not in the table.
    const auto& types = ExpTypeLabels();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (*types[i] == name)
            return static_cast<int>(i);
    }
    // Finds a name recorded in the other language: with English applied, "水平静载" matches no current
    // label but matches the Chinese column at index 10. The comparison is exact, so "horizontal"
    // or a name with a trailing blank gives -1.
    for (int language : {LANGUAGE_CHINESE, LANGUAGE_ENGLISH}) {
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (TextIn(types[i], language) == name)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// Replaces any earlier source and leaves the labels as they are until the next ApplyLanguage. An
// empty function makes UiLanguage return Chinese again.
void SetUiLanguageSource(std::function<int()> source) { LanguageSource() = std::move(source); }

// Asks the source at each call and passes its value on unchanged, so the result can differ from
// AppliedLanguage when the setting has changed since the labels were last written.
int UiLanguage() {
    const auto& source = LanguageSource();
    return source ? source() : LANGUAGE_CHINESE;
}

} // namespace labels
