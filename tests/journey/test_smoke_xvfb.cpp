// The real program in a real (virtual) X server: started with a test file on its command line,
// its screen is grabbed once the window shows, and the test's table must be on it.
#include "journey.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Pixels of a region darker than the grey of grid lines: texts and lines.
int DarkPixels(const QImage& image, const QRect& region) {
    int n = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                ++n;
    return n;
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
        f.write(R"(#!/bin/sh
"$QEL_APP" "$QEL_FILE" > "$QEL_DIR/app.log" 2>&1 &
pid=$!
i=0
until xdotool search --onlyvisible --name "$QEL_TITLE" > /dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 150 ] || ! kill -0 $pid 2> /dev/null; then echo "no window"; kill -TERM $pid 2> /dev/null; exit 3; fi
  sleep 0.2
done
sleep 3
import -window root "$QEL_SHOT"
kill -TERM $pid
wait $pid
echo "program exit $?"
)");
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
    // The window is maximised with the test's window maximised in it: the table fills the left
    // half below the toolbar, the curve the right half. A blank white view has no dark pixels.
    const QRect table(20, 180, 700, 500);
    const QRect curve(860, 180, 700, 500);
    EXPECT_GT(DarkPixels(screen, table), 2000) << "the table area is blank";
    EXPECT_GT(DarkPixels(screen, curve), 500) << "the curve area is blank";
}
