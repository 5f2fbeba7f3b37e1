// The record's change count: every operation that changes rows, derived tables or channel
// flags gives a new number, reading gives none, and no two records or states share one.
#include "fakeowner.h"
#include "record/testdata.h"

#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace {
CTestData Small(FakeOwner& owner) {
    CTestData r(&owner);
    for (int i = 0; i < 4; ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = 100.0f * static_cast<float>(i / 2 + 1);
        row.m_strTime = "2026-01-01 08:0" + std::to_string(i) + ":00";
        row.m_fDisp[0] = 0.5f * static_cast<float>(i);
        r.m_vData.push_back(row);
    }
    r.m_bChannelUsed[0] = true;
    r.m_cChannelCode[0] = '2';
    r.RebuildTables();
    return r;
}
} // namespace

TEST(RecordChangeCount, EveryChangeGivesANewNumberAndReadingGivesNone) {
    struct Case {
        const char* what;
        std::function<void(CTestData&)> op;
        bool changes;
    } cases[] = {
        {"reading added", [](CTestData& r) { r.AddReading(r.m_bChannelUsed, r.m_vData.back(), false); },
         true},
        {"tables rebuilt", [](CTestData& r) { r.RebuildTables(); }, true},
        {"tables updated", [](CTestData& r) { r.UpdateTables(); }, true},
        {"recalculated", [](CTestData& r) { r.Recalculate(); }, true},
        {"pile-top detail built", [](CTestData& r) { r.BuildGroup2Detail(0); }, true},
        {"channel flags set",
         [](CTestData& r) {
             const int on[16] = {1, 1};
             r.SetChannelFlags(on);
         },
         true},
        {"information parsed", [](CTestData& r) { r.ParseInfoStrings(); }, true},
        {"assigned from a copy",
         [](CTestData& r) {
             const CTestData copy = r.Snapshot();
             r = copy;
         },
         true},
        {"direct write marked", [](CTestData& r) { r.MarkChanged(); }, true},
        // Writes to the row lists that tell nobody: each list counts its own writes.
        {"reading edited in place", [](CTestData& r) { r.m_vData[2].m_fDisp[0] = 9.0f; }, true},
        {"row appended directly", [](CTestData& r) { r.m_vData.push_back(r.m_vData.back()); }, true},
        {"row inserted", [](CTestData& r) { r.m_vData.insert(r.m_vData.begin(), Data_Struct{}); }, true},
        {"row erased", [](CTestData& r) { r.m_vData.erase(r.m_vData.begin()); }, true},
        {"rows cleared", [](CTestData& r) { r.m_vData.clear(); }, true},
        {"rows written through a vector reference",
         [](CTestData& r) { r.m_vData.Mutable()[1].m_fControlLoad = 5.0f; }, true},
        {"rows replaced by other rows", [](CTestData& r) { r.m_vData = RowList(r.m_vOrgData); }, true},
        {"rows swapped with the saved rows", [](CTestData& r) { r.m_vData.swap(r.m_vSavedRows); }, true},
        {"saved rows written", [](CTestData& r) { r.m_vSavedRows = r.m_vData; }, true},
        {"raw rows appended", [](CTestData& r) { r.m_vRawData.push_back(Data_Struct{}); }, true},
        {"time text written", [](CTestData& r) { r.m_vFullTime.resize(1); }, true},
        {"derived list written", [](CTestData& r) { r.m_vAverage[0] = 1.0f; }, true},
        {"detail row written", [](CTestData& r) { r.m_vXtable[0].m_fTotal = 1.0f; }, true},
        {"locked and read",
         [](CTestData& r) {
             auto lock = r.Lock();
             const CTestData& c = r;
             volatile float v = c.m_vData[0].m_fDisp[0];
             (void)v;
             (void)c.m_vData.size();
         },
         false},
        {"groups counted", [](CTestData& r) { (void)r.HasBothGroups(); }, false},
        {"snapshot taken", [](CTestData& r) { (void)r.Snapshot(); }, false},
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        CTestData r = Small(owner);
        const uint64_t before = r.ChangeCount();
        c.op(r);
        const uint64_t after = r.ChangeCount();
        EXPECT_EQ(after != before, c.changes) << c.what;
        if (c.changes) {
            EXPECT_GT(after, before) << c.what;
        }
        // Asking again without a write gives the same number.
        EXPECT_EQ(r.ChangeCount(), after) << c.what;
    }
}

TEST(RecordChangeCount, CopiesAndOtherRecordsNeverShareANumber) {
    FakeOwner owner;
    CTestData a = Small(owner);
    CTestData b = Small(owner);
    EXPECT_NE(a.ChangeCount(), b.ChangeCount());
    const CTestData copy = a.Snapshot();
    EXPECT_NE(copy.ChangeCount(), a.ChangeCount());
    // Putting an older state back is a change too: a reader that kept results of the newer
    // state must not take them for the older one.
    const uint64_t newer = a.ChangeCount();
    a = copy;
    EXPECT_NE(a.ChangeCount(), copy.ChangeCount());
    EXPECT_GT(a.ChangeCount(), newer);
}

