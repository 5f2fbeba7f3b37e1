// The real program in a real (virtual) X server: started with a test file on its command line,
// its screen is grabbed once the window shows, and the test's table must be on it.
#include "journey.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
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

// Runs `sh script` under a virtual X server of the given screen ("1600x1000x24"). The server
// picks a free display itself and names it once it listens (-displayfd): two of these started at
// once never take the same display, as `xvfb-run -a` can.
void StartUnderXvfb(QProcess& run, const QString& dir, const QString& screen, const QString& script) {
    const QString wrapper = dir + "/xvfb.sh";
    QFile f(wrapper);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"sh(dfile="$1.display"
Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3> "$dfile" > "$1.xvfb.log" 2>&1 &
xpid=$!
i=0
until [ -s "$dfile" ]; do
  i=$((i + 1))
  if [ $i -gt 300 ] || ! kill -0 $xpid 2> /dev/null; then echo "no X server"; cat "$1.xvfb.log"; exit 4; fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dfile")" sh "$1"
rc=$?
kill $xpid 2> /dev/null
wait $xpid 2> /dev/null
exit $rc
)sh");
    f.close();
    run.start("sh", {wrapper, script, screen});
}
} // namespace

TEST(SmokeUnderX, CommandLineFileShowsItsTableOnScreen) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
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
    StartUnderXvfb(run, dir.path(), "1600x1000x24", script);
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

// `qel_vziv -report list out` at a desktop (a real X server): a list of a missing, an empty and a
// truncated file, a one-decimal test and a test of integer loads. The run shows its output
// settings (confirmed with a click) and no other window: it ends by itself, reports the two tests
// and names the three files on the standard error output.
TEST(SmokeUnderX, ReportRunWithADisplayEndsByItself) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the report run under a "
                                    "virtual X server is skipped";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixtures = QStringLiteral(QEL_FIXTURES_DIR);
    for (const char* f : {"/vz6/vz6_501_save.qel", "/vz5a/save_429.qel"})
        ASSERT_TRUE(QFile::copy(fixtures + f, dir.path() + "/" + QFileInfo(f).fileName()));
    {
        QFile empty(dir.path() + "/empty.qel");
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        QFile whole(fixtures + "/vz5a/save_429.qel"), cut(dir.path() + "/truncated.qel");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.readAll().left(300));
    }
    const QStringList unopened{dir.path() + "/missing.qel", dir.path() + "/empty.qel", dir.path() + "/truncated.qel"};
    {
        QFile list(dir.path() + "/list.txt");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((QStringList{unopened[0], unopened[1], dir.path() + "/vz6_501_save.qel", unopened[2],
                                dir.path() + "/save_429.qel"}
                        .join('\n') +
                    "\n")
                       .toUtf8());
    }
    const QString script = dir.path() + "/run.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Start the run; note the name of every window that shows; a click on 确定 (at the
        // dialog's lower right) once the output settings show; a run still going after 60 s is waiting for somebody: the screen is
        // grabbed and the run ended by its process id.
        f.write(R"sh(#!/bin/sh
"$QEL_APP" -report "$QEL_DIR/list.txt" "$QEL_DIR/out" > "$QEL_DIR/out.log" 2> "$QEL_DIR/err.log" &
pid=$!
: > "$QEL_DIR/windows"
answered=0
i=0
while kill -0 $pid 2> /dev/null; do
  for w in $(xdotool search --onlyvisible --name '.' 2> /dev/null); do
    name=$(xdotool getwindowname "$w" 2> /dev/null)
    grep -qxF "$name" "$QEL_DIR/windows" || echo "$name" >> "$QEL_DIR/windows"
    if [ "$name" = "输出设置" ] && [ $answered -lt 5 ]; then
      sleep 1
      [ $answered = 0 ] && import -window root "$QEL_DIR/settings.png"
      eval $(xdotool getwindowgeometry --shell "$w")
      xdotool mousemove $((X + WIDTH - 363)) $((Y + HEIGHT - 23)) click 1 2> /dev/null
      answered=$((answered + 1))
    fi
  done
  i=$((i + 1))
  if [ $i -gt 300 ]; then
    import -window root "$QEL_DIR/waiting.png"
    echo "the run still waits"
    kill -TERM $pid
    wait $pid
    exit 3
  fi
  sleep 0.2
done
wait $pid
echo "program exit $?"
)sh");
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QEL_VZIV_HOME", dir.path() + "/home");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    env.insert("QEL_APP", QEL_APP_PATH);
    env.insert("QEL_DIR", dir.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    StartUnderXvfb(run, dir.path(), "1400x1000x24", script);
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(run.waitForFinished(180000));
    const auto read = [&](const char* name) {
        QFile f(dir.path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString err = read("err.log");
    const std::string said = (QString::fromUtf8(run.readAll()) + "\nwindows:\n" + read("windows") +
                              "\nstandard error:\n" + err)
                                 .toStdString();
    ASSERT_EQ(run.exitCode(), 0) << said;
    EXPECT_TRUE(said.find("program exit 1") != std::string::npos) << "three files got no report: " << said;
    QStringList windows = read("windows").split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(windows, QStringList{"输出设置"}) << said;
    EXPECT_TRUE(read("out.log").endsWith("end\n")) << said;
    for (const QString& file : unopened)
        EXPECT_TRUE(err.contains("cannot be opened, not reported: " + file)) << said;
    const QStringList reports = QDir(dir.path() + "/out").entryList({"*.docx"}, QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString() << said;
    EXPECT_TRUE(reports[0].startsWith("P-17_") && reports[1].startsWith("P-21_")) << reports.join(' ').toStdString();
}
