// Commands whose work comes with the undo history, the log and the setup dialogs.
#include "document/qel_vzivdoc.h"

void CQEL_VZIVDoc::OnInitialSetting() {}
void CQEL_VZIVDoc::OnDataSetting() {}
void CQEL_VZIVDoc::OnSensorSetting() {}
void CQEL_VZIVDoc::OnExportLog() {}
void CQEL_VZIVDoc::OnEditUndo() {}
bool CQEL_VZIVDoc::IsUndoBlockedByLiveTest() const {
    return false;
}
bool CQEL_VZIVDoc::OnNewDocument() {
    return true;
}
