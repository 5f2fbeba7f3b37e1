/*
 * Checks the loading-scheme dialog from its level arithmetic up to its windows: the load and
 * unload series, the settings file, the keypad limits, the wizard page's check, the dialog
 * templates and the reopening of a saved plan. Tests without a window call the rules on a bare
 * dialog object; the others create the dialog or run it modally, then write edits and send
 * notifications so that the handlers run as they would for an operator. Modal boxes and dialogs
 * take their answers from a queue in ScriptedAnswers, so an answer has to be pushed before the
 * action that opens one. The same class keeps a log of what was shown, which the tests read back
 * for the message texts. Load and unload arrays end at the first -1, which the edits show as empty
 * text.
 */
#include "document/qel_vzivdoc.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "record/loadlevels.h"
#include "setup/datasetdlg.h"
#include "setup/setupui.h"
#include "setup/standardcatalogue.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <set>

using platform::ScriptedAnswers;

namespace {

// Message boxes logged since the last Reset, oldest first, with modal dialogs left out. Tests
// index the list with value(i), which yields an empty string past the end, so a box that failed to
// appear shows up as a text mismatch and not as an out-of-range access.
QStringList BoxTexts() {
    QStringList texts;
    for (const auto& s : ScriptedAnswers::Log())
        if (!s.isDialog)
            texts << s.text;
    return texts;
}

// Copies the first n slots so that a whole series, its closing -1 included, compares in one
// expectation. The array's size is unknown here, so n must stay within it.
std::vector<float> Levels(const float* v, int n) {
    return std::vector<float>(v, v + n);
}

// Hooks of the shell that a test installs, removed afterwards.
class SchemeTest : public testing::Test {
protected:
    // Runs also after a failed ASSERT. The number pad a test installs may hold references to that
    // test's locals, so leaving it in place would let a later test call into a dead stack frame.
    void TearDown() override {
        setupui::SetSoftKeyboardSource({});
        setupui::SetNumPad({});
    }
};

// Position of a standard in the experiment's list. Callers look it up by code and do not write an
// index down, and must check for a negative result before using it.
int IndexOf(const CExp& e, const std::string& code) {
    return catalogue::FindStandard(e, code);
}

} // namespace

// The defaults give a maximum of 1000 in ten levels, so a step of 100. The first load of 200
// stands for the first two steps, which leaves nine levels: 200, 300 and so on to 1000. Unloading
// goes down in five steps of 200 and ends at 0.
TEST(SchemeLevels, EqualIncreasingAndUnloadRules) {
    CDataSetDlg s;
    s.BuildLoadSeries();
    s.BuildUnloadSeries();
    EXPECT_EQ(Levels(s.m_fCustomLoad, 10),
              (std::vector<float>{200, 300, 400, 500, 600, 700, 800, 900, 1000, -1}));
    EXPECT_EQ(Levels(s.m_fCustomUnload, 6), (std::vector<float>{800, 600, 400, 200, 0, -1}));

    s.m_nLoadGread = 5;
    s.BuildIncreasingSeries();
    // The gaps grow in proportion to their number: the 800 above the first load is split into 1 +
    // 2 + 3 + 4 = 10 parts of 80, giving gaps of 80, 160, 240 and 320.
    EXPECT_EQ(Levels(s.m_fCustomLoad, 6), (std::vector<float>{200, 280, 440, 680, 1000, -1}));
    // The last slot is looked at as well, since the -1 filling must reach the end of the array and
    // not stop just behind the new series.
    EXPECT_EQ(s.m_fCustomLoad[19], -1.0f);

    // With one level there are no gaps, so the sum of parts is 0; the first load of 200 gives way
    // to the maximum.
    s.m_nLoadGread = 1; // one level: the maximum, no division by zero
    s.BuildIncreasingSeries();
    EXPECT_EQ(Levels(s.m_fCustomLoad, 2), (std::vector<float>{1000, -1}));
}

