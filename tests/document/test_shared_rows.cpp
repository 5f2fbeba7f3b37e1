// An opened document's records share their rows until one of them is edited.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "scripted.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <vector>
#include <limits>
#include <string_view>
#include <utility>

namespace {

class SharedRowsTest : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallClock(
            std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(10, 15, 30))));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { platform::InstallClock(std::make_shared<platform::SystemClock>()); }
    static std::string Fixture(const std::string& name) { return std::string(QEL_FIXTURES_DIR) + "/" + name; }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SharedRowsTest, AnEditOfTheWorkingCopyLeavesTheFileRecordAndTheSavedRowsAlone) {
    int saves = 0;
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel"}) {
        SCOPED_TRACE(fixture);
        CQEL_VZIVDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Fixture(fixture)));
        const CTestData& file = doc.m_SavedData;
        const CTestData& work = std::as_const(doc).m_TestData;
        // After the open the rows exist once.
        EXPECT_TRUE(work.m_vData.SharesWith(file.m_vData));
        EXPECT_TRUE(work.m_vOrgData.SharesWith(file.m_vOrgData));
        EXPECT_TRUE(work.m_vSavedRows.SharesWith(work.m_vData));
        EXPECT_EQ(work.m_vRawData.empty() || work.m_vRawData.SharesWith(file.m_vRawData), true);
        EXPECT_FALSE(doc.IsDataChanged());
        ASSERT_GE(work.m_vData.size(), 2u);
        // The full time texts: the rows' own where each row carries its full date-time (the
        // VZ5A file), with no list of them beside the rows; else a list shared like the rows. A
        // time edited in the working copy, as the view writes it, stays there.
        const bool ownTimes = std::string_view(fixture).starts_with("vz5a");
        EXPECT_EQ(work.m_vFullTime.empty() && file.m_vFullTime.empty(), ownTimes);
        EXPECT_EQ(work.m_vFullTime.SharesWith(file.m_vFullTime), !ownTimes);
        ASSERT_EQ(work.FullTimeTexts().size(), work.m_vData.size());
        const TimeText fileTime = file.FullTimeTexts()[1];
        const TimeText rowTime = file.m_vData[1].m_strTime;
        doc.m_TestData.m_vData[1].m_strTime = "2024-03-07 11:00:00";
        if (doc.m_TestData.m_vFullTime.size() > 1)
            doc.m_TestData.m_vFullTime[1] = "2024-03-07 11:00:00";
        EXPECT_EQ(file.FullTimeTexts()[1], fileTime);
        EXPECT_EQ(work.FullTimeTexts()[1], "2024-03-07 11:00:00");
        doc.m_TestData.m_vData[1].m_strTime = rowTime;
        doc.m_TestData.RebuildTables();
        ASSERT_EQ(work.FullTimeTexts().size(), file.FullTimeTexts().size());
        for (std::size_t i = 0; i < work.FullTimeTexts().size(); ++i)
            EXPECT_EQ(work.FullTimeTexts()[i], file.FullTimeTexts()[i]) << i;

        const Data_Struct fileRow = file.m_vData[1];
        const CTestData undoCopy = doc.m_TestData.Snapshot();
        Data_Struct& row = doc.m_TestData.m_vData[1];
        row.m_fDisp[0] += 1.5f;
        EXPECT_TRUE(doc.IsDataChanged());
        EXPECT_EQ(file.m_vData[1].m_fDisp[0], fileRow.m_fDisp[0]);
        EXPECT_EQ(work.m_vSavedRows[1].m_fDisp[0], fileRow.m_fDisp[0]);
        EXPECT_EQ(undoCopy.m_vData[1].m_fDisp[0], fileRow.m_fDisp[0]);

        // A copy taken while the reference is held is the copy of the edited rows and stays so.
        const CTestData later = doc.m_TestData.Snapshot();
        row.m_fDisp[0] += 1.0f;
        EXPECT_EQ(later.m_vData[1].m_fDisp[0], fileRow.m_fDisp[0] + 1.5f);
        EXPECT_EQ(work.m_vData[1].m_fDisp[0], fileRow.m_fDisp[0] + 2.5f);

        // The rows as first read are apart from the rows shown, though read as one array.
        const float firstLoad = file.m_vOrgData[0].m_fLoad;
        doc.m_SavedData.m_vData[0].m_fLoad += 100.0f;
        EXPECT_EQ(file.m_vOrgData[0].m_fLoad, firstLoad);
        EXPECT_EQ(work.m_vOrgData[0].m_fLoad, firstLoad);

        // A save takes the edited rows as the saved ones (File > Save to a new file).
        const std::string path = m_dir.filePath(QString("edited%1.QEL").arg(++saves)).toStdString();
        doc.SetPathName(path);
        doc.OnFileSave();
        EXPECT_FALSE(doc.IsDataChanged());
        EXPECT_EQ(work.m_vSavedRows[1].m_fDisp[0], fileRow.m_fDisp[0] + 2.5f);
        CQEL_VZIVDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path));
        EXPECT_EQ(std::as_const(reopened).m_TestData.m_vData[1].m_fDisp[0], work.m_vData[1].m_fDisp[0]);
    }
}

