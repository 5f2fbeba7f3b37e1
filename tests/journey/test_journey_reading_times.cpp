// Tests whose files carry no reading intervals (a box-layout plate test, a text import, a plain ORG
// file) are timed by their readings' own clock times, whatever test was open before them: the
// window's record table, its summary and the word report give each level the minutes from its
// first reading to its last and each reading its minutes since the level's first one, and none
// shows an oil pressure. A text file's readings keep the times it records; readings it holds no
// time for show a made-up one in brackets, and a save leaves them without one.
#include "journey.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

namespace {

// Cell `column` of each line, joined by ','.
QString Column(const std::vector<Line>& lines, int column) {
    QStringList values;
    for (const Line& l : lines)
        values << l.value(column);
    return values.join(',');
}

} // namespace

class ReadingTimesJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
    // The record table's column under the head `head`, from its first reading on.
    QStringList DetailColumn(const QString& head, int rows) {
        CGridCtrl* grid = DetailGrid();
        QStringList cells;
        const int col = ColumnOf(grid, head);
        EXPECT_GE(col, 0) << head.toStdString() << ": " << Row(grid, 0).join(' ').toStdString();
        for (int r = 2; r < 2 + rows && col >= 0; ++r)
            cells << Text(grid, r, col);
        return cells;
    }
};

// From the menu, in a program folder where an anchor test read every 5 minutes and a VZ6 test
// were opened before: the same cells as each file gives reported alone (the report-mode test of
// the same files).
TEST_F(ReadingTimesJourney, FilesWithoutReadingIntervalsOpenedAfterOtherTestsKeepTheirReadingsTimes) {
    ASSERT_TRUE(Start());
    for (const char* other : {"vz5a/save_429_anchor_5min.qel", "vz6/vz6_501_save.qel"}) {
        ui.Path(Copy(other));
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_TRUE(ActiveView()) << other;
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }
    const struct {
        const char* fixture;
        const char* durations;
        const char* marks;
    } files[] = {
        {"orgbox/box_plate_levels.org", "25,15,15", "0,10,25,0,5,15,0,5,15"},
        {"text/text_levels.qel", "75,31,30", "0,65,75,0,10,31,0,10,30"},
        {"orgbox/org_plain_levels.org", "25,16,15", "0,10,25,0,5,16,0,5,15"},
    };
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    for (const auto& f : files) {
        SCOPED_TRACE(f.fixture);
        ui.Path(Copy(f.fixture));
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_TRUE(ActiveView()) << ui.Texts().join(" | ").toStdString();
        EXPECT_EQ(DetailColumn(QStringLiteral("间隔时间\r\n(min)"), 9).join(',').toStdString(), f.marks);
        if (ColumnOf(DetailGrid(), QStringLiteral("油压\r\n(MPa)")) >= 0) { // where the table shows it
            EXPECT_EQ(DetailColumn(QStringLiteral("油压\r\n(MPa)"), 9).join(',').toStdString(), ",,,,,,,,");
        }

        desktop.docx.clear();
        ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
        ASSERT_FALSE(desktop.docx.isEmpty());
        std::vector<Line> detail, summary;
        QStringList all;
        ReadWord(desktop.docx, detail, summary, all);
        EXPECT_EQ(Column(summary, 2).toStdString(), f.durations);
        EXPECT_EQ(Column(detail, 2).toStdString(), f.marks);
        EXPECT_EQ(Column(detail, 3).toStdString(), ",,,,,,,,") << "no oil pressure";

        desktop.xlsx.clear();
        ASSERT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
        ASSERT_FALSE(desktop.xlsx.isEmpty());
        std::vector<Line> rows, levels;
        QStringList cells;
        ReadSheet(desktop.xlsx, rows, levels, cells);
        EXPECT_EQ(Column(rows, 2).toStdString(), f.marks) << "the spreadsheet's record table";
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }
}

// A text file whose first reading and one more carry no time ("-"): the others keep the times
// the file records, the two show the times made up for them in brackets (the first the first
// time recorded, the other the time of the reading before it: the file carries no intervals),
// the opening says so, and a save writes the recorded times and leaves the two without one.
TEST_F(ReadingTimesJourney, ATextFileKeepsItsTimesAndShowsTheMadeUpOnesInBrackets) {
    const QString path = Copy("text/text_missing_times.qel");
    ASSERT_TRUE(Start());
    ui.Path(path);
    ui.Box(IDOK); // 此文件有2个读数没有记录观测时间 ...
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveView());
    EXPECT_TRUE(ui.Texts().join(' ').contains(QStringLiteral("此文件有2个读数没有记录观测时间")))
        << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(DetailColumn(QStringLiteral("观测时间"), 9).join(',').toStdString(),
              "(09:35:12),09:35:12,09:45:12,09:50:00,(09:50:00),10:20:30,10:25:00,10:35:00,10:55:00");
    EXPECT_EQ(DetailColumn(QStringLiteral("间隔时间\r\n(min)"), 9).join(',').toStdString(), "0,0,10,0,0,31,0,10,30");

    ui.Box(IDYES); // the text file is overwritten by the test file
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    for (const char* clock : {"09:35:12", "09:45:12", "09:50:00", "10:20:30", "10:25:00", "10:35:00", "10:55:00"})
        EXPECT_TRUE(bytes.contains(clock)) << clock;
    EXPECT_EQ(bytes.count("09:35:12"), 1) << "the first reading's made-up time is not written";
    EXPECT_EQ(bytes.count("09:50:00"), 1) << "the fifth reading's made-up time is not written";
    EXPECT_FALSE(bytes.contains("08:21:53"));

    ui.Path(path);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveView());
    EXPECT_EQ(DetailColumn(QStringLiteral("观测时间"), 9).join(',').toStdString(),
              "(09:35:12),09:35:12,09:45:12,09:50:00,(09:50:00),10:20:30,10:25:00,10:35:00,10:55:00");
}
