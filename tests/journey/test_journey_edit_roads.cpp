// What a recorded test's file keeps through the Edit commands that change many readings at once,
// pastes, and undo: after the command and a save, every reading the command was not meant to
// change is in the file as it was recorded, field by field (the rows a standard's view leaves out
// included).
#include "journey.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/core/oledate.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned ID_EDIT_PLUS_AFTER = 32820;
constexpr unsigned ID_EDIT_MULTIPLY_AFTER = 32947;
constexpr unsigned ID_EDIT_INVERT_DISP = 32822;
constexpr unsigned ID_EDIT_FORCE_CALIBRATION = 32823;
constexpr unsigned ID_EDIT_DELETE_LEVEL = 32943;
constexpr unsigned ID_EDIT_ADD_UNLOAD = 32979;

std::string Bits(float v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(v));
    return text;
}

// Field-by-field differences of two row lists, one line each.
std::string Differences(const RowVector& a, const RowVector& b) {
    std::string out;
    if (a.size() != b.size())
        out += "rows " + std::to_string(a.size()) + " -> " + std::to_string(b.size()) + "\n";
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        auto f = [&](const std::string& name, float x, float y) {
            if (std::bit_cast<uint32_t>(x) != std::bit_cast<uint32_t>(y) && !(std::isnan(x) && std::isnan(y)))
                out += "row " + std::to_string(i) + " " + name + ": " + std::to_string(x) + " (" + Bits(x) +
                       ") -> " + std::to_string(y) + " (" + Bits(y) + ")\n";
        };
        if (!(a[i].m_strTime == b[i].m_strTime))
            out += "row " + std::to_string(i) + " time: " + a[i].m_strTime.str() + " -> " +
                   b[i].m_strTime.str() + "\n";
        f("control load", a[i].m_fControlLoad, b[i].m_fControlLoad);
        f("load", a[i].m_fLoad, b[i].m_fLoad);
        f("oil pressure", a[i].m_fOilPressure, b[i].m_fOilPressure);
        for (int g = 0; g < 16; ++g)
            f("gauge " + std::to_string(g + 1), a[i].m_fDisp[g], b[i].m_fDisp[g]);
        for (int p = 0; p < 8; ++p)
            f("jack " + std::to_string(p + 1), a[i].m_fPressure[p], b[i].m_fPressure[p]);
    }
    return out;
}

// A recorded compression test in the VZ6 layout: levels of 100, 200 and 300 kN of four readings
// each; gauges 1 to 4 on, gauge 3 without a reading now and then; gauges 5 to 16 off, without
// readings.
void WriteTest(const QString& path) {
    CQEL_VZIVDoc doc;
    doc.m_nVZ6Mode = 1;
    doc.BuildStandardCatalogue();
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_strPileNo = "E-1";
    doc.m_InitSetDlg.m_strProjectName = "edit";
    doc.m_InitSetDlg.m_Time = platform::OleDateTime(2024, 3, 7, 0, 0, 0).m_dt;
    doc.m_InitSetDlg.m_strStartTime = "08:00:00";
    doc.m_DataSetDlg.m_nStandard = 0;
    doc.m_DataSetDlg.m_fMaxLoad = 300.0f;
    doc.m_DataSetDlg.m_nLoadGread = 3;
    doc.m_DataSetDlg.m_nUnloadGread = 3;
    for (int i = 0; i < 9; ++i)
        doc.m_DataSetDlg.m_nLoadTime[i] = doc.m_DataSetDlg.m_nUnloadTime[i] = 5;
    doc.m_DataSetDlg.m_ConversionDlg.m_fA = 0.0125f;
    doc.m_DataSetDlg.m_ConversionDlg.m_fStress[0] = 100.0f;
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = doc.m_SensorSetDlg.m_bChannelAvailable[ch] = ch < 4;
        doc.m_SensorSetDlg.m_byDirection[ch] = 1;
    }
    doc.m_bNoExtraPressure = 1;
    CTestData& t = doc.m_TestData;
    for (int i = 0; i < 12; ++i) {
        Data_Struct r;
        r.m_fControlLoad = 100.0f * float(1 + i / 4);
        r.m_fLoad = r.m_fControlLoad + 0.25f * float(i % 3);
        r.m_strTime =
            platform::OleDateTime(platform::OleDateTime(2024, 3, 7, 8, 0, 0).m_dt + (5.0 * i + 0.2) / 1440.0)
                .Format();
        r.m_fOilPressure = 1.0f + 0.1f * float(i);
        for (int g = 0; g < 16; ++g)
            r.m_fDisp[g] = g < 4 ? 0.125f * float(i) + 0.5f * float(g) + 0.003f : NO_READING;
        if (i % 4 == 2)
            r.m_fDisp[2] = NO_READING;
        t.m_vData.push_back(r);
    }
    CFileORG writer;
    writer.SetTestData(&doc.m_SavedData);
    ASSERT_EQ(writer.WriteVZ6File(path.toStdString(), &doc, true), 0);
}