// The open alone changes nothing: a test whose rows hold a field that is no number (a gauge the
// box sent as NaN) is not "modified" once the working copy has its own rows, so closing it asks
// nothing.
TEST_F(SharedRowsTest, AFileWithAFieldThatIsNoNumberIsNotChangedByItsOpen) {
    const std::string path = m_dir.filePath("nan.QEL").toStdString();
    {
        CQEL_VZIVDoc src;
        src.BuildStandardCatalogue();
        src.m_SensorSetDlg.m_bChannel[0] = src.m_SensorSetDlg.m_bChannel[1] = 1;
        for (int i = 0; i < 3; ++i) {
            Data_Struct row;
            row.m_fControlLoad = row.m_fLoad = 100.0f * float(i + 1);
            row.m_strTime = "2024-03-07 08:0" + std::to_string(i) + ":00";
            row.m_fDisp[0] = 0.5f * float(i);
            row.m_fDisp[1] = i == 1 ? std::numeric_limits<float>::quiet_NaN() : 0.25f;
            src.m_TestData.m_vData.push_back(row);
        }
        src.m_FileORG.SetTestData(&src.m_SavedData);
        ASSERT_EQ(src.m_FileORG.WriteVZ5AFile(path, &src, true), 0);
    }
    CQEL_VZIVDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.m_TestData.m_vData.size(), 3u);
    ASSERT_TRUE(std::isnan(doc.m_TestData.m_vData[1].m_fDisp[1]));
    EXPECT_FALSE(doc.IsDataChanged());
    EXPECT_EQ(doc.m_bSetupChanged, 0);
    // the rows made the working copy's own, as a view's refresh may do, unchanged
    doc.m_TestData.m_vData.Mutable();
    ASSERT_FALSE(doc.m_TestData.m_vData.SharesWith(doc.m_TestData.m_vSavedRows));
    EXPECT_FALSE(doc.IsDataChanged());
    // a real change still counts
    doc.m_TestData.m_vData.Mutable()[1].m_fDisp[1] = 1.0f;
    EXPECT_TRUE(doc.IsDataChanged());
}

// A running test appends a secondary row for every reading the box sends (one every second or
// two): its working and saved records hold them once between them, not once each. A copy taken
// meanwhile (a view's refresh, an undo step) keeps the rows it was taken with, and a save then
// writes every reading in order. The file opened before carries its own secondary rows on.
TEST_F(SharedRowsTest, ARunningTestsSecondaryRowsAreHeldOnceByBothRecords) {
    const std::string fixture = Fixture("vz5a/save_429.qel");
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened file" : "new test");
        CQEL_VZIVDoc doc;
        if (opened) {
            ASSERT_TRUE(doc.OnOpenDocument(fixture));
        }
        TempRowVector expected = doc.m_SavedData.m_vDataTemp.vec();
        auto reading = [](int i) {
            Data_Struct row;
            row.m_fControlLoad = 100.0f * float(1 + i / 1000);
            row.m_fLoad = row.m_fControlLoad + 0.25f * float(i % 7);
            row.m_strTime = "2024-03-07 10:" + std::to_string(10 + i / 3600 % 50) + ":" + std::to_string(10 + i % 50);
            for (int c = 0; c < 4; ++c)
                row.m_fDisp[c] = 0.001f * float(i) + float(c);
            return row;
        };
        // Up to 4096 secondary rows: a list that doubled from one row ends exactly full, so the
        // heap it takes is the rows' own bytes.
        ASSERT_LE(expected.size(), 1u);
        const int kReadings = 4096 - int(expected.size());
        const int copyAt = 2048 - int(expected.size());
        expected.reserve(4096);
        std::optional<CTestData> copy;
        const auto heap = [] {
            const struct mallinfo2 m = mallinfo2();
            return double(m.uordblks + m.hblkhd);
        };
        const double before = heap();
        for (int i = 0; i < kReadings; ++i) {
            if (i == copyAt)
                copy.emplace(doc.m_TestData.Snapshot());
            doc.AddCycleReading(reading(i));
            expected.push_back(SecondaryRowOf(reading(i)));
        }
        const double grown = heap() - before - 2048.0 * sizeof(DataTemp_Struct); // the copy's rows
        EXPECT_LT(grown, 1.5 * 4096.0 * sizeof(DataTemp_Struct)) << "bytes per reading " << grown / kReadings;

        const auto same = [](const TempRowVector& a, const TempRowVector& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(DataTemp_Struct)) == 0;
        };
        const TempRowVector atCopy(expected.begin(), expected.begin() + 2048);
        EXPECT_TRUE(same(copy->m_vDataTemp.vec(), atCopy)) << "the copy keeps the rows it was taken with";
        EXPECT_TRUE(same(std::as_const(doc).m_TestData.m_vDataTemp.vec(), expected));
        EXPECT_TRUE(same(doc.m_SavedData.m_vDataTemp.vec(), expected));

        const std::string path = m_dir.filePath(opened ? "opened.QEL" : "new.QEL").toStdString();
        doc.m_FileORG.SetTestData(&doc.m_SavedData);
        ASSERT_EQ(doc.m_FileORG.WriteVZ5AFile(path, &doc, true), 0);
        CQEL_VZIVDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path));
        const TempRowVector& read = std::as_const(reopened).m_TestData.m_vDataTemp.vec();
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(read[i].m_strTime, expected[i].m_strTime) << i;
            ASSERT_EQ(read[i].m_fLoad, expected[i].m_fLoad) << i;
            ASSERT_EQ(read[i].m_fDisp[3], expected[i].m_fDisp[3]) << i;
        }
    }
}
