#pragma once
// Numeric ids of dialogs, controls, menus, commands and strings.
