#include "resources.h"

#include "resource.h"

namespace resources {

void RegisterAll() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterDialogs();
    RegisterMenus_Shell();
    RegisterBitmaps_Shell();
}

} // namespace resources
