#include "record/recordtypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

std::vector<float> ValuesOf(const Data_Struct& row) { return {row.m_fPressure.begin(), row.m_fPressure.end()}; }

} // namespace

// A row's pressures are its own: changing one row's value leaves every copy of the row (an undo
// snapshot, the saved record) as it was, rows with the same values compare equal whichever way
// they were made, and values go back bit for bit, -0.0 and the no-reading marker included.
TEST(FurtherPressures, ChangingARowLeavesItsCopiesAndEqualValuesAreEqual) {
    Data_Struct row;
    row.m_fPressure.Set(2, 40.75f);
    const Data_Struct snapshot = row;
    RowVector list(3, row);

    list[1].m_fPressure.Set(2, 41.0f);
    list[1].m_fPressure.Set(7, -0.0f);
    EXPECT_EQ(ValuesOf(snapshot), ValuesOf(row));
    EXPECT_EQ(snapshot.m_fPressure[2], 40.75f);
    EXPECT_EQ(list[0].m_fPressure[2], 40.75f);
    EXPECT_EQ(list[2].m_fPressure[2], 40.75f);
    EXPECT_EQ(list[1].m_fPressure[2], 41.0f);
    EXPECT_EQ(Bits(list[1].m_fPressure[7]), Bits(-0.0f));
    EXPECT_EQ(Bits(list[1].m_fPressure[0]), Bits(NO_READING));

    const float same[8] = {NO_READING, NO_READING, 40.75f, NO_READING, NO_READING, NO_READING, NO_READING, NO_READING};
    EXPECT_TRUE(FurtherPressures(same) == row.m_fPressure);
    EXPECT_FALSE(list[1].m_fPressure == row.m_fPressure);

    // back to eight markers: the same as a row that never had any
    list[0].m_fPressure.Set(2, NO_READING);
    EXPECT_TRUE(list[0].m_fPressure.IsEmpty());
    EXPECT_TRUE(list[0].m_fPressure == Data_Struct().m_fPressure);
}

// Rows filled on several threads at once (a file's rows are read in parallel) each hold the values
// their thread gave them.
TEST(FurtherPressures, RowsFilledOnSeveralThreadsHoldTheirOwnValues) {
    constexpr int kThreads = 4, kRows = 20000;
    std::vector<RowVector> lists(kThreads, RowVector(kRows));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&lists, t] {
            for (int i = 0; i < kRows; ++i) {
                float values[8];
                for (int k = 0; k < 8; ++k)
                    values[k] = static_cast<float>(i % 5000) + 0.125f * static_cast<float>(k + t % 2);
                lists[t][i].m_fPressure.Assign(values);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRows; ++i) {
            for (std::size_t k = 0; k < 8; ++k) {
                ASSERT_EQ(lists[t][i].m_fPressure[k],
                          static_cast<float>(i % 5000) + 0.125f * static_cast<float>(k + t % 2))
                    << "thread " << t << " row " << i;
            }
        }
    }
    // each distinct set is kept once however many rows hold it
    EXPECT_TRUE(lists[0][7].m_fPressure == lists[2][5007].m_fPressure);
}
