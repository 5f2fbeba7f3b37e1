/*
 * Saves a report workbook to a real .xlsx file and reads its first sheet back, so the tests
 * compare what the stored file holds and not what the writer keeps in memory. The fixture gives
 * each test a new document, and its helpers put that document into the state a report expects:
 * channels in use, type of test, standard. Language, report hooks and message box handler are
 * shared by the whole process, so they are put back after each test.
 */
#pragma once
// Documents for the spreadsheet report tests and reading a written sheet back from its file.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/office/sheetreader.h"
#include "platform/ui/messagebox.h"
#include "record/mathoperation.h"
#include "report/officeexcel.h"
#include "scripted.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using platform::office::SheetBlock;
using platform::office::SheetReadBack;

// The checks here are EXPECT and not ASSERT because ASSERT can only be used in functions returning
// void. After a failed save or read the test therefore goes on with whatever `back` holds. The
// folder and its file are deleted on return.
inline SheetReadBack ReadBack(OfficeExcel& excel) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("t.xlsx").toStdString();
    std::string error;
    EXPECT_TRUE(excel.Book().SaveAs(path, &error)) << error;
    SheetReadBack back;
    EXPECT_TRUE(platform::office::ReadFirstSheet(path, back, &error)) << error;
    return back;
}

// A row of one sheet row's texts from column 1 to `last`.
inline std::vector<std::string> RowTexts(const SheetReadBack& back, int row, int first, int last) {
    // Both ends count, so columns 5 to 8 give four texts, and `last` below `first` gives an empty
    // vector.
    std::vector<std::string> texts;
    for (int c = first; c <= last; ++c)
        texts.push_back(back.Text(row, c));
    return texts;
}

class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RouteCoreMessageBoxes();
        SetInterfaceLanguage(0);
        doc = std::make_unique<CQEL_VZIVDoc>();
    }
    void TearDown() override {
        SetInterfaceLanguage(0);
        GetExcelReportHooks() = {};
        platform::SetMessageBoxHandler(nullptr);
    }

    // Channels in use: in the record and ticked in the sensor settings, with group code and
    // sensor direction.
    void UseChannel(int ch, char code, int direction = 1) {
        // `ch` counts from 0 while the sheet heads count from 1: channel 1 appears there as 表2.
        doc->m_TestData.m_bChannelUsed[ch] = true;
        doc->m_TestData.m_cChannelCode[ch] = code;
        doc->m_SensorSetDlg.m_bChannel[ch] = 1;
        doc->m_SensorSetDlg.m_nDirection[ch] = direction;
    }
    // The settings and the record each keep the type, so both are set. A test that replaces `doc`
    // has to call this again.
    void MakeHorizontalCyclic() {
        doc->m_InitSetDlg.m_nExpType = 10;
        doc->m_InitSetDlg.m_nTestMethod = 0;
        doc->m_TestData.m_strExpType = "水平静载";
    }
    void MakeSelfBalanced() {
        doc->m_InitSetDlg.m_nExpType = 3;
        doc->m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
        doc->m_TestData.m_strExpType = "自平衡";
    }
    // Chooses the DBJ15-60-2008 standard of the pile compression test.
    bool ChooseDbjStandard() {
        // The type is changed even when the standard is not found; the chosen standard is then
        // left alone and the result is false, so callers should assert it.
        doc->m_InitSetDlg.m_nExpType = 0;
        const auto& list = doc->m_ExpList.at(0).m_GuiFanList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].m_strCode.find("DBJ15-60-2008") != std::string::npos) {
                doc->m_DataSetDlg.m_nStandard = static_cast<int>(i);
                return doc->IsDBJ1560Standard();
            }
        return false;
    }
    // Displacements and jack loads keep the defaults of Data_Struct; a test sets the ones it
    // needs.
    static Data_Struct Row(float control, const char* time, float load = 0.0f) {
        Data_Struct r;
        r.m_fControlLoad = control;
        r.m_strTime = time;
        r.m_fLoad = load;
        return r;
    }

    std::unique_ptr<CQEL_VZIVDoc> doc;
};
