#pragma once
// Connects the print settings to the shell at start: the active document, the main frame's
// refresh after the applied style changed, the program's colour button, the grid's printing
// (head font, page numbers, signature lines) and the head types of the document's heads.
void InstallPrintSetHooks();

// What a document asks of the main frame's print settings: its settings file carries the print
// sections and style, a reset takes the language's defaults, the current test-type name and the
// report titles follow the document.
void InstallDocumentPrintHooks();
