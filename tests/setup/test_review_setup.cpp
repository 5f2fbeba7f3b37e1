// Review cases of the loading scheme and the load conversion: the standard's custom entry in
// either interface language, the unload rule with no unloading level, and float arithmetic of
// the level-count check, the pressure-sensor coefficient and the measured-value mean.
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "platform/ui/messagebox.h"
#include "record/mathoperation.h"
#include "setup/conversionc3dlg.h"
#include "setup/conversiondlg.h"
#include "setup/datasetdlg.h"
#include "setup/initsetdlg.h"
#include "setup/standardcatalogue.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

using platform::ScriptedAnswers;

namespace {

QStringList BoxTexts() {
    QStringList texts;
    for (const auto& s : ScriptedAnswers::Log())
        if (!s.isDialog)
            texts << s.text;
    return texts;
}

std::string Digits9(float v) {
    return platform::text::Format("%.9g", double(v));
}

class ReviewSchemeTest : public testing::Test {
protected:
    void TearDown() override {
        SetInterfaceLanguage(0);
        ScriptedAnswers::Reset();
    }
};

} // namespace

// The custom standard unlocks the interval and rule edits in both interface languages and both
// load modes; a one-decimal document names it "自定义" also in the English interface.
TEST_F(ReviewSchemeTest, CustomStandardUnlocksEditsInEitherLanguage) {
    struct Case {
        int vz6;
        int language;
    } cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const Case& c : cases) {
        SetInterfaceLanguage(c.language);
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = c.vz6;
        doc.BuildStandardCatalogue();
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_pDoc = &doc;
        s.m_nStandard = 0;
        s.m_nFastLoad = 0;
        ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
        const int custom = int(doc.m_ExpList[0].m_GuiFanList.size()) - 1;
        s.GetDlgItem(1604)->SetCurSel(custom);
        s.SendNotify(1604, CBN_SELCHANGE);
        EXPECT_EQ(s.m_bCustomStandard, 1) << c.vz6 << " " << c.language;
        EXPECT_TRUE(s.GetDlgItem(1574)->IsWindowEnabled()) << c.vz6 << " " << c.language;
        EXPECT_TRUE(s.GetDlgItem(1593)->IsWindowEnabled()) << c.vz6 << " " << c.language;
        EXPECT_TRUE(s.GetDlgItem(1599)->IsWindowEnabled()) << c.vz6 << " " << c.language;
        EXPECT_TRUE(s.GetDlgItem(1600)->IsWindowEnabled()) << c.vz6 << " " << c.language;
        EXPECT_FALSE(s.GetDlgItem(1598)->IsWindowEnabled()) << c.vz6 << " " << c.language;
        s.DestroyWindow();
    }
}

// With no unloading level the unload rule leaves every unload slot empty.
TEST(ReviewScheme, NoUnloadingLevelEmptiesTheUnloadTable) {
    CDataSetDlg s;
    s.BuildUnloadSeries();
    ASSERT_EQ(s.m_fCustomUnload[0], 800.0f);
    s.m_nUnloadGread = 0;
    s.BuildUnloadSeries();
    for (float v : s.m_fCustomUnload)
        EXPECT_EQ(v, -1.0f);

    // The change handler of the count runs the same rule: an emptied count (0) clears the table.
    CDataSetDlg t;
    t.BuildUnloadSeries();
    t.OnChangeUnloadLevels(); // no window: the count's text reads as empty, 0
    EXPECT_EQ(t.m_nUnloadGread, 0);
    for (float v : t.m_fCustomUnload)
        EXPECT_EQ(v, -1.0f);
    for (const std::string& text : t.m_strCustomUnload)
        EXPECT_EQ(text, "");
}

// The wizard page's level count is the whole part of the float quotient maximum / step: 100 /
// 0.990099 is 101 in float (refused), though 100.99999 in double.
TEST_F(ReviewSchemeTest, LevelCountCheckUsesTheFloatQuotient) {
    struct Case {
        const char* max;
        const char* step;
        bool passes;
    } cases[] = {
        {"100", "0.990099", false},
        {"200", "1.980198", false},
        {"1000", "10", true},
        {"1000", "9", false},
    };
    for (const Case& c : cases) {
        ScriptedAnswers::Reset();
        CDataSetDlg s;
        s.m_strMaxLoad = c.max;
        s.m_strFirstLoad = "1";
        s.m_strSingleLoad = c.step;
        if (!c.passes)
            ScriptedAnswers::Push(IDOK);
        EXPECT_EQ(s.CheckPage(), c.passes) << c.max << " / " << c.step;
        if (!c.passes) {
            EXPECT_EQ(BoxTexts().value(0).toStdString(),
                      "加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！")
                << c.max << " / " << c.step;
        }
    }
}

