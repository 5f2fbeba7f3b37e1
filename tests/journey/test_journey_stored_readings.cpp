// What a recorded test's file keeps through the commands that change how the test is shown or
// that edit some of its readings: every other reading is written back as it was recorded, bit
// for bit (its time text and every value).
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "view/qel_vzivview.h"

#include <QFile>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string Bits(float v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(v));
    return text;
}

// One reading as a line: its time text and the bits of its control load, load, oil pressure,
// gauges and further pressures.
std::string ReadingLine(const Data_Struct& r) {
    std::string line = r.m_strTime.str() + " | " + Bits(r.m_fControlLoad) + " " + Bits(r.m_fLoad) + " " +
                       Bits(r.m_fOilPressure) + " |";
    for (float d : r.m_fDisp)
        line += " " + Bits(d);
    line += " |";
    for (int c = 0; c < 8; ++c)
        line += " " + Bits(r.m_fPressure[c]);
    return line;
}

// Every recorded reading of a test: the rows a standard's view leaves out included.
RowVector RecordedRows(const CTestData& rec) {
    auto lock = rec.Lock();
    return rec.m_bDBJFiltered ? std::as_const(rec.m_vAllData).vec() : std::as_const(rec.m_vData).vec();
}

std::vector<std::string> ReadingLines(const RowVector& rows) {
    std::vector<std::string> out;
    for (const Data_Struct& r : rows)
        out.push_back(ReadingLine(r));
    return out;
}

class StoredReadingsJourney : public Journey {
protected:
    // Every recorded reading of the active test (the complete rows: those a standard's view
    // leaves out included).
    std::vector<std::string> Readings() {
        CQEL_VZIVDoc* doc = ActiveDoc();
        return doc ? ReadingLines(RecordedRows(doc->m_TestData)) : std::vector<std::string>{};
    }
    // 参数 > 数据设置: the standard at this position of 参考规范 chosen, 确定. `count` receives the
    // number of standards offered.
    void ChooseStandard(int index, int* count = nullptr, QString* code = nullptr) {
        ui.Dialog([index, count, code](CDialog& dlg) {
            if (count)
                *count = dlg.GetDlgItem(1604)->GetCount();
            if (code)
                *code = dlg.GetDlgItem(1604)->GetLBText(index);
            dlg.GetDlgItem(1604)->SetCurSel(index);
            dlg.SendNotify(1604, CBN_SELCHANGE);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
        Pump();
    }
    // File > Save over the opened file (the overwrite question answered 是) and File > Close.
    void SaveOverAndClose() {
        ui.Box(IDYES); // "是否要覆盖文件: ... ?"
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
        Pump();
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        Pump();
        ASSERT_FALSE(ActiveDoc());
    }
    void Open(const QString& path) {
        ui.Path(path);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        Pump();
        ASSERT_TRUE(ActiveDoc());
    }
};

// Lines of `after` that differ from `before`, by row ("row 7: <before> -> <after>"), and rows
// only one of them has.
std::string Differences(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string out;
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const std::string b = i < before.size() ? before[i] : "(none)";
        const std::string a = i < after.size() ? after[i] : "(none)";
        if (a != b)
            out += "row " + std::to_string(i) + ": " + b + "\n    -> " + a + "\n";
    }
    return out;
}

} // namespace

// Every standard of the test's type chosen in turn for a recorded compression test, saved over
// its file, the file opened again and its own standard chosen back: the file holds every reading
// it held, in order, each reading's time and values bit for bit. (A DBJ15-60 standard shows each
// level without its first reading; what it shows is not what the file keeps.) One fixture has an
// unloading level of a single reading, the other unloading levels of two readings at loads that
// were loaded before.
TEST_F(StoredReadingsJourney, EveryStandardChosenThenSavedKeepsEveryReading) {
    ASSERT_TRUE(Start());
    std::string table; // a line per fixture and standard
    bool everyReadingKept = true;
    for (const char* fixture : {"vz6/vz6_501_unload_one_reading.qel", "vz6/vz6_501_12_levels.qel"}) {
        SCOPED_TRACE(fixture);
        const QString path = Copy(fixture, "standards.qel");
        Open(path);
        const int own = ActiveDoc()->m_DataSetDlg.m_nStandard;
        const std::vector<std::string> recorded = Readings();
        ASSERT_GT(recorded.size(), 10u);
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        int standards = 0;
        for (int k = 0; k == 0 || k < standards; ++k) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::copy(Fixture(fixture), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            Open(path);
            QString code;
            ChooseStandard(k, &standards, &code);
            SCOPED_TRACE(code.toStdString());
            const bool dbj = ActiveDoc()->IsDBJ1560Standard();
            SaveOverAndClose();
            Open(path);
            ChooseStandard(own);
            const std::vector<std::string> saved = Readings();
            const std::string differences = Differences(recorded, saved);
            int differing = 0;
            std::string first;
            for (std::size_t i = 0; i < std::max(recorded.size(), saved.size()); ++i)
                if (i >= recorded.size() || i >= saved.size() || recorded[i] != saved[i]) {
                    if (differing++ == 0)
                        first = ", first row " + std::to_string(i) + ": " +
                                (i < recorded.size() ? recorded[i].substr(0, 38) : "(none)") + " -> " +
                                (i < saved.size() ? saved[i].substr(0, 38) : "(none)");
                }
            table += std::string(fixture) + " | " + std::to_string(k) + " " + code.toStdString() +
                     (dbj ? " (DBJ15-60 view)" : "") + " | " + std::to_string(recorded.size()) + " -> " +
                     std::to_string(saved.size()) + " readings, " + std::to_string(differing) + " differ" + first + "\n";
            everyReadingKept = everyReadingKept && differing == 0;
            SaveOverAndClose();
        }
        EXPECT_GT(standards, 5);
    }
    std::cout << table;
    EXPECT_TRUE(everyReadingKept) << table;
}