// Saves a changed scheme, reads the file as raw text to pin key order and number format, then
// loads it into a new object. A second file with three keys shows what missing and malformed
// values become.
TEST(SchemeSettings, DataInfoOrderFormatAndDefaults) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("QEL_VZIVINFO1.ini").toStdString();
    CDataSetDlg s;
    s.m_fStressShield = 0.5f;
    s.m_fMaxLoad = 2400;
    s.m_nLoadTime[8] = 30;
    s.m_nUnloadTime[0] = 15;
    s.m_bInXiangdao = 1;
    s.m_CheckP = 1;
    s.sendType = 3;
    s.m_ConversionDlg.m_nMethod = 2;
    s.SaveToIni(path);

    // The file is read as plain lines and not through the profile functions, because a lookup by
    // key would hide both the order of the keys and the way the numbers are written.
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::string> keys;
    std::string section;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming removes a carriage return left by the split at the line feed; with it the exact
        // comparisons below would fail.
        const QByteArray line = raw.trimmed();
        // A header switches the current section and is not itself counted. After the loop the
        // variable holds the last header in the file, which is what the check for the conversion
        // section relies on.
        if (line.startsWith('['))
            section = line.toStdString();
        else if (section == "[DataInfo]" && line.contains('='))
            keys.push_back(line.toStdString());
    }
    // The 47 keys of the scheme, then the pressure-sensor coefficient it settled on.
    ASSERT_EQ(keys.size(), 48u);
    EXPECT_EQ(keys[0], "m_nPerUnloadTime=60");
    // Floats are written with eight decimals, which hides the binary rounding: 0.1f is really
    // 0.10000000149.
    EXPECT_EQ(keys[6], "m_fStopSubside=0.10000000");
    EXPECT_EQ(keys[17], "m_fMaxLoad=2400.00000000");
    EXPECT_EQ(keys[20], "m_nLoadTime0=0");
    EXPECT_EQ(keys[28], "m_nLoadTime8=30");
    EXPECT_EQ(keys[29], "m_nUnloadTime0=15");
    EXPECT_EQ(keys[46], "m_iMultiCycle=1");
    EXPECT_EQ(keys[47], "m_fPressureCoef=0.07025680");
    EXPECT_EQ(section, "[ConversionInfo]"); // the conversion follows

    // A newly built object, so the changed values can have come only from the file. 0.5 and 2400
    // are exact in binary and compare with plain equality; 0.1 is compared with a float tolerance.
    CDataSetDlg back;
    back.LoadFromIni(path);
    EXPECT_EQ(back.m_fStressShield, 0.5f);
    EXPECT_EQ(back.m_fMaxLoad, 2400.0f);
    EXPECT_FLOAT_EQ(back.m_fStopSubside, 0.1f);
    EXPECT_EQ(back.m_nDecideShiJian, 60);
    EXPECT_EQ(back.m_nDecideTime, 2);
    EXPECT_EQ(back.m_nLoadTime[8], 30);
    EXPECT_EQ(back.m_nUnloadTime[0], 15);
    EXPECT_EQ(back.m_bInXiangdao, 1);
    EXPECT_EQ(back.sendType, 3);
    EXPECT_EQ(back.m_ConversionDlg.m_nMethod, 2);

    // Missing keys: the read defaults, which differ from the constructor's; a 2 as m_CheckP reads 0.
    const std::string sparse = dir.filePath("sparse.ini").toStdString();
    // Three keys only. The count is valid, the flag is outside 0 and 1, and the maximum is not a
    // number, which reads as 0 and not as the constructor's 1000.
    platform::WritePrivateProfileString("DataInfo", "m_nLoadGread", "12", sparse);
    platform::WritePrivateProfileString("DataInfo", "m_CheckP", "2", sparse);
    platform::WritePrivateProfileString("DataInfo", "m_fMaxLoad", "abc", sparse);
    CDataSetDlg read;
    read.LoadFromIni(sparse);
    EXPECT_EQ(read.m_nLoadGread, 12);
    EXPECT_EQ(read.m_CheckTime, 0);
    EXPECT_EQ(read.m_CheckP, 0);
    EXPECT_EQ(read.m_iSingleCycle, 5);
    // The save above wrote 1 for this key from an object that never changed it, so a missing key
    // and an untouched member give different values.
    EXPECT_EQ(read.m_iMultiCycle, 5);
    EXPECT_EQ(read.m_fMaxLoad, 0.0f);
}

