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
    RegisterMenus_Upload();
    RegisterMenus_Run();
    RegisterMenus_Recover();
    RegisterMenus_Graph();
    RegisterBitmaps_Shell();
}

} // namespace resources
