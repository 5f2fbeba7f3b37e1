// Rebuilding the tables of a 100,000-row record with 8 gauges in two groups, against one plain
// pass that averages the same gauges.
#include "record/testdata.h"

#include "../fakeowner.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times RebuildTables on a synthetic record and a bare averaging loop as its yardstick. MakeRecord
// ties the record to g_owner, which sorts the gauges into two groups. Both benchmarks build their
// record before the timed loop and count rows as items, so their rates compare directly.
constexpr int kRows = 100000;

struct TwoGroups : FakeOwner {
    TwoGroups() {
        // Gauges 0 to 3 form one group and 4 to 7 the other; the remaining eight are off.
        for (int ch = 0; ch < 16; ++ch) {
            direction[ch] = ch < 4 ? 1 : ch < 8 ? 0 : -1;
            sensorOn[ch] = ch < 8;
            sensorDirection[ch] = ch < 4 ? 1 : 0;
        }
    }
};

// Records are given its address, so it has static lifetime.
TwoGroups g_owner;

CTestData MakeRecord() {
    CTestData record(&g_owner);
    record.m_nSettingsInFile = 1;
    record.m_strExpType = "Horizontal";
    for (int ch = 0; ch < 8; ++ch)
        record.m_bChannelUsed[ch] = true;
    for (int& t : record.m_nLoadTime)
        t = 5;
    record.m_vData.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        Data_Struct row;
        // The load climbs by 100 every 50 rows and restarts after 1000: row 120 gives 200.
        row.m_fControlLoad = static_cast<float>(100 * (i / 50 % 20));
        row.m_fLoad = row.m_fControlLoad;
        char time[32];
        // One second per row; the last row falls on the second day at 03:46:39.
        std::snprintf(time, sizeof time, "2021-03-%02d %02d:%02d:%02d", 1 + i / 86400, i / 3600 % 24,
                      i / 60 % 60, i % 60);
        row.m_strTime = time;
        for (int ch = 0; ch < 8; ++ch)
            row.m_fDisp[ch] = 0.001f * static_cast<float>(i % 5000) + 0.1f * static_cast<float>(ch);
        record.m_vData.push_back(row);
    }
    return record;
}

void BM_RebuildTables(benchmark::State& state) {
    CTestData record = MakeRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(record.RebuildTables());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainPass(benchmark::State& state) {
    const CTestData record = MakeRecord();
    std::vector<float> first, second;
    for (auto _ : state) {
        // clear keeps the capacity, so later iterations do not allocate.
        first.clear();
        second.clear();
        for (const Data_Struct& row : record.m_vData) {
            float a = 0.0f, b = 0.0f;
            for (int ch = 0; ch < 4; ++ch)
                a += row.m_fDisp[ch];
            for (int ch = 4; ch < 8; ++ch)
                b += row.m_fDisp[ch];
            first.push_back(a / 4);
            second.push_back(b / 4);
        }
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_RebuildTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
