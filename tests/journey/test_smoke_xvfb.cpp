// The real program in a real (virtual) X server: started with a test file on its command line,
// its screen is grabbed once the window shows, and the test's table must be on it.
#include "journey.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Pixels of a region that are paper (the grid's cells, the curve's background) and that are dark
// and grey (texts and lines). The empty window area behind the documents is blue, and has
// neither.
struct Ink {
    int paper = 0;
    int dark = 0;
};
Ink Count(const QImage& image, const QRect& region) {
    Ink ink;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int lo = std::min({c.red(), c.green(), c.blue()});
            const int hi = std::max({c.red(), c.green(), c.blue()});
            if (lo > 225)
                ++ink.paper;
            else if (hi < 110 && hi - lo < 40)
                ++ink.dark;
        }
    return ink;
}
} // namespace

TEST(SmokeUnderX, CommandLineFileShowsItsTableOnScreen) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the smoke test of the real "
                                    "program under a virtual X server is skipped";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/save_429.qel";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel"), file));
    const QString shot = dir.path() + "/screen.png";
    const QString script = dir.path() + "/run.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Start the program, wait for its window, give it time to paint, grab the screen, then
        // end the program by its process id.
        f.write(R"sh(#!/bin/sh
"$QEL_APP" "$QEL_FILE" > "$QEL_DIR/app.log" 2>&1 &
pid=$!
i=0
until xdotool search --onlyvisible --name "$QEL_TITLE" > /dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 150 ] || ! kill -0 $pid 2> /dev/null; then echo "no window"; kill -TERM $pid 2> /dev/null; exit 3; fi
  sleep 0.2
done
sleep 3
xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "$QEL_TITLE" | head -n 1)" > "$QEL_DIR/geometry"
import -window root "$QEL_SHOT"
kill -TERM $pid
wait $pid
echo "program exit $?"
)sh");
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QEL_VZIV_HOME", dir.path());
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    env.insert("QEL_APP", QEL_APP_PATH);
    env.insert("QEL_FILE", file);
    env.insert("QEL_DIR", dir.path());
    env.insert("QEL_SHOT", shot);
    env.insert("QEL_TITLE", "save_429.qel");
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("xvfb-run", {"-a", "-s", "-screen 0 1600x1000x24", "sh", script});
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(run.waitForFinished(120000));
    QFile log(dir.path() + "/app.log");
    log.open(QIODevice::ReadOnly);
    const std::string out = (run.readAll() + log.readAll()).toStdString();
    ASSERT_EQ(run.exitCode(), 0) << out;
    EXPECT_NE(out.find("program exit 0"), std::string::npos) << out;

    QImage screen(shot);
    ASSERT_FALSE(screen.isNull()) << out;
    ASSERT_EQ(screen.size(), QSize(1600, 1000));
    // The window as it stands (without a window manager it is not maximised): below its menu
    // and toolbar the test's window shows its table and curve, not the empty blue area.
    QFile geometry(dir.path() + "/geometry");
    ASSERT_TRUE(geometry.open(QIODevice::ReadOnly)) << out;
    QMap<QString, int> g;
    for (const QByteArray& line : geometry.readAll().split('\n'))
        if (const int eq = line.indexOf('='); eq > 0)
            g[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toInt();
    const QRect window(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]);
    ASSERT_GT(window.width(), 300);
    ASSERT_GT(window.height(), 300);
    const QRect documents = window.adjusted(0, 70, 0, -30);
    const Ink ink = Count(screen, documents);
    const int area = documents.width() * documents.height();
    EXPECT_GT(ink.paper, area / 5) << "the test's window is not on the screen (the empty area shows)";
    EXPECT_GT(ink.dark, 500) << "no texts or lines in the test's window";
}
