// The curves of an opened recorded test as a user works with them: the axis dialog on the curve
// tabs, the zoom spinners, the gauge selector and the zoom bar under the curves, the curve's own
// picture, and what the curve shows after the window paints again and after the test is reopened.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "shell/mainframe.h"
#include "view/qel_vzivview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineF>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <string>

namespace {

constexpr unsigned ID_COORD_MODE_1 = 32992;
constexpr unsigned ID_SET_COORDINATE_SIZE = 32996;

class CurveJourney : public Journey {
protected:
    // The curve shown, painted as the window paints it, after the view's timers have rebound
    // the curves to the record.
    CGraph* PaintedCurve() {
        Pump(1100);
        CGraph* g = ShownCurve();
        if (g)
            g->grab();
        return g;
    }
};

} // namespace

// Chart > "设定坐标尺寸" with user-defined axes: the load axis typed (1200 kN for data up to
// 960 kN) stands on the curve together with the settlement axis, also after the window paints
// again; a step of the horizontal zoom spinner widens the load axis by 100 kN and stays.
TEST_F(CurveJourney, ALoadAxisSetByHandOrByTheZoomSpinnerStaysOnTheCurve) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    CGraph* qs = PaintedCurve();
    ASSERT_TRUE(qs);
    ASSERT_FLOAT_EQ(qs->m_fXMax, 960.0f) << "the automatic load axis ends at the largest load";

    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // "用户自定义"
        dlg.SetDlgItemText(1199, "1200");
        dlg.SetDlgItemText(1202, "10");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    qs = PaintedCurve();
    EXPECT_FLOAT_EQ(qs->m_fXMax, 1200.0f) << "the load axis typed";
    EXPECT_FLOAT_EQ(qs->m_fYMax, 10.0f) << "the settlement axis typed";
    // "保存Q-s曲线到图片" from the curve's menu: the picture is saved, the axes stay.
    const QString picture = Home() + "qs.bmp";
    ui.Path(picture);
    ASSERT_TRUE(qs->OnCommand(33038));
    EXPECT_TRUE(QFileInfo::exists(picture));
    qs = PaintedCurve();
    EXPECT_FLOAT_EQ(qs->m_fXMax, 1200.0f) << "the load axis typed, after saving the picture";

    // "坐标方式1" lets the horizontal spinner work; its up arrow widens the load axis.
    ASSERT_TRUE(Command(ID_COORD_MODE_1));
    const float before = PaintedCurve()->m_fXMax;
    QToolButton* up = ActiveView()->m_spinHorzZoom->findChild<QToolButton*>(QStringLiteral("up"));
    ASSERT_TRUE(up);
    up->click();
    qs = PaintedCurve();
    EXPECT_FLOAT_EQ(qs->m_fXMax, before + 100.0f) << "one step of the horizontal zoom";
    EXPECT_FLOAT_EQ(qs->m_fYMax, 10.0f);
}

// Chart > "设定坐标尺寸": a settlement axis set by hand (20 mm), then "自动设定" chosen in the same
// dialog: the curves follow their data again (6.5 mm for a largest settlement of 6.23 mm), the
// dialog shows the automatic choice, and so does the test saved and opened again.
TEST_F(CurveJourney, AxesTurnedBackToAutomaticFollowTheDataAgainAlsoAfterReopening) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "auto.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // "用户自定义"
        dlg.SetDlgItemText(1202, "20");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    ASSERT_FLOAT_EQ(PaintedCurve()->m_fYMax, 20.0f);

    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1270)->Click(); // "自动设定"
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    PaintedCurve();
    for (int i = 0; i < 3; ++i) {
        ActiveView()->m_Graph[i]->grab();
        EXPECT_FLOAT_EQ(ActiveView()->m_Graph[i]->m_fYMax, 6.5f) << "curve " << i;
    }
    QString chosen;
    const auto readChoice = [&chosen](CDialog& dlg) {
        chosen = dlg.IsDlgButtonChecked(1270) ? QStringLiteral("自动设定") : QStringLiteral("用户自定义");
        dlg.GetDlgItem(IDCANCEL)->Click();
    };
    ui.Dialog(readChoice);
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    EXPECT_EQ(chosen.toStdString(), "自动设定");

    ASSERT_TRUE(SaveOverAndReopen(path));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    EXPECT_FLOAT_EQ(PaintedCurve()->m_fYMax, 6.5f);
    ui.Dialog(readChoice);
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    EXPECT_EQ(chosen.toStdString(), "自动设定");
}

