#pragma once
// The program-wide label strings: test-type names, column and head captions, a few input
// messages and captions. They are created with their Chinese texts; every document's
// construction gives 80 of them the texts of the interface language, and four test-type names
// keep their Chinese text in both languages. Read by every thread, written on the UI thread.
#include <functional>
#include <string>
#include <vector>

extern std::string g_strExpPileCompression;
extern std::string g_strExpPileUplift;
extern std::string g_strExpBoltUplift;
extern std::string g_strExpSelfBalanced;
extern std::string g_strExpComposite;
extern std::string g_strExpShallowPlate;
extern std::string g_strExpDeepPlate;
extern std::string g_strExpInSituSoil;
extern std::string g_strExpInSituRock;
extern std::string g_strExpRockLoad;
extern std::string g_strExpHorizontal;
extern std::string g_strExpBoltBasic;
extern std::string g_strExpBoltAcceptance;
extern std::string g_strExpBoltCreep;
extern std::string g_strExpMultiCycle;
extern std::string g_strLoadControl;
extern std::string g_strLoading;
extern std::string g_strUnloading;
extern std::string g_strObserveTime;
extern std::string g_strIntervalTime;
extern std::string g_strOilPressure;
extern std::string g_strLoad;
extern std::string g_strUpward;
extern std::string g_strUpPull;
extern std::string g_strUpperGauge;
extern std::string g_strDownward;
extern std::string g_strSettlement;
extern std::string g_strHorizontalDisp;
extern std::string g_strPileTop;
extern std::string g_strAverage;
extern std::string g_strThisTime;
extern std::string g_strTotal;
extern std::string g_strThisLevel;
extern std::string g_strMaxUpward;
extern std::string g_strMaxRebound;
extern std::string g_strReboundRate;
extern std::string g_strMost;
extern std::string g_strMaxDownward;
extern std::string g_strMaxUpPull;
extern std::string g_strMaxSettlement;
extern std::string g_strDuration;
extern std::string g_strCycles;
extern std::string g_strAddAllAfter;
extern std::string g_strInputMultiplier;
extern std::string g_strMultiplyAllAfter;
extern std::string g_strInputEmpty;
extern std::string g_strWarning;
extern std::string g_strInputTooLong;
extern std::string g_strInputBadFormat;
extern std::string g_strInputZero;
extern std::string g_strShowLog;
extern std::string g_strCurve;
extern std::string g_strWarningCaption;
extern std::string g_strHint;
extern std::string g_strCapacity;
extern std::string g_strProjectName;
extern std::string g_strTestCompany;
extern std::string g_strPileNo;
extern std::string g_strPointNo;
extern std::string g_strPileDiameter;
extern std::string g_strTestDate;
extern std::string g_strTestStandard;
extern std::string g_strPileLength;
extern std::string g_strInstrumentNo;
extern std::string g_strReplacementRate;
extern std::string g_strPlateArea;
extern std::string g_strPlateShape;
extern std::string g_strMaxEstimatedLoad;
extern std::string g_strPressureSensorNo;
extern std::string g_strOriginalFileNo;
extern std::string g_strDispSensorNo;
extern std::string g_strJackCount;
extern std::string g_strJackEquation;
extern std::string g_strJackNo;
extern std::string g_strLoadInterval;
extern std::string g_strUnloadInterval;
extern std::string g_strTestStartTime;
extern std::string g_strSquare;
extern std::string g_strCircular;
extern std::string g_strOtherShape;
extern std::string g_strTable;
extern std::string g_strSummaryTable;
extern std::string g_strDetailTable;
extern std::string g_strSerialNo;

namespace labels {

enum Language { LANGUAGE_CHINESE = 0, LANGUAGE_ENGLISH = 1 };

inline constexpr int kLabelCount = 84;

// Gives the switched labels the texts of `language` (0 Chinese, anything else English).
void ApplyLanguage(int language);
// Puts every label back to its creation text.
void ResetToCreationTexts();
// The language last applied; Chinese before any.
int AppliedLanguage();

// Text of a label in a language: the creation text for a label that is not switched; empty
// for a string that is not a label.
std::string TextIn(const std::string* label, int language);

// The eleven test-type labels indexed by ExpType.
const std::vector<std::string*>& ExpTypeLabels();
// Current texts of the eleven test-type labels, indexed by ExpType.
std::vector<std::string> ExpTypeNames();
// ExpType whose label reads `name` in the current or the other interface language; -1 when
// no test type has that name.
int ExpTypeFromName(const std::string& name);

// The interface language comes from the application's setting; the application installs the
// source, and until it does the language is Chinese.
void SetUiLanguageSource(std::function<int()> source);
int UiLanguage();

} // namespace labels
