/*
 * Holds and edits the scheme of a load test: load and unload levels, reading intervals, stability
 * values, the chosen standard and the load conversion. The same class serves as plain data, copied
 * with CopyFrom, as a standalone dialog and as a wizard page, told apart by m_nIDD. Loads are
 * stored apart from their texts, which show them in the dialog's unit; UpdateCustomLevels(1) reads
 * the texts and UpdateCustomLevels(0) writes them. A load handler therefore stores its value,
 * rebuilds the series unless the levels are custom, and then writes the texts back. Choosing a
 * standard copies its method's intervals into the scheme through ApplyStandard.
 */
#include "setup/datasetdlg.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "platform/ui/dataexchange.h"
#include "record/mathoperation.h"
#include "setup/exp.h"
#include "setup/initsetdlg.h"
#include "setup/numberkeys.h"
#include "setup/setupui.h"
#include "setup/standardcatalogue.h"

#include <QColor>
#include <QPalette>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {
constexpr uint32_t kDefaultPressureCoefBits = 0x3D8FE2CCu; // 0.0702568
}

// Marks the twenty load and ten unload places as unused. The marker is negative because 0 is a
// valid level, and the readers of these arrays test for values below zero.
LoadLevels_Struct::LoadLevels_Struct() {
    for (float& v : m_fLoad)
        v = -1.0f;
    for (float& v : m_fUnload)
        v = -1.0f;
}

// Builds ten load levels, 200, 300 and so on up to 1100, and five equal unload steps of 1100 / 5 =
// 220: 1100, 880, 660, 440, 220. The places after them get -1. m_nValid stays 0, so these values
// don't count as a saved plan.
void LoadLevels_Struct::SetDefaults() {
    m_nValid = 0;
    m_byKp = 0;
    m_nUnloadGread = 5;
    m_nLoadGread = 10;
    m_fMaxLoad = 1100.0f;
    m_fFirstLoad = 200.0f;
    m_fSingleLoad = 100.0f;
    for (int i = 0; i < 20; ++i)
        m_fLoad[i] = i < 10 ? 200.0f + 100.0f * i : -1.0f;
    for (int i = 0; i < 10; ++i)
        m_fUnload[i] = i < 5 ? 1100.0f / 5 * (5 - i) : -1.0f;
}

// Takes a snapshot of the plan before custom levels replace it. Setting m_nValid is what makes
// Restore use the snapshot instead of the defaults. The kp flag is recorded with it, but Restore
// copies the loads back without converting them by it.
void LoadLevels_Struct::Save(const CDataSetDlg& scheme, int kp) {
    m_nValid = 1;
    m_byKp = static_cast<uint8_t>(kp);
    m_nUnloadGread = scheme.m_nUnloadGread;
    m_nLoadGread = scheme.m_nLoadGread;
    m_fMaxLoad = scheme.m_fMaxLoad;
    m_fFirstLoad = scheme.m_fFirstLoad;
    m_fSingleLoad = scheme.m_fSingleLoad;
    for (int i = 0; i < 20; ++i)
        m_fLoad[i] = scheme.m_fCustomLoad[i];
    for (int i = 0; i < 10; ++i)
        m_fUnload[i] = scheme.m_fCustomUnload[i];
}

// Without an earlier Save the default plan is filled in first and then copied. The snapshot stays
// valid afterwards, so a second Restore gives the same plan again.
void LoadLevels_Struct::Restore(CDataSetDlg& scheme) {
    if (m_nValid == 0)
        SetDefaults();
    scheme.m_nUnloadGread = m_nUnloadGread;
    scheme.m_nLoadGread = m_nLoadGread;
    scheme.m_fMaxLoad = m_fMaxLoad;
    scheme.m_fFirstLoad = m_fFirstLoad;
    scheme.m_fSingleLoad = m_fSingleLoad;
    for (int i = 0; i < 20; ++i)
        scheme.m_fCustomLoad[i] = m_fLoad[i];
    for (int i = 0; i < 10; ++i)
        scheme.m_fCustomUnload[i] = m_fUnload[i];
}

// Starts with unused custom levels and the handlers mapped. The default coefficient is built from
// its bit pattern, which gives exactly that float, with no rounding from a decimal literal.
CDataSetDlg::CDataSetDlg()
    : CDialogExt(IDD, static_cast<QWidget*>(nullptr)),
      m_fPressureCoef(std::bit_cast<float>(kDefaultPressureCoefBits)) {
    for (float& v : m_fCustomLoad)
        v = -1.0f;
    for (float& v : m_fCustomUnload)
        v = -1.0f;
    MapHandlers();
}

// Delegates to the default constructor first, so handlers and level markers exist before the
// template is switched to the wizard's. CopyFrom doesn't touch the document, the page, the
// template or m_nInitCount, so the values set here survive it. An m_nInitCount of 0 makes the
// first OnInitDialog build the plan.
CDataSetDlg::CDataSetDlg(CQEL_VZIVDoc* doc, CInitSetDlg* initPage, const CDataSetDlg& source)
    : CDataSetDlg() {
    m_nIDTemplate = IDD_WIZARD;
    m_pDoc = doc;
    m_pInitSetDlg = initPage;
    m_nIDD = IDD_WIZARD;
    m_nInitCount = 0;
    m_bAskUnload = 1;
    CopyFrom(source);
}

// Copies the scheme member by member, so a new scheme value has to be added here by hand. The edit
// texts, the typed marks, the saved plan and the links to document and page are left alone;
// UpdateCustomLevels(0) produces the texts again from the copied values.
void CDataSetDlg::CopyFrom(const CDataSetDlg& src) {
    m_nPerUnloadTime = src.m_nPerUnloadTime;
    m_nFastLoad = src.m_nFastLoad;
    m_nDecideShiJian = src.m_nDecideShiJian;
    m_nMaintainTime = src.m_nMaintainTime;
    m_nDecideTime = src.m_nDecideTime;
    m_fStopSubside = src.m_fStopSubside;
    m_nLastTime = src.m_nLastTime;
    m_fStressShield = src.m_fStressShield;
    m_bLockLoad = src.m_bLockLoad;
    m_fLoadEmend = src.m_fLoadEmend;
    m_fPressureCoef = src.m_fPressureCoef;
    m_fSubsideMultiply = src.m_fSubsideMultiply;
    m_fSubsideAllow = src.m_fSubsideAllow;
    m_fMaxSubside = src.m_fMaxSubside;
    m_nMaxLoadTime = src.m_nMaxLoadTime;
    m_fMaxLoad = src.m_fMaxLoad;
    m_fFirstLoad = src.m_fFirstLoad;
    m_fSingleLoad = src.m_fSingleLoad;
    m_nUnloadGread = src.m_nUnloadGread;
    m_nLoadGread = src.m_nLoadGread;
    m_fAllowDrop = src.m_fAllowDrop;
    for (int i = 0; i < 9; ++i) {
        m_nLoadTime[i] = src.m_nLoadTime[i];
        m_nUnloadTime[i] = src.m_nUnloadTime[i];
    }
    m_nNoStress = src.m_nNoStress;
    m_nbMaintainTime = src.m_nbMaintainTime;
    m_nSelectType = src.m_nSelectType;
    m_nTestMethod = src.m_nTestMethod;
    m_ConversionDlg.CopyFrom(src.m_ConversionDlg);
    m_nADH = src.m_nADH;
    m_nADL = src.m_nADL;
    m_nStandard = src.m_nStandard;
    m_nLoadMode = src.m_nLoadMode;
    m_bCustomStandard = src.m_bCustomStandard;
    m_bCustomLoad = src.m_bCustomLoad;
    for (int i = 0; i < 20; ++i)
        m_fCustomLoad[i] = src.m_fCustomLoad[i];
    for (int i = 0; i < 10; ++i)
        m_fCustomUnload[i] = src.m_fCustomUnload[i];
    m_CheckTime = src.m_CheckTime;
    m_CheckP = src.m_CheckP;
    sendType = src.sendType;
    m_nReadingsPerLevel = src.m_nReadingsPerLevel;
    m_iSingleCycle = src.m_iSingleCycle;
    m_iMultiCycle = src.m_iMultiCycle;
}

