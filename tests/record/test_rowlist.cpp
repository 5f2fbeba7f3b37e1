// Row lists shared between copies until one is written.
#include "record/rowlist.h"
#include "record/testdata.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Ints = CowVector<int>;
using V = std::vector<int>;

const V kStart = {1, 2, 3, 4};

// A list that holds kStart and shares it with another list.
Ints Shared(Ints& other) {
    other = Ints(kStart);
    Ints list = other;
    EXPECT_TRUE(list.SharesWith(other));
    return list;
}

} // namespace

TEST(RowList, EveryWriteLeavesTheCopiesAlone) {
    struct Case {
        const char* what;
        std::function<void(Ints&)> write;
        V expected;
    };
    const std::vector<Case> cases = {
        {"[]", [](Ints& l) { l[1] = 20; }, {1, 20, 3, 4}},
        {"at", [](Ints& l) { l.at(2) = 30; }, {1, 2, 30, 4}},
        {"front", [](Ints& l) { l.front() = 10; }, {10, 2, 3, 4}},
        {"back", [](Ints& l) { l.back() = 40; }, {1, 2, 3, 40}},
        {"data", [](Ints& l) { l.data()[3] = 0; }, {1, 2, 3, 0}},
        {"begin", [](Ints& l) { *l.begin() = 7; }, {7, 2, 3, 4}},
        {"end", [](Ints& l) { *(l.end() - 1) = 8; }, {1, 2, 3, 8}},
        {"rbegin", [](Ints& l) { *l.rbegin() = 9; }, {1, 2, 3, 9}},
        {"range for",
         [](Ints& l) {
             for (int& x : l)
                 x = -x;
         },
         {-1, -2, -3, -4}},
        {"Mutable", [](Ints& l) { l.Mutable().push_back(5); }, {1, 2, 3, 4, 5}},
        {"push_back", [](Ints& l) { l.push_back(5); }, {1, 2, 3, 4, 5}},
        {"emplace_back", [](Ints& l) { l.emplace_back(5) += 1; }, {1, 2, 3, 4, 6}},
        {"pop_back", [](Ints& l) { l.pop_back(); }, {1, 2, 3}},
        {"resize", [](Ints& l) { l.resize(2); }, {1, 2}},
        {"reserve+write",
         [](Ints& l) {
             l.reserve(100);
             l[0] = 0;
         },
         {0, 2, 3, 4}},
        {"clear", [](Ints& l) { l.clear(); }, {}},
        {"assign", [](Ints& l) { l.assign(2, 6); }, {6, 6}},
        {"insert at a const position", [](Ints& l) { l.insert(l.cbegin() + 1, 9); }, {1, 9, 2, 3, 4}},
        {"insert a range of the copy",
         [](Ints& l) { l.insert(l.cend(), l.cbegin(), l.cbegin() + 2); },
         {1, 2, 3, 4, 1, 2}},
        {"erase at a const position", [](Ints& l) { l.erase(l.cbegin() + 1); }, {1, 3, 4}},
        {"erase a range", [](Ints& l) { l.erase(l.cbegin(), l.cbegin() + 3); }, {4}},
        {"= vector", [](Ints& l) { l = V{5}; }, {5}},
        {"swap",
         [](Ints& l) {
             Ints o(V{8});
             l.swap(o);
         },
         {8}},
    };
    for (const Case& c : cases) {
        Ints other;
        Ints list = Shared(other);
        c.write(list);
        EXPECT_EQ(list.vec(), c.expected) << c.what;
        EXPECT_EQ(other.vec(), kStart) << c.what;
        EXPECT_FALSE(list.SharesWith(other)) << c.what;
    }
}

TEST(RowList, ConstAccessNeitherCopiesNorPins) {
    Ints other;
    Ints list = Shared(other);
    const Ints& c = list;
    int sum = 0;
    for (int x : c)
        sum += x;
    sum += c[0] + c.at(1) + c.front() + c.back() + *c.data() + static_cast<int>(c.size());
    const V& v = c; // the conversion of a const list
    EXPECT_EQ(sum + static_cast<int>(v.size()), 10 + 1 + 2 + 1 + 4 + 1 + 4 + 4);
    EXPECT_TRUE(list.SharesWith(other));
    EXPECT_FALSE(list.IsPinned());
    EXPECT_TRUE(Ints(list).SharesWith(list));
}