class EditRoadsJourney : public Journey {
protected:
    // Every recorded reading of the active test (the rows a standard's view leaves out included).
    RowVector Recorded() {
        CQEL_VZIVDoc* doc = ActiveDoc();
        return doc ? doc->m_TestData.CompleteRows() : RowVector{};
    }
    // Save over the file, close, open it again: its recorded readings.
    RowVector SavedAndReopened(const QString& path) {
        if (!SaveOverAndReopen(path))
            return {};
        return Recorded();
    }
    // A new test of WriteTest opened, under its own standard or under the DBJ15-60 standard,
    // whose view leaves out each level's first reading. Its first reading line.
    int OpenNew(const QString& name, bool dbj) {
        const QString path = Home() + name;
        WriteTest(path);
        ui.Path(path);
        EXPECT_TRUE(Command(cmd::ID_FILE_OPEN));
        Pump();
        CQEL_VZIVDoc* doc = ActiveDoc();
        if (!doc)
            return -1;
        if (dbj) {
            int index = -1;
            const int own = doc->m_DataSetDlg.m_nStandard;
            for (int st = 0; st < int(doc->m_ExpList[0].m_GuiFanList.size()) && index < 0; ++st) {
                doc->m_DataSetDlg.m_nStandard = st;
                if (doc->IsDBJ1560Standard())
                    index = st;
            }
            doc->m_DataSetDlg.m_nStandard = own;
            EXPECT_GE(index, 0);
            ui.Dialog([index](CDialog& dlg) {
                dlg.GetDlgItem(1604)->SetCurSel(index);
                dlg.SendNotify(1604, CBN_SELCHANGE);
                dlg.GetDlgItem(IDOK)->Click();
            });
            EXPECT_TRUE(Command(cmd::ID_DATA_SETTINGS));
            Pump();
            EXPECT_TRUE(ActiveDoc()->m_TestData.m_bDBJFiltered);
        }
        return 2 + int(ActiveDoc()->m_TestData.m_vRawData.size());
    }
    void Close() {
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        Pump();
    }
    // Plus or multiply all afterwards from a cell, the number typed into its dialog.
    void PlusOrMultiply(unsigned nID, int line, int col, const QString& number) {
        ClickCell(DetailGrid(), line, col);
        ui.Dialog([number](CDialog& dlg) {
            dlg.SetDlgItemText(1003, number);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(nID));
        Pump();
    }
    // Ctrl+V as the window system gives it, on a cell.
    void PasteAt(int line, int col, const QString& text) {
        QApplication::clipboard()->setText(text);
        ClickCell(DetailGrid(), line, col);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(Focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(Focused(), &release);
        Pump();
    }
};

} // namespace

// A row copied from a spreadsheet with an empty cell, or from the table itself (an empty cell is
// copied as a blank), pasted on gauge 1: each value lands in the gauge it was copied from, the
// empty one leaves its gauge's reading, and nothing else of the test changes.
TEST_F(EditRoadsJourney, PastedValuesKeepTheirColumnsAcrossAnEmptyCell) {
    ASSERT_TRUE(Start());
    for (const char* text : {"9.5\t\t9.75\n", "9.5\t \t9.75"}) {
        SCOPED_TRACE(text);
        const int first = OpenNew("paste.qel", false);
        ASSERT_GT(first, 0);
        RowVector expected = Recorded();
        const qsizetype shown = ui.Texts().size();
        PasteAt(first + 1, ColumnOf(DetailGrid(), QStringLiteral("表1"), 1), QString::fromLatin1(text));
        EXPECT_EQ(ui.Texts().mid(shown), QStringList());
        expected[1].m_fDisp[0] = 9.5f;
        expected[1].m_fDisp[2] = 9.75f;
        EXPECT_EQ(Differences(expected, SavedAndReopened(Home() + "paste.qel")), "");
        Close();
    }
}

// Invert displacement on a test whose gauge 3 misses a reading now and then, under its own
// standard and under one whose view leaves out each level's first reading: in the file every
// reading of the gauges in use has changed sign, the left-out ones included, a missing reading
// is still missing, and nothing else changed.
TEST_F(EditRoadsJourney, InvertedDisplacementsKeepMissingReadingsMissing) {
    ASSERT_TRUE(Start());
    for (const bool dbj : {false, true}) {
        SCOPED_TRACE(dbj ? "first readings of the levels not shown" : "every reading shown");
        ASSERT_GT(OpenNew("invert.qel", dbj), 0);
        RowVector expected = Recorded();
        ASSERT_EQ(expected.size(), 12u);
        for (Data_Struct& row : expected)
            for (int g = 0; g < 4; ++g)
                if (!IsNoReading(row.m_fDisp[g]))
                    row.m_fDisp[g] = -row.m_fDisp[g];
        ASSERT_TRUE(Command(ID_EDIT_INVERT_DISP));
        Pump();
        EXPECT_EQ(Differences(expected, SavedAndReopened(Home() + "invert.qel")), "");
        Close();
    }
}

// Plus all afterwards of 2 mm and multiply all afterwards by 0.5 on gauge 3 from the second
// reading: in the file each reading of gauge 3 from there on is its recorded value plus 2 (times
// 0.5), with every digit it was recorded with, a missing reading stays missing, and nothing else
// changed.
TEST_F(EditRoadsJourney, PlusAndMultiplyAfterwardsChangeTheRecordedReadingsOfTheirGaugeOnly) {
    ASSERT_TRUE(Start());
    for (const bool plus : {true, false}) {
        SCOPED_TRACE(plus ? "plus 2" : "multiply by 0.5");
        const int first = OpenNew("column.qel", false);
        ASSERT_GT(first, 0);
        RowVector expected = Recorded();
        for (std::size_t i = 1; i < expected.size(); ++i) {
            float& v = expected[i].m_fDisp[2];
            if (!IsNoReading(v))
                v = plus ? v + 2.0f : v * 0.5f;
        }
        PlusOrMultiply(plus ? ID_EDIT_PLUS_AFTER : ID_EDIT_MULTIPLY_AFTER, first + 1,
                       ColumnOf(DetailGrid(), QStringLiteral("表3"), 1), plus ? "2" : "0.5");
        EXPECT_EQ(Differences(expected, SavedAndReopened(Home() + "column.qel")), "");
        Close();
    }
}

// Add unload data on a test that stopped after loading: the unloading levels are appended, and
// every recorded reading, its oil pressure included, is in the file as it was recorded.
TEST_F(EditRoadsJourney, AddedUnloadLevelsLeaveTheRecordedReadingsAsTheyWere) {
    ASSERT_TRUE(Start());
    ASSERT_GT(OpenNew("unload.qel", false), 0);
    const RowVector recorded = Recorded();
    ui.Dialog([](CDialog& dlg) { dlg.GetDlgItem(IDOK)->Click(); });
    ASSERT_TRUE(Command(ID_EDIT_ADD_UNLOAD));
    Pump();
    const RowVector saved = SavedAndReopened(Home() + "unload.qel");
    ASSERT_GT(saved.size(), recorded.size());
    EXPECT_EQ(Differences(recorded, RowVector(saved.begin(), saved.begin() + long(recorded.size()))), "");
    EXPECT_EQ(saved.back().m_fControlLoad, 0.0f);
}

// A chain of edits (a paste, plus and multiply afterwards, unloading added, force calibration, a
// level deleted, invert displacement), each undone in turn: the file holds the test
// as recorded, under its own standard and under one that leaves each level's first reading out.
TEST_F(EditRoadsJourney, EveryEditUndoneGivesTheRecordedTestBack) {
    ASSERT_TRUE(Start());
    for (const bool dbj : {false, true}) {
        SCOPED_TRACE(dbj ? "first readings of the levels not shown" : "every reading shown");
        const int first = OpenNew("chain.qel", dbj);
        ASSERT_GT(first, 0);
        const RowVector recorded = Recorded();
        const qsizetype shown = ui.Texts().size();
        const int g1 = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
        const int g3 = ColumnOf(DetailGrid(), QStringLiteral("表3"), 1);
        PasteAt(first + 1, g1, QStringLiteral("9.5\t9.25"));
        PlusOrMultiply(ID_EDIT_PLUS_AFTER, first + 1, g3, "2");
        PlusOrMultiply(ID_EDIT_MULTIPLY_AFTER, first + 2, g1, "3");
        ui.Dialog([](CDialog& dlg) { dlg.GetDlgItem(IDOK)->Click(); });
        ASSERT_TRUE(Command(ID_EDIT_ADD_UNLOAD));
        ASSERT_TRUE(Command(ID_EDIT_FORCE_CALIBRATION));
        ClickCell(DetailGrid(), first + 4, 1);
        ASSERT_TRUE(Command(ID_EDIT_DELETE_LEVEL));
        ASSERT_TRUE(Command(ID_EDIT_INVERT_DISP));
        Pump();
        EXPECT_EQ(ui.Texts().mid(shown), QStringList());
        ASSERT_NE(Differences(recorded, Recorded()), "");
        int undone = 0;
        while (IsEnabled(cmd::ID_EDIT_UNDO) && undone < 50) {
            ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
            ++undone;
        }
        Pump();
        EXPECT_GE(undone, 7);
        EXPECT_EQ(Differences(recorded, SavedAndReopened(Home() + "chain.qel")), "");
        Close();
    }
}
