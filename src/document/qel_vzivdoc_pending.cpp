// Commands whose dialogs come with the setup dialogs and the new-test wizard.
#include "document/qel_vzivdoc.h"

void CQEL_VZIVDoc::OnSensorSetting() {}
bool CQEL_VZIVDoc::OnNewDocument() {
    return true;
}
