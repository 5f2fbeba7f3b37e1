#pragma once
// Numeric ids of menus, toolbars, accelerator tables, toolbar bitmaps and the framework strings
// that the frames use. Included by resource.h.

// Menus
#define IDR_MAINFRAME 128        // frame menu, toolbar 128 and accelerator table 128
#define IDR_QEL_VZIVTYPE 129     // document menu (Chinese) and document strings
#define IDR_QEL_VZIVTYPE_EN 200  // document menu (English)
#define IDR_FIELD_MENU 177       // field-instrument menu (loaded by no frame)
#define IDR_CURVE_MENU 176       // curve context menu (Chinese)
#define IDR_CURVE_MENU_EN 202    // curve context menu (English)

// Toolbar 128 bitmaps: normal, hot and disabled button strips (32 x 32 images)
#define IDB_TOOLBAR_NORMAL 148
#define IDB_TOOLBAR_HOT 147
#define IDB_TOOLBAR_DISABLED 155

// Strings
#define IDS_OLE_INIT_FAILED 100  // "OLE 初始化失败。请确保 OLE 库是正确的版本。"
#define IDS_PROGRESS_PANE 101    // indicator of status pane 3 (40 spaces)
#define IDS_IDLEMESSAGE 57345    // idle prompt of the status bar, "就绪"

// Language items of the frame menu: "默认" and the language files after it
#define ID_LANGUAGE_DEFAULT 33033
#define ID_LANGUAGE_FIRST 33034
#define ID_LANGUAGE_LAST 33082

// The recent-file list of the File menus: the first entry's item stands in the menu resources,
// the program puts the others after it (as many as the list holds)
#define ID_FILE_MRU_FIRST 57616
#define ID_FILE_MRU_LAST 57631