namespace {
constexpr unsigned ID_EDIT_PLUS_AFTER = 32820;
constexpr unsigned ID_EDIT_INSERT_ROW_AFTER = 32988;
} // namespace

// 以后全加 of 0.5 mm on gauge 表1 from a reading in the middle of the test, saved and opened
// again: the readings above it are bit for bit as recorded, and from it on only that gauge
// changed (by the 0.5 mm); every oil pressure stays as recorded (the loads were not edited).
TEST_F(StoredReadingsJourney, PlusAfterOnAGaugeChangesThatGaugeOnly) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "plus.qel");
    ASSERT_TRUE(Start({path}));
    const RowVector recorded = RecordedRows(ActiveDoc()->m_TestData);
    const int line = 20;
    const int from = ActiveView()->RecordRowOfLine(line);
    ASSERT_GT(from, 5);
    const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
    ASSERT_GE(col, 0);
    ClickCell(DetailGrid(), line, col);
    ui.Dialog([](CDialog& dlg) {
        dlg.SetDlgItemText(1003, "0.5");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_EDIT_PLUS_AFTER));
    Pump();
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    Open(path);
    const RowVector saved = RecordedRows(ActiveDoc()->m_TestData);
    ASSERT_EQ(saved.size(), recorded.size());
    // The gauge edited: the one channel whose values moved from `from` on.
    int channel = -1;
    for (int c = 0; c < 16 && channel < 0; ++c)
        if (std::fabs(saved[from].m_fDisp[c] - recorded[from].m_fDisp[c] - 0.5f) < 0.006f)
            channel = c;
    ASSERT_GE(channel, 0);
    RowVector expected = recorded, masked = saved;
    for (std::size_t i = std::size_t(from); i < recorded.size(); ++i) {
        EXPECT_NEAR(saved[i].m_fDisp[channel], recorded[i].m_fDisp[channel] + 0.5f, 0.006f) << i;
        expected[i].m_fDisp[channel] = 0.0f;
        masked[i].m_fDisp[channel] = 0.0f;
    }
    EXPECT_EQ(Differences(ReadingLines(expected), ReadingLines(masked)), "");
}

// 在此行之后插入一行 on a reading in the middle of the test, saved and opened again: the file
// holds every recorded reading bit for bit, and one more right after the selected one, a copy of
// its values whose time lies between the two readings around it.
TEST_F(StoredReadingsJourney, RowInsertedAfterAReadingLeavesEveryRecordedReadingAsItWas) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "insert.qel");
    ASSERT_TRUE(Start({path}));
    const RowVector recorded = RecordedRows(ActiveDoc()->m_TestData);
    const int line = 14;
    const int row = ActiveView()->RecordRowOfLine(line);
    ASSERT_GT(row, 0);
    ASSERT_LT(row + 1, int(recorded.size()));
    ClickCell(DetailGrid(), line, 7);
    ASSERT_TRUE(Command(ID_EDIT_INSERT_ROW_AFTER));
    Pump();
    EXPECT_TRUE(ui.Texts().isEmpty()) << "nothing to ask: " << ui.Texts().join(" | ").toStdString();
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    Open(path);
    RowVector saved = RecordedRows(ActiveDoc()->m_TestData);
    ASSERT_EQ(saved.size(), recorded.size() + 1);
    const Data_Struct added = saved[std::size_t(row) + 1];
    saved.erase(saved.begin() + row + 1);
    EXPECT_EQ(Differences(ReadingLines(recorded), ReadingLines(saved)), "");
    const std::string before = recorded[std::size_t(row)].m_strTime.str();
    const std::string after = recorded[std::size_t(row) + 1].m_strTime.str();
    const std::string time = added.m_strTime.str();
    EXPECT_TRUE(before < time && time < after) << before << " < " << time << " < " << after;
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(added.m_fDisp[c], recorded[std::size_t(row)].m_fDisp[c]) << c;
    EXPECT_EQ(added.m_fControlLoad, recorded[std::size_t(row)].m_fControlLoad);
}
