/*
 * Checks the line that turns a force into a pressure, p = count * a * F + b, first through the
 * static functions that compute it and then through the dialog that edits it. A CConversionDlg
 * holds the settings, and its pages offer different ways to reach the line or, on the measured
 * page, a mean ratio. Dialog tests queue a callback before DoModal, work the controls by id from
 * inside it and read the container once the dialog has ended. Controls are set first and their
 * notification is sent afterwards, since the pages recalculate when notified.
 */
#include "platform/core/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "setup/conversionc1dlg.h"
#include "setup/conversionc2dlg.h"
#include "setup/conversionc3dlg.h"
#include "setup/conversionc4dlg.h"
#include "setup/conversiondlg.h"
#include "setup/datasetdlg.h"
#include "setup/setupui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::ScriptedAnswers;

namespace {

// Returns the keys of one section in file order, which lets the INI test check the order of
// writing and not just the presence of keys. A missing section gives an empty list.
std::vector<std::string> SectionKeys(const QString& path, const char* section) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::string> keys;
    bool in = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // Every header line sets the flag anew, so reading stops counting keys at the next section
        // and would resume if the same header came again.
        if (line.startsWith('[')) {
            in = line == QByteArray("[") + section + "]";
            continue;
        }
        if (in && line.contains('='))
            keys.push_back(line.left(line.indexOf('=')).toStdString());
    }
    return keys;
}

// Searches the whole file, whatever the section, and returns the first match. An absent key and a
// key with no value both give an empty string.
std::string ValueOf(const QString& path, const std::string& key) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // The equals sign is part of the prefix, so asking for m_fPa cannot match the line of
        // m_fPa0.
        if (line.startsWith(QByteArray::fromStdString(key + "=")))
            return line.mid(int(key.size()) + 1).toStdString();
    }
    return {};
}

// Texts of the message boxes in log order. Entries that stand for modal dialogs are dropped, so an
// empty list means no box was shown.
QStringList BoxTexts() {
    QStringList texts;
    for (const auto& s : ScriptedAnswers::Log())
        if (!s.isDialog)
            texts << s.text;
    return texts;
}

} // namespace

// SimpleA divides the pressure by force times jack count: 63 / (6300 * 2) = 0.005. A zero force or
// count would divide by zero and gives 0.01 instead. EquationPressure is the way back: 2 * 0.005 *
// 6300 + 0.5 = 63.5.
TEST(ConversionArithmetic, RatedAndEquationModes) {
    EXPECT_FLOAT_EQ(CConversionC1Dlg::SimpleA(63, 0, 6300, 2), 0.005f);
    EXPECT_FLOAT_EQ(CConversionC1Dlg::SimpleA(63, 0, 0, 2), 0.01f);    // no force
    EXPECT_FLOAT_EQ(CConversionC1Dlg::SimpleA(63, 0, 6300, 0), 0.01f); // no jack count
    EXPECT_FLOAT_EQ(CConversionC1Dlg::EquationPressure(2, 0.005f, 6300, 0.5f), 63.5f);
    // The line gives 1 * 0.005 * 200 - 5 = -4 here, and a negative pressure is raised to 0.
    EXPECT_EQ(CConversionC1Dlg::EquationPressure(1, 0.005f, 200, -5.0f), 0.0f);
}