TEST(RecordRowsKept, AppendsKeepTheRowsBeforeThemAndEveryOtherWriteKeepsNone) {
    struct Case {
        const char* what;
        std::function<void(CTestData&)> op;
        std::size_t kept; // of the 4 rows
    } cases[] = {
        {"reading appended, tables rebuilt",
         [](CTestData& r) {
             r.AddReading(r.m_bChannelUsed, std::as_const(r).m_vData.back(), false);
             r.RebuildTables();
         },
         4},
        {"live row appended, then replaced",
         [](CTestData& r) {
             Data_Struct live = std::as_const(r).m_vData.back();
             live.m_nScheduled = 0;
             r.SetLiveReading(live);
             r.RebuildTables();
             live.m_fDisp[0] = 9.0f;
             r.SetLiveReading(live);
             r.RebuildTables();
         },
         4},
        {"the data box's secondary row kept", [](CTestData& r) { r.AddCycleReading(std::as_const(r).m_vData.back()); }, 4},
        {"tables rebuilt, nothing else", [](CTestData& r) { r.RebuildTables(); }, 4},
        {"a reading typed into a row", [](CTestData& r) { r.m_vData[1].m_fDisp[0] = 7.0f; }, 0},
        {"a reading typed, then a reading appended",
         [](CTestData& r) {
             r.m_vData[1].m_fDisp[0] = 7.0f;
             r.AddReading(r.m_bChannelUsed, std::as_const(r).m_vData.back(), false);
         },
         0},
        {"the last row removed", [](CTestData& r) { r.m_vData.pop_back(); }, 0},
        {"a reading interval changed, tables rebuilt",
         [](CTestData& r) {
             r.m_nLoadTime[0] = 7;
             r.RebuildTables();
         },
         0},
        {"a channel's code changed, tables rebuilt",
         [](CTestData& r) {
             r.m_cChannelCode[1] = '2';
             r.m_bChannelUsed[1] = true;
             r.RebuildTables();
         },
         0},
        {"summary written directly, marked", [](CTestData& r) { r.MarkChanged(); }, 0},
        {"record assigned from a copy",
         [](CTestData& r) {
             CTestData copy = r;
             r = copy;
         },
         0},
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        CTestData r = Small(owner);
        const CTestData::RowsState before = r.CurrentRowsState();
        c.op(r);
        EXPECT_EQ(r.RowsKeptSince(before), c.kept) << c.what;
    }
    // A state of one record says nothing of another.
    FakeOwner owner;
    CTestData a = Small(owner), b = Small(owner);
    EXPECT_EQ(b.RowsKeptSince(a.CurrentRowsState()), 0u);
}

// The tables hold values of their own for the rows they were derived from while those rows are
// kept: rows appended since, and a live row's place taken by a reading, wait for the next rebuild.
TEST(RecordRowsKept, TablesCoverTheRowsTheyWereDerivedFromUntilTheNextRebuild) {
    auto live = [](CTestData& r) {
        Data_Struct row = std::as_const(r).m_vData.back();
        row.m_nScheduled = 0;
        r.SetLiveReading(row);
    };
    auto reading = [](CTestData& r) { r.AddReading(r.m_bChannelUsed, std::as_const(r).m_vData.back(), true); };
    struct Case {
        const char* what;
        std::function<void(CTestData&)> op;
        std::size_t withTables; // of the 4 rows and those appended
    } cases[] = {
        {"tables rebuilt, nothing else", [](CTestData& r) { r.RebuildTables(); }, 4},
        {"reading appended", reading, 4},
        {"live row appended", live, 4},
        {"live row appended, tables rebuilt, a reading in its place",
         [&](CTestData& r) {
             live(r);
             r.RebuildTables();
             reading(r);
         },
         4},
        {"... and tables rebuilt",
         [&](CTestData& r) {
             live(r);
             r.RebuildTables();
             reading(r);
             r.RebuildTables();
         },
         5},
        {"a reading typed into a row", [](CTestData& r) { r.m_vData[1].m_fDisp[0] = 7.0f; }, 0},
        {"summary written directly, marked", [](CTestData& r) { r.MarkChanged(); }, 0},
        {"record assigned from a copy taken after a reading was appended",
         [&](CTestData& r) {
             reading(r);
             const CTestData copy = r;
             r = copy;
         },
         4},
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        CTestData r = Small(owner);
        r.RebuildTables();
        c.op(r);
        EXPECT_EQ(r.RowsWithTables(), c.withTables) << c.what;
    }
}

// The first data block's pressures worked out again (a block of one level has one pressure in
// every row, and the view works them out from the loads): the reading rows and what is made of
// them are kept, the count moves, and pressures that are the same write nothing. A pressure
// written into a block's row directly keeps nothing, as any other write.
TEST(RecordRowsKept, TheFirstBlocksPressuresSetKeepTheRowsAndMoveTheCountOnlyWhenTheyChange) {
    FakeOwner owner;
    CTestData r = Small(owner);
    for (int i = 0; i < 3; ++i) {
        Data_Struct row = std::as_const(r).m_vData[0];
        row.m_fOilPressure = 1.0f;
        r.m_vRawData.push_back(row);
    }
    r.RebuildTables();
    const CTestData::RowsState before = r.CurrentRowsState();
    const uint64_t count = r.ChangeCount();

    r.SetRawPressures({1.0f, 2.5f, 3.5f, 9.0f}); // (more pressures than rows: the rest is left)
    EXPECT_EQ(r.RowsKeptSince(before), 4u);
    const uint64_t changed = r.ChangeCount();
    EXPECT_GT(changed, count);
    const RowList& raw = std::as_const(r).m_vRawData;
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[0].m_fOilPressure, 1.0f);
    EXPECT_EQ(raw[1].m_fOilPressure, 2.5f);
    EXPECT_EQ(raw[2].m_fOilPressure, 3.5f);

    r.SetRawPressures({1.0f, 2.5f, 3.5f});
    EXPECT_EQ(r.ChangeCount(), changed);
    EXPECT_EQ(r.RowsKeptSince(before), 4u);

    r.m_vRawData[1].m_fOilPressure = 4.0f;
    EXPECT_EQ(r.RowsKeptSince(before), 0u);
}
