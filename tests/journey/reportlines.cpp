/*
 * Reads a saved report back into rows of cell text and sorts them into reading lines and summary
 * level lines. Both readers share the time check and append to the caller's containers without
 * clearing them. A file that cannot be opened is a fatal gtest failure that ends only the reader,
 * so the caller goes on with whatever the containers held.
 */
#include "reportlines.h"

#include "docxcheck.h"
#include "platform/office/sheetreader.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>

// Checks the shape only, not the range: "99:99:99" passes, "8:00:00" does not.
bool IsTime(const QString& s) {
    static const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d$");
    return re.match(s).hasMatch();
}

void ReadWord(const QString& path, std::vector<Line>& detail, std::vector<Line>& summary, QStringList& all) {
    docx::PackageReader package;
    ASSERT_TRUE(package.Open(path.toStdString())) << path.toStdString();
    // Holds the last non-empty paragraph, so blank paragraphs before a table don't lose its
    // caption, and tables with no text between them share one.
    QString caption;
    for (const docx::BlockInfo& block : docx::ReadBody(package.Part("word/document.xml"))) {
        if (!block.isTable) {
            if (!block.text.empty())
                caption = QString::fromStdString(block.text).trimmed();
            continue;
        }
        for (const auto& row : block.table.rows) {
            Line line;
            for (const docx::CellInfo& cell : row)
                line << QString::fromStdString(cell.text).trimmed();
            // Appends the cells one by one: `all` is a flat list without row boundaries.
            all << line;
            // The captions carry the report title or the test's type before them.
            if (caption.endsWith(QStringLiteral("记录表")) && line.size() > 2 && IsTime(line[1]))
                detail.push_back(line);
            static const QRegularExpression number("^\\d+$");
            // The excluded caption also ends in "汇总表", so the suffix test alone would let its rows
            // in.
            if (caption.endsWith(QStringLiteral("汇总表")) && caption != QStringLiteral("自平衡试验等效数据汇总表") &&
                line.size() >= 6 && number.match(line[0]).hasMatch())
                summary.push_back(line);
        }
    }
}

void ReadSheet(const QString& path, std::vector<Line>& detail, std::vector<Line>& summary, QStringList& all) {
    platform::office::SheetReadBack back;
    std::string error;
    ASSERT_TRUE(platform::office::ReadFirstSheet(path.toStdString(), back, &error)) << error;
    int lastRow = 0, lastCol = 0;
    for (const auto& [at, text] : back.cells) {
        lastRow = std::max(lastRow, at.first);
        lastCol = std::max(lastCol, at.second);
        // Not trimmed here, unlike the cells in the lines below.
        all << QString::fromStdString(text);
    }
    bool inSummary = false;
    for (int r = 1; r <= lastRow; ++r) {
        Line line;
        for (int c = 1; c <= lastCol; ++c)
            line << QString::fromStdString(back.Text(r, c)).trimmed();
        // Rows are padded to the sheet's last column; with 8 columns, a title in column A shrinks
        // from 8 cells to 1, which the title test needs.
        while (!line.isEmpty() && line.last().isEmpty())
            line.removeLast();
        // Blank rows have size 0 and leave the section as it is.
        if (line.size() == 1)
            inSummary = line[0] == "数据总表";
        static const QRegularExpression number("^\\d+$");
        // Tested first, so a row with a time in column B counts as a reading even inside the
        // summary.
        if (line.size() > 2 && IsTime(line[1]))
            detail.push_back(line);
        else if (inSummary && line.size() >= 6 && number.match(line[0]).hasMatch())
            summary.push_back(line);
    }
}

