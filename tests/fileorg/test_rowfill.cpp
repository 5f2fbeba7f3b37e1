// Row lists whose new rows a reader makes and fills a stretch at a time.
#include "fileorg_fixture.h"

#include "document/fileorg_rows.h"
#include "record/recordtypes.h"
#include "record/testdata.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <cstring>
#include <vector>

namespace {

// A row with every field away from its default.
Data_Struct Junk() {
    Data_Struct r;
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    return r;
}

// The row as a default row holds it, field by field.
void ExpectDefault(const Data_Struct& r, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.m_fControlLoad, 0.0f);
    EXPECT_EQ(r.m_nMinute, 0);
    EXPECT_TRUE(r.m_strTime.empty());
    EXPECT_EQ(std::memcmp(r.m_strTime.c_str(), TimeText().c_str(), TimeText::kCapacity + 1), 0);
    EXPECT_EQ(r.m_fLoad, 0.0f);
    EXPECT_EQ(r.m_fOilPressure, 0.0f);
    for (float d : r.m_fDisp)
        EXPECT_EQ(d, 0.0f);
    for (float p : r.m_fPressure)
        EXPECT_EQ(p, NO_READING);
    EXPECT_EQ(r.m_nScheduled, -1);
}

// Whether two rows hold the same fields.
bool SameRow(const Data_Struct& a, const Data_Struct& b) {
    return a.m_fControlLoad == b.m_fControlLoad && a.m_nMinute == b.m_nMinute && a.m_strTime == b.m_strTime &&
           std::memcmp(a.m_strTime.c_str(), b.m_strTime.c_str(), TimeText::kCapacity + 1) == 0 &&
           a.m_fLoad == b.m_fLoad && a.m_fOilPressure == b.m_fOilPressure &&
           std::memcmp(a.m_fDisp, b.m_fDisp, sizeof a.m_fDisp) == 0 &&
           a.m_fPressure == b.m_fPressure && a.m_nScheduled == b.m_nScheduled;
}

// A list whose spare capacity holds junk rows.
template <class List> void JunkCapacity(List& list, std::size_t n) {
    list.clear();
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(Junk());
    list.clear();
}

} // namespace

TEST(RowFill, ListsGrownWithoutAValueGetDefaultRows) {
    RowVector v;
    JunkCapacity(v, 40);
    RowList list;
    JunkCapacity(list.Mutable(), 40);
    TempRowVector temp;
    temp.resize(40);
    temp.clear();
    v.resize(40);
    list.resize(40);
    v.emplace_back();
    temp.resize(40);
    ASSERT_EQ(v.size(), 41u);
    for (const Data_Struct& r : v)
        ExpectDefault(r, "vector");
    ASSERT_EQ(list.size(), 40u);
    for (const Data_Struct& r : list)
        ExpectDefault(r, "row list");
    for (const DataTemp_Struct& t : temp) {
        for (float d : t.m_fDisp)
            EXPECT_EQ(d, NO_READING);
        for (float p : t.m_fPressure)
            EXPECT_EQ(p, NO_READING);
    }
}