// Worked fit: the sums are x 600, y 61, xy 14200 and xx 140000. The slope is (3 * 14200 - 600 *
// 61) / (3 * 140000 - 600 * 600) = 6000 / 60000 = 0.1, and the intercept is (61 - 0.1 * 600) / 3 =
// 0.333333.
TEST(ConversionArithmetic, LeastSquaresLine) {
    const float x[3] = {100, 200, 300}, y[3] = {10, 21, 30};
    float a = 0, b = 0;
    ASSERT_TRUE(CConversionC2Dlg::FitLine(x, y, 3, a, b));
    EXPECT_NEAR(a, 0.1, 1e-7);
    EXPECT_EQ(platform::text::Format("%.6f", double(b)), "0.333333");

    const float same[2] = {200, 200}, p[2] = {20, 21};
    // Two pairs at the same force define no slope. The function returns false and sets both
    // outputs to 0, so the values of the fit before do not linger.
    EXPECT_FALSE(CConversionC2Dlg::FitLine(same, p, 2, a, b));
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    const float close[2] = {1000, 1000.5f}; // D = -0.25: still a line
    // The forces differ by 0.5, and the size of D is that difference squared. A test for zero that
    // rounded D to a whole number would refuse this line.
    EXPECT_TRUE(CConversionC2Dlg::FitLine(close, p, 2, a, b));

    // TableLine handles tables too small to fit. An empty table gives a = 1 and b = 1, and a
    // single pair gives a line through the origin, 10 / 100 = 0.1 with b = 0, whichever row the
    // pair stands in.
    float stress[10] = {}, pa[10] = {};
    CConversionC2Dlg::TableLine(stress, pa, a, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    stress[3] = 100;
    pa[3] = 10;
    CConversionC2Dlg::TableLine(stress, pa, a, b);
    EXPECT_FLOAT_EQ(a, 0.1f);
    EXPECT_EQ(b, 0.0f);
}

// Jacks at equal pressure add their forces, so the inverse slopes add up: 1 / 0.01 + 1 / 0.02 =
// 150 and A = 1 / 150. B is the sum of b / a over the same 150: (50 + 0) / 150 = 1 / 3. The
// unticked jack has odd values that would spoil all three results if it were counted.
TEST(ConversionArithmetic, StandardEquationsCombine) {
    int check[8] = {1, 0, 1};
    float a[8] = {0.01f, 0.5f, 0.02f, 1, 1, 1, 1, 1};
    float b[8] = {0.5f, 9, 0, 0, 0, 0, 0, 0};
    float rated[8] = {500, 7, 1000, 200, 200, 200, 200, 200};
    float A = 0, B = 0, total = 99;
    ASSERT_TRUE(CConversionC4Dlg::CombineJacks(check, a, b, rated, A, B, total));
    EXPECT_FLOAT_EQ(A, 1.0f / 150);
    EXPECT_FLOAT_EQ(B, 1.0f / 3);
    EXPECT_EQ(total, 1500.0f);

    // With no jack ticked the line falls back to 1 and 1, but the total keeps the caller's 99. A
    // caller must look at the return value before using the total.
    const int none[8] = {};
    total = 99;
    EXPECT_FALSE(CConversionC4Dlg::CombineJacks(none, a, b, rated, A, B, total));
    EXPECT_EQ(A, 1.0f);
    EXPECT_EQ(B, 1.0f);
    EXPECT_EQ(total, 99.0f);
}

// The repair keeps one decimal point, at most six decimals and, without a point, six digits. A
// minus survives only in front and only where a sign is allowed; it does not count towards the
// digits.
TEST(ConversionArithmetic, LimitDecimalsRepairsOneStepAtATime) {
    struct Case {
        const char* in;
        bool sign;
        const char* out;
    } cases[] = {
        {"1.2.3", false, "1.23"},
        {"-0.5", false, "0.5"}, // a coefficient a has no sign
        {"-0.5", true, "-0.5"}, // a negative b stays negative
        {"0.12345678", false, "0.123456"},
        {"-0.12345678", true, "-0.123456"},
        {"5-", true, "5"}, // only a leading sign
        {"1234567", false, "123456"},
        {"0.006666", false, "0.006666"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.in);
        // One call makes one repair and returns true if it changed the text, so it is repeated
        // until it returns false. An implementation that kept returning true would hang here.
        while (CConversionC4Dlg::LimitDecimalsText(text, c.sign)) {
        }
        EXPECT_EQ(text.toStdString(), c.out) << c.in;
    }
    // The limit lies between 0.00001, which counts as zero, and 0.0001, which does not.
    EXPECT_TRUE(CConversionC4Dlg::IsZeroCoefficientText("0.0"));
    EXPECT_TRUE(CConversionC4Dlg::IsZeroCoefficientText("0.00001"));
    EXPECT_FALSE(CConversionC4Dlg::IsZeroCoefficientText("0.0001"));
}

// The mean runs over the ticked rows only: (1.01 + 1.02) / 2 = 1.015. Dividing by all five rows
// would give 0.406. A shown value of 0 gives the ratio 0 instead of a division by zero, and no
// ticked row makes MeanRatio return false.
TEST(ConversionArithmetic, MeasuredMeanAndPressureCoefficient) {
    const int check[5] = {1, 1, 0, 0, 0};
    const float ratio[5] = {CConversionC3Dlg::Ratio(1010, 1000), CConversionC3Dlg::Ratio(2040, 2000),
                            CConversionC3Dlg::Ratio(500, 0), 0, 0};
    EXPECT_EQ(ratio[2], 0.0f);
    float mean = 0;
    ASSERT_TRUE(CConversionC3Dlg::MeanRatio(check, ratio, mean));
    EXPECT_FLOAT_EQ(mean, 1.015f);
    const int none[5] = {};
    EXPECT_FALSE(CConversionC3Dlg::MeanRatio(none, ratio, mean));

    CConversionDlg conv;
    float coef = 0;
    ASSERT_TRUE(CDataSetDlg::PressureCoefficient(conv, 3716, 456, coef));
    EXPECT_EQ(platform::text::Format("%.5f", double(coef)), "2.14724");
    // Equal readings leave no span to divide by. The call still succeeds and gives the neutral
    // coefficient 1.
    EXPECT_TRUE(CDataSetDlg::PressureCoefficient(conv, 456, 456, coef));
    EXPECT_EQ(coef, 1.0f);
    conv.m_nMethod = 2; // the total force, no jack count
    // Three jacks must not change the result: with method 2 the force is already the total of the
    // jacks, so the count is left out.
    conv.m_iqiannumber = 3;
    ASSERT_TRUE(CDataSetDlg::PressureCoefficient(conv, 3716, 456, coef));
    EXPECT_EQ(platform::text::Format("%.5f", double(coef)), "2.14724");
    conv.m_nMethod = 3;
    // Method 3 has no such coefficient. The 7 shows that the output is left alone when the
    // function returns false.
    coef = 7;
    EXPECT_FALSE(CDataSetDlg::PressureCoefficient(conv, 3716, 456, coef));
    EXPECT_EQ(coef, 7.0f);
}

// Saves one container, checks the layout of the file, then loads it into a second container that
// starts from its own defaults. The changed array elements lie away from index 0, so writing or
// reading the wrong row would be noticed.
TEST(ConversionSettings, SectionOrderFormatAndRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QEL_VZIVINFO1.ini");
    CConversionDlg conv;
    conv.m_nMethod = 1;
    conv.m_fStress[2] = 300;
    conv.m_fPa[2] = 30.5f;
    conv.m_nLength = 3;
    conv.m_fEvenXiShu = 1.015f;
    conv.m_bCheck[4] = 1;
    conv.m_fShowKN[4] = 2000;
    conv.m_bDlg4Check[7] = 1;
    conv.m_fRatedKN[7] = 650;
    conv.m_fb[7] = -0.25f;
    conv.m_bEquation = 0;
    conv.m_fA = 0.0125f;
    conv.m_fB = 0.25f;
    conv.SaveToIni(path.toStdString());

    const auto keys = SectionKeys(path, "ConversionInfo");
    // The method's data, then the line and whether it was typed in.
    ASSERT_EQ(keys.size(), 4u + 20u + 2u + 20u + 32u + 3u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"sel", "m_fqianstress", "m_fqianpress", "m_iqiannumber", "m_fStress0",
                                        "m_fPa0"}));
    // The two tables are interleaved by row: four keys of measured row 0 start at 26 and four keys
    // of jack row 0 follow at 30. After the five measured rows the jack rows go on alone, so the
    // last one ends at 77.
    EXPECT_EQ(keys[26], "m_bCheck0");
    EXPECT_EQ(keys[30], "m_bDlg4Check0");
    EXPECT_EQ(keys[77], "m_fb7");
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 78, keys.end()),
              (std::vector<std::string>{"m_bEquation", "m_fA", "m_fB"}));
    // Floating-point values are written with eight decimals and whole numbers without any.
    EXPECT_EQ(ValueOf(path, "m_fqianstress"), "63.00000000");
    EXPECT_EQ(ValueOf(path, "sel"), "1");

    CConversionDlg back;
    back.LoadFromIni(path.toStdString());
    EXPECT_EQ(back.m_nMethod, 1);
    EXPECT_EQ(back.m_fqianstress, 63.0f);
    EXPECT_EQ(back.m_fqianpress, 6300.0f);
    EXPECT_EQ(back.m_fStress[2], 300.0f);
    EXPECT_EQ(back.m_fPa[2], 30.5f);
    EXPECT_EQ(back.m_nLength, 3);
    EXPECT_FLOAT_EQ(back.m_fEvenXiShu, 1.015f);
    EXPECT_EQ(back.m_bCheck[4], 1);
    EXPECT_EQ(back.m_fShowKN[4], 2000.0f);
    EXPECT_EQ(back.m_bDlg4Check[7], 1);
    EXPECT_EQ(back.m_fRatedKN[7], 650.0f);
    EXPECT_EQ(back.m_fb[7], -0.25f);
    EXPECT_EQ(back.m_bEquation, 0);
    EXPECT_EQ(back.m_fA, 0.0125f);
    EXPECT_EQ(back.m_fB, 0.25f);

    // A file without the section gives the read defaults.
    CConversionDlg fresh;
    // These values differ from the defaults on purpose. Finding 0 and 1 afterwards shows that
    // loading overwrites old settings even when the file does not exist.
    fresh.m_nMethod = 2;
    fresh.m_fa[3] = 5;
    fresh.LoadFromIni(dir.filePath("none.ini").toStdString());
    EXPECT_EQ(fresh.m_nMethod, 0);
    EXPECT_EQ(fresh.m_fa[3], 1.0f);
    EXPECT_EQ(fresh.m_fRatedKN[0], 200.0f);
    EXPECT_EQ(fresh.m_bEquation, 1);
    EXPECT_EQ(fresh.m_fA, 0.01f);
    EXPECT_EQ(fresh.m_fB, 0.0f);
}

