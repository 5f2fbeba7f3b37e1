/*
 * Sends a message box to the one handler installed for the process, or logs the text and takes the
 * answer from a table when there is none.
 */
#include "platform/core/messagebox.h"

#include <QtGlobal>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

int DefaultAnswer(unsigned style) {
    // Sets of two buttons repeat the last one, so a default position beyond the set still gives a
    // real answer. Style 0x104 is set 4, position 1: IDNO.
    static const int buttons[6][3] = {{IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},
                                      {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                      {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    unsigned set = style & 0xF;
    if (set > 5)
        set = 0;
    unsigned def = (style >> 8) & 0xF;
    if (def > 2)
        def = 0;
    return buttons[set][def];
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    // A copy is called after the lock ends, as a handler that shows another box would otherwise
    // deadlock on g_mutex.
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, style);
    qWarning("%s: %s", caption.c_str(), text.c_str());
    return DefaultAnswer(style);
}

} // namespace platform
