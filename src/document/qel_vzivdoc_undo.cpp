// The undo history: snapshots of one kind of state before it changes, and the undo command
// that puts the newest one back.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"

#include <algorithm>
#include <cmath>

namespace {

bool Differs(float a, float b, float t) {
    return std::fabs(a - b) > t;
}

// Entries of this hook table may be unset, so callers test each one before calling it.
const docui::View& ViewUi() {
    return docui::ViewHooks();
}

const docui::Curves& CurveUi() {
    return docui::CurveHooks();
}

// With no hasView hook installed the answer is false, and the undo of a sensor change then skips
// its recalculation and redraw.
bool HasView(const CQEL_VZIVDoc& doc) {
    const auto& ui = docui::ShellHooks();
    return ui.hasView && ui.hasView(doc);
}

} // namespace

// The position of each value is the contract here: SetSupplementValues reads the same six slots
// back in the same order, and SupplementIs compares by slot. A value moved or added in one of them
// must be moved or added in both copying methods.
void CQEL_VZIVDoc::SupplementValues(const InitSetAdd& add, float values[6]) {
    const float v[6] = {add.m_fUpPegLength, add.m_fPegModulus, add.m_fPegDen,
                        add.m_fRes,         add.m_fAddWeight,  add.m_fMidPegLen};
    std::copy(v, v + 6, values);
}

void CQEL_VZIVDoc::SetSupplementValues(InitSetAdd& add, const float values[6]) {
    add.m_fUpPegLength = values[0];
    add.m_fPegModulus = values[1];
    add.m_fPegDen = values[2];
    add.m_fRes = values[3];
    add.m_fAddWeight = values[4];
    add.m_fMidPegLen = values[5];
}

// Compares exactly, with no tolerance. A snapshot holds plain copies of these floats, so an
// untouched set matches to the last bit.
bool CQEL_VZIVDoc::SupplementIs(const float values[6], const InitSetAdd& add) {
    float now[6];
    SupplementValues(add, now);
    return std::equal(now, now + 6, values);
}

// Takes back the newest history entry without restoring anything, and only if it is of the kind
// given. With m_Order at data, settings, a call for settings leaves data; a call for project
// changes nothing, because the newest entry is not a project one.
void CQEL_VZIVDoc::DropUndoTop(int nKind) {
    UndoStacks_Struct& u = m_Undo;
    if (u.m_Order.empty() || u.m_Order.back() != nKind)
        return;
    switch (nKind) {
    case UNDO_PROJECT:
        if (u.m_ProjectInfo.empty())
            return;
        u.m_ProjectInfo.pop_back();
        break;
    case UNDO_SETTINGS:
        if (u.m_Set.empty())
            return;
        u.m_Set.pop_back();
        break;
    case UNDO_SENSOR:
        if (u.m_Sensor.empty())
            return;
        u.m_Sensor.pop_back();
        break;
    // Data, view, graph and mark entries are not dropped here: the method leaves both the stack
    // and m_Order as they were.
    default:
        return;
    }
    // Reached only after a snapshot was popped above. The number of entries of a kind in m_Order
    // has to match the length of that kind's stack, or a later undo would look for a snapshot that
    // is not there.
    u.m_Order.pop_back();
}

// Call this before the state changes, since the recorders copy what the document holds at that
// moment. It returns 0 when a snapshot was pushed and 1 when none was, either because the state
// equals the newest snapshot of the same kind or because the kind is unknown. The comparison looks
// at that kind's own stack, even if other kinds were recorded since.
int CQEL_VZIVDoc::SaveUndo(int nKind) {
    switch (nKind) {
    case UNDO_DATA:
        if (!m_Undo.m_Data.empty() && IsDataSameAsUndoTop())
            return 1;
        return RecordDataUndo();
    case UNDO_PROJECT:
        if (!m_Undo.m_ProjectInfo.empty() && IsProjectSameAsUndoTop())
            return 1;
        return RecordProjectUndo();
    case UNDO_SETTINGS:
        if (!m_Undo.m_Set.empty() && IsSetSameAsUndoTop())
            return 1;
        return RecordSetUndo();
    case UNDO_SENSOR:
        if (!m_Undo.m_Sensor.empty() && IsSensorSameAsUndoTop())
            return 1;
        return RecordSensorUndo();
    case UNDO_VIEW:
        if (!m_Undo.m_View.empty() && IsViewSameAsUndoTop())
            return 1;
        return RecordViewUndo();
    case UNDO_GRAPH:
        if (!m_Undo.m_Graph.empty() && IsGraphSameAsUndoTop())
            return 1;
        return RecordGraphUndo();
    case UNDO_MARK:
        if (!m_Undo.m_Mark.empty() && IsMarkSameAsUndoTop())
            return 1;
        return RecordMarkUndo();
    default:
        return 1; // no such kind: nothing recorded
    }
}

// ---- Comparisons ----

