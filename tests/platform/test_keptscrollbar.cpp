// A scroll bar that keeps its picture paints the pixels a plain one paints, in every state it is
// shown in, and makes its picture again only when something it shows has changed.
#include "platform/ui/keptscrollbar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <memory>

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
        bar = kept ? new platform::ui::KeptScrollBar(orientation, &window) : new QScrollBar(orientation, &window);
        bar->setGeometry(QRect(QPoint(5, 5), size));
    }
    QImage Picture() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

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
        EXPECT_EQ(kept.Picture(), expected) << "first paint";
        EXPECT_EQ(kept.Picture(), expected) << "kept picture";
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
        {"palette", [](QScrollBar* b) {
             QPalette pal = b->palette();
             pal.setColor(QPalette::Button, QColor(20, 160, 60));
             b->setPalette(pal);
         }, true},
        {"nothing changed again", [](QScrollBar*) {}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(plain.bar);
        step.change(kept.bar);
        const int before = bar->PicturesMade();
        EXPECT_EQ(kept.Picture(), plain.Picture());
        EXPECT_EQ(bar->PicturesMade() - before, step.anew ? 1 : 0);
    }
}
