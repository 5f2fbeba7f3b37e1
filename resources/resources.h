#pragma once
// The resource tables compiled into the program. Call RegisterAll once at start, before the
// first dialog is shown (the program's main and every test program do). It registers the menus,
// toolbar, strings and pictures of the frames, and the dialog templates as a source that runs on
// the first template lookup.
namespace resources {

void RegisterAll();

// Dialog templates, one function per source file of templates (dialogs_<area>.cpp), each
// called from RegisterDialogs: an explicit call keeps every table linked in.
void RegisterDialogs();
void RegisterDialogs_Shell();
// Menus, toolbars, accelerators and strings of the frames; pictures drawn at run time.
void RegisterMenus_Shell();
void RegisterBitmaps_Shell();
void RegisterDialogs_Conversion();
void RegisterDialogs_DataSet();
void RegisterDialogs_InitSet();
void RegisterDialogs_Sensor();
void RegisterDialogs_Print();
void RegisterDialogs_Upload();
void RegisterMenus_Upload();
void RegisterMenus_Run();
void RegisterMenus_Recover();
// The curve context menus 176 (Chinese) and 202 (English).
void RegisterMenus_Graph();
void RegisterDialogs_Graph();

} // namespace resources
