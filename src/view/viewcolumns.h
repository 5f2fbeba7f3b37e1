#pragma once
// Where the detail table shows each field of a reading row, and which record rows its lines show.
#include "record/recordtypes.h"

#include <vector>

class CQEL_VZIVDoc;
class CQEL_VZIVView;

namespace view {
struct DetailColumns {
    int cycle = -1;           // cycle column of cyclic tests
    int time = -1;            // observation time (table modes 1 and 3)
    int interval = 1;         // reading mark
    int oil = -1;             // oil pressure (table modes 2 and 3)
    int load = 0;             // load
    std::vector<int> cells;   // load cells shown after the load column
    int firstGauge = 0;       // first gauge column
    std::vector<int> gauges;  // channel of each gauge column, in order
    std::vector<int> pileTop; // pile-top channels after them (self-balanced tests)
};
DetailColumns DetailColumnsOf(const CQEL_VZIVView& v, const CQEL_VZIVDoc& doc);
// Record rows shown by the lines after the first block, in order.
std::vector<int> ShownRows(const CQEL_VZIVDoc& doc, const std::vector<Data_Struct>& rows, int nMarks);
// Random parts of a generated level start, from the record's one seedable source.
int RandomMinutes0To2();
int RandomSeconds0To59();
} // namespace view
