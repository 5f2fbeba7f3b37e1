#pragma once
// The lines of the word-processor and spreadsheet reports, read back as a client's program shows
// them: reading lines (a clock time in the second cell) and level lines of the summary.
#include <QString>
#include <QStringList>
#include <vector>

using Line = QStringList;

// A clock time "HH:MM:SS".
bool IsTime(const QString& s);
// The reading lines and the level lines (a number in the first cell and six cells or more) of
// the tables whose captions end in "记录表" and "汇总表"; every row's cells in `all`.
void ReadWord(const QString& path, std::vector<Line>& detail, std::vector<Line>& summary, QStringList& all);
// The same from the spreadsheet: reading lines have a time in column B; level lines follow the
// title "数据总表" until the next title.
void ReadSheet(const QString& path, std::vector<Line>& detail, std::vector<Line>& summary, QStringList& all);
