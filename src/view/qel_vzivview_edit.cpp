// Editing a reading in its detail-table cell: the checks of the typed text, the write-back into
// the record, the undo snapshot and the modification log of a running test.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/core/oledate.h"
#include "record/mathoperation.h"
#include "record/numtext.h"
#include "shell/mainframe.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <QRegularExpression>

#include <cmath>

namespace {
bool g_bGridEditReady = true;

QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}

void Warn(const QString& text) {
    CMyMBox box(text, QString::fromStdString(g_strWarningCaption), 16);
    box.DoModal();
}

// A whole number text as the C library reads it: optional sign, digits, one point, digits.
// "inf" and "nan" are words, not readings (the C library reads them as no number, 0).
bool IsNumberText(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && !t.isEmpty() && std::isfinite(v);
}

QString Err() {
    return QStringLiteral("ERROR");
}
} // namespace

namespace view {
EditHooks& GetEditHooks() {
    static EditHooks hooks;
    return hooks;
}
} // namespace view

QString CQEL_VZIVView::CheckCellLength(const QString& strText) {
    if (strText.size() <= 8)
        return QStringLiteral("OK");
    Warn(Lang("输入数值的长度太长,修改失败!",
              "Modification failed,the length of the input value is too long!"));
    return Err();
}

QString CQEL_VZIVView::CheckCellRange(int nValue) {
    if (nValue >= 0 && nValue <= 200000)
        return QStringLiteral("OK");
    Warn(Lang("输入的值不在范围(0~200000)内，修改失败！",
              "Modification failed,the input value is not within the range (0 - 200000)！"));
    return Err();
}

QString CQEL_VZIVView::CheckDisplacementCell(int nValue) {
    const float m = m_pDocument->m_fDisplacementLimit;
    if (nValue >= -m && nValue <= m)
        return QStringLiteral("OK");
    Warn(Lang("输入的位移值超过最大范围，修改失败！",
              "Modification failed, the input displacement value exceeds the maximum range！"));
    return Err();
}