bool CQEL_VZIVDoc::IsDataSameAsUndoTop() const {
    if (m_Undo.m_Data.empty())
        return false;
    const auto& snap = m_Undo.m_Data.back().m_vData;
    // Held to the end of the method, so the row list cannot be changed under the loop by code that
    // takes the same lock.
    auto lock = m_TestData.Lock();
    const auto& rows = m_TestData.m_vData;
    // An added or removed row is a change in itself. The equal sizes also make snap[i] valid for
    // each i in the loop below.
    if (rows.size() != snap.size())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Data_Struct& a = rows[i];
        const Data_Struct& b = snap[i];
        // Loads and pressures have a tolerance of 0.01 while times must match as text. A load
        // going from 100.000 to 100.005 is therefore no change, but one altered character in the
        // time is.
        if (Differs(a.m_fControlLoad, b.m_fControlLoad, 0.01f) ||
            Differs(a.m_fOilPressure, b.m_fOilPressure, 0.01f) || a.m_strTime != b.m_strTime)
            return false;
        // The eight pressure channels are left out of the comparison when m_bNoExtraPressure is
        // set.
        if (!m_bNoExtraPressure)
            for (int p = 0; p < 8; ++p)
                if (Differs(a.m_fPressure[p], b.m_fPressure[p], 0.01f))
                    return false;
        // The gauges always count: an edited gauge is a change even beside pressure channels.
        for (int g = 0; g < 16; ++g)
            if (Differs(a.m_fDisp[g], b.m_fDisp[g], 0.000001f))
                return false;
    }
    return true;
}

// Texts, times and choices must match exactly, while the four measured sizes may differ by up to
// 0.01. The channel groups come last in the chain, so the record is locked only when everything
// before them already matched.
bool CQEL_VZIVDoc::IsProjectSameAsUndoTop() const {
    if (m_Undo.m_ProjectInfo.empty())
        return false;
    const CProjectInfo_UNDO_Struct& r = m_Undo.m_ProjectInfo.back();
    const CInitSetDlg& d = m_InitSetDlg;
    return r.m_strComboExpType == d.m_strComboExpType && r.m_strProjectName == d.m_strProjectName &&
           r.m_strPileNo == d.m_strPileNo && r.m_Time == d.m_Time &&
           !Differs(r.m_fCarryCapacity, d.m_fCarryCapacity, 0.01f) &&
           !Differs(r.m_fPegLength, d.m_fPegLength, 0.01f) &&
           !Differs(r.m_fPegPathway, d.m_fPegPathway, 0.01f) &&
           !Differs(r.m_fBoardArea, d.m_fBoardArea, 0.01f) && r.m_strJackNum == d.m_strJackNum &&
           r.m_strDisplaceSensorNum == d.m_strDisplaceSensorNum &&
           r.m_strStressSensorNum == d.m_strStressSensorNum && r.m_strTestCompany == d.m_strTestCompany &&
           r.m_nPlateShape == d.m_nPlateShape && r.m_nTestMethod == d.m_nTestMethod &&
           r.m_strDeviceNum == d.m_strDeviceNum && r.m_strDeviceId == d.m_strDeviceId &&
           r.m_strDeviceIp == d.m_strDeviceIp && SupplementIs(r.m_fSupplement, d.m_InitSetAdd) &&
           ChannelGroupsAre(r.m_cChannelCode, r.m_byDirection);
}

// A channel's group is held in two places, its code in the test record and its direction in the
// sensor dialog. Both must match for all 16 channels; one channel that differs makes the project
// state count as changed.
bool CQEL_VZIVDoc::ChannelGroupsAre(const char codes[16], const uint8_t directions[16]) const {
    auto lock = m_TestData.Lock();
    for (int i = 0; i < 16; ++i)
        if (codes[i] != m_TestData.m_cChannelCode[i] || directions[i] != m_SensorSetDlg.m_byDirection[i])
            return false;
    return true;
}

// Floats are compared exactly here, unlike the readings: they are settings copied unchanged into
// the snapshot, so even the smallest edit counts. m_nKp is taken from m_InitSetDlg, as
// RecordSetUndo does, because it is not part of the settings dialog.
bool CQEL_VZIVDoc::IsSetSameAsUndoTop() const {
    if (m_Undo.m_Set.empty())
        return false;
    const CSet_UNDO_Struct& r = m_Undo.m_Set.back();
    const CDataSetDlg& s = m_DataSetDlg;
    if (r.m_nPerUnloadTime != s.m_nPerUnloadTime || r.m_nUnloadGread != s.m_nUnloadGread ||
        r.m_nFastLoad != s.m_nFastLoad || r.m_nDecideTime != s.m_nDecideTime ||
        r.m_nDecideShiJian != s.m_nDecideShiJian || r.m_fStopSubside != s.m_fStopSubside ||
        r.m_nMaintainTime != s.m_nMaintainTime || r.m_fStressShield != s.m_fStressShield ||
        r.m_nLastTime != s.m_nLastTime || r.m_bLockLoad != s.m_bLockLoad ||
        r.m_fLoadEmend != s.m_fLoadEmend || r.m_fFirstLoad != s.m_fFirstLoad ||
        r.m_fPressureCoef != s.m_fPressureCoef || r.m_fSubsideMultiply != s.m_fSubsideMultiply ||
        r.m_fSubsideAllow != s.m_fSubsideAllow || r.m_fMaxSubside != s.m_fMaxSubside ||
        r.m_nMaxLoadTime != s.m_nMaxLoadTime || r.m_fMaxLoad != s.m_fMaxLoad ||
        r.m_fSingleLoad != s.m_fSingleLoad || r.m_fAllowDrop != s.m_fAllowDrop ||
        r.m_nNoStress != s.m_nNoStress || r.m_nbMaintainTime != s.m_nbMaintainTime ||
        r.m_nKp != m_InitSetDlg.m_nKp || r.m_CheckTime != s.m_CheckTime || r.m_CheckP != s.m_CheckP ||
        r.m_nReadingsPerLevel != s.m_nReadingsPerLevel)
        return false;
    for (int i = 0; i < 9; ++i)
        if (r.m_nLoadTime[i] != s.m_nLoadTime[i] || r.m_nUnloadTime[i] != s.m_nUnloadTime[i])
            return false;
    return true;
}