// ---- The dialog, driven through its controls ----

namespace {
// Runs the conversion modally; `drive` gets the live dialog and ends it.
int RunConversion(CConversionDlg& conv, std::function<void(CConversionDlg&)> drive) {
    // Must be queued before DoModal, which does not return until the dialog is closed. The
    // callback therefore has to end the dialog itself by OK or Cancel. The cast relies on the
    // conversion dialog being the first one to open.
    ScriptedAnswers::Push([drive](CDialog& d) { drive(static_cast<CConversionDlg&>(d)); });
    return conv.DoModal();
}
// Setting the selection does not announce itself, as with a Win32 tab control, so the change is
// sent by hand. Without it the old page would stay in view.
void SelectTab(CConversionDlg& d, int tab) {
    d.GetDlgItem(1071)->SetCurSel(tab);
    d.SendNotify(1071, TCN_SELCHANGE);
}
} // namespace

// m_bEquation = 0 makes the page compute the line from its own fields instead of taking a typed
// equation.
TEST(ConversionDialog, RatedPageChecksAndRepairedForce) {
    CConversionDlg conv;
    conv.m_bEquation = 0;
    // ADH below ADL: the stop box, the dialog stays open; then the repaired force.
    const int result = RunConversion(conv, [](CConversionDlg& d) {
        CConversionC1Dlg* page = d.RatedPage();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->IsWindowVisible());
        page->SetDlgItemText(1173, "400");
        // The answer to the warning has to be queued before OK is pressed, because the box opens
        // inside that call.
        ScriptedAnswers::Push(IDOK);
        d.SendNotify(IDOK, BN_CLICKED);
        EXPECT_TRUE(d.IsWindow());
        page->SetDlgItemText(1173, "3716");
        // A negative force is replaced by 200 on OK. The slope was first computed from -5 and must
        // be computed again, giving 63 / 200 = 0.315 instead of a negative value.
        page->SetDlgItemText(1005, "-5");
        page->SendNotify(1005, EN_KILLFOCUS); // a follows -5 first
        d.SendNotify(IDOK, BN_CLICKED);
    });
    EXPECT_EQ(result, IDOK);
    const auto shown = ScriptedAnswers::Log();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), "ADH不应该比ADL小!");
    EXPECT_EQ(shown[0].caption.toStdString(), "警告");
    EXPECT_EQ(shown[0].style, MB_ICONSTOP);
    EXPECT_EQ(conv.m_nADL, 456);
    EXPECT_EQ(conv.m_fqianpress, 200.0f);
    EXPECT_FLOAT_EQ(conv.m_fA, 63.0f / 200); // the line follows the repaired force
    EXPECT_EQ(conv.m_nMethod, 0);
}

