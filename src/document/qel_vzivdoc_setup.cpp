// The setup commands of an open test: test information, loading scheme and sensors.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"

#include <utility>

namespace {

const docui::View& ViewUi() {
    return docui::ViewHooks();
}

} // namespace

void CQEL_VZIVDoc::ApplyIntervalTables(CTestData& record) {
    const int type = m_InitSetDlg.m_nExpType;
    const int standard = m_DataSetDlg.m_nStandard;
    auto lock = record.Lock();
    for (int i = 0; i < 20; ++i) {
        record.m_nLoadTime[i] = i < 9 ? m_DataSetDlg.m_nLoadTime[i] : m_DataSetDlg.m_nLoadTime[8];
        record.m_nUnloadTime[i] = i < 9 ? m_DataSetDlg.m_nUnloadTime[i] : m_DataSetDlg.m_nUnloadTime[8];
    }
    if ((type == 4 || type == 5) && standard == 13)
        for (int i = 10; i < 20; ++i)
            record.m_nLoadTime[i] = 30;
    for (int i = 0; i < 20; ++i)
        record.m_nMaxLevelTime[i] = record.m_nLoadTime[i];
    bool firstLevelTable = false;
    if (type == 0) {
        if (m_nVZ6Mode == 0) {
            firstLevelTable = standard == 21;
        } else if (type < static_cast<int>(m_ExpList.size())) {
            const auto& list = m_ExpList[type].m_GuiFanList;
            firstLevelTable = standard >= 0 && standard < static_cast<int>(list.size()) &&
                              list[standard].m_strCode == m_StandardNames[61];
        }
    }
    if (firstLevelTable) {
        const int32_t head[5] = {5, 10, 15, 15, 15};
        for (int i = 0; i < 20; ++i)
            record.m_nMaxLevelTime[i] = i < 5 ? head[i] : 30;
    }
}

