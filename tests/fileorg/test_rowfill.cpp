// Row lists whose new rows a reader makes and fills a stretch at a time.
#include "document/fileorg_rows.h"
#include "record/recordtypes.h"
#include "record/testdata.h"

#include <gtest/gtest.h>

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

TEST(RowFill, AppendedRowsAreDefaultRowsWhereTheFillWritesNothing) {
    // Enough rows for several stretches, appended behind rows already there, into memory that
    // held other rows before: a block of a few stretches, and one of many megabytes.
    constexpr std::size_t kBefore = 3;
    const std::size_t large = (std::size_t{4} << 20) / sizeof(Data_Struct) + 17;
    RowVector v;
    for (const std::size_t kNew : {5 * orgfile::kRowsPerStretch + 17, large}) {
        SCOPED_TRACE(kNew);
        v.clear();
        JunkCapacity(v, kBefore + kNew);
        const Data_Struct junk = Junk();
        v.assign(kBefore, junk);
        const std::size_t capacity = v.capacity();

        Data_Struct* const first =
            orgfile::AppendFilledRows(v, kNew, [](Data_Struct* rows, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k)
                    rows[k].m_fControlLoad = static_cast<float>(k);
            });

        EXPECT_EQ(v.capacity(), capacity); // the junk memory was used
        ASSERT_EQ(v.size(), kBefore + kNew);
        EXPECT_EQ(first, v.data() + kBefore);
        for (std::size_t i = 0; i < kBefore; ++i)
            EXPECT_EQ(std::memcmp(&v[i], &junk, sizeof junk), 0) << i;
        for (std::size_t k = 0; k < kNew; ++k) {
            Data_Struct expected;
            expected.m_fControlLoad = static_cast<float>(k);
            Data_Struct row = v[kBefore + k];
            ASSERT_EQ(row.m_fControlLoad, expected.m_fControlLoad) << k;
            row.m_fControlLoad = 0.0f;
            ExpectDefault(row, "appended row");
        }
    }

    // No rows: nothing changes.
    const std::size_t size = v.size();
    orgfile::AppendFilledRows(v, 0, [](Data_Struct*, std::size_t, std::size_t) { ADD_FAILURE(); });
    EXPECT_EQ(v.size(), size);
}