TEST(SchemeChecks, KeypadValuesAndMaintainTime) {
    CDataSetDlg s;
    const int32_t times[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    std::copy(times, times + 9, s.m_nLoadTime);
    // 5 + 10 + 15 + 15 + 15 = 60, so the fifth interval lands exactly on the target and is enough.
    EXPECT_EQ(s.IntervalsToReach(60), 5);
    // The nine intervals add up to 180, well short of 600. The expected answer is 20, not the 23
    // that going on in steps of 30 would take.
    EXPECT_EQ(s.IntervalsToReach(600), 20);

    s.m_strMaxLoad = "1000";
    // Pairs on both sides of a limit fix where it lies: 500 passes and 501 does not, 15 passes and
    // 16 does not. For the first load, 1000 against a maximum of 1000 is already refused, so it
    // must be strictly below.
    struct Case {
        int id;
        const char* value;
        const char* message; // empty: accepted
    } cases[] = {
        {1592, "500", ""},
        {1592, "501", "卸载每级时间太长，请重新输入！"},
        {1593, "501", "卸载末级时间太长，请重新输入！"},
        {1594, "31", "卸载分级太多，请重新输入！"},
        {1595, "9", "最大荷载值必须要大于或等于10，请重新输入"},
        {1596, "0", "输入不能为0，请重新输入！"},
        {1596, "1000", "输入的值不能大于最大荷载值，请重新输入！"},
        {1597, "999", ""},
        {1598, "600", "维荷时间输入过大，请重新输入！"},
        {1598, "60", ""},
        {1599, "16", "判稳次数设置过大，请重新输入！"},
        {1599, "15", ""},
        {1605, "31", "加载分级太多，请重新输入！"},
        {1605, "12", ""},
        {1544, "-3", ""},
    };
    // The message starts empty in each round, so a text left by an earlier refusal cannot satisfy
    // a later case. An empty expected message also means that the call must return true.
    for (const Case& c : cases) {
        std::string message;
        const bool ok = s.CheckKeypadValue(c.id, message, c.value);
        EXPECT_EQ(ok, *c.message == 0) << c.id << " " << c.value;
        EXPECT_EQ(message, c.message) << c.id << " " << c.value;
    }
    // The check is not a pure test: accepting 12 for control 1605 also stores it as the level
    // count, which the refused 31 did not do.
    EXPECT_EQ(s.m_nLoadGread, 12);
}

// ---- The dialog in its two forms ----

TEST_F(SchemeTest, DocumentDialogOpensWithSeriesAndStandard) {
    // One dialog is carried through a chain of states: opened with a standard, switched to the
    // fast method and back, set to the custom standard, and finally given a new conversion. Later
    // steps depend on what earlier ones left, so their order matters.
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    CExp& compression = doc.m_ExpList[0];
    s.m_nStandard = IndexOf(compression, "JGJ106-2014");
    ASSERT_GE(s.m_nStandard, 0);
    s.m_nFastLoad = 0;
    for (int i = 0; i < 5; ++i) {
        Data_Struct row;
        // A recognisable value that the later conversion checks look for; if a reading were worked
        // out again too early, it would no longer be 3.5.
        row.m_fOilPressure = 3.5f;
        doc.m_TestData.m_vData.push_back(row);
    }
    ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(s.m_pInitSetDlg, &doc.m_InitSetDlg);
    // Load level i is shown in edit 1544 + i and unload level i in 1564 + i. The ninth load, 1000,
    // is therefore in 1552 and the first empty slot in 1553; the fifth unload step, 0, is in 1568.
    EXPECT_EQ(s.GetDlgItemText(1544).toStdString(), "200");
    EXPECT_EQ(s.GetDlgItemText(1552).toStdString(), "1000");
    EXPECT_EQ(s.GetDlgItemText(1553).toStdString(), "");
    EXPECT_EQ(s.GetDlgItemText(1564).toStdString(), "800");
    EXPECT_EQ(s.GetDlgItemText(1568).toStdString(), "0");
    EXPECT_EQ(s.GetDlgItemText(1569).toStdString(), "");
    EXPECT_EQ(s.GetDlgItem(1604)->GetCurSel(), s.m_nStandard);
    EXPECT_EQ(s.GetDlgItemText(1329).toStdString(), "最大荷载值(kN):");
    // The slow method of the standard, its edits locked.
    const int32_t slow[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    const int32_t slowUnload[9] = {15, 15, 30, 30, 30, 30, 30, 30, 30};
    EXPECT_TRUE(std::equal(slow, slow + 9, s.m_nLoadTime));
    EXPECT_TRUE(std::equal(slowUnload, slowUnload + 9, s.m_nUnloadTime));
    EXPECT_EQ(s.GetDlgItemText(1574).toStdString(), "5");
    EXPECT_EQ(s.GetDlgItemText(1600).toStdString(), "0.10");
    EXPECT_FALSE(s.GetDlgItem(1574)->IsWindowEnabled());
    EXPECT_FALSE(s.GetDlgItem(1599)->IsWindowEnabled());

    // The fast method.
    s.CheckDlgButton(1623, BST_CHECKED);
    // The button's state is set first and the click is notified afterwards, so the handler runs
    // with the new state in place.
    s.SendNotify(1623, BN_CLICKED);
    EXPECT_EQ(s.m_nFastLoad, 1);
    // Values that tell the methods apart: the slow method had 30 for the sixth load interval and
    // 15 for the first unload interval.
    EXPECT_EQ(s.m_nLoadTime[5], 15);
    EXPECT_EQ(s.m_nUnloadTime[0], 5);
    EXPECT_EQ(s.m_nPerUnloadTime, 15);

    // The custom standard keeps the operator's values and unlocks the edits.
    const int custom = int(compression.m_GuiFanList.size()) - 1;
    // Back to the slow method before the custom standard is chosen, because the edits below are
    // expected in that standard's m_Method[0].
    s.CheckDlgButton(1623, BST_UNCHECKED);
    s.SendNotify(1623, BN_CLICKED);
    s.GetDlgItem(1604)->SetCurSel(custom);
    s.SendNotify(1604, CBN_SELCHANGE);
    EXPECT_EQ(s.m_nStandard, custom);
    EXPECT_EQ(s.m_bCustomStandard, 1);
    EXPECT_TRUE(s.GetDlgItem(1574)->IsWindowEnabled());
    EXPECT_TRUE(s.GetDlgItem(1599)->IsWindowEnabled());
    EXPECT_FALSE(s.GetDlgItem(1598)->IsWindowEnabled());
    // Writing the text runs the change handler, which stores the 7 twice: in the dialog and in the
    // document's entry for the custom standard. Without the second copy, choosing the standard
    // again would bring the old value back.
    s.SetDlgItemText(1574, "7");
    EXPECT_EQ(s.m_nLoadTime[0], 7);
    EXPECT_EQ(compression.m_GuiFanList[custom].m_Method[0].m_nLoadTime[0], 7);
    // The same entry is chosen a second time to make the dialog reload its values from the
    // document.
    s.GetDlgItem(1604)->SetCurSel(custom);
    s.SendNotify(1604, CBN_SELCHANGE);
    EXPECT_EQ(s.m_nLoadTime[0], 7);

    // The default conversion's OK: the pressure coefficient; the line unchanged.
    ScriptedAnswers::Push(IDOK);
    // The button opens the conversion dialog modally and returns only once the queued OK has
    // closed it. The coefficient is 70 x 6300 x 1 / ((3716 - 456) x 63) = 441000 / 205380, or
    // 2.14724 to five decimals.
    s.SendNotify(1602, BN_CLICKED);
    EXPECT_EQ(platform::text::Format("%.5f", double(s.m_fPressureCoef)), "2.14724");
    EXPECT_EQ(s.GetDlgItemText(1601).toStdString(), "2.14724");
    EXPECT_FALSE(s.m_bConversionMoved); // line unchanged (0.01, 0)

    s.m_ConversionDlg.m_bEquation = 0;
    s.m_ConversionDlg.m_iqiannumber = 2; // simple mode now gives a = 0.005
    ScriptedAnswers::Push(IDOK);
    s.SendNotify(1602, BN_CLICKED);
    // Two jacks share the force, so the slope is half the earlier 0.01.
    EXPECT_FLOAT_EQ(s.m_ConversionDlg.m_fA, 0.005f);
    // A new line: the readings keep their oil pressures until the scheme is confirmed, which
    // works them out again by it.
    EXPECT_TRUE(s.m_bConversionMoved);
    for (const Data_Struct& row : doc.m_TestData.m_vData)
        EXPECT_EQ(row.m_fOilPressure, 3.5f);
    s.DestroyWindow();
}

TEST_F(SchemeTest, WizardPageValidation) {
    CQEL_VZIVDoc doc;
    // The page is built from the document's dialog, so the standard has to be set there first.
    doc.m_DataSetDlg.m_nStandard = 0;
    CDataSetDlg page(&doc, &doc.m_InitSetDlg, doc.m_DataSetDlg);
    ASSERT_TRUE(page.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(page.m_nInitCount, 1);
    EXPECT_EQ(page.GetDlgItemText(1596).toStdString(), "200");

    // Typing a maximum above 200000 is answered at once and the maximum held at 200000; a text
    // that reaches the page's check unchanged is refused there.
    ScriptedAnswers::Push(IDOK);
    // The change handler shows its box before this call returns, which is why the answer is queued
    // beforehand. The page check then passes at 200000, so the limit itself is allowed.
    page.SetDlgItemText(1595, "200000.1");
    EXPECT_EQ(BoxTexts().value(0).toStdString(), "最大荷载值大于200000kN，请重新设定！");
    EXPECT_EQ(page.m_fMaxLoad, 200000.0f);
    EXPECT_EQ(page.GetDlgItemText(1595).toStdString(), "200000");
    EXPECT_TRUE(page.CheckPage());
    ScriptedAnswers::Reset();
    // The edits are read into the members first, so that the write-back two lines below changes
    // only the maximum and does not put older values into the other edits.
    page.UpdateData(true);
    page.m_strMaxLoad = "200000.1";
    page.UpdateData(false);
    ScriptedAnswers::Push(IDOK);
    EXPECT_FALSE(page.CheckPage());
    EXPECT_EQ(BoxTexts().value(0).toStdString(), "最大荷载值大于200000kN，请重新设定！");
    EXPECT_EQ(ScriptedAnswers::Log().back().style, MB_ICONEXCLAMATION);

    struct Case {
        int id;
        const char* text;
        const char* message;
        int extraBoxes; // boxes the change handler itself shows
    } cases[] = {
        {1597, "9", "加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！", 0},
        {1599, "16", "判稳次数设置过大，请重新输入！", 0},
        {1593, "501", "卸载末级时间太长，请重新输入！", 0},
    };
    // Good values are written again at the start of each round. The bad entry of the previous case
    // is then gone, and the control named by the case is the only one that can be refused. A step
    // of 9 gives 1000 / 9 = 111 whole levels, above the 100 that still pass.
    for (const Case& c : cases) {
        ScriptedAnswers::Reset();
        page.SetDlgItemText(1595, "1000");
        page.SetDlgItemText(1597, "100");
        page.UpdateData(true);
        page.SetDlgItemText(1599, "2");
        page.SetDlgItemText(1593, "180");
        // One answer for each box of the change handler plus one for the box of the page check,
        // hence the <=.
        for (int i = 0; i <= c.extraBoxes; ++i)
            ScriptedAnswers::Push(IDOK);
        page.SetDlgItemText(c.id, c.text);
        EXPECT_FALSE(page.CheckPage()) << c.text;
        EXPECT_EQ(BoxTexts().value(c.extraBoxes).toStdString(), c.message) << c.text;
    }
    // A step of 10 with maximum 1000 gives 100 levels and passes.
    ScriptedAnswers::Reset();
    page.SetDlgItemText(1597, "10");
    // The highest accepted values, 15 and 500. They also replace what the last case left behind,
    // which would otherwise fail the check.
    page.SetDlgItemText(1599, "15");
    page.SetDlgItemText(1593, "500");
    EXPECT_TRUE(page.CheckPage());
    EXPECT_EQ(page.m_fMinUnloadLoad, 0.0f);
    EXPECT_TRUE(BoxTexts().isEmpty());
    page.DestroyWindow();
}

TEST_F(SchemeTest, TouchEntryGoesThroughTheSameCheck) {
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
    QString typed;
    int opened = 0;
    // With the soft keyboard reported as present, giving an edit the focus opens the number pad.
    setupui::SetSoftKeyboardSource([] { return true; });
    setupui::SetNumPad([&](CDialog* dlg, int id) -> std::optional<QString> {
        ++opened;
        EXPECT_EQ(dlg, &s);
        EXPECT_EQ(id, 1605);
        return typed;
    });
    typed = "31";
    ScriptedAnswers::Push(IDOK);
    s.SendNotify(1605, EN_SETFOCUS);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(BoxTexts().value(0).toStdString(), "加载分级太多，请重新输入！");
    EXPECT_EQ(ScriptedAnswers::Log().back().style, MB_ICONEXCLAMATION);
    // A refused entry is not written: the edit keeps the default of 10 and not the 31.
    EXPECT_EQ(s.GetDlgItemText(1605).toStdString(), "10");

    typed = "20"; // accepted: written, and the levels follow as for a typed entry
    s.SendNotify(1605, EN_SETFOCUS);
    EXPECT_EQ(s.GetDlgItemText(1605).toStdString(), "20");
    EXPECT_EQ(s.m_nLoadGread, 20);
    // The step follows the new count: 1000 / 20 = 50.
    EXPECT_EQ(s.m_fSingleLoad, 50.0f);

    typed = "-2";
    ScriptedAnswers::Push(IDOK);
    s.SendNotify(1605, EN_SETFOCUS);
    // Index 1, because the log was not reset and the accepted 20 showed no box between the two
    // refusals.
    EXPECT_EQ(BoxTexts().value(1).toStdString(), "输入的值不能为负数！");
    EXPECT_EQ(s.GetDlgItemText(1605).toStdString(), "20");
    s.DestroyWindow();
}

// ---- Templates ----

TEST(SchemeTemplates, ControlsAndCaptionsOfEachDialog) {
    // An empty text and a null one differ: with "" the control must have no caption, with nullptr
    // it only has to exist. Captions are compared exactly, leading spaces included.
    struct Expect {
        int dlg;
        int id;
        const char* text; // nullptr: any
    } expects[] = {
        {149, 1071, nullptr},
        {149, 1152, nullptr},
        {149, IDOK, "确定"},
        {149, IDCANCEL, "取消"},
        {150, 1425, "简易换算"},
        {150, 1428, "传感器额定工作压强(MPa):"},
        {150, 1430, "千斤顶额定额定出力(kN):"},
        {150, 1258, nullptr},
        {150, 1267, ""},
        {150, 1175, "油压(MPa)="},
        {150, 1268, "压力(kN)+"},
        {150, 1269, "MPa"},
        {150, 1006, "焦点"},
        {151, 1431, "标定表换算"},
        {151, 1432, "压强(MPa):"},
        {151, 1435, "压力(kN):"},
        {151, 1257, nullptr},
        {151, 1026, nullptr},
        {151, 1025, nullptr},
        {151, 1004, "焦点"},
        {152, 1548, "实测值换算"},
        {152, 1436, "序号"},
        {152, 1437, "实测(kN)"},
        {152, 1549, "显示(kN)"},
        {152, 1439, "比例"},
        {152, 1194, "5"},
        {152, 1017, nullptr},
        {241, 1440, "标准方程换算"},
        {241, 1442, "系数a"},
        {241, 1443, "系数b"},
        {241, 1444, "额定出力"},
        {241, 1197, "8"},
        {241, 1298, nullptr},
        {241, 1292, nullptr},
        {241, 1281, "油压(MPa)="},
        {241, 1004, "焦点"},
        {134, 1377, "参数设置"},
        {134, 1602, "系数换算"},
        {134, 1340, "荷载分級方式:"},
        {134, 1222, "显示观测时间"},
        {134, 1223, "显示油压"},
        {134, 1603, "自定义荷载"},
        {134, 1623, "快速法"},
        {134, 1398, "单位"},
        {134, 1008, "  kPa"},
        {134, 1610, "静态"},
        {134, 1614, nullptr},
        {134, 1573, nullptr},
        {134, 1617, nullptr},
        {134, IDOK, "确定"},
        {143, 1222, "显示绝对时间"},
        {143, 1223, "显示压强"},
        {143, 1399, "单位"},
        {143, 1397, "末级时间(分):"},
        {143, 1591, nullptr},
    };
    for (const Expect& e : expects) {
        const platform::DialogTemplate* t = platform::DialogTemplates::Find(e.dlg);
        // A missing template or control ends the test here, before the pointer is used.
        ASSERT_TRUE(t) << e.dlg;
        const platform::DlgItemTemplate* item = t->Item(e.id);
        ASSERT_TRUE(item) << e.dlg << "/" << e.id;
        if (e.text) {
            EXPECT_EQ(item->text, e.text) << e.dlg << "/" << e.id;
        }
    }
    // Sizes and the rectangles the pages give.
    const struct {
        int dlg, cx, cy;
    } sizes[] = {{134, 290, 351}, {143, 292, 328}, {149, 297, 236}, {150, 284, 305},
                 {151, 284, 326}, {152, 284, 327}, {241, 282, 265}};
    // The lookups are not checked again, since the loop above has already required each of these
    // seven templates.
    for (const auto& z : sizes) {
        const auto* t = platform::DialogTemplates::Find(z.dlg);
        EXPECT_EQ(t->cx, z.cx);
        EXPECT_EQ(t->cy, z.cy);
    }
    const auto* p150 = platform::DialogTemplates::Find(150)->Item(1258);
    // Position and size are compared as one array, so a failure prints the whole rectangle.
    EXPECT_EQ((std::array<int, 4>{p150->x, p150->y, p150->cx, p150->cy}),
              (std::array<int, 4>{209, 144, 64, 113}));
    const auto* p151 = platform::DialogTemplates::Find(151)->Item(1023);
    EXPECT_EQ((std::array<int, 4>{p151->x, p151->y, p151->cx, p151->cy}),
              (std::array<int, 4>{160, 136, 51, 12}));
    const auto* p152 = platform::DialogTemplates::Find(152)->Item(1014);
    EXPECT_EQ((std::array<int, 4>{p152->x, p152->y, p152->cx, p152->cy}),
              (std::array<int, 4>{220, 106, 49, 12}));
    // 134 and 143 carry the same controls apart from the unit group and the buttons.
    auto ids = [](int dlg) {
        // A set, so the order of the controls in the two templates does not matter. Ids up to 2
        // are dropped, which covers OK, Cancel and unnumbered controls, and so are the two ids of
        // the unit group.
        std::set<int> s;
        for (const auto& item : platform::DialogTemplates::Find(dlg)->items)
            if (item.id > 2 && item.id != 1398 && item.id != 1399)
                s.insert(item.id);
        return s;
    };
    EXPECT_EQ(ids(134), ids(143));

    // Built offscreen, each dialog has a control for every id of its template.
    for (int dlg : {134, 143, 149, 150, 151, 152, 241}) {
        // A plain CDialog is built and not the class that belongs to the template, so the controls
        // found come from the template alone.
        CDialog d(dlg, static_cast<QWidget*>(nullptr));
        ASSERT_TRUE(d.Create(static_cast<QWidget*>(nullptr))) << dlg;
        for (const auto& item : platform::DialogTemplates::Find(dlg)->items)
            if (item.id > 0) {
                // Two conditions: the lookup must return an item, and that item must itself test
                // as valid.
                EXPECT_TRUE(d.GetDlgItem(item.id) && *d.GetDlgItem(item.id)) << dlg << "/" << item.id;
            }
        d.DestroyWindow();
    }
}

TEST(SchemeTemplates, GrabOfTheDocumentDialog) {
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
    s.ShowWindow(true);
    const QPixmap shot = s.GetSafeHwnd()->grab();
    // Only lower bounds, because the pixel size of a dialog depends on the font in use. The
    // picture is saved for viewing and is not compared.
    EXPECT_GT(shot.width(), 300);
    EXPECT_GT(shot.height(), 400);
    shot.save(QStringLiteral(QEL_BINARY_DIR "/dlg_134.png"));
    s.DestroyWindow();
}

// The loading scheme says when its top load is above what the pressure sensor reads: the
// default coefficient 0.0702568 over the AD span 456..3716 reads up to 228 kN, so a 1000-kN
// scheme is told so beside its loads; a scheme within the full scale shows nothing there.
TEST_F(SchemeTest, PageSaysWhenTheTopLoadPassesTheSensorsFullScale) {
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
    // The dialog has to be shown, since a control inside a hidden window does not count as
    // visible.
    s.ShowWindow(true);
    EXPECT_FLOAT_EQ(s.m_fMaxLoad, 1000.0f);
    CDlgItem* note = s.GetDlgItem(CDataSetDlg::kSensorScaleId);
    ASSERT_TRUE(note && *note);
    EXPECT_TRUE(note->IsWindowVisible());
    EXPECT_EQ(note->GetWindowText(), QStringLiteral("最大荷载超过压力传感器满量程228kN，高于它的荷载读不到"));
    // inside the frame of the parameters, clear of the other controls
    const QRect at = note->GetClientRectInDialog();
    EXPECT_TRUE(s.GetDlgItem(1377)->GetClientRectInDialog().contains(at));
    // The note itself and the surrounding frame are left out because they overlap it by design;
    // hidden controls are left out because they cannot cover it.
    for (int id : s.GetControlIds())
        if (id != CDataSetDlg::kSensorScaleId && id != 1377 && s.GetDlgItem(id)->IsWindowVisible())
            EXPECT_FALSE(s.GetDlgItem(id)->GetClientRectInDialog().intersects(at)) << id;
    s.GetSafeHwnd()->grab().save(QStringLiteral(QEL_BINARY_DIR "/dlg_134_full_scale.png"));
    s.SetDlgItemText(1595, "200");
    EXPECT_FALSE(note->IsWindowVisible());
    s.SetDlgItemText(1595, "1000");
    EXPECT_TRUE(note->IsWindowVisible());
    // 0.4 x (3716 - 456) = 1304, above the maximum of 1000 just typed. Editing the coefficient
    // thus repeats the comparison in the same way as editing the maximum does.
    s.SetDlgItemText(1601, "0.4"); // 1304 kN
    EXPECT_FALSE(note->IsWindowVisible());
    s.DestroyWindow();
}

// A plan of increasing levels set up in the document's dialog reopens as it was saved; OK
// keeps the operator's levels.
TEST_F(SchemeTest, IncreasingPlanReopensUnchanged) {
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    s.m_fMaxLoad = 1000;
    const std::vector<float> plan{200, 280, 440, 680, 1000, -1};
    ScriptedAnswers::Reset();
    // The callback runs while DoModal has the dialog open and has to end with OK, or DoModal would
    // not return. The count of 5 is typed before the mode is chosen, so the levels are built for
    // five steps.
    ScriptedAnswers::Push([&](CDialog& d) {
        d.SetDlgItemText(1605, "5");
        d.GetDlgItem(1339)->SetCurSel(0);
        d.SendNotify(1339, CBN_SELCHANGE);
        EXPECT_EQ(d.GetDlgItemText(1545).toStdString(), "280");
        d.SendNotify(IDOK, BN_CLICKED);
    });
    ASSERT_EQ(s.DoModal(), IDOK);
    ASSERT_EQ(s.m_nLoadMode, 0);
    ASSERT_EQ(Levels(s.m_fCustomLoad, 6), plan);

    // The same dialog object is opened again, so the edits have to be filled from the stored
    // levels. The sixth edit must be empty, which shows that the plan still ends at its fifth
    // level.
    ScriptedAnswers::Push([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(1339)->GetLBText(d.GetDlgItem(1339)->GetCurSel()), QStringLiteral("递加分级"));
        EXPECT_EQ(d.GetDlgItemText(1545).toStdString(), "280");
        EXPECT_EQ(d.GetDlgItemText(1547).toStdString(), "680");
        EXPECT_EQ(d.GetDlgItemText(1548).toStdString(), "1000");
        EXPECT_EQ(d.GetDlgItemText(1549).toStdString(), "");
        d.SendNotify(IDOK, BN_CLICKED);
    });
    EXPECT_EQ(s.DoModal(), IDOK);
    EXPECT_EQ(Levels(s.m_fCustomLoad, 6), plan);
    EXPECT_TRUE(BoxTexts().isEmpty());
}

// A test run with increasing levels and read back from its file: the file keeps the levels, the
// maximum, the first level and the level count but not the grade mode, so the scheme comes back
// with the equal mode. The document's dialog shows the levels the test ran with under
// "递加分级", and OK leaves them; levels of the equal rule still open under "平均分级".
TEST_F(SchemeTest, IncreasingLevelsReadFromAFileOpenAsIncreasing) {
    struct Case {
        const char* name;
        std::vector<float> levels; // as read from the file
        const char* mode;
        const char* second;
    };
    // Both cases get the same maximum, first load, step and count, and differ only in the levels
    // between first and last. The mode shown can therefore be told only from the levels
    // themselves.
    const Case cases[] = {
        {"increasing", {200, 280, 440, 680, 1000, -1}, "递加分级", "280"},
        {"equal", {200, 400, 600, 800, 1000, -1}, "平均分级", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQEL_VZIVDoc doc;
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_pDoc = &doc;
        ASSERT_EQ(s.m_nLoadMode, 1);
        s.m_bCustomLoad = 0;
        s.m_fMaxLoad = 1000;
        s.m_fFirstLoad = 200;
        s.m_fSingleLoad = 200;
        s.m_nLoadGread = 5;
        // All twenty slots are written, so nothing from the dialog's own default series remains
        // behind the five levels.
        for (int i = 0; i < 20; ++i)
            s.m_fCustomLoad[i] = i < int(c.levels.size()) ? c.levels[i] : -1.0f;
        ScriptedAnswers::Reset();
        // Filled inside the callback and compared after DoModal, when the dialog's controls are no
        // longer available.
        QString mode, second;
        ScriptedAnswers::Push([&](CDialog& d) {
            CDlgItem* combo = d.GetDlgItem(1339);
            mode = combo->GetLBText(combo->GetCurSel());
            second = d.GetDlgItemText(1545);
            d.SendNotify(IDOK, BN_CLICKED);
        });
        ASSERT_EQ(s.DoModal(), IDOK);
        EXPECT_EQ(mode, QString::fromUtf8(c.mode));
        EXPECT_EQ(second.toStdString(), c.second);
        EXPECT_EQ(Levels(s.m_fCustomLoad, 6), c.levels);
        EXPECT_TRUE(BoxTexts().isEmpty());
    }
}

// The scheme page previews the unloading steps the test will unload at: equal whole-kN steps
// down from the maximum's whole kN, the last 0 (not thirds of the maximum, 666.7 and 333.3).
// Typed in the document's dialog: the maximum, then the number of unloading steps.
TEST_F(SchemeTest, UnloadingPreviewShowsTheLoadsTheRunUnloadsAt) {
    // The step is the whole part of maximum / steps, and the last step takes the remainder down to
    // 0. For 1000 in 3 the step is 333: 667, 334, then 0, the last drop being 334. For 1234 in 7
    // it is 176, and the last drop is 178.
    struct Case {
        const char* max;
        const char* steps;
        std::vector<std::string> shown; // 1564 on, up to the first empty edit
    } cases[] = {
        {"1000", "3", {"667", "334", "0"}},
        {"950", "3", {"634", "318", "0"}},
        {"1000", "5", {"800", "600", "400", "200", "0"}},
        {"1234", "7", {"1058", "882", "706", "530", "354", "178", "0"}},
        {"500", "1", {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.max) + " kN in " + c.steps);
        CQEL_VZIVDoc doc;
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_pDoc = &doc;
        ScriptedAnswers::Reset();
        ScriptedAnswers::Push([&](CDialog& d) {
            d.SetDlgItemText(1595, c.max);
            d.SetDlgItemText(1594, c.steps);
            std::vector<std::string> shown;
            // Reads the ten unload edits up to the first empty one, so a step too many or too few
            // changes the length of the list and fails the comparison.
            for (int id = 1564; id <= 1573 && !d.GetDlgItemText(id).isEmpty(); ++id)
                shown.push_back(d.GetDlgItemText(id).toStdString());
            EXPECT_EQ(shown, c.shown);
            d.SendNotify(IDOK, BN_CLICKED);
        });
        // If OK is refused, the failure prints the boxes that were shown, which give the reason.
        ASSERT_EQ(s.DoModal(), IDOK) << BoxTexts().join(" | ").toStdString();
        // the scheme keeps what the run unloads at, from the level its loading ends at
        const std::vector<int> run = loadlevels::UnloadSteps(int(s.m_fMaxLoad), s.m_nUnloadGread);
        // The lengths must agree before the slots are compared one by one; the slot behind the
        // last step must then hold the closing -1.
        ASSERT_EQ(run.size(), c.shown.size());
        for (size_t k = 0; k < run.size(); ++k)
            EXPECT_EQ(s.m_fCustomUnload[k], float(run[k])) << "step " << k + 1;
        EXPECT_EQ(s.m_fCustomUnload[run.size()], -1.0f);
    }
}
