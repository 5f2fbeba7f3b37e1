#pragma once
// The reports' place in the program: the shell's export commands and the report mode reach the
// word-processor and spreadsheet exports; the exports take the main frame's print settings, run
// its progress bar and open a finished draft with the desktop's program.
void InstallReportsIntoProgram();