// Chart > "设定坐标尺寸" > "自动设定" on a test whose file kept a settlement axis from -5 mm (its
// readings all 0 or more): the axes are scaled to the readings, from 0, not from the kept -5 mm.
TEST_F(CurveJourney, AutomaticAxesOfATestKeptFromBelowZeroStartWhereTheReadingsDo) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_horizontal_axis.qel")}));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    ASSERT_FLOAT_EQ(PaintedCurve()->m_fYMin, -5.0f) << "the axis the file kept";
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1270)->Click(); // "自动设定"
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    PaintedCurve();
    for (int i : {0, 2}) { // the displacement curves (the ratio curve scales itself)
        CGraph* g = ActiveView()->m_Graph[i];
        g->grab();
        EXPECT_FLOAT_EQ(g->m_fYMin, 0.0f) << "curve " << i;
        EXPECT_GT(g->m_fYMax, 0.0f) << "curve " << i;
        EXPECT_LT(g->m_fYMax, 20.0f) << "curve " << i << ": the kept maximum";
    }
}

// With the auxiliary curves shown, the axis dialog opened on the Q-t curve and its time axis set
// by hand to 1000 min: the Q-t curve shows it, while the settlement axes of the Q-s, s-lgQ and
// s-lgt curves stay at 6.5 mm, also in the test saved and opened again.
TEST_F(CurveJourney, TheTimeAxisOfTheQtCurveSetByHandLeavesTheSettlementAxesAlone) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "qt.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Command(cmd::ID_AUX_CURVE));
    ASSERT_EQ(CurveTabs().value(4).toStdString(), "Q-t曲线");
    ActiveView()->m_tabCurves->setCurrentIndex(4);
    ASSERT_EQ(ShownCurve(), ActiveView()->m_Graph[4]);
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // "用户自定义"
        dlg.SetDlgItemText(1202, "1000");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    EXPECT_FLOAT_EQ(PaintedCurve()->m_fYMax, 1000.0f) << "the Q-t curve's time axis";
    for (int i = 0; i < 3; ++i) {
        ActiveView()->m_Graph[i]->grab();
        EXPECT_FLOAT_EQ(ActiveView()->m_Graph[i]->m_fYMax, 6.5f) << "curve " << i;
    }

    ASSERT_TRUE(SaveOverAndReopen(path));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    EXPECT_FLOAT_EQ(PaintedCurve()->m_fYMax, 6.5f) << "the Q-s curve of the reopened test";
}

// Right of the curve tabs stand the gauge selector and the zoom bar. Both take the mouse: the
// window gives a click on the selector to the selector, and a click on the zoom bar's track right
// of its slider moves the bar on (the curve tabs, whose row spans the same line, take neither).
TEST_F(CurveJourney, TheGaugeSelectorAndTheZoomBarBesideTheCurveTabsTakeTheMouse) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    Frame()->resize(1366, 768);
    Pump(100);
    CQEL_VZIVView* v = ActiveView();
    ASSERT_TRUE(v);
    QWidget* top = v->window();
    QComboBox* gauge = v->m_comboGauge;
    ASSERT_TRUE(gauge && gauge->isVisible());
    QWidget* hit = top->childAt(gauge->mapTo(top, gauge->rect().center()));
    EXPECT_TRUE(hit == gauge || gauge->isAncestorOf(hit))
        << "a click on the gauge selector reaches " << (hit ? hit->metaObject()->className() : "nothing");

    QScrollBar* zoom = v->m_sbZoom;
    ASSERT_TRUE(zoom && zoom->isVisible());
    const int before = zoom->value();
    const QPoint track = zoom->mapTo(top, QPoint(zoom->width() * 3 / 4, zoom->height() / 2));
    ASSERT_TRUE(top->windowHandle());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, track);
    Pump(50);
    EXPECT_GT(zoom->value(), before) << "the zoom bar's track";
}

