// The document's commands and their enabling, and the test type passed on to the views.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"

// Routes menu and toolbar command ids to the document's handlers and decides when each command can
// be used. A command entry runs an action, while an update entry sets the enabled state from the
// document's flags, its undo and redo stores or the user level; several ids have just an update
// entry here. The last two methods carry a test type onward: they settle the load unit first, then
// inform the curve and print hooks.
BEGIN_COMMAND_MAP(CQEL_VZIVDoc, platform::CCmdTarget)
ON_COMMAND(57603, &CQEL_VZIVDoc::OnFileSave)
ON_COMMAND(32898, &CQEL_VZIVDoc::OnFileSaveAs)
ON_COMMAND(32986, &CQEL_VZIVDoc::OnExportLog)
ON_COMMAND(32981, &CQEL_VZIVDoc::OnEditUndo)
ON_COMMAND(32984, &CQEL_VZIVDoc::OnRedo)
ON_COMMAND(32815, &CQEL_VZIVDoc::OnInitialSetting)
ON_COMMAND(32827, &CQEL_VZIVDoc::OnDataSetting)
ON_COMMAND(32826, &CQEL_VZIVDoc::OnSensorSetting)
ON_UPDATE_COMMAND_UI(32815, &CQEL_VZIVDoc::OnUpdateSettings)
ON_UPDATE_COMMAND_UI(32827, &CQEL_VZIVDoc::OnUpdateSettings)
ON_UPDATE_COMMAND_UI(32826, &CQEL_VZIVDoc::OnUpdateSettings)
ON_UPDATE_COMMAND_UI(32868, &CQEL_VZIVDoc::OnUpdateSettings)
ON_UPDATE_COMMAND_UI(32981, &CQEL_VZIVDoc::OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(32984, &CQEL_VZIVDoc::OnUpdateRedo)
ON_UPDATE_COMMAND_UI(32828, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32988, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32819, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32947, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32820, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32823, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32943, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32945, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32989, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32953, &CQEL_VZIVDoc::OnUpdateEditCommands)
ON_UPDATE_COMMAND_UI(32822, &CQEL_VZIVDoc::OnUpdateInvertDisp)
ON_UPDATE_COMMAND_UI(32830, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(32829, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(57607, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(57609, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(57606, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(32844, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(32845, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(32898, &CQEL_VZIVDoc::OnUpdateOutput)
ON_UPDATE_COMMAND_UI(57603, &CQEL_VZIVDoc::OnUpdateOutput)
END_COMMAND_MAP()

void CQEL_VZIVDoc::OnUpdateSettings(platform::CCmdUI* pCmdUI) {
    const auto& ui = docui::ShellHooks();
    // Without a user-level hook the level counts as 0, so the setting commands are disabled.
    const int level = ui.userLevel ? ui.userLevel() : 0;
    // Level 1 and above leaves the item's state untouched; nothing here enables it.
    if (level < 1)
        pCmdUI->Enable(false);
}

// Needs both a recorded step and a live test that does not block undo.
void CQEL_VZIVDoc::OnUpdateEditUndo(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_Undo.m_Order.empty() && !IsUndoBlockedByLiveTest());
}

void CQEL_VZIVDoc::OnUpdateRedo(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_Redo.m_Data.empty());
}

// Both flags must be set to disable editing: a live document whose test has not started can still
// be edited, and so can an opened file.
void CQEL_VZIVDoc::OnUpdateEditCommands(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!(m_bLiveTest && m_bTestStarted));
}

// Type 3 is refused even when no test is running.
void CQEL_VZIVDoc::OnUpdateInvertDisp(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!(m_bLiveTest && m_bTestStarted) && m_InitSetDlg.m_nExpType != 3);
}

// Covers saving as well as output. The question asked on closing calls SaveFile directly, so this
// state does not stop a manual record from being saved there.
void CQEL_VZIVDoc::OnUpdateOutput(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_bManualRecordDoc);
}

// A nonzero m_nVZ6Mode keeps the unit already set. Otherwise an explicit choice beats the type:
// type 10 with choice 0 gives m_nKp 0, but with choice 2 gives 1.
void CQEL_VZIVDoc::ApplyUnitOfTestType(int nExpType) {
    // The unit of an integer-load document follows the type unless the dialog chose one.
    if (m_nVZ6Mode != 0)
        return;
    // kPa for the plate and foundation types (4 to 9); the horizontal pile test (10) is in kN.
    if (m_InitSetDlg.m_nUnitChoice == 0)
        m_InitSetDlg.m_nKp = nExpType > 3 && nExpType < 10 ? 1 : 0;
    else
        m_InitSetDlg.m_nKp = m_InitSetDlg.m_nUnitChoice == 2 ? 1 : 0;
}

// The argument decides the unit alone; the hooks receive the document itself, so its own type must
// be set before this call.
void CQEL_VZIVDoc::ApplyTestTypeToViews(int nExpType, int /*nUnused*/) {
    // 1. The unit.
    ApplyUnitOfTestType(nExpType);
    // 2. Direction mode of the curves from the document's type.
    const int mode = CurveDirectionMode();
    // An unset hook is skipped, so this also works with no curve view attached.
    if (const auto& curves = docui::CurveHooks(); curves.setDirectionMode)
        curves.setDirectionMode(*this, mode);
    // 3. The print settings' test-type name.
    if (const auto& print = docui::PrintHooks(); print.setExpType)
        print.setExpType(*this);
}