QString CQEL_VZIVView::CheckTimeCell(const QString& strText) {
    const bool touch = theApp.GetMainFrame() && theApp.GetMainFrame()->m_bSoftKeyboard;
    if (touch) {
        // The time keypad answers "hh:mm:ss"; digits typed on the numeric keypad come without
        // colons. Both are checked as their six digits.
        QString t = strText;
        if (t.size() == 8 && t[2] == ':' && t[5] == ':')
            t.remove(':');
        if (t.size() != 5 && t.size() != 6) {
            Warn(Lang(
                "修改失败！输入的时间的长度不正确，长度为5或6，例如，要显示时间 08:20:05，则要输入08:20:05！",
                "Modification failed! The length of the input time is incorrect, the length is 5 or 6, for "
                "example, to display the time 08:20:05 to input 08:20:05！"));
            return Err();
        }
        for (QChar c : t)
            if (c < '0' || c > '9') {
                Warn(Lang("修改失败！输入的内容只能为数字，例如，要显示时间 08:20:05，则要输入08:20:05！",
                          "Modification failed! The input can only be numeric, for example, to display time "
                          "08:20:05 to input 08:20:05！"));
                return Err();
            }
        const QString d = t.size() == 6 ? t : QStringLiteral("0") + t;
        if (t.size() == 6) {
            if (d[0] > '2') {
                Warn(Lang(
                    "修改失败！小时不能大于23，即：输入的第一位不能大于2！",
                    "Modification failed! Hours can not be more than 23, that is: the input of the first bit "
                    "can not be more than 2！"));
                return Err();
            }
            if (d[0] == '2' && d[1] > '3') {
                Warn(Lang(
                    "修改失败！小时不能大于23，即：输入的第二位不能大于3！",
                    "Modification failed! Hours can not be more than 23, that is, the input of second bits "
                    "can not be more than 3！"));
                return Err();
            }
        }
        if (d[2] > '5' || d[4] > '5') {
            Warn(Lang(
                "修改失败！输入只能为数字且分钟输入不能大于59且不能小于0，例如： 23:20:05",
                "Modification failed! Input can only be numeric and the input-minute cannot be more than 59 "
                "and less than 0, for example: 23:20:05"));
            return Err();
        }
        return d.mid(0, 2) + ':' + d.mid(2, 2) + ':' + d.mid(4, 2);
    }
    const QString lengthMsgEn =
        QStringLiteral("Modification failed! The length of the input time is incorrect, "
                       "Please enter it in the correct format, for example: 08:20:05");
    if (strText.size() < 5 || strText.size() > 8) {
        Warn(Lang("修改失败！输入时间的长度不正确，请按正确格式输入,例如： 08:20:05",
                  lengthMsgEn.toUtf8().constData()));
        return Err();
    }
    const QStringList parts = strText.split(':');
    if (parts.size() != 3) {
        Warn(Lang("修改失败！请按正确格式输入(两个冒号为英文冒号)，例如： 08:20:05",
                  lengthMsgEn.toUtf8().constData()));
        return Err();
    }
    const char* partMsgs[3][2] = {
        {"修改失败！小时输入错误,请按正确格式输入，例如： 08:20:05",
         "Modification failed! Hour input error. Enter in correct format, for example: 08:20:05"},
        {"修改失败！分钟输入错误,请按正确格式输入，例如： 08:20:05",
         "Modification failed! Minutes input error. Enter in correct format, for example: 08:20:05"},
        {"修改失败！秒输入错误,请按正确格式输入，例如： 08:20:05",
         "Modification failed! Seconds input error. Enter in correct format, for example: 08:20:05"}};
    QString rebuilt;
    for (int i = 0; i < 3; ++i) {
        if (parts[i].size() < 1 || parts[i].size() > 2) {
            Warn(Lang(partMsgs[i][0], partMsgs[i][1]));
            return Err();
        }
        rebuilt += (parts[i].size() == 1 ? QStringLiteral("0") : QString()) + parts[i] + (i < 2 ? ":" : "");
    }
    auto in = [&](int i, char lo, char hi) { return rebuilt[i] >= lo && rebuilt[i] <= hi; };
    const char* hourMsg[2] = {
        "修改失败！小时不能大于23且不能小于0，例如： 23:20:05",
        "Modification failed! Hours can not be more than 23 and less than 0, for example: 23:20:05"};
    const char* digitsMsg[2] = {"修改失败！只能输入数字，例如： 08:20:05",
                                "Modification failed! You can only input numbers, for example: 08:20:05"};
    const char* onlyDigits[2] = {"修改失败！输入只能为数字，例如： 08:20:05",
                                 "Modification failed! You can only input numbers, for example: 08:20:05"};
    if (!in(0, '0', '2')) {
        Warn(Lang(hourMsg[0], hourMsg[1]));
        return Err();
    }
    if (rebuilt[0] == '2' ? !in(1, '0', '3') : !in(1, '0', '9')) {
        Warn(rebuilt[0] == '2' ? Lang(hourMsg[0], hourMsg[1]) : Lang(digitsMsg[0], digitsMsg[1]));
        return Err();
    }
    if (!in(3, '0', '5')) {
        Warn(Lang(
            "修改失败！输入只能为数字且分钟输入不能大于59且不能小于0，例如： 23:20:05",
            "Modification failed! Input can only be numeric and the input-minute cannot be more than 59 and "
            "less than 0, for example: 23:20:05"));
        return Err();
    }
    if (!in(4, '0', '9')) {
        Warn(Lang(onlyDigits[0], onlyDigits[1]));
        return Err();
    }
    if (!in(6, '0', '5')) {
        Warn(Lang(
            "修改失败！输入只能为数字且秒不能大于59且不能小于0，例如： 13:20:05",
            "Modification failed! Input can only be numeric and seconds cannot be more than and less than , "
            "for example: 13:20:05"));
        return Err();
    }
    if (!in(7, '0', '9')) {
        Warn(Lang(onlyDigits[0], onlyDigits[1]));
        return Err();
    }
    return rebuilt;
}

CQEL_VZIVView::DetailColumn CQEL_VZIVView::DetailColumnKind(int nCol) const {
    const int B = BaseColumns();
    int c = 1 + (m_pDocument->IsHorizontalCyclicTest() ? 1 : 0);
    const int timeCol = (m_nTableMode & 1) ? c++ : -1;
    ++c; // interval
    const int oilCol = (m_nTableMode & 2) ? c++ : -1;
    const int loadCol = c;
    using enum DetailColumn;
    if (nCol == 0)
        return Control;
    if (nCol == timeCol)
        return Time;
    if (nCol == oilCol)
        return Oil;
    if (nCol == loadCol)
        return Load;
    if (nCol > loadCol && nCol < B)
        return Cell;
    if (nCol >= B && nCol < B + m_nGaugeCols)
        return Gauge;
    if (nCol >= B + m_nGaugeCols && nCol < B + m_nGaugeCols + 3)
        return Average;
    return None;
}