bool CQEL_VZIVDoc::IsSensorSameAsUndoTop() const {
    if (m_Undo.m_Sensor.empty())
        return false;
    const CSensor_UNDO_Struct& r = m_Undo.m_Sensor.back();
    const CSensorSetDlg& s = m_SensorSetDlg;
    // The threshold has a wider tolerance than the corrections below: 0.1 here against 0.01 there.
    // The remaining sensor settings must be equal.
    if (Differs(r.m_fOverThreshold, s.m_fOverThreshold, 0.1f))
        return false;
    if (r.m_fLoadMaxDisp != s.m_fLoadMaxDisp || r.m_fUnloadFinalDisp != s.m_fUnloadFinalDisp ||
        r.m_nDecimals != s.m_nDecimals || r.m_fGaugeDistance != s.m_fGaugeDistance ||
        r.m_bShowZeroMinute != s.m_bShowZeroMinute)
        return false;
    for (int i = 0; i < 16; ++i) {
        if (r.m_bChannelAvailable[i] != s.m_bChannelAvailable[i] || r.m_bChannel[i] != s.m_bChannel[i] ||
            r.m_nDirFlag[i] != s.m_byDirection[i] || Differs(r.m_fCorrection[i], s.m_fCorrection[i], 0.01f))
            return false;
        // The recorder saves m_nDirection for every test type, but a difference in it counts as a
        // change only under type 3.
        if (m_InitSetDlg.m_nExpType == 3 && r.m_nDirection[i] != s.m_nDirection[i])
            return false;
    }
    // The dialog fields were compared without the lock; it is taken only now, for the four channel
    // arrays that belong to the test record.
    auto lock = m_TestData.Lock();
    for (int i = 0; i < 16; ++i)
        if (r.m_cChannelCode[i] != m_TestData.m_cChannelCode[i] || r.m_cChannelFlag[i] != m_TestData.m_cChannelFlag[i] ||
            r.m_bChannelUsed[i] != m_TestData.m_bChannelUsed[i] || r.m_bChannelSel[i] != m_TestData.m_bChannelSel[i])
            return false;
    return true;
}

bool CQEL_VZIVDoc::IsViewSameAsUndoTop() {
    if (m_Undo.m_View.empty())
        return false;
    // A missing hook reads as 0, the same value RecordViewUndo stores in that case, so without a
    // view the flag never looks changed.
    const uint8_t flag = ViewUi().signFlag ? ViewUi().signFlag(*this) : 0;
    return m_Undo.m_View.back().m_bReversed == flag;
}

bool CQEL_VZIVDoc::IsGraphSameAsUndoTop() {
    if (m_Undo.m_Graph.empty())
        return false;
    // Zeroed first so that the comparison below has defined values when no getExtents hook is
    // installed. The extents are then compared exactly, all six pairs.
    float x[6] = {}, y[6] = {};
    if (CurveUi().getExtents)
        CurveUi().getExtents(*this, x, y);
    const CGraph_UNDO_Struct& r = m_Undo.m_Graph.back();
    for (int i = 0; i < 6; ++i)
        if (r.m_fX[i] != x[i] || r.m_fY[i] != y[i])
            return false;
    return true;
}

bool CQEL_VZIVDoc::IsMarkSameAsUndoTop() {
    if (m_Undo.m_Mark.empty())
        return false;
    // A missing hook counts as no marks, which agrees with RecordMarkUndo leaving its list empty
    // in that case.
    const std::size_t marks = CurveUi().getMarks ? CurveUi().getMarks(*this).size() : 0;
    return marks == m_Undo.m_Mark.back().m_Marks.size();
}

// ---- Recorders ----

int CQEL_VZIVDoc::RecordDataUndo() {
    // The snapshot is built in a local so that the lock covers just the copying and is released
    // before the history is touched.
    CData_UNDO_Struct snap;
    {
        auto lock = m_TestData.Lock();
        const CTestData& rec = m_TestData;
        snap.m_vData = rec.m_vData;
        // While the rows are filtered, the shown list is only part of the data. The complete rows,
        // the rows taken out and their positions must be saved with it, or an undo could not bring
        // the hidden ones back. Unfiltered data needs the shown list alone.
        if (rec.m_bDBJFiltered) {
            snap.m_bFiltered = true;
            snap.m_vAllData = rec.m_vAllData;
            snap.m_vFilteredRows = rec.m_vFilteredRows;
            snap.m_vFilteredAt = rec.m_vFilteredAt;
        }
    }
    // Moved, not copied, because the row lists can be long and the local is not used again.
    m_Undo.m_Data.push_back(std::move(snap));
    m_Undo.m_Order.push_back(UNDO_DATA);
    return 0;
}

