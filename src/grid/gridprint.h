#pragma once
// What the grid's printing reads besides its page layout: a few print settings of the
// print-settings dialog (read through hooks the print settings install, so the grid does not link
// the dialogs) and facts of the print job that the view hands over.
#include <QString>
#include <functional>

class CPrintSetDlg;

struct GridPrintHooks {
    // Font face of the printed table heads (the printer font of the table).
    std::function<QString(const CPrintSetDlg*)> headFontName;
    // Page numbers: 0 none, 1 every page, 2 table pages, 3 curve pages.
    std::function<int(const CPrintSetDlg*)> pagenumPrint;
    // Number of the first page.
    std::function<int(const CPrintSetDlg*)> pagenumBegin;
    // Signature lines: 0 every page, 1 none, 2 table pages, 3 curve pages, 4 first table pages.
    std::function<int(const CPrintSetDlg*)> printLable;
    // Total-pages text of the page-of-total style ("0": the job's own page count).
    std::function<QString(const CPrintSetDlg*)> pageTotal;
    // Interface language: 0 Chinese, 1 English.
    std::function<int()> language;
};

// Facts of the print job in progress, set by the view before it prints the grid.
struct GridPrintJob_Struct {
    bool m_bHorizontalTest = false; // the test is a horizontal load test
    bool m_bTwoGroups = false;      // the print shows both channel groups (three remark rows)
    int m_nDetailPageCount = 0;     // pages of the detail table printed before this grid
};

// The detail-table column switches of the print settings that decide the print-hidden columns
// (nonzero: the column is printed).
struct GridPrintColumns_Struct {
    int m_PrintDetailTableKongZai = 1;
    int m_PrintDetailTableInterval = 1;
    int m_PrintDetailTableHeZai = 1;
    int m_PrintDetailTableTime = 1;
    int m_PrintDetailTableTotle = 1;
    int m_PrintDetailTableLevel = 1;
};