void CQEL_VZIVDoc::OnDataSetting() {
    // The dialog works on a copy of the loading scheme: what its opening settles and what is
    // typed or chosen in it (and in the load conversion it opens) reaches the test only with OK.
    CDataSetDlg dlg;
    dlg.CopyFrom(m_DataSetDlg);
    dlg.m_pDoc = this;
    dlg.m_pInitSetDlg = m_DataSetDlg.m_pInitSetDlg ? m_DataSetDlg.m_pInitSetDlg : &m_InitSetDlg;
    dlg.m_nSelectType = m_InitSetDlg.m_nExpType;
    dlg.m_bAskUnload = m_DataSetDlg.m_bAskUnload;
    dlg.m_bInXiangdao = m_DataSetDlg.m_bInXiangdao;
    dlg.m_CheckFlag3 = m_DataSetDlg.m_CheckFlag3;
    dlg.m_nInitCount = m_DataSetDlg.m_nInitCount;
    dlg.m_fMinUnloadLoad = m_DataSetDlg.m_fMinUnloadLoad;
    dlg.m_nScrollPos = m_DataSetDlg.m_nScrollPos;
    dlg.m_SavedLevels = m_DataSetDlg.m_SavedLevels;
    // The dialog keeps the standard chosen and the custom standard's values in the catalogue as
    // they are typed: they stay only with OK.
    const std::vector<CExp> catalogue = m_ExpList;
    if (dlg.DoModal() != IDOK) {
        m_ExpList = catalogue;
        return;
    }
    // The scheme as it was, its load conversion included; snapshot; the dialog's values.
    CDataSetDlg before;
    before.CopyFrom(m_DataSetDlg);
    const int recorded = SaveUndo(UNDO_SETTINGS);
    m_DataSetDlg.CopyFrom(dlg);
    m_DataSetDlg.m_pDoc = this;
    m_DataSetDlg.m_pInitSetDlg = dlg.m_pInitSetDlg;
    m_DataSetDlg.m_nInitCount = dlg.m_nInitCount;
    m_DataSetDlg.m_nScrollPos = dlg.m_nScrollPos;
    m_DataSetDlg.m_SavedLevels = dlg.m_SavedLevels;
    m_DataSetDlg.m_nNoStressAtInit = dlg.m_nNoStressAtInit;
    m_DataSetDlg.m_CheckPAtInit = dlg.m_CheckPAtInit;
    m_DataSetDlg.m_CheckTimeAtInit = dlg.m_CheckTimeAtInit;
    m_DataSetDlg.m_nSendTypeAtInit = dlg.m_nSendTypeAtInit;
    m_DataSetDlg.m_bConversionMoved = dlg.m_bConversionMoved;
    m_DataSetDlg.m_strMaxLoad = dlg.m_strMaxLoad;
    m_DataSetDlg.m_strFirstLoad = dlg.m_strFirstLoad;
    m_DataSetDlg.m_strSingleLoad = dlg.m_strSingleLoad;
    for (int i = 0; i < 20; ++i)
        m_DataSetDlg.m_strCustomLoad[i] = dlg.m_strCustomLoad[i];
    for (int i = 0; i < 10; ++i)
        m_DataSetDlg.m_strCustomUnload[i] = dlg.m_strCustomUnload[i];
    m_nPressureFull = m_DataSetDlg.m_ConversionDlg.m_nADH;
    m_nPressureZero = m_DataSetDlg.m_ConversionDlg.m_nADL;
    // A started test's box reads the load by the coefficient it was given: it gets the new
    // one, which the readings take once the box has it, so that the box and the readings
    // agree on the load (after a failure both keep the coefficient they had).
    if (m_DataSetDlg.m_fPressureCoef != m_fPressureCoef && m_bLiveTest && !m_bManualRecordDoc && m_bTestStarted &&
        !m_bTestEnded && GetHooks().pressureCoefChanged)
        GetHooks().pressureCoefChanged(*this, m_DataSetDlg.m_fPressureCoef);
    else
        m_fPressureCoef = m_DataSetDlg.m_fPressureCoef;
    ApplyIntervalTables();
    if (m_DataSetDlg.m_bConversionMoved) {
        // a new conversion line: the readings' oil pressures are worked out again by it
        auto lock = m_TestData.Lock();
        if (recorded == 0 && !m_Undo.m_Set.empty()) {
            std::vector<float>& kept = m_Undo.m_Set.back().m_OilPressures;
            kept.clear();
            for (const Data_Struct& row : std::as_const(m_TestData).m_vData)
                kept.push_back(row.m_fOilPressure);
        }
        for (Data_Struct& row : m_TestData.m_vData)
            row.m_fOilPressure = -1.0f;
        // a test whose file carried no jack has one now: the line confirmed for it
        m_bNoJackInFile = 0;
    }
    if (m_bTestStarted)
        LogDataChanges(before);
    m_TestData.Recalculate();
    if (ViewUi().onTestSetupChanged)
        ViewUi().onTestSetupChanged(*this);
    if (ViewUi().rebuildDetailTable)
        ViewUi().rebuildDetailTable(*this);
    {
        // The column switches live in the settings file, not in the test's file.
        const int checkTime = m_DataSetDlg.m_CheckTime;
        const int checkP = m_DataSetDlg.m_CheckP;
        m_DataSetDlg.m_CheckTime = before.m_CheckTime;
        m_DataSetDlg.m_CheckP = before.m_CheckP;
        if (!IsSetSameAsUndoTop())
            m_bSetupChanged = 1;
        m_DataSetDlg.m_CheckTime = checkTime;
        m_DataSetDlg.m_CheckP = checkP;
    }
    if (recorded == 0 && IsSetSameAsUndoTop())
        DropUndoTop(UNDO_SETTINGS);
    if (m_DataSetDlg.m_bCustomStandard)
        WriteSchemeIntoCatalogue();
    if (GetHooks().sendTypeChanged)
        GetHooks().sendTypeChanged(m_DataSetDlg.sendType);
}

void CQEL_VZIVDoc::SetTypeChannelCodes() {
    const std::string& name = m_InitSetDlg.m_strComboExpType;
    const bool uplift = name == g_strExpPileUplift || name == g_strExpBoltUplift;
    if (!uplift && name == g_strExpSelfBalanced)
        return; // self-balanced tests keep their per-channel directions
    auto lock = m_TestData.Lock();
    for (int i = 0; i < 16; ++i) {
        m_TestData.m_cChannelCode[i] = uplift ? '3' : '2';
        m_SensorSetDlg.m_byDirection[i] = uplift ? 0 : 1;
    }
}