int CQEL_VZIVDoc::RecordProjectUndo() {
    const CInitSetDlg& d = m_InitSetDlg;
    CProjectInfo_UNDO_Struct r;
    r.m_nKp = d.m_nKp;
    r.m_strComboExpType = d.m_strComboExpType;
    r.m_strProjectName = d.m_strProjectName;
    r.m_strPileNo = d.m_strPileNo;
    r.m_Time = d.m_Time;
    r.m_fCarryCapacity = d.m_fCarryCapacity;
    r.m_fPegLength = d.m_fPegLength;
    r.m_fPegPathway = d.m_fPegPathway;
    r.m_nPlateShape = d.m_nPlateShape;
    r.m_fBoardArea = d.m_fBoardArea;
    r.m_strJackNum = d.m_strJackNum;
    r.m_strDisplaceSensorNum = d.m_strDisplaceSensorNum;
    r.m_strStressSensorNum = d.m_strStressSensorNum;
    r.m_strTestCompany = d.m_strTestCompany;
    r.m_nExpType = d.m_nExpType;
    r.m_nTestMethod = d.m_nTestMethod;
    r.m_nUnitChoice = d.m_nUnitChoice;
    r.m_strDeviceNum = d.m_strDeviceNum;
    r.m_strDeviceId = d.m_strDeviceId;
    r.m_strDeviceIp = d.m_strDeviceIp;
    // Packs the six supplement values into the array that SupplementIs compares and
    // SetSupplementValues unpacks.
    SupplementValues(d.m_InitSetAdd, r.m_fSupplement);
    {
        // The channel groups are saved with the project because a change of test type can set
        // them; undoing the type has to bring them back too.
        auto lock = m_TestData.Lock();
        for (int i = 0; i < 16; ++i) {
            r.m_cChannelCode[i] = m_TestData.m_cChannelCode[i];
            r.m_byDirection[i] = m_SensorSetDlg.m_byDirection[i];
        }
    }
    m_Undo.m_ProjectInfo.push_back(std::move(r));
    m_Undo.m_Order.push_back(UNDO_PROJECT);
    return 0;
}

int CQEL_VZIVDoc::RecordSetUndo() {
    const CDataSetDlg& s = m_DataSetDlg;
    CSet_UNDO_Struct r;
    r.m_nPerUnloadTime = s.m_nPerUnloadTime;
    r.m_nUnloadGread = s.m_nUnloadGread;
    r.m_nFastLoad = s.m_nFastLoad;
    r.m_nDecideTime = s.m_nDecideTime;
    r.m_nDecideShiJian = s.m_nDecideShiJian;
    r.m_fStopSubside = s.m_fStopSubside;
    r.m_nMaintainTime = s.m_nMaintainTime;
    r.m_fStressShield = s.m_fStressShield;
    r.m_nLastTime = s.m_nLastTime;
    r.m_bLockLoad = s.m_bLockLoad;
    r.m_fLoadEmend = s.m_fLoadEmend;
    r.m_fFirstLoad = s.m_fFirstLoad;
    r.m_fPressureCoef = s.m_fPressureCoef;
    r.m_fSubsideMultiply = s.m_fSubsideMultiply;
    r.m_fSubsideAllow = s.m_fSubsideAllow;
    r.m_fMaxSubside = s.m_fMaxSubside;
    r.m_nMaxLoadTime = s.m_nMaxLoadTime;
    r.m_fMaxLoad = s.m_fMaxLoad;
    r.m_fSingleLoad = s.m_fSingleLoad;
    r.m_fAllowDrop = s.m_fAllowDrop;
    for (int i = 0; i < 9; ++i) {
        r.m_nLoadTime[i] = s.m_nLoadTime[i];
        r.m_nUnloadTime[i] = s.m_nUnloadTime[i];
    }
    r.m_nNoStress = s.m_nNoStress;
    r.m_nbMaintainTime = s.m_nbMaintainTime;
    r.m_nKp = m_InitSetDlg.m_nKp;
    r.m_CheckTime = s.m_CheckTime;
    r.m_CheckP = s.m_CheckP;
    r.m_nReadingsPerLevel = s.m_nReadingsPerLevel;
    // The whole dialog is copied into an object of its own, so settings not listed field by field
    // above come back as well. The shared pointer makes copying the history entry cheap: the undo
    // takes a copy of the entry and both then point to the same scheme.
    r.m_pScheme = std::make_shared<CDataSetDlg>();
    r.m_pScheme->CopyFrom(s);
    {
        auto lock = m_TestData.Lock();
        // The record keeps its own level times, 20 of each sort against the dialog's 9, so they
        // are saved apart from the dialog.
        for (int i = 0; i < 20; ++i) {
            r.m_nRecordLoadTime[i] = m_TestData.m_nLoadTime[i];
            r.m_nRecordUnloadTime[i] = m_TestData.m_nUnloadTime[i];
            r.m_nRecordMaxLevelTime[i] = m_TestData.m_nMaxLevelTime[i];
        }
    }
    m_Undo.m_Set.push_back(std::move(r));
    m_Undo.m_Order.push_back(UNDO_SETTINGS);
    return 0;
}

