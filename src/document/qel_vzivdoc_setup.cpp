// The setup commands of an open test: test information, loading scheme and sensors.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"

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
    // 1. The scheme as it was, its load conversion included.
    CDataSetDlg before;
    before.CopyFrom(m_DataSetDlg);
    // 2. The dialog knows its document and the test type.
    m_DataSetDlg.m_pDoc = this;
    m_DataSetDlg.m_nSelectType = m_InitSetDlg.m_nExpType;
    // 3. Snapshot, dialog.
    const int recorded = SaveUndo(UNDO_SETTINGS);
    if (m_DataSetDlg.DoModal() == IDOK) {
        m_nPressureFull = m_DataSetDlg.m_ConversionDlg.m_nADH;
        m_nPressureZero = m_DataSetDlg.m_ConversionDlg.m_nADL;
        // A started test's box reads the load by the coefficient it was given: it gets the new
        // one, which the readings take once the box has it, so that the box and the readings
        // agree on the load (after a failure both keep the coefficient they had).
        if (m_DataSetDlg.m_fPressureCoef != m_fPressureCoef && m_bLiveTest && !m_bManualRecordDoc &&
            m_bTestStarted && !m_bTestEnded && GetHooks().pressureCoefChanged)
            GetHooks().pressureCoefChanged(*this, m_DataSetDlg.m_fPressureCoef);
        else
            m_fPressureCoef = m_DataSetDlg.m_fPressureCoef;
        ApplyIntervalTables();
        if (m_DataSetDlg.m_bConversionMoved) {
            // a new conversion line: the readings' oil pressures are worked out again by it
            auto lock = m_TestData.Lock();
            for (Data_Struct& row : m_TestData.m_vData)
                row.m_fOilPressure = -1.0f;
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
            OnEditUndo();
        if (m_DataSetDlg.m_bCustomStandard)
            WriteSchemeIntoCatalogue();
        if (GetHooks().sendTypeChanged)
            GetHooks().sendTypeChanged(m_DataSetDlg.sendType);
    } else {
        if (recorded == 0)
            OnEditUndo();
        // What the dialog changed while it was open goes back as well.
        const int noStress = m_DataSetDlg.m_nNoStressAtInit;
        const int checkTime = m_DataSetDlg.m_CheckTimeAtInit;
        const int checkP = m_DataSetDlg.m_CheckPAtInit;
        m_DataSetDlg.CopyFrom(before);
        m_DataSetDlg.m_nNoStress = noStress;
        m_DataSetDlg.m_CheckTime = checkTime;
        m_DataSetDlg.m_CheckP = checkP;
        if (GetHooks().sendTypeChanged)
            GetHooks().sendTypeChanged(m_DataSetDlg.sendType);
    }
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
    // 1. The data box address as the dialog shows it.
    m_InitSetDlg.m_strDeviceIp = platform::text::Format("%02x", static_cast<unsigned>(m_nNodeAddr));
    // 2. The information as it was; snapshot.
    CInitSetDlg before;
    before.CopyFrom(m_InitSetDlg);
    const int recorded = SaveUndo(UNDO_PROJECT);
    // 3. A horizontal test keeps its type and method.
    m_InitSetDlg.m_bLockExpType = IsHorizontalTest() ? 1 : 0;
    m_InitSetDlg.SetDoc(this);
    // 4. The dialog.
    const bool confirmed = m_InitSetDlg.DoModal() == IDOK;
    bool kpaChosen = false;
    if (confirmed) {
        kpaChosen = m_InitSetDlg.m_nKp != 0;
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
            OnEditUndo();
    } else if (recorded == 0) {
        OnEditUndo();
    }
    // 5. The log of a started test, whether confirmed or not.
    if (m_bTestStarted)
        LogInitChanges(before);
    // 6. The unit chosen in the dialog stays.
    if (confirmed) {
        m_InitSetDlg.m_nKp = kpaChosen ? 1 : 0;
        // The unit and the type index are the test's file's too, though the snapshot comparison
        // above leaves them out: a change of either alone is still a change to save.
        if (m_InitSetDlg.m_nKp != before.m_nKp || m_InitSetDlg.m_nExpType != before.m_nExpType)
            m_bSetupChanged = 1;
    }
    // 7.
    m_TestData.Recalculate();
    if (ViewUi().onTestSetupChanged)
        ViewUi().onTestSetupChanged(*this);
}