TEST(RowFill, AppendedRowsAreTheFillsRowsBehindTheRowsThere) {
    // Enough rows for several stretches, appended behind rows already there, into memory that
    // held other rows before: a block of a few stretches, and one of many megabytes.
    constexpr std::size_t kBefore = 3;
    const std::size_t large = (std::size_t{4} << 20) / sizeof(Data_Struct) + 17;
    auto made = [](std::size_t k) {
        Data_Struct r;
        r.m_fControlLoad = static_cast<float>(k);
        r.m_strTime = "2024-03-07 08:00:00";
        r.m_fDisp[k % 16] = 0.5f;
        return r;
    };
    RowVector v;
    for (const std::size_t kNew : {5 * orgfile::kRowsPerStretch + 17, large}) {
        SCOPED_TRACE(kNew);
        v.clear();
        JunkCapacity(v, kBefore + kNew);
        const Data_Struct junk = Junk();
        v.assign(kBefore, junk);
        const std::size_t capacity = v.capacity();

        Data_Struct* const first =
            orgfile::AppendFilledRows(v, kNew, [&](Data_Struct* rows, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k)
                    rows[k] = made(k);
            });

        EXPECT_EQ(v.capacity(), capacity); // the junk memory was used
        ASSERT_EQ(v.size(), kBefore + kNew);
        EXPECT_EQ(first, v.data() + kBefore);
        for (std::size_t i = 0; i < kBefore; ++i)
            EXPECT_EQ(std::memcmp(&v[i], &junk, sizeof junk), 0) << i;
        for (std::size_t k = 0; k < kNew; ++k) {
            ASSERT_TRUE(SameRow(v[kBefore + k], made(k))) << k;
        }
    }

    // No rows: nothing changes.
    const std::size_t size = v.size();
    orgfile::AppendFilledRows(v, 0, [](Data_Struct*, std::size_t, std::size_t) { ADD_FAILURE(); });
    EXPECT_EQ(v.size(), size);
}

// The readers make their rows unfilled and write every field: a row read from any test file holds
// what the file carries and, where it carries nothing, what an empty row holds. (A debug build
// makes unfilled rows with a byte pattern, which a field left unwritten would still hold.)
TEST_F(FileOrgTest, RowsReadFromTestFilesHaveEveryFieldWritten) {
    uint32_t pattern32;
    std::memset(&pattern32, Data_Struct::kUnfilledByte, 4);
    auto patterned = [&](const void* field) {
        uint32_t word;
        std::memcpy(&word, field, 4);
        return word == pattern32;
    };
    int files = 0;
    for (const char* folder : {"vz5a", "vz6"}) {
        QDirIterator it(QString::fromStdString(Fixture(folder)), QDir::Files);
        while (it.hasNext()) {
            const std::string path = it.next().toStdString();
            for (bool bSave : {true, false}) {
                std::unique_ptr<CQEL_VZIVDoc> doc;
                if (Parse(path, bSave, doc) != 1)
                    continue;
                ++files;
                const CTestData& rec = doc->m_SavedData;
                for (const RowList* list : {&rec.m_vData, &rec.m_vRawData, &rec.m_vOrgData}) {
                    for (std::size_t i = 0; i < list->size(); ++i) {
                        const Data_Struct& r = (*list)[i];
                        SCOPED_TRACE(path + (bSave ? " as a document" : " as a box file") + ", row " +
                                     std::to_string(i));
                        EXPECT_FALSE(patterned(&r.m_fControlLoad));
                        EXPECT_FALSE(patterned(&r.m_nMinute));
                        EXPECT_FALSE(patterned(&r.m_fLoad));
                        EXPECT_FALSE(patterned(&r.m_fOilPressure));
                        for (const float& d : r.m_fDisp)
                            EXPECT_FALSE(patterned(&d));
                        EXPECT_FALSE(patterned(&r.m_fPressure)); // the number of its set of pressures
                        EXPECT_EQ(r.m_nScheduled, -1);
                        ASSERT_LE(r.m_strTime.size(), TimeText::kCapacity);
                        for (std::size_t k = r.m_strTime.size(); k <= TimeText::kCapacity; ++k)
                            ASSERT_EQ(r.m_strTime.c_str()[k], '\0') << "time text byte " << k;
                        // the seconds kept with the time are those of its text
                        int64_t kept = 0, read = 0;
                        const bool dated = TimeText::ReadCalendarSeconds(r.m_strTime.view(), read);
                        ASSERT_EQ(r.m_strTime.CalendarSeconds(kept), dated);
                        if (dated)
                            ASSERT_EQ(kept, read);
                    }
                }
            }
        }
    }
    EXPECT_GE(files, 20); // the fixtures were found
}
