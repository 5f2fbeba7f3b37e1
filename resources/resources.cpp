#include "resources.h"

#include "platform/ui/dialogtemplate.h"
#include "resource.h"

namespace resources {

void RegisterAll() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // The dialog templates are built when the first dialog looks its template up.
    platform::DialogTemplates::AddSource(&RegisterDialogs);
    RegisterMenus_Shell();
    RegisterMenus_Upload();
    RegisterMenus_Run();
    RegisterMenus_Recover();
    RegisterMenus_Graph();
    RegisterBitmaps_Shell();
}

} // namespace resources
