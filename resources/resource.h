#pragma once
// Numeric ids of dialogs, controls, menus, commands and strings.
#include "resource_menus.h"

// Dialogs of the application shell
#define IDD_ABOUTBOX 100
#define IDD_INPUTSTR 131
#define IDD_INPUTNUM 133
#define IDD_PASSWORD 137
#define IDD_ADDAFTER 167
#define IDD_LOGIN 168
#define IDD_INPUTTIME 184
#define IDD_SELECT 185
#define IDD_SELPILEDATA 197
#define IDD_MYMBOX 206

// Pictures: lamps (dark, lit) and the MDI background
#define IDB_LAMP_LIT 144
#define IDB_LAMP_DARK 146
#define IDB_MDI_BACKGROUND 1078
// The program's icon (the frame's and every document window's)
#define IDI_PROGRAM IDR_MAINFRAME
