#pragma once
// What the supervision server has acknowledged of a running test, kept beside the test's autosave
// file, so that a test continued from that file after the program was lost goes on where the
// server stands: readings and log entries the server took are not sent again, none after them is
// skipped, and a start the server took is not sent again.
#include <string>

class CQEL_VZIVDoc;

namespace gprs {

// The file of a test number: the autosave file's name with the extension ".gprs".
std::string ProgressPath(const std::string& strPileNo);

// Writes the document's upload positions (start taken, next row, last row time, next log entry,
// end taken) together with the times of its first row and of its newest acknowledged row, which
// tell the test apart from an earlier test of the same number. False when it could not be written.
bool RememberProgress(const CQEL_VZIVDoc& doc);

// The registration values of the test (equipment number, user name, personnel, site address,
// model) are written with the positions. A continued or reopened test takes them back from its
// file of progress, when that file belongs to this test; false (values unchanged) otherwise.
bool RecallRegistration(CQEL_VZIVDoc& doc);

// The values confirmed last in a registration dialog, kept in the program folder's Config.ini
// (section [GPRS]) where the dialog of a new test takes its values from.
void RememberLastRegistration(const CQEL_VZIVDoc& doc);

// Gives a continued test the positions its file of progress holds, when that file belongs to this
// test (its first row's time and its newest acknowledged row agree with the record) and the
// positions lie within the record. False (positions unchanged) when there is no such file.
bool RecallProgress(CQEL_VZIVDoc& doc);

} // namespace gprs
