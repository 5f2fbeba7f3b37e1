#pragma once
// Widgets side of the platform layer: dialogs from templates, menus, message boxes, printing.
