#pragma once
// What a test sets up of the program's surroundings before it starts the program: folders of its
// own for the program and the user, and the desktop the program finds.
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <QString>
#include <QtGlobal>

namespace testsetup {

// The program folder (root/home), the per-user config and data folders (root/config, root/data)
// of this test alone.
inline void UseOwnFolders(const QString& root) {
    qputenv("QEL_VZIV_HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
}

// A Chinese desktop and the program as a fresh process has it before it starts: the built-in
// texts, the default user level.
inline void UseChineseDesktop() {
    language::Reset();
    language::SetSystemLanguageIdForTesting(2052);
    theApp.m_nLanguage = theApp.m_nInitLanguage = 0;
    theApp.m_nUserLevel = 0;
}

// No desktop language chosen by a test (the system's own again).
inline void LeaveDesktop() {
    language::Reset();
    language::SetSystemLanguageIdForTesting(-1);
}

} // namespace testsetup