// Saves the sensor settings and the channel state kept in the record. m_FilledColumns is not
// filled here, and an entry that leaves it empty makes the undo restore settings without rewriting
// any readings.
int CQEL_VZIVDoc::RecordSensorUndo() {
    const CSensorSetDlg& s = m_SensorSetDlg;
    CSensor_UNDO_Struct r;
    for (int i = 0; i < 16; ++i) {
        r.m_bChannel[i] = s.m_bChannel[i];
        r.m_bChannelAvailable[i] = s.m_bChannelAvailable[i];
        r.m_nDirFlag[i] = s.m_byDirection[i];
        r.m_fCorrection[i] = s.m_fCorrection[i];
        r.m_nDirection[i] = s.m_nDirection[i];
    }
    r.m_fOverThreshold = s.m_fOverThreshold;
    r.m_fLoadMaxDisp = s.m_fLoadMaxDisp;
    r.m_fUnloadFinalDisp = s.m_fUnloadFinalDisp;
    r.m_nDecimals = s.m_nDecimals;
    r.m_fGaugeDistance = s.m_fGaugeDistance;
    r.m_bShowZeroMinute = s.m_bShowZeroMinute;
    {
        auto lock = m_TestData.Lock();
        for (int i = 0; i < 16; ++i) {
            r.m_cChannelCode[i] = m_TestData.m_cChannelCode[i];
            r.m_cChannelFlag[i] = m_TestData.m_cChannelFlag[i];
            r.m_bChannelUsed[i] = m_TestData.m_bChannelUsed[i];
            r.m_bChannelSel[i] = m_TestData.m_bChannelSel[i];
        }
    }
    m_Undo.m_Sensor.push_back(std::move(r));
    m_Undo.m_Order.push_back(UNDO_SENSOR);
    return 0;
}

int CQEL_VZIVDoc::RecordViewUndo() {
    // A view change is stored as a pair, with the readings first and the sign flag on top. If
    // m_Order held graph, it becomes graph, data, view, and the undo of the view entry takes off
    // both. The order of the two pushes must stay, since the undo expects the data entry directly
    // below.
    RecordDataUndo();
    CView_UNDO_Struct r;
    r.m_bReversed = ViewUi().signFlag ? ViewUi().signFlag(*this) : 0;
    m_Undo.m_View.push_back(r);
    m_Undo.m_Order.push_back(UNDO_VIEW);
    return 0;
}

int CQEL_VZIVDoc::RecordGraphUndo() {
    CGraph_UNDO_Struct r;
    if (CurveUi().getExtents)
        CurveUi().getExtents(*this, r.m_fX, r.m_fY);
    m_Undo.m_Graph.push_back(r);
    m_Undo.m_Order.push_back(UNDO_GRAPH);
    return 0;
}

int CQEL_VZIVDoc::RecordMarkUndo() {
    // Marks are copied value by value into the history's own type, so later edits of the curve's
    // marks do not reach the snapshot.
    CMark_UNDO_Struct r;
    if (CurveUi().getMarks)
        for (const docui::CurveMark& m : CurveUi().getMarks(*this))
            r.m_Marks.push_back({m.fLoad, m.fSettlement, m.strLabel});
    m_Undo.m_Mark.push_back(std::move(r));
    m_Undo.m_Order.push_back(UNDO_MARK);
    return 0;
}

// ---- Undo ----

bool CQEL_VZIVDoc::IsUndoBlockedByLiveTest() const {
    // While a data box records rows, putting back an older row list would drop its readings.
    if (!(m_bLiveTest && m_bTestStarted) || m_bManualRecordDoc || m_Undo.m_Order.empty())
        return false;
    // A view entry is blocked together with a data entry because undoing it also puts back an
    // older row list. Other kinds can still be undone during a live test.
    const int k = m_Undo.m_Order.back();
    return k == UNDO_DATA || k == UNDO_VIEW;
}

// Puts back the rows and empties the tables derived from them, so the caller must run
// RebuildTables afterwards. The data case of OnEditUndo calls this while already holding the
// record's lock, so that lock has to allow a second entry from the same thread.
void CQEL_VZIVDoc::RestoreDataSnapshot(const CData_UNDO_Struct& snap) {
    auto lock = m_TestData.Lock();
    m_TestData.m_vData = snap.m_vData;
    // The complete rows come back with the shown rows: the next rebuild filters them again, or
    // shows them whole, as the standard chosen now says.
    if (snap.m_bFiltered) {
        m_TestData.m_vAllData = snap.m_vAllData;
        m_TestData.m_vFilteredRows = snap.m_vFilteredRows;
        m_TestData.m_vFilteredAt = snap.m_vFilteredAt;
    } else {
        // Swapping with an empty temporary also gives up the list's memory, which clear() would
        // keep.
        RowList().swap(m_TestData.m_vAllData);
        RowList().swap(m_TestData.m_vFilteredRows);
        std::vector<std::size_t>().swap(m_TestData.m_vFilteredAt);
    }
    m_TestData.m_bDBJFiltered = snap.m_bFiltered;
    // These tables were computed from the rows just replaced. They are emptied so that nothing
    // reads old results before the rebuild.
    m_TestData.m_vXtable.clear();
    m_TestData.m_vXtableB.clear();
    m_TestData.m_vXtableTop.clear();
    m_TestData.m_vZtable.clear();
    m_TestData.m_vZtableB.clear();
    m_TestData.m_vZtableTop.clear();
}