// A reference, pointer or iterator handed out before a copy still means the list it came from:
// writing through it after the copy changes the list and not the copy.
TEST(RowList, WritesThroughEarlierReferencesNeverReachALaterCopy) {
    Ints list(kStart);
    int& ref = list[1];
    int* ptr = list.data();
    Ints::iterator it = list.begin() + 3;
    const Ints copy = list;
    Ints assigned;
    assigned = list;
    ref = 20;
    ptr[0] = 10;
    *it = 40;
    EXPECT_EQ(list.vec(), (V{10, 20, 3, 40}));
    EXPECT_EQ(copy.vec(), kStart);
    EXPECT_EQ(assigned.vec(), kStart);

    // The same through a std::vector reference taken from the list, also after it grew.
    Ints rows(kStart);
    std::vector<int>& whole = rows.Mutable();
    const std::vector<int>& seen = rows; // the conversion of a non-const list
    rows.push_back(5);
    const Ints before = rows;
    whole[0] = 100;
    EXPECT_EQ(before.vec(), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen, (V{100, 2, 3, 4, 5}));

    // Unpin: nothing is held any more, so copies share again.
    EXPECT_TRUE(list.IsPinned());
    list.Unpin();
    const Ints shared = list;
    EXPECT_TRUE(shared.SharesWith(list));
    list[0] = 0;
    EXPECT_EQ(shared.vec(), (V{10, 20, 3, 40}));
}

// A const std::vector& taken from a list keeps seeing that list when the list is assigned, moved
// into or swapped, as it would with a std::vector.
TEST(RowList, AVectorReferenceFollowsAssignmentsToItsList) {
    Ints list(kStart);
    const std::vector<int>& seen = list;
    const Ints a(V{7, 8});
    list = a;
    EXPECT_EQ(seen, (V{7, 8}));
    EXPECT_FALSE(list.SharesWith(a));
    list = Ints(V{9});
    EXPECT_EQ(seen, V{9});
    Ints b(V{5, 6});
    list.swap(b);
    EXPECT_EQ(seen, (V{5, 6}));
    EXPECT_EQ(b.vec(), V{9});
    list.clear();
    EXPECT_TRUE(seen.empty());

    // Moving out of such a list leaves it empty and its vector in place.
    list = V{1, 2};
    Ints moved = std::move(list);
    EXPECT_EQ(moved.vec(), (V{1, 2}));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(&seen, &list.vec());
}

// The test thread appends readings under the record's lock while the UI thread copies the
// record: every copy keeps exactly the rows it was taken with.
TEST(RowList, SnapshotsTakenWhileReadingsArriveStayAsTaken) {
    CTestData live;
    const bool channels[16] = {true};
    constexpr int kRows = 3000;
    std::thread writer([&] {
        for (int i = 0; i < kRows; ++i) {
            Data_Struct row;
            row.m_fLoad = static_cast<float>(i);
            live.AddReading(channels, row, false);
        }
    });
    // Each snapshot is checked after the writer has gone on appending; a few are kept at a time.
    auto check = [](const CTestData& s, std::size_t n) {
        const RowList& rows = s.m_vData;
        ASSERT_EQ(rows.size(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(rows[i].m_fLoad, static_cast<float>(i)) << "row " << i << " of " << n;
    };
    std::deque<std::pair<CTestData, std::size_t>> held;
    for (;;) {
        CTestData s = live.Snapshot();
        const std::size_t n = std::as_const(s).m_vData.size();
        held.emplace_back(s, n);
        if (held.size() > 8) {
            check(held.front().first, held.front().second);
            held.pop_front();
        }
        if (n == kRows)
            break;
        std::this_thread::yield();
    }
    writer.join();
    ASSERT_EQ(std::as_const(live).m_vData.size(), static_cast<std::size_t>(kRows));
    for (const auto& [s, n] : held)
        check(s, n);
    // A write to the live record after the last snapshot leaves the snapshot alone.
    live.m_vData[0].m_fLoad = -1.0f;
    EXPECT_EQ(std::as_const(held.back().first).m_vData[0].m_fLoad, 0.0f);
}