void CQEL_VZIVDoc::OnInitialSetting() {
    // The dialog works on a copy of the test information: what its opening settles and what is
    // typed or chosen in it reaches the test only with OK. Left any other way, the test, its
    // undo history and its file stay exactly as they were.
    CInitSetDlg dlg;
    dlg.CopyFrom(m_InitSetDlg);
    dlg.m_strStartTime = m_InitSetDlg.m_strStartTime;
    dlg.m_nExtraInfo = m_InitSetDlg.m_nExtraInfo;
    dlg.m_bFirstTime = m_InitSetDlg.m_bFirstTime;
    dlg.m_nOpenExpType = m_InitSetDlg.m_nOpenExpType;
    // 1. The data box address as the dialog shows it.
    const std::string shownIp = platform::text::Format("%02x", static_cast<unsigned>(m_nNodeAddr));
    dlg.m_strDeviceIp = shownIp;
    // 2. A horizontal test keeps its type and method.
    dlg.m_bLockExpType = IsHorizontalTest() ? 1 : 0;
    dlg.SetDoc(this);
    // 3. The dialog.
    if (dlg.DoModal() != IDOK)
        return;
    // An address left as shown is no change: a test bound to no box keeps its empty one.
    if (dlg.m_strDeviceIp == shownIp)
        dlg.m_strDeviceIp = m_InitSetDlg.m_strDeviceIp;
    // A kN test's loads are not divided by the plate area: the dialog shows the area as 1 and
    // keeps it so, which is not a change the user made. The test keeps the area it has.
    if (dlg.m_nKp == 0 && m_InitSetDlg.m_nKp == 0 && dlg.m_fBoardArea == 1.0f)
        dlg.m_fBoardArea = m_InitSetDlg.m_fBoardArea;
    // 4. The information as it was; snapshot; the dialog's values.
    CInitSetDlg before;
    before.CopyFrom(m_InitSetDlg);
    const int recorded = SaveUndo(UNDO_PROJECT);
    m_InitSetDlg.CopyFrom(dlg);
    m_InitSetDlg.m_bFirstTime = dlg.m_bFirstTime;
    m_InitSetDlg.m_nOpenExpType = dlg.m_nOpenExpType;
    m_InitSetDlg.m_bLockExpType = dlg.m_bLockExpType;
    const bool kpaChosen = m_InitSetDlg.m_nKp != 0;
    {
        auto lock = m_TestData.Lock();
        m_TestData.m_strExpType = m_InitSetDlg.m_strComboExpType;
        m_TestData.m_nExpType = m_InitSetDlg.m_nExpType;
        m_TestData.m_nStandard = m_DataSetDlg.m_nStandard;
        m_TestData.m_nTestMethod = m_DataSetDlg.m_nTestMethod;
    }
    if (m_InitSetDlg.m_nExpType != m_InitSetDlg.m_nOpenExpType) {
        const std::string& name = m_InitSetDlg.m_strComboExpType;
        SetTypeChannelCodes();
        const int position = FindExpTypePosition(name);
        ApplyTestTypeToViews(position < 0 ? 0 : position, 0);
    }
    m_TestData.Recalculate();
    FillTestInfo();
    if (ViewUi().rebuildDetailTable)
        ViewUi().rebuildDetailTable(*this);
    if (!IsProjectSameAsUndoTop())
        m_bSetupChanged = 1;
    if (recorded == 0 && IsProjectSameAsUndoTop())
        DropUndoTop(UNDO_PROJECT);
    // 5. The log of a started test.
    if (m_bTestStarted)
        LogInitChanges(before);
    // 6. The unit chosen in the dialog stays.
    m_InitSetDlg.m_nKp = kpaChosen ? 1 : 0;
    // The unit and the type index are the test's file's too, though the snapshot comparison
    // above leaves them out: a change of either alone is still a change to save.
    if (m_InitSetDlg.m_nKp != before.m_nKp || m_InitSetDlg.m_nExpType != before.m_nExpType)
        m_bSetupChanged = 1;
    // 7.
    m_TestData.Recalculate();
    if (ViewUi().onTestSetupChanged)
        ViewUi().onTestSetupChanged(*this);
}
