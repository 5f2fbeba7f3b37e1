// A test imported from a plain-text file reports the gauges its file marks in use, and only
// those: the detail table's average, the summary's settlement and the word report all come from
// them, whatever the unused gauges of the file read.
#include "journey.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "grid/gridctrl.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// The settlement the text file gives every gauge in use at reading `j` of level `k` (1-based):
// six gauges spread evenly around it, so that their mean is exactly this value.
double Mean(int k, int j) {
    return 0.40 * k + 0.02 * j;
}
constexpr double kSpread[6] = {-0.05, 0.05, -0.10, 0.10, -0.03, 0.03};

// Information lines 1-15 of the sample text test with line 12 marking gauges 1-6 in use and
// 7-8 not, then a reading before loading and three readings at each of 400, 800 and 1200 kN in
// which gauges 7-8 read far more than the others.
QByteArray TextTest() {
    QFile sample(QStringLiteral(QEL_FIXTURES_DIR "/text/text_sample.qel"));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> info = sample.readAll().split('\n').mid(0, 15);
    info[11] = "CH 2T2T2T2T2T2T2F2F \r";
    QByteArray text = info.join('\n') + '\n';
    text += "0 08:00:00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\r\n";
    const int minutes[3] = {0, 5, 15};
    for (int k = 1; k <= 3; ++k)
        for (int j = 0; j < 3; ++j) {
            const int load = 400 * k;
            QByteArray line = QByteArray::number(load) + " " +
                              QTime(8, 0).addSecs(60 * (20 * k + minutes[j])).toString("HH:mm:ss").toLatin1() +
                              " " + QByteArray::number(load - 1.5, 'f', 2);
            for (double d : kSpread)
                line += " " + QByteArray::number(Mean(k, j) + d, 'f', 2);
            for (int g = 7; g <= 8; ++g)
                line += " " + QByteArray::number(5.0 + k * 1.25 + j * 0.5 + g, 'f', 2);
            text += line + "\r\n";
        }
    return text;
}

} // namespace

class TextImportJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
};

TEST_F(TextImportJourney, OnlyTheGaugesTheFileMarksInUseAreAveragedAndReported) {
    const QByteArray text = TextTest();
    ASSERT_FALSE(text.isEmpty());
    const QString path = QFileInfo(Copy("vz5a/save_429.qel")).absolutePath() + "/imported.qel";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_TRUE(Start());
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveView(), nullptr) << ui.Texts().join(" | ").toStdString();

    // Each level's settlement (本级) and total settlement (累计) over the six gauges at its last
    // reading, in the view and in the word report.
    QStringList expected{"0|0.00|0.00"};
    for (int k = 1; k <= 3; ++k)
        expected << QString("%1|%2|%3")
                        .arg(400 * k)
                        .arg(Mean(k, 2) - (k == 1 ? 0.0 : Mean(k - 1, 2)), 0, 'f', 2)
                        .arg(Mean(k, 2), 0, 'f', 2);
    const auto levelFigures = [](const Line& l) { return QStringList{l.value(1), l.value(4), l.value(5)}.join('|'); };
    CGridCtrl* summary = SummaryGrid();
    QStringList viewLevels;
    for (int r = 2; r < summary->GetRowCount(); ++r)
        if (!Text(summary, r, 1).isEmpty())
            viewLevels << levelFigures(Row(summary, r));
    EXPECT_EQ(viewLevels.join(" ; ").toStdString(), expected.join(" ; ").toStdString());

    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    ASSERT_FALSE(desktop.docx.isEmpty());
    std::vector<Line> detail, levels;
    QStringList all;
    ReadWord(desktop.docx, detail, levels, all);
    QStringList reportLevels;
    for (const Line& l : levels)
        reportLevels << levelFigures(l);
    EXPECT_EQ(reportLevels.join(" ; ").toStdString(), expected.join(" ; ").toStdString());

    // The record table: a column for each of the six gauges and their mean (累计), per reading.
    ASSERT_EQ(detail.size(), 10u);
    for (size_t i = 1; i < detail.size(); ++i) {
        const int k = int(i + 2) / 3, j = int(i + 2) % 3;
        QStringList gauges;
        for (double d : kSpread)
            gauges << QString::number(Mean(k, j) + d, 'f', 2);
        const Line& line = detail[i];
        ASSERT_EQ(line.size(), 5 + 6 + 3) << line.join('|').toStdString();
        EXPECT_EQ(line.mid(5, 6).join('|').toStdString(), gauges.join('|').toStdString());
        EXPECT_EQ(line[12], QString::number(Mean(k, j), 'f', 2)) << line.join('|').toStdString();
    }
}