CDataSetDlg::~CDataSetDlg() {
    DestroyWindow();
}

// ---- Helpers ----

bool CDataSetDlg::IsVZ6() const {
    return m_pDoc && m_pDoc->m_nVZ6Mode != 0;
}

// Returns the document's own entry for the test type chosen on the linked page, not a copy, so a
// write through the pointer changes the document's list. Null without a document or page, or when
// the chosen position lies outside the list; callers have to test for it.
CExp* CDataSetDlg::CurrentEntry() const {
    if (!m_pDoc || !m_pInitSetDlg)
        return nullptr;
    const int pos = m_pInitSetDlg->m_nExpType;
    if (pos < 0 || pos >= int(m_pDoc->m_ExpList.size()))
        return nullptr;
    return &m_pDoc->m_ExpList[pos];
}

// Decides which pair of method slots a standard is read from: slots 2 and 3 for such a test, slots
// 0 and 1 otherwise. It depends on m_nTestMethod, so that must be current before a standard is
// applied.
bool CDataSetDlg::IsCyclicHorizontal(const CExp& entry) const {
    return entry.m_nType == EXP_HORIZONTAL && m_nTestMethod == 0;
}

void CDataSetDlg::Box(const char* chinese, const char* english, unsigned style) {
    setupui::Warn(this, chinese, english, style);
}

// Puts 1 in place of the refused text before the message, then returns the focus and selects the
// text, so that the next key typed replaces it.
void CDataSetDlg::RefuseEntry(int id, const char* chinese, const char* english, unsigned style) {
    SetDlgItemText(id, QStringLiteral("1"));
    Box(chinese, english, style);
    GetDlgItem(id)->SetFocus();
    GetDlgItem(id)->SetSel(0, 8);
}

void CDataSetDlg::RebuildLoadSeries() {
    if (m_bCustomLoad)
        return;
    // Mode 1 is the average grading, 0 the increasing one; the numbers are the positions of the
    // two entries OnInitDialog puts into combo 1339.
    if (m_nLoadMode == 1)
        BuildLoadSeries();
    else
        BuildIncreasingSeries();
}

std::string CDataSetDlg::CutText(int id, int maxChars) {
    CDlgItem* item = GetDlgItem(id);
    if (!item)
        return {};
    QString text = item->GetWindowText();
    // Writes back only a text that is too long. With a limit of 8, "123456789" becomes "12345678"
    // with the caret at its end; a text within the limit keeps its caret, which matters because
    // the change handlers call this while the user types.
    if (text.size() > maxChars) {
        text.truncate(maxChars);
        item->SetWindowText(text);
        item->SetSel(maxChars, maxChars);
    }
    return text.toStdString();
}

void CDataSetDlg::MapHandlers() {
    On(1602, Notify::Clicked, [this] { OnConversion(); });
    On(1601, Notify::Changed, [this] { ShowSensorScale(); });
    On(1595, Notify::Changed, [this] { OnChangeMaxLoad(); });
    On(1596, Notify::Changed, [this] { OnChangeFirstLoad(); });
    On(1597, Notify::Changed, [this] { OnChangeSingleLoad(); });
    On(1605, Notify::Changed, [this] { OnChangeLoadLevels(); });
    On(1594, Notify::Changed, [this] { OnChangeUnloadLevels(); });
    On(1339, Notify::SelChange, [this] { OnSelchangeGradeMode(); });
    On(1603, Notify::Clicked, [this] { OnCustomLoad(); });
    On(1604, Notify::SelChange, [this] { OnSelchangeStandard(); });
    On(1623, Notify::Clicked, [this] { OnFastLoad(); });
    OnRange(1574, 1591, Notify::Changed, [this](int) { SyncCustomStandard(); });
    // Bits 0..19 of m_nTypedLevels stand for the load edits 1544..1563 and bits 20..29 for the
    // unload edits 1564..1573, so edit 1566 sets bit 22. m_bShowingLevels keeps the dialog's own
    // writes from being taken for typing.
    OnRange(1544, 1573, Notify::Changed, [this](int id) {
        if (!m_bShowingLevels)
            m_nTypedLevels |= 1u << (id - 1544);
    });
    for (int id : {1592, 1593, 1598, 1599, 1600})
        On(id, Notify::Changed, [this, id] {
            // The cut comes first, because SyncCustomStandard reads the fields into the members.
            CutText(id, 8);
            SyncCustomStandard();
        });
    On(1594, Notify::KillFocus, [this] { OnKillfocusUnloadLevels(); });
    On(1605, Notify::KillFocus, [this] { OnKillfocusLoadLevels(); });
    On(1598, Notify::KillFocus, [this] { OnKillfocusMaintainTime(); });
    for (int id : {1595, 1596, 1597})
        On(id, Notify::KillFocus, [this, id] { setupkeys::ShowLeftLoadField(*this, id, IsVZ6()); });
    On(1611, Notify::Changed, [this] { OnChangeSingleCycle(); });
    On(1613, Notify::Changed, [this] { OnChangeMultiCycle(); });
}

// ---- Data exchange ----

void CDataSetDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1601, m_fPressureCoef);
    // The loads pass through strings instead of floats, since an empty level edit means an unused
    // level and the numbers need the unit factor. UpdateCustomLevels does that translation.
    DDX_Text(pDX, 1595, m_strMaxLoad);
    DDX_Text(pDX, 1596, m_strFirstLoad);
    DDX_Text(pDX, 1597, m_strSingleLoad);
    for (int i = 0; i < 9; ++i)
        DDX_Text(pDX, 1574 + i, m_nLoadTime[i]);
    for (int i = 0; i < 9; ++i)
        DDX_Text(pDX, 1583 + i, m_nUnloadTime[i]);
    DDX_Check(pDX, 1603, m_bCustomLoad);
    for (int i = 0; i < 20; ++i)
        DDX_Text(pDX, 1544 + i, m_strCustomLoad[i]);
    for (int i = 0; i < 10; ++i)
        DDX_Text(pDX, 1564 + i, m_strCustomUnload[i]);
    DDX_Text(pDX, 1592, m_nPerUnloadTime);
    DDX_Text(pDX, 1600, m_fStopSubside);
    DDX_Text(pDX, 1598, m_nMaintainTime);
    DDX_Text(pDX, 1605, m_nLoadGread);
    DDX_Text(pDX, 1594, m_nUnloadGread);
    DDX_Text(pDX, 1599, m_nDecideTime);
    DDX_Text(pDX, 1593, m_nLastTime);
    DDX_Control(pDX, 1604, m_cbStandard);
    DDX_Control(pDX, 1339, m_cbLoadMode);
    DDX_Check(pDX, 1222, m_CheckTime);
    DDX_Check(pDX, 1223, m_CheckP);
    DDX_Control(pDX, 1614, m_sbCycle);
    DDX_Scroll(pDX, 1614, m_nScrollPos);
    DDX_Text(pDX, 1611, m_iSingleCycle);
    DDX_Text(pDX, 1613, m_iMultiCycle);
    DDX_Check(pDX, 1623, m_nFastLoad);
}

// ---- Custom levels: texts and values ----