// With a settlement axis set by hand (10 mm) the curves still know their data (6.23 mm at most):
// "最佳视图" fits the first three curves to it, and the axis dialog refuses a maximum below it.
TEST_F(CurveJourney, AfterAnAxisSetByHandTheBestViewAndTheAxisDialogStillKnowTheData) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // "用户自定义"
        dlg.SetDlgItemText(1202, "10");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    PaintedCurve();

    ASSERT_TRUE(Command(cmd::ID_CHART_BEST_VIEW));
    for (int i = 0; i < 3; ++i) {
        CGraph* g = ActiveView()->m_Graph[i];
        g->grab();
        EXPECT_NEAR(g->m_fYMax, 6.23f, 0.01f) << "curve " << i;
    }

    ui.Dialog([](CDialog& dlg) {
        dlg.SetDlgItemText(1202, "5");
        dlg.GetDlgItem(IDOK)->Click(); // refused: the dialog stays
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_EQ(ui.Texts()[0].toStdString(), "纵轴坐标的最大值小于数据的最大值6.2，请重新设定！");
    EXPECT_NEAR(PaintedCurve()->m_fYMax, 6.23f, 0.01f);
}

// The axis dialog names the unit of the horizontal axis it sets: a plate test in kPa draws its
// load-settlement and s-lgp curves over pressures, and the maximum the dialog shows and takes is
// a pressure (500 kPa at most on 0.5 m², not 500 kN); a test in kN keeps kN; the s-lgt curve runs
// over minutes.
TEST_F(CurveJourney, TheAxisDialogNamesTheUnitOfTheHorizontalAxis) {
    struct Case {
        const char* fixture;
        int tab; // p-s or Q-s, s-lgp or s-lgQ
        const char* unit;
    };
    const Case cases[] = {
        {"vz6/vz6_501_plate_kpa.qel", 0, "kPa"},
        {"vz6/vz6_501_plate_kpa.qel", 1, "kPa"},
        {"vz6/vz6_501_plate_kn.qel", 0, "kN"},
        {"vz6/vz6_501_12_levels.qel", 2, "min"}, // s-lgt: a time axis
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " tab " + std::to_string(c.tab));
        ui.Path(Copy(c.fixture));
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ActiveView()->SelectCurveTab(c.tab);
        const float shown = PaintedCurve()->m_fXMax;
        QString unit, maximum;
        ui.Dialog([&](CDialog& dlg) {
            unit = dlg.GetDlgItemText(1200);
            maximum = dlg.GetDlgItemText(1199);
            dlg.GetDlgItem(IDCANCEL)->Click();
        });
        ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
        EXPECT_EQ(unit.toStdString(), c.unit);
        EXPECT_FLOAT_EQ(maximum.toFloat(), shown) << "the maximum the curve's axis shows";
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }
}

// A click on the s-lgt curve at the last point of a level (where the level's load is written)
// picks it: its readout ("lgt:…(min)" over the settlement) is written beside the texts of the
// chart, not over the level's load or any other text, so both stay readable.
TEST_F(CurveJourney, TheReadoutOfAPickedPointLeavesTheLevelLabelsReadable) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ASSERT_TRUE(Command(cmd::ID_CHART_SLGT));
    CGraph* g = PaintedCurve();
    ASSERT_TRUE(g);
    const QImage before = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<QRect> texts = g->TimeChartTexts();
    // The level labels stand 10 pixels right of and 7 above their level's last point: the
    // levels whose labels are written, from the last one back.
    int tried = 0;
    for (auto it = texts.rbegin(); it != texts.rend() && tried < 3; ++it) {
        const QPoint point(it->left() - 10, it->top() + 7);
        if (point.x() <= g->m_rcPlot.left || point.x() >= g->m_rcPlot.right || point.y() <= g->m_rcPlot.top ||
            point.y() >= g->m_rcPlot.bottom)
            continue;
        QTest::mouseClick(g, Qt::LeftButton, Qt::NoModifier, point);
        Pump();
        if (!g->m_bPointPicked)
            continue;
        ++tried;
        SCOPED_TRACE("the level ending at " + std::to_string(point.x()) + "," + std::to_string(point.y()));
        const QImage after = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(after.size(), before.size());
        // What the readout wrote: the pixels it changed away from its dot.
        int written = 0, overText = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y) || QLineF(QPointF(x, y), point).length() <= 7)
                    continue;
                ++written;
                overText +=
                    std::any_of(texts.begin(), texts.end(), [&](const QRect& t) { return t.contains(x, y); });
            }
        EXPECT_GT(written, 30) << "no readout was written";
        EXPECT_EQ(overText, 0) << "the readout is written over a text of the chart";
        QTest::mouseClick(g, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); // the pick let go
        Pump();
    }
    EXPECT_GT(tried, 0) << "no level's last point could be picked";
}
