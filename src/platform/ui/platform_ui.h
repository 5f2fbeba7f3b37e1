#pragma once
// Widgets side of the platform layer: dialogs from templates (dialog.h, dialogtemplate.h,
// dataexchange.h), message boxes (messagebox.h), menus, printing.
