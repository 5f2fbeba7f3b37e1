#pragma once
// The time axis of the H-t-Y0 chart of cyclic horizontal tests: the level summary rows split
// into load groups.
#include "record/recordtypes.h"

#include <vector>

struct CyclicAxis {
    // Minutes of each entry in order: a run of levels before the first loaded level (when the
    // record begins unloaded) and then one entry per load group.
    std::vector<double> entries;
    std::vector<bool> isGroup;
    // Index of the group (into entries) of every level, and the starting load of its group.
    std::vector<int> levelEntry;
    std::vector<float> groupLoad;
    // The time axis: the sum of all level minutes. When the levels last no minute at all, the
    // axis is laid out by levels instead, one unit each, so that the points stay apart.
    double total = 0.0;
    bool byLevel = false;
    // The width of a level of the given minutes on the axis.
    double Span(int minutes) const { return byLevel ? 1.0 : static_cast<double>(minutes); }
};

// A level whose load exceeds the starting load of the open group by more than 0.1 opens a new
// group (the reference before the first group is 0).
CyclicAxis BuildCyclicAxis(const std::vector<Ztable_Struct>& z, std::size_t nLevels);