void CDataSetDlg::UpdateCustomLevels(int nFlag) {
    // Stored loads are the shown number times this factor, so reading multiplies and showing
    // divides. With nFlag 1 the texts become values; with another nFlag the values become texts.
    const float unit = UnitFactor();
    const bool oneDecimal = IsVZ6();
    // The text a value shows in its edit: the load in the dialog's unit, rounded to the
    // document's load decimals.
    auto textOf = [&](float value) { return setupkeys::LoadText(double(value / unit), oneDecimal); };
    if (nFlag == 1) {
        if (IsWindow())
            UpdateData(true);
        // A text that still shows its value gives the value back as it was worked out, not
        // rounded to the text; a text the user typed (or changed) gives what it says.
        auto read = [&](const std::string& text, float& value, bool typed) {
            if (text.empty()) {
                value = -1.0f;
                return;
            }
            // Writing a value and reading it back must not wear it down: 1100 / 3 = 366.67 shown
            // in rounded form would otherwise become the rounded load. A typed mark skips this
            // test, because the same digits entered by hand mean exactly that number. A negative
            // value has no text to keep, so a text found there is parsed.
            if (!typed && value >= 0.0f && text == textOf(value))
                return;
            float v = 0.0f;
            StrToFloat(text, v);
            value = v * unit;
        };
        for (int i = 0; i < 20; ++i)
            read(m_strCustomLoad[i], m_fCustomLoad[i], m_nTypedLevels & (1u << i));
        for (int i = 0; i < 10; ++i)
            read(m_strCustomUnload[i], m_fCustomUnload[i], m_nTypedLevels & (1u << (20 + i)));
        // These three have no typed mark, so an unchanged text keeps the stored load and a changed
        // one is parsed.
        read(m_strMaxLoad, m_fMaxLoad, false);
        read(m_strFirstLoad, m_fFirstLoad, false);
        read(m_strSingleLoad, m_fSingleLoad, false);
        return;
    }
    // The field being typed in keeps the digits typed; it is formatted when it is left.
    auto show = [&](int id, float value) {
        return setupkeys::LoadTextToShow(*this, id, textOf(value), oneDecimal);
    };
    // A level whose typed text is replaced by its value's is no longer typed.
    auto shown = [&](std::string& text, int id, float value, int bit) {
        std::string now = value < 0 ? std::string() : show(id, value);
        // Clearing the mark tells the next read that the text again comes from the value. While
        // the window is missing, the comparison uses the stored string instead of the edit.
        if (now != (IsWindow() ? GetDlgItemText(id).toStdString() : text))
            m_nTypedLevels &= ~(1u << bit);
        text = std::move(now);
    };
    for (int i = 0; i < 20; ++i)
        shown(m_strCustomLoad[i], 1544 + i, m_fCustomLoad[i], i);
    for (int i = 0; i < 10; ++i)
        shown(m_strCustomUnload[i], 1564 + i, m_fCustomUnload[i], 20 + i);
    m_strMaxLoad = show(1595, m_fMaxLoad);
    m_strFirstLoad = show(1596, m_fFirstLoad);
    m_strSingleLoad = show(1597, m_fSingleLoad);
    if (IsWindow()) {
        // UpdateData(false) rewrites the level edits, and their change notifications would mark
        // them as typed if this flag weren't up. It has to be lowered again directly afterwards,
        // or real typing would go unnoticed. The scale warning follows because the maximum load
        // may have changed.
        m_bShowingLevels = true;
        UpdateData(false);
        m_bShowingLevels = false;
        ShowSensorScale();
    }
}

void CDataSetDlg::ShowSensorScale() {
    CDlgItem* label = GetDlgItem(kSensorScaleId);
    if (!label || !*label)
        return;
    // The coefficient as the field shows it, typed or derived.
    float coef = m_fPressureCoef;
    if (CDlgItem* edit = GetDlgItem(1601); edit && *edit) {
        const std::string text = edit->GetWindowText().toStdString();
        float typed = 0.0f;
        // An empty, overlong or unreadable text falls back to the stored coefficient, so the
        // warning still has a value to work with during typing.
        if (!text.empty() && text.size() < 40 && StrToFloat(text, typed) == 1)
            coef = typed;
    }
    const float full = SensorFullScale(coef);
    // The half kN allows for the message showing whole kN: at a full scale of 1000 a maximum of
    // 1000.4 gives no warning, 1000.6 does.
    const bool above = m_fMaxLoad > full + 0.5f;
    label->SetWindowText(!above ? QString()
                         : setupui::IsEnglish()
                             ? QString::asprintf("Maximum load above the pressure sensor's full scale, %.0f kN: "
                                                 "higher loads are not read",
                                                 double(full))
                             : QString::asprintf("最大荷载超过压力传感器满量程%.0fkN，高于它的荷载读不到", double(full)));
    if (QWidget* w = label->widget()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, QColor(200, 0, 0));
        w->setPalette(pal);
    }
    label->ShowWindow(above);
}

float CDataSetDlg::SensorFullScale(float fCoef) const {
    // The coefficient in thousandths, rounded as the data box's start frame carries it.
    const double scaled = double(fCoef) * 1000.0;
    int milli = int(scaled);
    // Rounds up only above one half. The default coefficient 0.0702568 gives 70.2568, cut to 70;
    // with the AD limits 3716 and 456 the full scale is 3260 x 0.070 = 228.2, before
    // m_fStressShield is added when m_nNoStress is set.
    if (scaled - double(milli) > 0.5)
        ++milli;
    float full = float(m_ConversionDlg.m_nADH - m_ConversionDlg.m_nADL) * (float(milli) / 1000.0f);
    if (m_nNoStress != 0)
        full += m_fStressShield;
    return full;
}

// ---- Load-level handlers ----