bool CQEL_VZIVView::CheckDetailPaste(const std::vector<GridPasteTarget>& targets) {
    // Every text must fit its column before any is written: a number column takes numbers
    // only, the time column a time of day (digits and colons) or a whole date-time.
    static const QRegularExpression clock(QStringLiteral("^[0-9:]+$"));
    for (const GridPasteTarget& t : targets) {
        if (DetailColumnKind(t.col) != DetailColumn::Time) {
            if (!IsNumberText(t.text)) {
                Warn(Lang("请输入一个数。", "Please enter a number."));
                return false;
            }
            continue;
        }
        platform::OleDateTime whole;
        if (!clock.match(t.text).hasMatch() && !(t.text.size() > 8 && whole.ParseDateTime(t.text.toStdString()))) {
            Warn(Lang("修改失败！请按正确格式输入(两个冒号为英文冒号)，例如： 08:20:05",
                      "Modification failed! The length of the input time is incorrect, "
                      "Please enter it in the correct format, for example: 08:20:05"));
            return false;
        }
    }
    return true;
}

void CQEL_VZIVView::OnGridEndEdit(int nRow, int nCol) {
    if (!g_bGridEditReady || !m_pGridDetail)
        return;
    g_bGridEditReady = false;
    struct Ready {
        ~Ready() { g_bGridEditReady = true; }
    } ready;
    CQEL_VZIVDoc* doc = m_pDocument;
    CGridCtrl* grid = m_pGridDetail;
    const QString head = grid->GetItemText(1, nCol);
    const QString text = grid->GetItemText(nRow, nCol);
    // A value pasted into a lower row of a level's merged control-load cell is the level's value,
    // as if typed into the cell.
    if (nCol == 0) {
        const CGridCell* cell = grid->GetCell(nRow, 0);
        if (cell && cell->IsCovered()) {
            const CCellID master = grid->GetCellMaster(nRow, 0);
            const CGridCell* m = grid->GetCell(master.row, master.col);
            if (master.col == 0 && master.row < nRow && m && m->HasSpan())
                nRow = master.row;
        }
    }
    int nRaw = 0, nRows = 0;
    {
        auto lock = doc->m_TestData.Lock();
        nRaw = int(doc->m_TestData.m_vRawData.size());
        nRows = int(doc->m_TestData.m_vData.size());
    }
    const int R0 = nRaw + 2;
    auto restore = [&] {
        RefillTables(true);
        grid->update();
    };
    // Head rows, first-block rows and padding lines hold no reading: put the stored text back.
    if (nRow < R0 || nRow - R0 >= nRows) {
        restore();
        return;
    }
    int data = nRow - R0;
    if (doc->IsHorizontalCyclicTest() && !doc->m_SensorSetDlg.m_bShowZeroMinute) {
        // The row the line shows: the table hides the minute-0 readings by its own rule.
        auto lock = doc->m_TestData.Lock();
        const std::vector<int> shown =
            view::ShownRows(*doc, doc->m_TestData.m_vData, int(doc->m_TestData.m_vMinute.size()));
        if (data < int(shown.size()))
            data = shown[data];
    }
    const int B = BaseColumns();
    const bool cyclic = doc->IsHorizontalCyclicTest();
    using enum DetailColumn;
    const DetailColumn kind = DetailColumnKind(nCol);
    // The averaged columns follow from the gauges: an edit there changes nothing.
    if (kind == Average) {
        const int which = (nCol - B - m_nGaugeCols) % 3;
        if (EditDisplacementCell(which, text, nRow - R0, &doc->m_TestData) == 0) {
            restore();
            return;
        }
    }
    if (kind == None || kind == Average) {
        restore();
        return;
    }
    // A number column holding what is not a number (pasted or dropped) is refused.
    if (kind != Time && !IsNumberText(text)) {
        Warn(Lang("请输入一个数。", "Please enter a number."));
        restore();
        return;
    }
    const float typed = static_cast<float>(record_detail::LeadingDouble(text.toStdString()));
    const float f = LoadDivisor();
    if (kind == Control || kind == Load || kind == Cell) {
        if (CheckCellLength(text) != "OK" || CheckCellRange(int(std::trunc(typed))) != "OK") {
            restore();
            return;
        }
    } else if (kind == Gauge) {
        if (CheckCellLength(text) != "OK" || CheckDisplacementCell(int(std::trunc(typed))) != "OK") {
            restore();
            return;
        }
    }
    QString timeOfDay;
    std::string storedTime;
    {
        auto lock = doc->m_TestData.Lock();
        storedTime = doc->m_TestData.m_vData[data].m_strTime;
    }
    const QString storedClock =
        QString::fromStdString(storedTime.size() > 8 ? storedTime.substr(storedTime.size() - 8) : storedTime);
    if (kind == Time) {
        if (text == storedClock || text == QString::fromStdString(storedTime)) {
            restore(); // unchanged: nothing to write
            return;
        }
        // A full date-time typed while full times are shown is taken whole.
        platform::OleDateTime whole;
        if (text.size() > 8 && whole.ParseDateTime(text.toStdString())) {
            timeOfDay = text;
        } else {
            timeOfDay = CheckTimeCell(text);
            if (timeOfDay == "ERROR") {
                restore();
                return;
            }
        }
    }
    int channel = 0;
    if (kind == Gauge) {
        const QString digits = head.size() == 3 ? head.right(2) : head.right(1);
        channel = head.mid(QString::fromStdString(g_strTable).size()).toInt();
        if (channel <= 0)
            channel = digits.toInt();
    }
    int cellIndex = kind == Cell ? head.left(1).toInt() : 0;
    // Does the edit change the reading? Decided by the rule of the field written.
    bool changed = false;
    int span = 0;
    {
        auto lock = doc->m_TestData.Lock();
        const Data_Struct& row = doc->m_TestData.m_vData[data];
        switch (kind) {
        case Control:
            changed = std::fabs(row.m_fControlLoad / f - typed) > 0.001f;
            break;
        case Time:
            changed = true;
            break;
        case Oil:
            changed = std::fabs(row.m_fOilPressure - typed) > 0.000001f;
            break;
        case Load:
            changed = std::fabs(row.m_fLoad / f - typed) > 0.001f;
            break;
        case Cell:
            changed = cellIndex >= 1 && cellIndex <= 8 &&
                      std::fabs(row.m_fPressure[cellIndex - 1] / f - typed) > 0.001f;
            break;
        case Gauge:
            changed = channel >= 1 && channel <= 16 &&
                      std::fabs((row.m_fDisp[channel - 1] + 0.000052f) - (typed + 0.000052f)) > 0.000001f;
            break;
        default:
            break;
        }
        // A text left as the table shows the stored value is no edit: the reading keeps the
        // digits the table does not show (a cell's editor opened and closed changes nothing).
        QString shown;
        const int dLoad = LoadDecimals();
        switch (kind) {
        case Control:
            shown = view::FormatFloatText(row.m_fControlLoad / f, dLoad);
            break;
        case Load:
            shown = view::FormatFloatText(row.m_fLoad / f, dLoad);
            break;
        case Cell:
            if (cellIndex >= 1 && cellIndex <= 8 && !IsNoReading(row.m_fPressure[cellIndex - 1]))
                shown = view::FormatFloatText(row.m_fPressure[cellIndex - 1] / f, dLoad);
            break;
        case Gauge:
            if (channel >= 1 && channel <= 16)
                shown = view::DisplacementText(row.m_fDisp[channel - 1],
                                               GaugeDecimals(doc->m_TestData.HasBothGroups()));
            break;
        default:
            break;
        }
        if (!shown.isEmpty() && text.trimmed() == shown)
            changed = false;
    }
    if (kind == Control) {
        // The extra rows of the merged control-load cell get the same control load.
        for (int r = nRow; r < grid->GetRowCount() - 1; ++r) {
            const CGridCell* cell = grid->GetCell(r, 0);
            if (!cell || !cell->m_nMergeDown)
                break;
            ++span;
        }
    }
    if (!changed) {
        restore();
        return;
    }
    auto& hooks = view::GetEditHooks();
    if (hooks.saveUndo)
        hooks.saveUndo(*doc, 0);
    const bool live = doc->m_bLiveTest != 0;
    struct LogEntry {
        std::string text;
        float o, n;
    };
    std::vector<LogEntry> log;
    {
        auto lock = doc->m_TestData.Lock();
        auto& rows = doc->m_TestData.m_vData;
        Data_Struct& row = rows[data];
        const bool en = theApp.m_nLanguage == 1;
        switch (kind) {
        case Control:
            if (cyclic) {
                // The cell spans the whole level, its unloaded readings and hidden first reading
                // included: the new load goes to every loaded reading of the level, and the
                // unloaded readings stay unloaded.
                const float old = rows[data].m_fControlLoad;
                auto inLevel = [&](int i) {
                    return rows[i].m_fControlLoad <= 0.1f || std::fabs(rows[i].m_fControlLoad - old) < 1.0f;
                };
                int a = data, b = data;
                while (a > 0 && inLevel(a - 1))
                    --a;
                while (b + 1 < int(rows.size()) && inLevel(b + 1))
                    ++b;
                for (int i = a; i <= b; ++i) {
                    if (rows[i].m_fControlLoad <= 0.1f)
                        continue; // unloaded
                    log.push_back({en ? "Load control:" + std::to_string(R0 + i - 1) + " line"
                                      : "控载: " + std::to_string(R0 + i - 1) + "行",
                                   rows[i].m_fControlLoad / f, typed});
                    rows[i].m_fControlLoad = typed * f;
                }
                break;
            }
            for (int i = 0; i <= span && data + i < int(rows.size()); ++i) {
                log.push_back({en ? "Load control:" + std::to_string(nRow + i - 1) + " line"
                                  : "控载: " + std::to_string(nRow + i - 1) + "行",
                               rows[data + i].m_fControlLoad / f, typed});
                rows[data + i].m_fControlLoad = typed * f;
            }
            break;
        case Time: {
            std::string full = timeOfDay.toStdString();
            // A time of day typed for a reading dated by its time: the date it carries, moved to
            // the next day when the time lies before the stored one. A reading that carries its
            // time of day alone (dated by the rows before it) keeps the time of day typed.
            if (timeOfDay.size() <= 8 && storedTime.size() > 8)
                full = AlignTimeAfter(storedTime.substr(0, std::min<size_t>(11, storedTime.size())) + full,
                                      storedTime);
            log.push_back({en ? "Observation time: " + std::to_string(nRow - 1) + " line"
                              : "观测时间: " + std::to_string(nRow - 1) + "行",
                           float(platform::OleDateTime::Parse(storedTime).m_dt),
                           float(platform::OleDateTime::Parse(full).m_dt)});
            row.m_strTime = full;
            if (data < int(doc->m_TestData.m_vFullTime.size()))
                doc->m_TestData.m_vFullTime[data] = full;
            break;
        }
        case Oil:
            log.push_back({en ? "Oil pressure: " + std::to_string(nRow - 1) + " line"
                              : "油压: " + std::to_string(nRow - 1) + "行",
                           row.m_fOilPressure, typed});
            row.m_fOilPressure = typed;
            break;
        case Load:
            log.push_back({en ? "Load: " + std::to_string(data + 1) + " line"
                              : "荷载: " + std::to_string(data + 1) + "行",
                           row.m_fLoad / f, typed});
            row.m_fLoad = typed * f;
            break;
        case Cell: {
            row.m_fPressure.Set(std::size_t(cellIndex - 1), typed * f);
            row.m_fLoad = row.m_fPressure.SumOfLoads();
            break;
        }
        case Gauge:
            log.push_back({en ? "Table " + std::to_string(channel) + ": " + std::to_string(data + 1) + " line"
                              : "表" + std::to_string(channel) + ": " + std::to_string(data + 1) + "行",
                           row.m_fDisp[channel - 1], typed});
            row.m_fDisp[channel - 1] = typed;
            break;
        default:
            break;
        }
    }
    // A new load (typed, or the sum of the jacks' loads after one of them was typed) gives the
    // row its oil pressure again: the table shows it, and the change counts as one on closing.
    if (kind == Load || kind == Cell) {
        m_bLinearConversion = 1;
        const float p = CalcRowPressure(data);
        m_bLinearConversion = 0;
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vData[data].m_fOilPressure = p;
    }
    // Each entry goes to the saved copy (the log table, the upload) and the working record (the
    // log file, the reports and the next file write), once.
    if (live)
        for (const LogEntry& e : log)
            doc->m_TestData.AppendLog(doc->m_SavedData.AddLog(0, e.text, e.o, e.n));
    if (doc->m_bAnalysisDoc) {
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vXtable.clear();
        doc->m_TestData.m_vZtable.clear();
        doc->m_TestData.RebuildTables();
    } else if (live) {
        doc->m_TestData.Recalculate();
    }
    // The curves keep their series while the record is unchanged: this edit changed it.
    doc->m_TestData.MarkChanged();
    RefillTables(true);
    grid->update();
    if (m_Graph[2])
        m_Graph[2]->m_bRescale = true;
    // Every curve is drawn again from the changed record: the one beside the table need not be
    // the s-lgt curve (a cyclic horizontal test shows its first curve while a row is picked).
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
}
