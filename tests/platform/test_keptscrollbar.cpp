// A scroll bar that keeps its picture paints the pixels a plain one paints, in every state it is
// shown in, and makes its picture again only when something it shows has changed.
#include "platform/ui/keptscrollbar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

// A bar inside a window whose background shows through whatever the style leaves uncovered.
struct Framed {
    QWidget window;
    QScrollBar* bar;
    Framed(bool kept, Qt::Orientation orientation, QSize size) {
        window.resize(size + QSize(10, 10));
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(200, 40, 90));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        bar = kept ? new platform::ui::KeptScrollBar(orientation, &window)
                   : new QScrollBar(orientation, &window);
        bar->setGeometry(QRect(QPoint(5, 5), size));
    }
    QImage Picture() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

// Where two pictures differ: nothing when they are alike, else their sizes or the first pixel
// that differs and how many do.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + QColor(a.pixel(x, y)).name().toStdString() + " against " +
                        QColor(b.pixel(x, y)).name().toStdString();
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ, first " + first;
}

struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int minimum, maximum, pageStep, value;
    bool enabled;
};

} // namespace

TEST(KeptScrollBar, PaintsThePixelsOfAPlainBarInEveryState) {
    const BarCase cases[] = {
        {"tall table, top", Qt::Vertical, QSize(14, 796), 0, 99990, 40, 0, true},
        {"tall table, middle", Qt::Vertical, QSize(14, 796), 0, 99990, 40, 51234, true},
        {"tall table, end", Qt::Vertical, QSize(14, 796), 0, 99990, 40, 99990, true},
        {"tall table, near the end", Qt::Vertical, QSize(17, 641), 0, 100, 90, 95, true},
        {"tall table, disabled", Qt::Vertical, QSize(14, 500), 0, 1000, 40, 300, false},
        {"short range", Qt::Vertical, QSize(17, 120), 0, 3, 2, 1, true},
        {"wide table", Qt::Horizontal, QSize(681, 14), 0, 12, 5, 7, true},
        {"zoom bar", Qt::Horizontal, QSize(540, 17), 0, 100, 10, 0, true},
        {"disabled", Qt::Horizontal, QSize(300, 16), 0, 100, 10, 50, false},
        {"empty range", Qt::Vertical, QSize(16, 200), 0, 0, 10, 0, true},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Framed plain(false, c.orientation, c.size), kept(true, c.orientation, c.size);
        for (Framed* f : {&plain, &kept}) {
            f->bar->setRange(c.minimum, c.maximum);
            f->bar->setPageStep(c.pageStep);
            f->bar->setValue(c.value);
            f->bar->setEnabled(c.enabled);
        }
        const QImage expected = plain.Picture();
        EXPECT_EQ(Differences(kept.Picture(), expected), "") << "first paint";
        EXPECT_EQ(Differences(kept.Picture(), expected), "") << "kept picture";
    }
}

// At a scale of a fraction of a pixel the kept bar's pixels are a plain bar's too: the test above
// again, in a process of its own at that scale (the scale is the process's).
TEST(KeptScrollBar, PaintsThePixelsOfAPlainBarAtAFractionalScale) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "inside a scaled run";
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KeptScrollBar.PaintsThePixelsOfAPlainBarInEveryState")});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
}

TEST(KeptScrollBar, MakesItsPictureAgainOnlyWhenWhatItShowsChanges) {
    Framed plain(false, Qt::Vertical, QSize(14, 400)), kept(true, Qt::Vertical, QSize(14, 400));
    auto* bar = static_cast<platform::ui::KeptScrollBar*>(kept.bar);
    // Each step changes both bars alike; whether the kept bar must make a new picture.
    const struct {
        const char* name;
        std::function<void(QScrollBar*)> change;
        bool anew;
    } steps[] = {
        {"first paint", [](QScrollBar* b) { b->setRange(0, 1000); }, true},
        {"nothing changed", [](QScrollBar*) {}, false},
        {"value", [](QScrollBar* b) { b->setValue(600); }, true},
        {"range grows", [](QScrollBar* b) { b->setMaximum(2000); }, true},
        {"page step", [](QScrollBar* b) { b->setPageStep(300); }, true},
        {"resized", [](QScrollBar* b) { b->resize(14, 350); }, true},
        {"disabled", [](QScrollBar* b) { b->setEnabled(false); }, true},
        {"palette",
         [](QScrollBar* b) {
             QPalette pal = b->palette();
             pal.setColor(QPalette::Button, QColor(20, 160, 60));
             b->setPalette(pal);
         },
         true},
        {"nothing changed again", [](QScrollBar*) {}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(plain.bar);
        step.change(kept.bar);
        const int before = bar->PicturesMade();
        EXPECT_EQ(Differences(kept.Picture(), plain.Picture()), "");
        EXPECT_EQ(bar->PicturesMade() - before, step.anew ? 1 : 0);
    }
}