// The pairs go in unsorted and are stored by falling force, with the unused rows at 0. The fit
// gives 0.1 for the total force; with two jacks each unit of force per jack counts twice in the
// formula, so a is halved to 0.05.
TEST(ConversionDialog, CalibrationTableFitsAndStoresSortedPairs) {
    CConversionDlg conv;
    conv.m_bEquation = 0;
    conv.m_nMethod = 1;
    const int result = RunConversion(conv, [](CConversionDlg& d) {
        CConversionC2Dlg* page = d.TablePage();
        EXPECT_TRUE(page->IsWindowVisible());
        const char* forces[3] = {"200", "300", "100"};
        const char* pressures[3] = {"21", "30", "10"};
        for (int i = 0; i < 3; ++i) {
            page->SetDlgItemText(CConversionC2Dlg::kForceIds[i], forces[i]);
            page->SetDlgItemText(CConversionC2Dlg::kPressureIds[i], pressures[i]);
        }
        page->SetDlgItemText(1006, "200");
        page->GetDlgItem(1258)->SetCurSel(1);
        page->SendNotify(1258, CBN_SELCHANGE);
        EXPECT_EQ(page->GetDlgItemText(1216).toStdString(), "0.05");
        EXPECT_EQ(page->GetDlgItemText(1217).toStdString(), "0.333333");
        // The pressure for a force of 200 with two jacks: 2 * 0.05 * 200 + 0.333333 = 20.3333.
        EXPECT_EQ(page->GetDlgItemText(1257).toStdString(), "20.3333");
        d.SendNotify(IDOK, BN_CLICKED);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(conv.m_nLength, 3);
    EXPECT_EQ(conv.m_fStress[0], 300.0f);
    EXPECT_EQ(conv.m_fPa[0], 30.0f);
    EXPECT_EQ(conv.m_fStress[2], 100.0f);
    EXPECT_EQ(conv.m_fStress[3], 0.0f);
    EXPECT_EQ(conv.m_iqiannumber, 2);
    EXPECT_FLOAT_EQ(conv.m_fA, 0.05f);
}

// The combined slope is 1 / 150 = 0.00666667, and the page cuts it to six decimals, not rounding
// up to 0.006667. OK stores the value as shown. The jack count becomes 1 because the line and the
// force of 1500 already cover both jacks.
TEST(ConversionDialog, StandardEquationPageCombinesJacks) {
    CConversionDlg conv;
    conv.m_bEquation = 0;
    conv.m_nMethod = 2;
    conv.m_bDlg4Check[0] = conv.m_bDlg4Check[1] = 1;
    conv.m_fa[0] = 0.01f;
    conv.m_fb[0] = 0.5f;
    conv.m_fRatedKN[0] = 500;
    conv.m_fa[1] = 0.02f;
    conv.m_fb[1] = 0;
    conv.m_fRatedKN[1] = 1000;
    const int result = RunConversion(conv, [](CConversionDlg& d) {
        CConversionC4Dlg* page = d.EquationPage();
        EXPECT_TRUE(page->IsWindowVisible());
        EXPECT_EQ(page->GetDlgItemText(1282).toStdString(), "0.006666");
        EXPECT_EQ(page->GetDlgItemText(1283).toStdString(), "0.333333");
        EXPECT_EQ(page->GetDlgItemText(1280).toStdString(), "1500");
        d.SendNotify(IDOK, BN_CLICKED);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(conv.m_nMethod, 2);
    EXPECT_FLOAT_EQ(conv.m_fA, 0.006666f);
    EXPECT_FLOAT_EQ(conv.m_fB, 0.333333f);
    EXPECT_EQ(conv.m_fqianpress, 1500.0f);
    EXPECT_EQ(conv.m_iqiannumber, 1);
}

TEST(ConversionDialog, MeasuredPageMeanAndTabCarry) {
    CConversionDlg conv;
    conv.m_nMethod = 3;
    const int result = RunConversion(conv, [](CConversionDlg& d) {
        CConversionC3Dlg* page = d.MeasuredPage();
        EXPECT_TRUE(page->IsWindowVisible());
        EXPECT_EQ(d.GetDlgItem(1071)->GetCurSel(), 3);
        // Ticked rows need a shown value other than zero. The third row breaks that rule on
        // purpose, so the first OK is refused and the second passes once the row is unticked.
        const struct {
            int row;
            const char* fact;
            const char* show;
        } rows[] = {{0, "1010", "1000"}, {1, "2040", "2000"}, {2, "500", "0"}};
        for (const auto& r : rows) {
            page->CheckDlgButton(CConversionC3Dlg::kCheckIds[r.row], BST_CHECKED);
            page->SendNotify(CConversionC3Dlg::kCheckIds[r.row], BN_CLICKED);
            page->SetDlgItemText(CConversionC3Dlg::kFactIds[r.row], r.fact);
            page->SetDlgItemText(CConversionC3Dlg::kShowIds[r.row], r.show);
            page->SendNotify(CConversionC3Dlg::kShowIds[r.row], EN_KILLFOCUS);
        }
        // Queued for the warning box that the next click opens.
        ScriptedAnswers::Push(IDOK); // row 3 ticked with nothing shown
        d.SendNotify(IDOK, BN_CLICKED);
        EXPECT_TRUE(d.IsWindow());
        page->CheckDlgButton(CConversionC3Dlg::kCheckIds[2], BST_UNCHECKED);
        page->SendNotify(CConversionC3Dlg::kCheckIds[2], BN_CLICKED);
        d.SendNotify(IDOK, BN_CLICKED);
    });
    EXPECT_EQ(result, IDOK);
    // value(0) gives an empty string when no box was shown, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(BoxTexts().value(0).toStdString(), "选择组中的显示值不能为零!");
    EXPECT_FLOAT_EQ(conv.m_fEvenXiShu, 1.015f);
    EXPECT_FLOAT_EQ(conv.m_fXiShu[1], 1.02f);
    EXPECT_EQ(conv.m_nMethod, 3);

    // Tab 0 to tab 2 carries the line over as a typed equation; Cancel keeps the container.
    CConversionDlg carry;
    // With two jacks the first page computes 63 / (6300 * 2) = 0.005, and that is what the third
    // tab must show. The container itself still holds 0.01 and keeps it, because the pages work on
    // their own values until OK.
    carry.m_bEquation = 0;
    carry.m_iqiannumber = 2;
    RunConversion(carry, [](CConversionDlg& d) {
        SelectTab(d, 2);
        CConversionC4Dlg* eq = d.EquationPage();
        EXPECT_TRUE(eq->IsWindowVisible());
        EXPECT_EQ(eq->IsDlgButtonChecked(1277), BST_CHECKED);
        EXPECT_EQ(eq->GetDlgItemText(1282).toStdString(), "0.005");
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(carry.m_bEquation, 0);
    EXPECT_FLOAT_EQ(carry.m_fA, 0.01f);
    EXPECT_EQ(carry.m_nMethod, 0);
}

// Touch mode: the jack-count combo opens the popup and an edit opens the keypad; the page
// recalculates from what they give, and a cancelled keypad leaves the text as it was.
TEST(ConversionDialog, TouchModeJackPopupAndKeypad) {
    // The three hooks installed here are global. They replace the real popup and keypad, so the
    // test can decide what the user picks or types.
    setupui::SetSoftKeyboardSource([] { return true; });
    setupui::SetChoice(
        [](CDialog*, int id, const QStringList& items, const QString&) -> std::optional<QString> {
            EXPECT_EQ(id, 1258);
            return items.value(2);
        });
    // Stands for the keypad's result: a value is what was typed, an empty optional is Cancel. The
    // hook reads it by reference, so the callback below can change the answer between two calls.
    std::optional<QString> typed;
    setupui::SetNumPad([&typed](CDialog*, int) { return typed; });
    CConversionDlg conv;
    conv.m_bEquation = 0;
    RunConversion(conv, [&typed](CConversionDlg& d) {
        CConversionC1Dlg* page = d.RatedPage();
        ASSERT_TRUE(page);
        // Getting the focus is what opens the popup. The hook returns the third item, index 2,
        // which is a count of three jacks.
        page->SendNotify(1258, CBN_SETFOCUS);
        EXPECT_EQ(page->m_iqiannumber, 3);
        EXPECT_EQ(page->GetDlgItem(1258)->GetCurSel(), 2);
        page->SetDlgItemText(1003, "63");
        typed = QStringLiteral("300");
        page->SendNotify(1005, EN_SETFOCUS);
        EXPECT_EQ(page->GetDlgItemText(1005).toStdString(), "300");
        // The slope must follow the new force at once, without a separate focus loss: 63 / (300 *
        // 3) = 0.07.
        EXPECT_FLOAT_EQ(page->m_fA, CConversionC1Dlg::SimpleA(63, 0, 300, 3));
        typed.reset();
        page->SendNotify(1005, EN_SETFOCUS);
        EXPECT_EQ(page->GetDlgItemText(1005).toStdString(), "300");
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
    // The hooks have to be cleared: the keypad hook refers to a local variable of this test, and
    // touch mode would otherwise carry over into the tests that follow.
    setupui::SetSoftKeyboardSource({});
    setupui::SetChoice({});
    setupui::SetNumPad({});
}

// The four pages are child widgets of the dialog, laid inside the tab control's display area
// under the row of tabs; switching tabs shows that page's controls there. Grabs of each tab go
// to the build folder.
TEST(ConversionDialog, PagesAreChildrenShownInsideTheTabArea) {
    // Measures everything in the coordinates of the dialog, since rectangles from widgets with
    // different parents cannot be compared directly.
    CConversionDlg conv;
    RunConversion(conv, [](CConversionDlg& d) {
        QWidget* dlg = d.GetSafeHwnd();
        QWidget* tabCtl = d.GetDlgItem(1071)->widget();
        // A failed ASSERT returns from the enclosing function, here the callback, so it guards the
        // pointer uses that follow inside the callback.
        ASSERT_TRUE(dlg && tabCtl);
        auto* bar = tabCtl->findChild<QTabBar*>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->count(), 4);
        EXPECT_GE(bar->height(), QFontMetrics(bar->font()).height()); // sized without a resize
        // The display area is the tab control's rectangle moved into dialog coordinates, less the
        // height of the tab row at the top.
        const QRect display =
            QRect(tabCtl->mapTo(dlg, QPoint(0, 0)), tabCtl->size()).adjusted(0, bar->height(), 0, 0);
        CDialog* pages[4] = {d.RatedPage(), d.TablePage(), d.EquationPage(), d.MeasuredPage()};
        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE(tab);
            SelectTab(d, tab);
            // Lets pending show and layout events run, so that visibility and geometry are those
            // of the newly chosen tab.
            QApplication::processEvents();
            for (int other = 0; other < 4; ++other)
                EXPECT_EQ(pages[other]->IsWindowVisible(), other == tab);
            QWidget* page = pages[tab]->GetSafeHwnd();
            ASSERT_TRUE(page);
            // A page that had become a window of its own could still look right on the screen, so
            // the parentage is checked as well as the position.
            EXPECT_FALSE(page->isWindow());
            EXPECT_EQ(page->window(), dlg);
            const QPoint origin = page->mapTo(dlg, QPoint(0, 0));
            // visibleRegion is what remains after clipping by the parents, in the page's own
            // coordinates, and is therefore shifted by the page's origin. An empty region means
            // the page is marked visible but nothing of it can be seen.
            const QRect shown = page->visibleRegion().boundingRect().translated(origin);
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_TRUE(display.contains(shown)) << "page shown at " << shown.x() << "," << shown.y() << " "
                                                 << shown.width() << "x" << shown.height();
            // The page's first control (its group box) is visible inside the display area.
            QWidget* first = pages[tab]->GetDlgItem(pages[tab]->GetControlIds().front())->widget();
            ASSERT_TRUE(first);
            EXPECT_TRUE(first->isVisibleTo(dlg));
            EXPECT_TRUE(display.contains(QRect(first->mapTo(dlg, QPoint(0, 0)), first->size())));
            dlg->grab().save(QStringLiteral(QEL_BINARY_DIR "/dlg_149_tab%1.png").arg(tab));
        }
        // The equation page: the equation row lies below the eighth jack row, inside the group box.
        CDialog* eq = d.EquationPage();
        const QRect box = eq->GetDlgItem(1440)->GetClientRectInDialog();
        const QRect row8 = eq->GetDlgItem(1295)->GetClientRectInDialog();
        const QRect line = eq->GetDlgItem(1282)->GetClientRectInDialog();
        EXPECT_GT(line.top(), row8.bottom());
        EXPECT_TRUE(box.contains(line));
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
}

// Each tab's caption is the name the dialog's title and the page's frame give its page, and no
// line of a page runs through a label of the page or across the edge of its frame.
TEST(ConversionDialog, EachPageHasOneNameAndNoLineCrossesItsTexts) {
    // The names are compared with each other rather than with fixed texts, so a page may be
    // renamed as long as tab, title and frame change together.
    CConversionDlg conv;
    RunConversion(conv, [](CConversionDlg& d) {
        auto* bar = d.GetDlgItem(1071)->widget()->findChild<QTabBar*>();
        ASSERT_TRUE(bar);
        CDialog* pages[4] = {d.RatedPage(), d.TablePage(), d.EquationPage(), d.MeasuredPage()};
        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE(tab);
            SelectTab(d, tab);
            QApplication::processEvents();
            CDialog& page = *pages[tab];
            // Relies on the frame being the first control of each page; a control placed before it
            // would be measured as the frame instead.
            const int frameId = page.GetControlIds().front();
            EXPECT_EQ(bar->tabText(tab), d.GetWindowText());
            EXPECT_EQ(page.GetDlgItem(frameId)->GetWindowText(), d.GetWindowText());
            QWidget* frame = page.GetDlgItem(frameId)->widget();
            const QRect frameRect = frame->geometry();
            // inside the frame: below its caption, within its edges
            const QRect inside = frameRect.adjusted(2, QFontMetrics(frame->font()).height(), -2, -2);
            // Only direct children are looked at, because their geometries all use the page's
            // coordinates and can be compared without conversion.
            for (QWidget* w : page.GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // A visible widget counts as a line if it is at most 3 pixels in width or in
                // height; larger ones are skipped.
                if (!w->isVisible() || (w->width() > 3 && w->height() > 3))
                    continue; // not a line
                // A line has to lie wholly inside the frame or wholly outside it. Anything between
                // the two crosses an edge or the caption.
                EXPECT_TRUE(inside.contains(w->geometry()) || !frameRect.intersects(w->geometry()))
                    << "a line at " << w->x() << "," << w->y() << " crosses the frame's edge";
                // A line may itself be a QLabel, hence the test against w. Labels that are hidden
                // or have no text cannot be struck through and are passed over.
                for (QLabel* label : page.GetSafeHwnd()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                    if (label != w && label->isVisible() && !label->text().isEmpty())
                        EXPECT_FALSE(label->geometry().intersects(w->geometry()))
                            << "a line at " << w->x() << "," << w->y() << " runs through "
                            << label->text().toStdString();
            }
        }
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
}

// Small line and jack coefficients are shown in plain decimal form, so the repair of the edits
// keeps them: they open, show and read back as their values, with no message while opening.
TEST(ConversionDialog, SmallCoefficientsKeepTheirValue) {
    // Exponent form such as 5e-05 would not survive the repair of the edits. The value 0.00666667
    // also shows that this conversion keeps more than the six decimals that the repair allows.
    const struct {
        float in;
        const char* shown;
    } plain[] = {{0.00005f, "0.00005"}, {0.00003f, "0.00003"},       {-0.00005f, "-0.00005"}, {0.5f, "0.5"},
                 {1.0f, "1"},           {0.00666667f, "0.00666667"}, {1.5e-7f, "0.00000015"}};
    for (const auto& c : plain)
        EXPECT_EQ(CConversionC4Dlg::PlainDecimalText(c.in).toStdString(), c.shown) << c.in;

    // The line typed in as an equation: b = 0.00005.
    ScriptedAnswers::Reset();
    CConversionDlg line;
    line.m_nMethod = 2;
    line.m_bEquation = 1;
    line.m_fA = 0.01f;
    line.m_fB = 0.00005f;
    EXPECT_EQ(RunConversion(line,
                            [](CConversionDlg& d) {
                                // Checked before anything is pressed, so a box raised while the
                                // page fills its edits is told apart from one raised by OK.
                                EXPECT_TRUE(BoxTexts().isEmpty());
                                EXPECT_EQ(d.EquationPage()->GetDlgItemText(1283).toStdString(), "0.00005");
                                d.SendNotify(IDOK, BN_CLICKED);
                            }),
              IDOK);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_FLOAT_EQ(line.m_fB, 0.00005f);

    // One jack with b = 0.00003: its edit and the combined line show it.
    ScriptedAnswers::Reset();
    CConversionDlg jack;
    jack.m_nMethod = 2;
    jack.m_bEquation = 0;
    // A single jack must come through the combination unchanged: the inverse slope is 1 / 0.01 =
    // 100, and B = (0.00003 / 0.01) / 100 = 0.00003.
    jack.m_bDlg4Check[0] = 1;
    jack.m_fa[0] = 0.01f;
    jack.m_fb[0] = 0.00003f;
    EXPECT_EQ(RunConversion(jack,
                            [](CConversionDlg& d) {
                                EXPECT_TRUE(BoxTexts().isEmpty());
                                CConversionC4Dlg* eq = d.EquationPage();
                                EXPECT_EQ(eq->GetDlgItemText(CConversionC4Dlg::kBIds[0]).toStdString(),
                                          "0.00003");
                                EXPECT_EQ(eq->GetDlgItemText(1283).toStdString(), "0.00003");
                                d.SendNotify(IDOK, BN_CLICKED);
                            }),
              IDOK);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_FLOAT_EQ(jack.m_fb[0], 0.00003f);
    EXPECT_FLOAT_EQ(jack.m_fB, 0.00003f);
}

// The rated-value page reads its fields by their leading number: "6300kN" is 6300 with no
// message; a field that does not begin with a number still gets the framework's message.
TEST(ConversionDialog, RatedPageReadsLeadingNumbers) {
    // Empties the log, so that boxes from earlier dialogs do not count in the checks for silence
    // below.
    ScriptedAnswers::Reset();
    CConversionDlg conv;
    conv.m_bEquation = 0;
    EXPECT_EQ(RunConversion(conv,
                            [](CConversionDlg& d) {
                                CConversionC1Dlg* page = d.RatedPage();
                                page->SetDlgItemText(1005, "3150kN");
                                // On losing the focus the field is read up to the unit, and the
                                // slope follows: 63 / 3150 = 0.02.
                                page->SendNotify(1005, EN_KILLFOCUS);
                                EXPECT_EQ(page->m_fqianpress, 3150.0f);
                                EXPECT_EQ(page->GetDlgItemText(1216).toStdString(), "0.02");
                                // No focus loss is sent for this field, so OK reads the raw text
                                // itself and must stop at the second point, giving 63.
                                page->SetDlgItemText(1003, "63.0.1");
                                d.SendNotify(IDOK, BN_CLICKED);
                            }),
              IDOK);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(conv.m_fqianstress, 63.0f);
    EXPECT_EQ(conv.m_fqianpress, 3150.0f); // the focus loss wrote the number back without the unit

    ScriptedAnswers::Reset();
    CConversionC1Dlg page;
    // The page is created alone, without the dialog and its tabs, so that UpdateData can be called
    // directly and its result seen.
    page.Create(static_cast<QWidget*>(nullptr));
    page.SetDlgItemText(1005, "kN");
    ScriptedAnswers::Push(IDOK);
    // A text with no leading number makes the transfer fail with exactly one box, whose answer was
    // queued just above.
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请输入一个数。")});
    page.DestroyWindow();
}