// Takes the kind of the newest entry from m_Order, restores that kind's top snapshot, pops both,
// and then has the views redraw. The state being replaced is not recorded, so an undone change
// cannot be redone from here. An empty history or a blocked entry leaves everything as it is, and
// the hooks are optional.
void CQEL_VZIVDoc::OnEditUndo() {
    if (m_Undo.m_Order.empty() || IsUndoBlockedByLiveTest())
        return;
    UndoStacks_Struct& u = m_Undo;
    const int k = u.m_Order.back();
    const docui::View& view = ViewUi();
    const docui::Curves& curves = CurveUi();
    switch (k) {
    case UNDO_DATA: {
        if (u.m_Data.empty())
            return;
        int delta = 0;
        {
            // One lock spans the size comparison and the restore, so no row can be added between
            // them under that lock. The sizes are cast to int because the result may be negative:
            // a snapshot of 12 rows over a current 15 gives -3, where unsigned subtraction would
            // wrap round.
            auto lock = m_TestData.Lock();
            delta = static_cast<int>(u.m_Data.back().m_vData.size()) -
                    static_cast<int>(m_TestData.m_vData.size());
            RestoreDataSnapshot(u.m_Data.back());
        }
        // Popped only after the restore, which reads the snapshot by reference.
        u.m_Data.pop_back();
        u.m_Order.pop_back();
        // The readings come back; the channel groups were not part of the edit and stay.
        m_TestData.RebuildTables();
        // The grids need resizing only when the number of rows changed; edited values alone keep
        // their size.
        if (delta != 0 && view.resizeTables) {
            // Counts the load steps in the restored rows. Loads of 0, 0, 100, 100, 200 give 2, one
            // for each row whose load differs from the row before by more than 0.1.
            int changes = 0;
            {
                auto lock = m_TestData.Lock();
                const auto& rows = m_TestData.m_vData;
                // Starts at the second row because each row is compared with the one before; with
                // no rows or a single row the count stays 0.
                for (std::size_t i = 1; i < rows.size(); ++i)
                    if (Differs(rows[i].m_fControlLoad, rows[i - 1].m_fControlLoad, 0.1f))
                        ++changes;
            }
            // Called after the block above has released the lock, so the view does not run under
            // it.
            view.resizeTables(*this, delta, changes);
        }
        if (curves.setData)
            curves.setData(*this);
        if (view.rebuildDetailTable)
            view.rebuildDetailTable(*this);
        if (view.onTestSetupChanged)
            view.onTestSetupChanged(*this);
        if (view.repaintGrids)
            view.repaintGrids(*this);
        break;
    }
    case UNDO_PROJECT: {
        if (u.m_ProjectInfo.empty())
            return;
        // A copy, not a reference: the entry is popped below while its channel groups and test
        // type are still needed.
        const CProjectInfo_UNDO_Struct r = u.m_ProjectInfo.back();
        CInitSetDlg& d = m_InitSetDlg;
        // Read before the fields are overwritten, as it is the only way to tell later whether this
        // undo changes the test type.
        const int indexBefore = d.m_nExpType;
        d.m_nKp = r.m_nKp;
        d.m_strComboExpType = r.m_strComboExpType;
        d.m_strProjectName = r.m_strProjectName;
        d.m_strPileNo = r.m_strPileNo;
        d.m_Time = r.m_Time;
        d.m_fCarryCapacity = r.m_fCarryCapacity;
        d.m_fPegLength = r.m_fPegLength;
        d.m_fPegPathway = r.m_fPegPathway;
        d.m_fBoardArea = r.m_fBoardArea;
        d.m_strJackNum = r.m_strJackNum;
        d.m_strDisplaceSensorNum = r.m_strDisplaceSensorNum;
        d.m_strStressSensorNum = r.m_strStressSensorNum;
        d.m_strTestCompany = r.m_strTestCompany;
        d.m_nPlateShape = r.m_nPlateShape;
        d.m_nExpType = r.m_nExpType;
        d.m_nTestMethod = r.m_nTestMethod;
        d.m_nUnitChoice = r.m_nUnitChoice;
        d.m_strDeviceNum = r.m_strDeviceNum;
        d.m_strDeviceId = r.m_strDeviceId;
        d.m_strDeviceIp = r.m_strDeviceIp;
        SetSupplementValues(d.m_InitSetAdd, r.m_fSupplement);
        u.m_ProjectInfo.pop_back();
        u.m_Order.pop_back();
        // Taking back a change of test type takes back the channel groups it set, each channel's
        // as it was (a channel in no group stays in none).
        {
            // Codes and directions go back together under one lock, since they describe the same
            // channel groups in two places.
            auto lock = m_TestData.Lock();
            for (int i = 0; i < 16; ++i) {
                m_TestData.m_cChannelCode[i] = r.m_cChannelCode[i];
                m_SensorSetDlg.m_byDirection[i] = r.m_byDirection[i];
            }
        }
        // The curves (and the print settings) follow the type taken back, whichever type the
        // dialog last opened with; the unit stays the one taken back.
        if (r.m_nExpType != d.m_nOpenExpType || r.m_nExpType != indexBefore) {
            // Needed when the restored type differs from the type the dialog opened with or from
            // the one in force just before. With restored type 1, opening type 1 and type 3 before
            // the undo, only the second test catches the change.
            ApplyTestTypeToViews(r.m_nExpType, 0);
            // Written again after ApplyTestTypeToViews so that the snapshot's value is the one
            // that stands.
            d.m_nKp = r.m_nKp;
        }
        if (r.m_nExpType != indexBefore) {
            // The readings are shown as the type taken back shows them: a standard that
            // filtered the minute-0 readings under the other type may not under this one.
            {
                auto lock = m_TestData.Lock();
                m_TestData.m_strExpType = d.m_strComboExpType;
                m_TestData.m_nExpType = d.m_nExpType;
            }
            // The record must hold the restored type before this runs, so the two assignments
            // above cannot move below it. The lock has been released by then.
            m_TestData.Recalculate();
            if (view.rebuildDetailTable)
                view.rebuildDetailTable(*this);
        }
        if (view.onTestSetupChanged)
            view.onTestSetupChanged(*this);
        break;
    }
    case UNDO_SETTINGS: {
        if (u.m_Set.empty())
            return;
        const CSet_UNDO_Struct r = u.m_Set.back();
        CDataSetDlg& s = m_DataSetDlg;
        s.m_nPerUnloadTime = r.m_nPerUnloadTime;
        s.m_nUnloadGread = r.m_nUnloadGread;
        s.m_nFastLoad = r.m_nFastLoad;
        s.m_nDecideTime = r.m_nDecideTime;
        s.m_nDecideShiJian = r.m_nDecideShiJian;
        s.m_fStopSubside = r.m_fStopSubside;
        s.m_nMaintainTime = r.m_nMaintainTime;
        s.m_fStressShield = r.m_fStressShield;
        s.m_nLastTime = r.m_nLastTime;
        s.m_bLockLoad = r.m_bLockLoad;
        s.m_fLoadEmend = r.m_fLoadEmend;
        s.m_fFirstLoad = r.m_fFirstLoad;
        s.m_fPressureCoef = r.m_fPressureCoef;
        s.m_fSubsideMultiply = r.m_fSubsideMultiply;
        s.m_fSubsideAllow = r.m_fSubsideAllow;
        s.m_fMaxSubside = r.m_fMaxSubside;
        s.m_nMaxLoadTime = r.m_nMaxLoadTime;
        s.m_fMaxLoad = r.m_fMaxLoad;
        s.m_fSingleLoad = r.m_fSingleLoad;
        s.m_fAllowDrop = r.m_fAllowDrop;
        for (int i = 0; i < 9; ++i) {
            s.m_nLoadTime[i] = r.m_nLoadTime[i];
            s.m_nUnloadTime[i] = r.m_nUnloadTime[i];
        }
        s.m_nNoStress = r.m_nNoStress;
        s.m_nbMaintainTime = r.m_nbMaintainTime;
        s.m_CheckTime = r.m_CheckTime;
        s.m_CheckP = r.m_CheckP;
        s.m_nReadingsPerLevel = r.m_nReadingsPerLevel;
        // The full scheme is laid over the fields just set one by one. An entry without a scheme
        // restores those fields only and leaves the record's level times and the document's
        // pressure values alone.
        if (r.m_pScheme) {
            // Everything else of the scheme as it was, and what the test took from it.
            s.CopyFrom(*r.m_pScheme);
            // The document keeps its own copies of these two conversion values, so they have to
            // follow the restored dialog.
            m_nPressureFull = s.m_ConversionDlg.m_nADH;
            m_nPressureZero = s.m_ConversionDlg.m_nADL;
            // A test that is live, not manually recorded, started and not yet ended keeps the
            // coefficient it is running with; otherwise the document takes the restored one.
            if (!(m_bLiveTest && !m_bManualRecordDoc && m_bTestStarted && !m_bTestEnded))
                m_fPressureCoef = s.m_fPressureCoef;
            // Held to the end of this block, so the level times and oil pressures change together,
            // and released before Recalculate is called.
            auto lock = m_TestData.Lock();
            for (int i = 0; i < 20; ++i) {
                m_TestData.m_nLoadTime[i] = r.m_nRecordLoadTime[i];
                m_TestData.m_nUnloadTime[i] = r.m_nRecordUnloadTime[i];
                m_TestData.m_nMaxLevelTime[i] = r.m_nRecordMaxLevelTime[i];
            }
            // The saved pressures are matched to rows by position, so they are used only if there
            // is exactly one per row. With 30 saved and 32 rows now, none is written. An empty
            // list means the entry saved no pressures.
            if (!r.m_OilPressures.empty() && r.m_OilPressures.size() == m_TestData.m_vData.size())
                for (std::size_t k = 0; k < r.m_OilPressures.size(); ++k)
                    m_TestData.m_vData[k].m_fOilPressure = r.m_OilPressures[k];
        }
        u.m_Set.pop_back();
        u.m_Order.pop_back();
        // Runs after the settings, level times and oil pressures are back, so the results are
        // worked out from the restored values, and before the views are told to redraw.
        m_TestData.Recalculate();
        if (GetHooks().sendTypeChanged)
            GetHooks().sendTypeChanged(s.sendType);
        if (view.onTestSetupChanged)
            view.onTestSetupChanged(*this);
        if (view.rebuildDetailTable)
            view.rebuildDetailTable(*this);
        break;
    }
    case UNDO_SENSOR: {
        if (u.m_Sensor.empty())
            return;
        const CSensor_UNDO_Struct r = u.m_Sensor.back();
        CSensorSetDlg& s = m_SensorSetDlg;
        // Keeps the corrections in force until now, before the next loop overwrites them. The
        // re-basing at the end may need them as its starting point.
        for (int i = 0; i < 16; ++i)
            s.m_fPrevCorrection[i] = s.m_fCorrection[i];
        int on[16];
        for (int i = 0; i < 16; ++i) {
            s.m_bChannelAvailable[i] = r.m_bChannelAvailable[i];
            s.m_bChannel[i] = r.m_bChannel[i];
            s.m_byDirection[i] = static_cast<uint8_t>(r.m_nDirFlag[i]);
            s.m_fCorrection[i] = r.m_fCorrection[i];
            s.m_nDirection[i] = r.m_nDirection[i];
            on[i] = r.m_bChannel[i];
        }
        s.m_fOverThreshold = r.m_fOverThreshold;
        // True only if the entry saved readings and every saved column could be put back; an entry
        // with none starts at false. When true, the same corrections are passed to rebaseGauges as
        // old and new, so there is no difference to apply. When false, the old ones come from
        // m_fPrevCorrection.
        bool restoredAll = !r.m_FilledColumns.empty();
        s.m_fLoadMaxDisp = r.m_fLoadMaxDisp;
        s.m_fUnloadFinalDisp = r.m_fUnloadFinalDisp;
        s.m_nDecimals = r.m_nDecimals;
        s.m_fGaugeDistance = r.m_fGaugeDistance;
        s.m_bShowZeroMinute = r.m_bShowZeroMinute;
        {
            auto lock = m_TestData.Lock();
            // Called before the loop so that the channel values from the snapshot, written
            // afterwards, are the ones that remain.
            m_TestData.SetChannelFlags(on);
            for (int i = 0; i < 16; ++i) {
                m_TestData.m_cChannelCode[i] = r.m_cChannelCode[i];
                m_TestData.m_bChannelUsed[i] = r.m_bChannelUsed[i];
                m_TestData.m_cChannelFlag[i] = r.m_cChannelFlag[i];
                m_TestData.m_bChannelSel[i] = r.m_bChannelSel[i];
                s.m_bChannelHasData[i] = r.m_bChannelSel[i] ? 1 : 0;
            }
            // The readings the change moved go back as they were.
            for (auto it = r.m_FilledColumns.rbegin(); it != r.m_FilledColumns.rend(); ++it) {
                // The columns are walked from last to first. If one channel was saved more than
                // once, its earliest values are written last and win, which is the state before
                // the change.
                const auto& [channel, values] = *it;
                // The number selects both list and gauge: 0 to 15 are gauges of the shown rows, 16
                // and up those of the raw rows. Channel 19, for example, is gauge 3 in m_vRawData.
                RowList& rows = channel < 16 ? m_TestData.m_vData : m_TestData.m_vRawData;
                // Values belong to rows by position, so a column of another length cannot be
                // matched. It is skipped and marked, which makes the re-basing below use the
                // earlier corrections.
                if (values.size() != rows.size()) {
                    restoredAll = false;
                    continue;
                }
                std::size_t k = 0;
                for (Data_Struct& row : rows)
                    row.m_fDisp[channel % 16] = values[k++];
            }
        }
        u.m_Sensor.pop_back();
        u.m_Order.pop_back();
        // Settings, flags and readings are already restored at this point; only recalculation and
        // redrawing depend on there being a view.
        if (HasView(*this)) {
            m_TestData.Recalculate();
            if (view.onTestSetupChanged)
                view.onTestSetupChanged(*this);
            if (view.rebuildDetailTable)
                view.rebuildDetailTable(*this);
            // Readings put back as they were need no re-basing, only the tables built again.
            if (view.rebaseGauges)
                view.rebaseGauges(*this, restoredAll ? s.m_fCorrection : s.m_fPrevCorrection, s.m_fCorrection);
        }
        break;
    }
    case UNDO_VIEW: {
        if (u.m_View.empty())
            return;
        if (view.setSignFlag)
            view.setSignFlag(*this, u.m_View.back().m_bReversed);
        if (u.m_Data.empty())
            return;
        // The rows saved with the sign flag come back with it. No outer lock is needed here,
        // because no size is compared first and the method takes its own.
        RestoreDataSnapshot(u.m_Data.back());
        u.m_Data.pop_back();
        u.m_View.pop_back();
        // Removes the view entry, and the next step removes the data entry that RecordViewUndo
        // pushed beneath it. Graph, data, view thus becomes graph, in step with the two snapshots
        // popped above.
        u.m_Order.pop_back();
        if (!u.m_Order.empty())
            u.m_Order.pop_back();
        m_TestData.RebuildTables();
        if (view.rebuildDetailTable)
            view.rebuildDetailTable(*this);
        if (view.repaintGrids)
            view.repaintGrids(*this);
        if (curves.repaint)
            curves.repaint(*this);
        break;
    }
    case UNDO_GRAPH: {
        if (u.m_Graph.empty())
            return;
        if (curves.setExtents)
            curves.setExtents(*this, u.m_Graph.back().m_fX, u.m_Graph.back().m_fY);
        // The extents were handed to the hook by reference into this entry, so it may be dropped
        // only now.
        u.m_Graph.pop_back();
        u.m_Order.pop_back();
        if (curves.repaint)
            curves.repaint(*this);
        break;
    }
    case UNDO_MARK: {
        if (u.m_Mark.empty())
            return;
        // The marks are rebuilt in the curve's own type and handed over as one list. A snapshot
        // taken with no marks passes an empty list.
        std::vector<docui::CurveMark> marks;
        for (const CUndoMark_Struct& m : u.m_Mark.back().m_Marks)
            marks.push_back({m.m_fLoad, m.m_fSettlement, m.m_strLabel});
        if (curves.setMarks)
            curves.setMarks(*this, marks);
        u.m_Mark.pop_back();
        u.m_Order.pop_back();
        if (curves.repaint)
            curves.repaint(*this);
        break;
    }
    default:
        break;
    }
}
