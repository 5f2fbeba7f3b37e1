#pragma once
// Continuing an interrupted test, and the autosave that makes it possible: the running test is
// written to its autosave file at every scheduled reading and level end; the recover command
// opens such a file on a free data box and the test thread carries on from its last row.
#include "record/recordtypes.h"

#include <string>
#include <vector>

class CQEL_VZIVDoc;

namespace recovery {

// Writes the running test to its autosave file (CFileORG::AutosavePath of the test number, in
// the layout of the document's save, autosave variant: a one-decimal test stays one-decimal)
// from a copy of the working record taken under the record's lock; the old file stays whole
// until the new one is complete. False when it could not be written.
bool WriteAutosave(CQEL_VZIVDoc& doc);

// The unloading steps still to run when a test interrupted during unloading is continued, the
// step it was holding first: that step's load S is the newest row's control load; the steps go
// on down by the newest fall of the control load, the number of falls since the last rise
// telling how many of `steps` steps were reached. The last step is 0.
std::vector<int> RecoveredUnloadSteps(const RowVector& rows, int steps);

// The recover command's free-node dialog: the command is on the main frame.
void InstallIntoFrame();
// The recover state the open reads, the parked test thread of an opened test and the autosave
// of the test thread: they serve documents and need be in place only when the first one opens.
void InstallForDocuments();
// InstallIntoFrame and InstallForDocuments.
void InstallIntoProgram();

} // namespace recovery