void CDataSetDlg::OnChangeMaxLoad() {
    const std::string text = CutText(1595, 8);
    // A text ending in a point is a number still being typed, so nothing is recalculated until the
    // next change.
    if (!text.empty() && text.back() == '.')
        return;
    float max = 0.0f;
    StrToFloat(text, max);
    max *= UnitFactor();
    // The limit is tested after the unit conversion. The capped value is used from here on, so the
    // series and the texts are built for 200000 rather than for the entry.
    if (max > 200000.0f) {
        Box("最大荷载值大于200000kN，请重新设定！", " The maximum load is more than 200000kN, please reset！",
            MB_ICONINFORMATION);
        max = 200000.0f;
    }
    m_fMaxLoad = max;
    if (!m_bCustomLoad) {
        if (m_nLoadMode == 1) {
            // The average mode restarts from the nominal first load and spreads the maximum
            // evenly: 1000 over 10 levels gives a step of 100. With a level count of 0 the old
            // step stays, which avoids the division.
            m_fFirstLoad = NominalFirstLoad();
            if (m_nLoadGread != 0)
                m_fSingleLoad = m_fMaxLoad / m_nLoadGread;
            BuildLoadSeries();
        } else {
            BuildIncreasingSeries();
        }
        BuildUnloadSeries();
    }
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnChangeFirstLoad() {
    const std::string text = CutText(1596, 8);
    float first = 0.0f;
    StrToFloat(text, first);
    m_fFirstLoad = first * UnitFactor();
    // Counts the steps left above the first load, rounded up, plus the first level itself: (1100 -
    // 200) / 100 = 9, so 10 levels. A first load at or below the nominal one leaves the count as
    // it is.
    if (m_fFirstLoad > NominalFirstLoad() && m_fSingleLoad != 0.0f)
        m_nLoadGread = int(std::ceil((m_fMaxLoad - m_fFirstLoad) / m_fSingleLoad)) + 1;
    RebuildLoadSeries();
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnChangeSingleLoad() {
    const std::string text = CutText(1597, 8);
    float step = 0.0f;
    StrToFloat(text, step);
    m_fSingleLoad = step * UnitFactor();
    // A part step still needs a level, so 1000 / 300 = 3.33 gives 4. The cap of 100 levels keeps a
    // tiny step from producing a huge count.
    if (m_fSingleLoad != 0.0f)
        m_nLoadGread = std::min(int(std::ceil(m_fMaxLoad / m_fSingleLoad)), 100);
    // The increasing mode is not rebuilt here; its single-load edit is disabled, as
    // OnSelchangeGradeMode and OnInitDialog arrange.
    if (!m_bCustomLoad && m_nLoadMode == 1)
        BuildLoadSeries();
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnChangeLoadLevels() {
    const std::string text = CutText(1605, 3);
    int n = 0;
    StrToInt(text, n);
    m_nLoadGread = n;
    // An entry of 0 is stored as the count but leaves the step alone, since it can't be divided
    // by.
    if (n != 0)
        m_fSingleLoad = m_fMaxLoad / n;
    RebuildLoadSeries();
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnChangeUnloadLevels() {
    const std::string text = CutText(1594, 3);
    int m = 0;
    StrToInt(text, m);
    m_nUnloadGread = m;
    if (!m_bCustomLoad)
        BuildUnloadSeries();
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnSelchangeGradeMode() {
    m_nLoadMode = GetDlgItem(1339)->GetCurSel();
    GetDlgItem(1597)->EnableWindow(m_nLoadMode != 0);
    // Reuses the maximum-load handler, which reads the maximum from its edit and rebuilds both the
    // load and the unload series for the new mode.
    OnChangeMaxLoad();
}

void CDataSetDlg::OnCustomLoad() {
    m_bCustomLoad = IsDlgButtonChecked(1603) == BST_CHECKED ? 1 : 0;
    GetDlgItem(1339)->EnableWindow(m_bCustomLoad == 0);
    if (m_bCustomLoad) {
        // The plan is saved before the two counts are capped, so switching custom levels off
        // brings back the uncapped counts. Restore also overwrites the custom levels, so what was
        // entered meanwhile is dropped.
        m_SavedLevels.Save(*this, IsKpa() ? 1 : 0);
        m_nUnloadGread = std::min(m_nUnloadGread, 50);
        m_nLoadGread = std::min(m_nLoadGread, 100);
    } else {
        m_SavedLevels.Restore(*this);
    }
    for (int id = 1544; id <= 1573; ++id)
        GetDlgItem(id)->EnableWindow(m_bCustomLoad != 0);
    if (m_bCustomLoad) {
        // The unload count follows from the last place in use: levels in places 0..4 give 5, and
        // no level gives 0.
        int highest = -1;
        for (int i = 0; i < 10; ++i)
            if (m_fCustomUnload[i] >= 0)
                highest = i;
        m_nUnloadGread = highest + 1;
    }
    for (int id : {1594, 1595, 1596, 1597, 1605})
        GetDlgItem(id)->EnableWindow(m_bCustomLoad == 0);
    UpdateCustomLevels(0);
    CheckDlgButton(1603, m_bCustomLoad ? BST_CHECKED : BST_UNCHECKED);
}

// ---- Standard and method ----

void CDataSetDlg::SetLoadLabels() {
    const bool en = setupui::IsEnglish();
    const std::string unit = IsKpa() ? "(kPa):" : "(kN):";
    auto set = [&](int id, const char* zh, const char* english) {
        SetDlgItemText(id, QString::fromStdString(std::string(en ? english : zh) + unit));
    };
    set(1329, "最大荷载值", "Maximum load");
    set(1330, "首级荷载值", "First level load");
    set(1331, "单级加荷值", "Single load");
    set(1327, "加载", "Load");
    set(1328, "卸载", "Unload");
    // Check box 1623 chooses the second method of the pair in use. Its caption follows the test
    // type: multiple cycles for a cyclic horizontal test, the fast method for the others.
    const CExp* entry = CurrentEntry();
    SetDlgItemText(1623, QString::fromUtf8(entry && IsCyclicHorizontal(*entry) ? "多循环" : "快速法"));
}

// Binds the dialog to a page and a test method, then refills the standard list and applies the
// chosen standard. The method is stored before anything asks IsCyclicHorizontal, and the test type
// is brought into range before CurrentEntry looks it up. With a null page the page and method are
// stored and nothing else happens.
void CDataSetDlg::SetTestInfo(CInitSetDlg* pInitSetDlg, int nTestMethod) {
    m_pInitSetDlg = pInitSetDlg;
    m_nTestMethod = nTestMethod;
    if (!m_pInitSetDlg)
        return;
    if (IsWindow())
        SetLoadLabels();
    if (m_pDoc && m_pInitSetDlg->m_nExpType >= int(m_pDoc->m_ExpList.size()))
        m_pInitSetDlg->m_nExpType = 0;
    CExp* entry = CurrentEntry();
    if (!entry)
        return;
    const int count = int(entry->m_GuiFanList.size());
    if (m_nStandard < 0 || m_nStandard >= count)
        m_nStandard = 0;
    if (IsWindow()) {
        CDlgItem* combo = GetDlgItem(1604);
        // The entries go in by list order, so a combo position is also an index into m_GuiFanList.
        combo->ResetContent();
        for (const CExpGuiFan& g : entry->m_GuiFanList)
            combo->InsertString(-1, QString::fromStdString(g.m_strCode));
        combo->SetCurSel(m_nStandard);
        SetLoadLabels();
    }
    if (count == 0)
        return;
    const CExpGuiFan& g = entry->m_GuiFanList[m_nStandard];
    const int first = IsCyclicHorizontal(*entry) ? 2 : 0;
    // The second method when the standard lacks the first, and also when the operator chose it
    // and the standard offers it, so that the check box and the applied intervals agree.
    const bool second = !g.m_bMethod[first] || (m_nFastLoad != 0 && g.m_bMethod[first + 1]);
    if (IsWindow()) {
        // With one method on offer there is nothing to choose, so the box is locked and shows the
        // method that applies.
        GetDlgItem(1623)->EnableWindow(g.m_bMethod[first] && g.m_bMethod[first + 1]);
        CheckDlgButton(1623, second ? BST_CHECKED : BST_UNCHECKED);
    }
    ApplyStandard(*entry, m_nStandard, second, false);
}

// Makes one method of a standard the scheme's own. The last standard of the list is the custom
// one: its intervals aren't copied, so the scheme keeps the values it has. m_nFastLoad is set even
// when the index is out of range. With bQuiet, or without a window, the data changes and the
// fields don't.
void CDataSetDlg::ApplyStandard(const CExp& entry, int nIndex, bool bSecond, bool bQuiet) {
    m_nFastLoad = bSecond ? 1 : 0;
    const int count = int(entry.m_GuiFanList.size());
    if (nIndex < 0 || nIndex >= count)
        return;
    const bool cyclic = IsCyclicHorizontal(entry);
    // A cyclic test with the second method gives 2 + 1 = 3 and five single cycles; with the first
    // it gives 2 and one cycle.
    const int method = (cyclic ? 2 : 0) + (bSecond ? 1 : 0);
    const bool custom = nIndex == count - 1;
    const CExpGuiFan& g = entry.m_GuiFanList[nIndex];
    if (!custom) {
        TakeMethod(g.m_Method[method]);
        if (cyclic)
            m_iSingleCycle = method == 3 ? 5 : 1;
    }
    if (bQuiet || !IsWindow())
        return;
    if (custom)
        UpdateCustomLevels(0);
    else
        ShowMethodValues();
    // The custom standard by its code in either language: a one-decimal document names it
    // "自定义" also in the English interface.
    EnableSchemeEdits(catalogue::IsCustomCode(g.m_strCode), bSecond);
}

namespace {
// The values of a loading method, named alike in a standard's method and in the dialog.
template <class To, class From> void CopyMethodValues(To& to, const From& from) {
    // One list of values serves both directions, TakeMethod and MethodValues. A value added here
    // is both taken from a standard and given back, provided the two types name it alike.
    for (int i = 0; i < 9; ++i) {
        to.m_nLoadTime[i] = from.m_nLoadTime[i];
        to.m_nUnloadTime[i] = from.m_nUnloadTime[i];
    }
    to.m_fStopSubside = from.m_fStopSubside;
    to.m_nDecideTime = from.m_nDecideTime;
    to.m_nDecideShiJian = from.m_nDecideShiJian;
    to.m_nPerUnloadTime = from.m_nPerUnloadTime;
    to.m_nLastTime = from.m_nLastTime;
    to.m_nMaintainTime = from.m_nMaintainTime;
}
} // namespace

void CDataSetDlg::TakeMethod(const CExpLoadMethod& m) {
    CopyMethodValues(*this, m);
}

CExpLoadMethod CDataSetDlg::MethodValues() const {
    CExpLoadMethod m;
    CopyMethodValues(m, *this);
    return m;
}

// Writes the method's edits one by one rather than through UpdateData, which would rewrite the
// load texts as well. Edit 1617 gets a fixed text; OnInitDialog hides it.
void CDataSetDlg::ShowMethodValues() {
    for (int i = 0; i < 9; ++i)
        SetDlgItemInt(1574 + i, m_nLoadTime[i]);
    for (int i = 0; i < 9; ++i)
        SetDlgItemInt(1583 + i, m_nUnloadTime[i]);
    SetDlgItemText(1617, QStringLiteral("2"));
    SetDlgItemText(1600, QString::asprintf("%.2f", double(m_fStopSubside)));
    SetDlgItemInt(1599, m_nDecideTime);
    SetDlgItemInt(1592, m_nPerUnloadTime);
    SetDlgItemInt(1593, m_nLastTime);
    SetDlgItemInt(1598, m_nMaintainTime);
}

void CDataSetDlg::EnableSchemeEdits(bool bCustom, bool bSecond) {
    if (!IsWindow())
        return;
    // A cyclic horizontal test turns the custom choice down and leaves before the enabling below,
    // so the edits keep their present state.
    const CExp* entry = CurrentEntry();
    if (bCustom && entry && IsCyclicHorizontal(*entry)) {
        GetDlgItem(1604)->SetCurSel(0);
        // The cyclic method has no custom scheme: the choice goes back to the first standard.
        m_nStandard = 0;
        m_bCustomStandard = 0;
        platform::MessageBox(GetSafeHwnd(), QString::fromUtf8("不允许自定义设置!"), QString(), MB_OK);
        return;
    }
    for (int id = 1574; id <= 1593; ++id)
        GetDlgItem(id)->EnableWindow(bCustom);
    // The maintaining time belongs to the second method, the stability count and limit to the
    // first. Under the custom standard just the edits of the method in use open; under a fixed
    // standard these three stay locked.
    GetDlgItem(1598)->EnableWindow(bCustom && bSecond);
    GetDlgItem(1599)->EnableWindow(bCustom && !bSecond);
    GetDlgItem(1600)->EnableWindow(bCustom && !bSecond);
}

void CDataSetDlg::OnSelchangeStandard() {
    CExp* entry = CurrentEntry();
    if (!entry || !IsWindow())
        return;
    m_nStandard = GetDlgItem(1604)->GetCurSel();
    const int count = int(entry->m_GuiFanList.size());
    if (m_nStandard < 0 || m_nStandard >= count)
        m_nStandard = 0;
    const int first = IsCyclicHorizontal(*entry) ? 2 : 0;
    if (count > 0) {
        const CExpGuiFan& g = entry->m_GuiFanList[m_nStandard];
        // A standard that offers neither method for this kind of test can't be applied, so the
        // choice falls back to the first one.
        if (!g.m_bMethod[first] && !g.m_bMethod[first + 1])
            m_nStandard = 0;
    }
    GetDlgItem(1604)->SetCurSel(m_nStandard);
    // The choice is also kept in the document's entry for this test type.
    entry->m_nStandard = m_nStandard;
    m_bCustomStandard = m_nStandard + 1 == GetDlgItem(1604)->GetCount() ? 1 : 0;
    if (count > 0) {
        // A new standard starts with its first method if it has one, whatever the box said before;
        // the second is used just when the first is missing.
        const bool lacksFirst = !entry->m_GuiFanList[m_nStandard].m_bMethod[first];
        CheckDlgButton(1623, lacksFirst ? BST_CHECKED : BST_UNCHECKED);
        ApplyStandard(*entry, m_nStandard, lacksFirst, false);
    }
    // ApplyStandard has just set m_nFastLoad, so with the same test method this arrives at the
    // same method again. It also loads the first standard's values when EnableSchemeEdits has
    // refused a custom choice and put m_nStandard back to 0.
    SetTestInfo(m_pInitSetDlg, m_pInitSetDlg ? m_pInitSetDlg->m_nTestMethod : m_nTestMethod);
}

void CDataSetDlg::OnFastLoad() {
    m_nFastLoad = IsDlgButtonChecked(1623) == BST_CHECKED ? 1 : 0;
    if (const CExp* entry = CurrentEntry())
        ApplyStandard(*entry, m_nStandard, m_nFastLoad != 0, false);
}

// Keeps the document's custom standard in step with the edits. Nothing happens unless the last
// entry, the custom one, is chosen, so typing can't alter a fixed standard. The fields are read
// first because MethodValues collects the members, not the texts.
void CDataSetDlg::SyncCustomStandard() {
    CExp* entry = CurrentEntry();
    if (!entry || m_nStandard + 1 != int(entry->m_GuiFanList.size()))
        return;
    UpdateCustomLevels(1);
    entry->m_GuiFanList[m_nStandard].m_Method[0] = MethodValues();
}

// ---- Field checks and defaults ----

void CDataSetDlg::FillEmptyFields() {
    // Fills only edits that are blank after trimming. CheckPage calls this before it reads the
    // texts, since a blank load would be read as -1. The load texts are numbers in the dialog's
    // unit.
    if (!IsWindow())
        return;
    static const char* const loadTimes[9] = {"5", "10", "15", "15", "15", "30", "30", "30", "30"};
    static const char* const unloadTimes[9] = {"15", "15", "30", "30", "30", "30", "30", "30", "30"};
    auto fill = [this](int id, const char* text) {
        if (GetDlgItemText(id).trimmed().isEmpty())
            SetDlgItemText(id, QString::fromUtf8(text));
    };
    fill(1601, "1");
    fill(1598, "60");
    fill(1599, "2");
    fill(1600, "0.01");
    fill(1595, "1000");
    fill(1597, "100");
    fill(1596, "200");
    for (int i = 0; i < 9; ++i)
        fill(1574 + i, loadTimes[i]);
    for (int i = 0; i < 9; ++i)
        fill(1583 + i, unloadTimes[i]);
    fill(1592, "60");
    fill(1593, "180");
    fill(1594, "5");
}

// Tests one entry before TouchEdit puts it into its field; an empty strValue means the field's
// present text is tested. Some accepted values are also stored at once, such as the level counts
// and the first load. strMessage is written only on refusal, in the interface language.
bool CDataSetDlg::CheckKeypadValue(int nCtrlId, std::string& strMessage, const std::string& strValue) {
    std::string text = strValue;
    if (text.empty() && IsWindow())
        text = GetDlgItemText(nCtrlId).toStdString();
    const double value = platform::text::LeadingDouble(text);
    auto refuse = [&](const char* zh, const char* en) {
        strMessage = setupui::Text(zh, en);
        return false;
    };
    const std::string maxText = IsWindow() ? GetDlgItemText(1595).toStdString() : m_strMaxLoad;
    switch (nCtrlId) {
    case 1592:
        if (value > 500)
            return refuse("卸载每级时间太长，请重新输入！",
                          "Unloading time pre level is too long,please re-enter！");
        break;
    case 1593:
        if (value > 500)
            return refuse("卸载末级时间太长，请重新输入！",
                          "Unloading time of last level is too long,please re-enter！");
        break;
    case 1594:
        if (value > 30)
            return refuse("卸载分级太多，请重新输入！", "Unloading level is too much,please re-enter！");
        // A count of 0 passes the check without replacing the stored one.
        if (value > 0)
            m_nUnloadGread = int(value);
        break;
    case 1595:
        if (value < 10)
            return refuse("最大荷载值必须要大于或等于10，请重新输入",
                          "The maximum load must not be less than 10,please re-enter");
        m_fMaxLoad = static_cast<float>(value);
        break;
    case 1596:
    case 1597:
        if (value == 0)
            return refuse("输入不能为0，请重新输入！", "Input cannot be 0,please re-enter！");
        // Equality is refused as well: with a maximum of 1000, an entry of 1000 fails and 999
        // passes.
        if (value >= double(platform::text::LeadingInt(maxText)))
            return refuse("输入的值不能大于最大荷载值，请重新输入！",
                          "The input value cannot be more than maximum load，please re-enter！");
        if (nCtrlId == 1596)
            m_fFirstLoad = static_cast<float>(value);
        break;
    case 1598:
        if (IntervalsToReach(int(value)) >= 20) {
            // The field itself is set to 1 on refusal. TouchEdit doesn't write a refused value, so
            // this 1 stays in place.
            if (IsWindow())
                SetDlgItemText(1598, QStringLiteral("1"));
            return refuse("维荷时间输入过大，请重新输入！",
                          "The input Load-maintaining Time is too large,please re-enter！");
        }
        break;
    case 1599:
        if (value > 15 || value < 0)
            return refuse("判稳次数设置过大，请重新输入！",
                          "Number of stability Judging is too large, please re-enter！");
        break;
    case 1605:
        if (value > 30)
            return refuse("加载分级太多，请重新输入！", "Loading level is too much,please re-enter！");
        if (value > 0)
            m_nLoadGread = int(value);
        break;
    default:
        break;
    }
    return true;
}

void CDataSetDlg::OnKillfocusUnloadLevels() {
    // In touch mode the entry has been through CheckKeypadValue already, so the texts are just
    // written again.
    if (setupui::SoftKeyboard()) {
        UpdateCustomLevels(0);
        return;
    }
    const int v = int(platform::text::LeadingInt(GetDlgItemText(1594).toStdString()));
    if (v == 0) {
        RefuseEntry(1594, "输入不能为0，请重新输入！", "Input cannot be 0,please re-enter！",
                    MB_ICONEXCLAMATION);
        return;
    }
    if (v > 30) {
        Box("卸载分级太多，请重新输入！", "Unloading level is too much,please re-enter！",
            MB_ICONINFORMATION);
        return;
    }
    if (v > 0)
        m_nUnloadGread = v;
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnKillfocusLoadLevels() {
    if (setupui::SoftKeyboard()) {
        UpdateCustomLevels(0);
        return;
    }
    const int v = int(platform::text::LeadingInt(GetDlgItemText(1605).toStdString()));
    if (v < 1) {
        RefuseEntry(1605, "输入不能不大于0，请重新输入！", "Input cannot be less than 0,please re-enter！",
                    MB_ICONEXCLAMATION);
        return;
    }
    // The same limit of 100 applies in OnChangeSingleLoad and in CheckPage.
    if (v > 100) {
        Box("加载分级太多(不大于100)，请重新输入！",
            "Loading level is too much(less than 100),please re-enter！", MB_ICONINFORMATION);
        return;
    }
    m_nLoadGread = v;
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnKillfocusMaintainTime() {
    if (setupui::SoftKeyboard())
        return;
    const int t = int(platform::text::LeadingInt(GetDlgItemText(1598).toStdString()));
    if (t == 0) {
        RefuseEntry(1598, "输入不能为0或者空，请重新输入！", "Input cannot be 0 or blank,please re-enter！",
                    MB_ICONEXCLAMATION);
        return;
    }
    // The same limit as in CheckKeypadValue, applied here to entries from a real keyboard.
    if (IntervalsToReach(t) >= 20) {
        RefuseEntry(1598, "维荷时间输入过大，请重新输入！",
                    "The input Load-maintaining Time is too large,please re-enter！", MB_ICONINFORMATION);
    }
}

void CDataSetDlg::OnChangeSingleCycle() {
    StrToInt(GetDlgItemText(1611).toStdString(), m_iSingleCycle);
}

void CDataSetDlg::OnChangeMultiCycle() {
    StrToInt(GetDlgItemText(1613).toStdString(), m_iMultiCycle);
    if (CDlgItem* sb = GetDlgItem(1614)) {
        // Scroll positions count from 0, so 5 cycles give the range 0..4, and a count of 0 gives
        // 0..0 instead of a negative end. A position beyond the new end is pulled back to it.
        const int top = std::max(0, m_iMultiCycle - 1);
        sb->SetScrollRange(0, top);
        if (sb->GetScrollPos() > top)
            sb->SetScrollPos(top);
    }
    ShowCycle();
}

void CDataSetDlg::ShowCycle() {
    // Without the scroll bar the last stored position is used. Position 0 is labelled as cycle 1.
    const int pos = GetDlgItem(1614) ? GetDlgItem(1614)->GetScrollPos() : m_nScrollPos;
    SetDlgItemText(1327, QString::fromUtf8("第%1循环").arg(pos + 1));
    OnChangeLoadLevels();
    UpdateCustomLevels(0);
}

void CDataSetDlg::OnVScroll(int sbCode, int pos, CDlgItem* scrollBar) {
    if (scrollBar && scrollBar->GetDlgCtrlID() == 1614) {
        int lo = 0, hi = 0;
        scrollBar->GetScrollRange(lo, hi);
        int cur = scrollBar->GetScrollPos();
        switch (sbCode) {
        case SB_LINEUP:
            cur = std::max(lo, cur - 1);
            // The texts are read into the members first, because ShowCycle at the end writes the
            // members back over the fields.
            UpdateCustomLevels(1);
            break;
        case SB_LINEDOWN:
            cur = std::min(hi - lo, cur + 1);
            UpdateCustomLevels(1);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            cur = pos;
            break;
        case SB_TOP:
            cur = lo;
            break;
        case SB_BOTTOM:
            cur = hi;
            break;
        default:
            break;
        }
        // A scroll bar doesn't keep a new position by itself; the handler has to set it.
        // m_nScrollPos follows so that the data exchange and ShowCycle see the same place.
        scrollBar->SetScrollPos(cur);
        m_nScrollPos = cur;
    }
    ShowCycle();
}

// ---- Dialog ----

bool CDataSetDlg::OnInitDialog() {
    CDialogExt::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    setupui::TranslateDialog(this, IDD_WIZARD);
    GetDlgItem(1598)->EnableWindow(m_nFastLoad != 0);
    GetDlgItem(1599)->EnableWindow(m_nFastLoad == 0);
    GetDlgItem(1600)->EnableWindow(m_nFastLoad == 0);
    // The standalone dialog opened without a page borrows the document's own. This has to precede
    // SetLoadLabels, which needs CurrentEntry for the caption of box 1623.
    if (m_nIDD == IDD && !m_pInitSetDlg && m_pDoc)
        m_pInitSetDlg = &m_pDoc->m_InitSetDlg;
    SetLoadLabels();
    GetDlgItem(1617)->ShowWindow(false);
    if (m_pDoc && m_pDoc->m_bLiveTest) {
        // A live test that isn't a manual record gets both check boxes switched on. For a manual
        // one, an AD limit of 0 means none has been set, and the conversion's default span is put
        // in.
        if (!m_pDoc->m_bManualRecordDoc) {
            m_CheckTime = 1;
            m_CheckP = 1;
            UpdateCustomLevels(0);
        } else if (m_nADH == 0) {
            m_nADH = 3716;
            m_nADL = 456;
        }
    }
    // Records the state at opening. It comes after the live-test block, so switches forced there
    // count as the starting state.
    m_nNoStressAtInit = m_nNoStress;
    m_CheckPAtInit = m_CheckP;
    m_CheckTimeAtInit = m_CheckTime;
    m_nSendTypeAtInit = setupui::SendType(sendType);
    m_bConversionMoved = false;

    const bool wizard = m_nIDD == IDD_WIZARD;
    // The scheme of an existing test keeps the reading intervals and stability values it was
    // run with: binding the standard below copies the standard's method into the scheme, which
    // the user asks for by choosing a standard or the method, not by opening the dialog. A
    // scheme without intervals takes the standard's.
    const CExpLoadMethod kept = MethodValues();
    const bool composite = m_pInitSetDlg && m_pInitSetDlg->m_nExpType == 4;
    // The load series is rebuilt by the plan's grading mode, as the grading box does, so that a
    // plan of increasing levels reopens as it was saved.
    if (wizard && m_nInitCount == 1) {
        m_nInitCount = 2;
        if (!m_bCustomLoad) {
            ResetPlan(composite);
            RebuildLoadSeries();
        }
    } else if (!wizard || m_nInitCount == 0) {
        m_nInitCount = 1;
        if (!m_bCustomLoad) {
            if (wizard)
                ResetPlan(composite);
            else if (m_nLoadMode != 0 && LevelsFollowIncreasingRule())
                m_nLoadMode = 0; // the levels of a test read from its file keep their rule
            RebuildLoadSeries();
            BuildUnloadSeries();
        }
    }
    UpdateCustomLevels(0);

    // Standard list of the test type.
    CDlgItem* combo = GetDlgItem(1604);
    combo->ResetContent();
    if (m_pDoc && m_pInitSetDlg && m_pInitSetDlg->m_nExpType >= int(m_pDoc->m_ExpList.size()))
        m_pInitSetDlg->m_nExpType = 0;
    CExp* entry = CurrentEntry();
    if (entry) {
        for (const CExpGuiFan& g : entry->m_GuiFanList)
            combo->InsertString(-1, QString::fromStdString(g.m_strCode));
        const int count = int(entry->m_GuiFanList.size());
        // An index beyond the list goes to the last entry, the custom standard, and to -1 when the
        // list is empty. SetTestInfo further down would send such an index to 0, so the order
        // decides which standard is chosen.
        if (m_nStandard >= count)
            m_nStandard = count - 1;
        combo->SetCurSel(m_nStandard);
        if (m_nStandard >= 0 && count > 0) {
            const CExpGuiFan& g = entry->m_GuiFanList[m_nStandard];
            const int first = IsCyclicHorizontal(*entry) ? 2 : 0;
            GetDlgItem(1623)->EnableWindow(g.m_bMethod[first] && g.m_bMethod[first + 1]);
            const bool second = !g.m_bMethod[first] || (m_nFastLoad != 0 && g.m_bMethod[first + 1]);
            ApplyStandard(*entry, m_nStandard, second, false);
        }
    }

    for (int id = 1544; id <= 1573; ++id)
        GetDlgItem(id)->EnableWindow(m_bCustomLoad != 0);
    for (int id : {1595, 1596, 1597})
        GetDlgItem(id)->EnableWindow(m_bCustomLoad == 0);
    CDlgItem* mode = GetDlgItem(1339);
    mode->ResetContent();
    const bool en = setupui::IsEnglish();
    // The order of these two entries is their meaning: position 0 is stored in m_nLoadMode as
    // increasing, 1 as average.
    mode->InsertString(-1, QString::fromUtf8(en ? "Increasing levels" : "递加分级"));
    mode->InsertString(-1, QString::fromUtf8(en ? "Average levels" : "平均分级"));
    mode->SetCurSel(m_nLoadMode);
    mode->EnableWindow(m_bCustomLoad == 0);
    GetDlgItem(1597)->EnableWindow(m_bCustomLoad == 0 && m_nLoadMode != 0);
    CDlgItem* sb = GetDlgItem(1614);
    sb->SetScrollRange(0, 100);
    sb->SetScrollPos(1);
    sb->ShowWindow(false);

    SetTestInfo(m_pInitSetDlg, m_pInitSetDlg ? m_pInitSetDlg->m_nTestMethod : m_nTestMethod);
    const auto anyInterval = [](const int32_t(&minutes)[9]) {
        return std::any_of(std::begin(minutes), std::end(minutes), [](int32_t v) { return v > 0; });
    };
    // Comes last because both ApplyStandard and SetTestInfo copy the standard's method over the
    // scheme. If none of the nine load intervals is above 0, the scheme had none of its own and
    // the standard's stay.
    if (!wizard && anyInterval(kept.m_nLoadTime)) {
        TakeMethod(kept);
        ShowMethodValues();
    }
    return true;
}

void CDataSetDlg::OnConversion() {
    // A negative AD limit counts as unset and brings in the default span, the same one
    // CConversionDlg starts with.
    if (m_nADH < 0 || m_nADL < 0) {
        m_nADH = 3716;
        m_nADL = 456;
    }
    const float keptA = m_ConversionDlg.m_fA;
    const float keptB = m_ConversionDlg.m_fB;
    // The conversion works on its own copy of the AD limits, handed over before it opens and taken
    // back after OK. Cancelling leaves this dialog's limits and coefficient as they were.
    m_ConversionDlg.m_nADH = m_nADH;
    m_ConversionDlg.m_nADL = m_nADL;
    if (m_ConversionDlg.DoModal() != IDOK)
        return;
    m_nADH = m_ConversionDlg.m_nADH;
    m_nADL = m_ConversionDlg.m_nADL;
    PressureCoefficient(m_ConversionDlg, m_nADH, m_nADL, m_fPressureCoef);
    // Differences below 0.000001 count as no change, so going from 0.01 to 0.0100004 doesn't count
    // as a move while 0.01 to 0.0101 does. The flag is raised just for the standalone dialog with
    // a document.
    const bool moved = std::fabs(double(m_ConversionDlg.m_fA) - keptA) >= 1e-6 ||
                       std::fabs(double(m_ConversionDlg.m_fB) - keptB) >= 1e-6;
    if (moved && m_nIDD == IDD && m_pDoc)
        m_bConversionMoved = true;
    UpdateCustomLevels(0);
}

// Validates the wizard page and gathers its values. Blank fields are filled first and the texts
// read next, so that the checks below work on the members. The first failing check shows its
// message and ends the test.
bool CDataSetDlg::CheckPage() {
    FillEmptyFields();
    UpdateCustomLevels(1);
    if (m_fMaxLoad > 200000.0f) {
        Box("最大荷载值大于200000kN，请重新设定！", "The maximum load is more than 200000kN, please reset！",
            MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_bCustomLoad) {
        // Whole steps are counted, so 20050 / 200 = 100.25 passes as 100 and 20200 / 200 = 101 is
        // refused. A step of 0 counts as no levels, which avoids the division.
        const float levels = m_fSingleLoad != 0.0f ? std::floor(m_fMaxLoad / m_fSingleLoad) : 0.0f;
        if (levels > 100) {
            Box("加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！",
                " Loading level is too much,please re-enter maximum load、first level load or single level "
                "loading！",
                MB_ICONINFORMATION);
            return false;
        }
        if (m_nUnloadGread > 50) {
            Box("卸载分级太多，请重新输入！", "Unloading level is too much,please re-enter！",
                MB_ICONINFORMATION);
            return false;
        }
    }
    if (m_nLastTime > 500) {
        Box("卸载末级时间太长，请重新输入！", "Unloading time of last level is too long,please re-enter！",
            MB_ICONINFORMATION);
        return false;
    }
    if (m_nPerUnloadTime > 500) {
        Box("卸载每级时间太长，请重新输入！", "Unloading time pre level is too long,please re-enter！",
            MB_ICONINFORMATION);
        return false;
    }
    if (m_nDecideTime > 15 || m_nDecideTime < 0) {
        Box("判稳次数设置过大，请重新输入！", " Number of stability Judging is too large, please re-enter！",
            MB_ICONINFORMATION);
        return false;
    }
    // The index is -1 when the test type has an empty standard list.
    if (m_nStandard < 0) {
        Box("请选择一个规范！", "Please select a standard！", MB_ICONINFORMATION);
        return false;
    }
    // Finds the lowest unload level up to the first unused place: 1100, 880, 660, 440, 220 gives
    // 220. Without unload levels the result stays -1. The small negative bound lets a 0 with
    // rounding noise still count as a level.
    m_fMinUnloadLoad = -1.0f;
    for (int i = 0; i < 10; ++i) {
        if (m_fCustomUnload[i] < -0.00001f)
            break;
        if (i == 0 || m_fCustomUnload[i] < m_fMinUnloadLoad)
            m_fMinUnloadLoad = m_fCustomUnload[i];
    }
    return true;
}

// Finds the lowest unload level from the present values, without the page checks. The search
// starts from the first place, so an empty series gives its -1 marker. A later level that equals
// the lowest within 0.00005 replaces it.
void CDataSetDlg::UpdateMinUnloadLoad() {
    float lowest = m_fCustomUnload[0];
    for (float v : m_fCustomUnload) {
        if (v < -0.00001f)
            break;
        if (v < lowest + 0.00005f)
            lowest = v;
    }
    m_fMinUnloadLoad = lowest;
}

void CDataSetDlg::OnOK() {
    // Returning without the base call keeps the page open when a check fails. The standalone
    // dialog closes without these checks.
    if (m_nIDD == IDD_WIZARD && !CheckPage())
        return;
    CDialogExt::OnOK();
}

bool CDataSetDlg::PreTranslateMessage(MSG* pMsg) {
    if (setupkeys::FilterNumberKey(*this, *pMsg, setupkeys::DecimalPoint::First))
        return true;
    return CDialogExt::PreTranslateMessage(pMsg);
}

// Fits the plan's first load and step to custom levels typed in the wizard. The texts are read
// first and written back last, so levels dropped here also vanish from their edits.
void CDataSetDlg::DeriveFromCustomLoads() {
    UpdateCustomLevels(1);
    // The series ends at its first gap: 200, 300, blank, 500 keeps two levels and drops the 500.
    bool empty = false;
    for (float& v : m_fCustomLoad) {
        if (empty)
            v = -1.0f;
        else if (v < 0)
            empty = true;
    }
    if (m_fCustomLoad[0] >= 0)
        m_fFirstLoad = m_fCustomLoad[0];
    int last = -1;
    for (int i = 0; i < 20 && m_fCustomLoad[i] >= 0; ++i)
        last = i;
    // Two levels give the step directly. With more, the first difference is taken when the last
    // one matches it within 0.001: 200, 300, 400 gives 100, while 200, 300, 500 leaves the step as
    // it was. Differences in between aren't compared.
    if (last >= 1) {
        const float candidate = m_fCustomLoad[1] - m_fCustomLoad[0];
        const float lastDiff = m_fCustomLoad[last] - m_fCustomLoad[last - 1];
        if (last == 1 || std::fabs(lastDiff - candidate) <= 0.001f)
            m_fSingleLoad = candidate;
    }
    UpdateCustomLevels(0);
}

// Applies the first-gap rule to the unload levels: 880, 660, blank, 220 loses the 220. No plan
// value is derived from them here.
void CDataSetDlg::TidyCustomUnloads() {
    UpdateCustomLevels(1);
    bool empty = false;
    for (float& v : m_fCustomUnload) {
        if (empty || v < 0) {
            empty = true;
            v = -1.0f;
        }
    }
    UpdateCustomLevels(0);
}

bool CDataSetDlg::TouchEdit(int id) {
    // The edit gives up the focus before the keypad opens, because its getting the focus is what
    // led here.
    SetFocus();
    const auto value = setupui::RunNumPad(this, id);
    if (!value)
        return true;
    const std::string text = value->toStdString();
    if (platform::text::LeadingInt(text) <= -1) {
        Box("输入的值不能为负数！", "The input value cannot be negative！", MB_ICONSTOP);
        return true;
    }
    // The eighteen interval edits take any entry but "0"; the other edits go through
    // CheckKeypadValue.
    if (id >= 1574 && id <= 1591) {
        if (text == "0")
            Box("输入不能为零！", "The input cannot be zero！", MB_ICONEXCLAMATION);
        else
            SetDlgItemText(id, *value);
        return true;
    }
    std::string message;
    // Checked before it is written, so a refused entry leaves the field as it was, apart from
    // 1598, which the check sets to 1.
    if (CheckKeypadValue(id, message, text)) {
        SetDlgItemText(id, *value);
    } else {
        // The message is already in the interface language, so it serves as both texts.
        setupui::Warn(this, message.c_str(), message.c_str(), MB_ICONEXCLAMATION);
    }
    return true;
}

void CDataSetDlg::TouchStandard() {
    CExp* entry = CurrentEntry();
    SetFocus();
    if (!entry)
        return;
    QStringList items;
    // The popup offers at most the first ten standards of the list.
    for (int i = 0; i < int(entry->m_GuiFanList.size()) && i < 10; ++i)
        items << QString::fromStdString(entry->m_GuiFanList[i].m_strCode);
    const auto choice = setupui::RunChoice(this, 1604, items,
                                           QString::fromUtf8(setupui::Text("规范类型", "Type of standard")));
    if (!choice || choice->isEmpty())
        return;
    CDlgItem* combo = GetDlgItem(1604);
    const int index = combo->FindStringExact(-1, *choice);
    combo->SetCurSel(index >= 0 ? index : 0);
    // Selecting an entry from code sends no selection message, so the handler is called directly.
    OnSelchangeStandard();
}

bool CDataSetDlg::OnCommand(int id, int code) {
    // Touch mode acts when a control gets the focus. With a real keyboard the custom levels are
    // tidied when their edit is left, and only on the wizard page. The base class sees the command
    // in either case, so the mapped handlers still run.
    if (setupui::SoftKeyboard()) {
        if (id == 1604 && code == CBN_SETFOCUS) {
            TouchStandard();
        } else if (code == EN_SETFOCUS) {
            TouchEdit(id);
        }
    } else if (m_nIDD == IDD_WIZARD && m_bCustomLoad && code == EN_KILLFOCUS) {
        if (id >= 1544 && id <= 1563)
            DeriveFromCustomLoads();
        else if (id >= 1564 && id <= 1573)
            TidyCustomUnloads();
    }
    return CDialogExt::OnCommand(id, code);
}

