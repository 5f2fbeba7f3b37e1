/*
 * Holds one shared, writable set of hooks per accessor, created empty on first call, so installers
 * and callers need no start-up order.
 */
#include "document/docui.h"

namespace docui {

Shell& ShellHooks() {
    static Shell hooks;
    return hooks;
}

View& ViewHooks() {
    static View hooks;
    return hooks;
}

Curves& CurveHooks() {
    static Curves hooks;
    return hooks;
}

Print& PrintHooks() {
    static Print hooks;
    return hooks;
}

std::function<bool(CQEL_VZIVDoc&)>& ConnectDataBoxHook() {
    static std::function<bool(CQEL_VZIVDoc&)> hook;
    return hook;
}

} // namespace docui
