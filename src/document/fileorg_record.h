#pragma once
// Steps the VZ5A and VZ6 readers share after the parameters are read: the record's channel
// flags and its copy of the loading scheme; and what both writers write of the record.
#include "record/recordtypes.h"

#include <string>

class CQEL_VZIVDoc;
class CTestData;
class CInitSetDlg;
class CDataSetDlg;
class CSensorSetDlg;

namespace orgfile {

// Channel flags, codes and switches of the record and the document from the sensor settings:
// an available channel is used and selected; direction 1 gives code '2', direction 0 code '3'.
void ChannelsFromSensors(const CSensorSetDlg& sensors, CTestData& rec, CQEL_VZIVDoc& doc);

// The record's copy of the loading scheme and the conversion's jack values. The nine reading
// intervals of the scheme fill the record's twenty levels (levels 10-20 repeat the ninth); test
// types 4 and 5 under standard 13 read every 30 minutes from level 11 on. The held-level times
// start as the loading times.
void SchemeIntoRecord(const CInitSetDlg& info, const CDataSetDlg& scheme, CTestData& rec);

// The rows to write: every recorded reading in order, whatever standard the view follows (a
// DBJ15-60 standard leaves each level's minute-0 reading out of the shown rows only). Rows that
// are not filtered are the complete rows already: they are written as they are.
RowVector RowsToWrite(const CTestData& rec);

// The 30-byte text field of a log entry: the entry's GBK text up to its terminator, cut where a
// character ends (an entry holds 31 bytes, the layouts 30: a field ending in the first byte of a
// Chinese character would read back as a damaged text), padded with zero bytes.
std::string LogTextField(const Log_Struct& entry);

} // namespace orgfile
