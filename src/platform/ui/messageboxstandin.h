#pragma once
// A stand-in for the person at the screen, for a stretch of work that nobody is asked about (a
// batch run between its own questions): while one is installed it answers every box that
// platform::MessageBox would show, before scripted answers and the renderer.
#include "platform/ui/messagebox.h"

namespace platform {

// Installs the stand-in; an empty function removes it.
void SetMessageBoxStandIn(MessageBoxRenderer standIn);
bool HasMessageBoxStandIn();

} // namespace platform