// The pressure-sensor coefficient = sensor rated pressure x rated force x jacks / ((ADH - ADL) x
// jack rated pressure), all in float; the default conversion gives 2.14724.
TEST(ReviewConversion, PressureCoefficientInFloat) {
    struct Case {
        int method;
        float sensor, force, stress;
        int jacks, adh, adl;
        const char* coef;
    } cases[] = {
        {0, 70.0f, 6300.0f, 63.0f, 1, 3716, 456, "2.14723921"},
        {0, 70.0f, 100.0f, 34.44f, 1, 3716, 400, "0.0612943396"},
        {1, 70.0f, 100.0f, 34.81f, 1, 3716, 400, "0.0606428348"},
        {2, 70.0f, 100.0f, 37.4f, 3, 3716, 400, "0.056443233"}, // no jack count on this page
    };
    for (const Case& c : cases) {
        CConversionDlg conv;
        conv.m_nMethod = c.method;
        conv.m_fSensorStress = c.sensor;
        conv.m_fqianpress = c.force;
        conv.m_fqianstress = c.stress;
        conv.m_iqiannumber = c.jacks;
        float coef = 0.0f;
        ASSERT_TRUE(CDataSetDlg::PressureCoefficient(conv, c.adh, c.adl, coef));
        EXPECT_EQ(Digits9(coef), c.coef) << c.stress;
    }
}

// The measured-value coefficient is the float mean of the ticked rows' ratios.
TEST(ReviewConversion, MeasuredMeanInFloat) {
    struct Case {
        int check[5];
        float ratio[5];
        const char* mean;
    } cases[] = {
        {{1, 1, 0, 0, 0}, {1.01f, 1.02f, 0, 0, 0}, "1.01499999"},
        {{1, 1, 1, 0, 0}, {0.99f, 0.99f, 0.994f, 0, 0}, "0.991333306"},
        {{1, 0, 1, 1, 0}, {0.99f, 5.0f, 0.99f, 1.005f, 0}, "0.995000064"},
    };
    for (const Case& c : cases) {
        float mean = 0.0f;
        ASSERT_TRUE(CConversionC3Dlg::MeanRatio(c.check, c.ratio, mean));
        EXPECT_EQ(Digits9(mean), c.mean);
    }
}

// Every label of the test-information form reads whole on one line in either interface
// language: "Design Bearing Capacity(kPa):" is the longest.
TEST_F(ReviewSchemeTest, TestInformationLabelsReadWholeInEitherLanguage) {
    for (const int language : {0, 1})
        for (const int kp : {0, 1})
            for (const int type : {0, 2, 5}) {
                SCOPED_TRACE(testing::Message() << "language " << language << " kp " << kp << " type " << type);
                SetInterfaceLanguage(language);
                CQEL_VZIVDoc doc;
                CInitSetDlg& s = doc.m_InitSetDlg;
                s.m_nKp = kp;
                s.m_nExpType = type;
                ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));
                for (int id : {1364, 1365, 1366, 1238, 1367, 1326, 1205, 1206, 1368, 1369, 1370, 1371, 1372,
                               1373, 1374}) {
                    QWidget* label = s.GetDlgItem(id)->widget();
                    ASSERT_NE(label, nullptr) << id;
                    const QString text = s.GetDlgItemText(id);
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width())
                        << id << " " << text.toStdString();
                    // The label ends before its field begins.
                    EXPECT_LT(s.GetDlgItem(id)->GetClientRectInDialog().right(),
                              s.GetDlgItem(1000)->GetClientRectInDialog().left())
                        << id;
                }
                // The chosen test type reads whole in its box.
                auto* typeBox = qobject_cast<QComboBox*>(s.GetDlgItem(1005)->widget());
                ASSERT_NE(typeBox, nullptr);
                QComboBox probe;
                probe.setFont(typeBox->font());
                probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
                probe.addItem(typeBox->currentText());
                EXPECT_LE(probe.sizeHint().width(), typeBox->width()) << typeBox->currentText().toStdString();
                s.DestroyWindow();
            }
}
