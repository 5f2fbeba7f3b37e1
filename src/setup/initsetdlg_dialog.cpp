// The test-information dialog (document form 132, wizard page 142) and the self-balanced
// supplement (204): opening, type change, number-field check, field handlers and confirm.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "platform/ui/dataexchange.h"
#include "record/mathoperation.h"
#include "setup/initsetadd.h"
#include "setup/initsetdlg.h"
#include "setup/setupui.h"

#include <QStringList>
#include <cmath>

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Plate layouts: composite foundation to rock foundation.
bool IsPlateLayout(int type, bool oneDecimal) {
    // The type lists of the two modes differ in length, so a position has a meaning only together
    // with the mode: position 8 is the horizontal test in a one-decimal document and a plate test
    // otherwise.
    return oneDecimal ? (type >= 4 && type <= 7) : (type >= 4 && type <= 9);
}

bool IsHorizontalType(int type, bool oneDecimal) {
    return type == (oneDecimal ? 8 : 10);
}

} // namespace

// A dialog without a document counts as not one-decimal.
bool CInitSetDlg::OneDecimalDoc() const {
    return m_pDoc && m_pDoc->m_nVZ6Mode != 0;
}

// Runs in both directions: window to members when m_bSaveAndValidate is set, members to window
// otherwise. The diameter 1012, the plate shape 1244 and the test method 1609 are not exchanged
// here; their own handlers carry them, so UpdateData leaves those members alone.
void CInitSetDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1018, m_fCarryCapacity);
    DDX_Text(pDX, 1000, m_strProjectName);
    DDX_Text(pDX, 1001, m_strPileNo);
    DDX_Text(pDX, 1014, m_strJackNum);
    DDX_Text(pDX, 1015, m_strDisplaceSensorNum);
    DDX_Text(pDX, 1016, m_strStressSensorNum);
    DDX_Text(pDX, 1017, m_strTestCompany);
    DDX_Text(pDX, 1013, m_fBoardArea);
    DDX_Text(pDX, 1215, m_fPegLength);
    // The combo exchange works on a QString while the members are std::string, so the value passes
    // through a local and is stored back in either direction.
    QString type = QString::fromStdString(m_strComboExpType);
    DDX_CBString(pDX, 1005, type);
    m_strComboExpType = type.toStdString();
    QString id = QString::fromStdString(m_strDeviceId), ip = QString::fromStdString(m_strDeviceIp);
    DDX_CBString(pDX, 1163, id);
    DDX_CBString(pDX, 1010, ip);
    m_strDeviceId = id.toStdString();
    m_strDeviceIp = ip.toStdString();
    DDX_CBIndex(pDX, 1007, m_nKp);
    DDX_Text(pDX, 1358, m_strDeviceNum);
    // The picker shows the test date as "YYYY-MM-DD"; the time of day of the test stays as it was.
    if (pDX->m_bSaveAndValidate) {
        // ParseDate gives -1 for a text that is not a date, and m_Time then keeps its old value
        // without a message; DateReadable is what tells the operator.
        const double date = ParseDate(GetDlgItemText(1006).toStdString());
        if (date > 0) {
            // A stored 45322.75 with the next day picked becomes 45323.75. A test without a date
            // yet starts at midnight.
            const double timeOfDay = m_Time > 0 ? m_Time - std::floor(m_Time) : 0.0;
            m_Time = std::floor(date) + timeOfDay;
        }
    } else {
        SetDlgItemText(1006, QString::fromStdString(platform::OleDateTime(m_Time).Format("%Y-%m-%d")));
    }
}

bool CInitSetDlg::OnInitDialog() {
    // 1. No date yet: today.
    if (m_Time <= 0)
        m_Time = NowAsOleDate();
    m_bMethodRowInserted = false; // a new window has every row in its template place
    m_rcBeforeMethodRow.clear();
    CDialog::OnInitDialog();
    // One class serves both templates, so the texts of both form ids are applied.
    setupui::TranslateDialog(this, IDD);
    setupui::TranslateDialog(this, IDD_WIZARD);
    // 3.
    GetDlgItem(1163)->ShowWindow(false);
    // 4. Without a document: the template's first document.
    if (!m_pDoc)
        m_pDoc = setupui::FirstDocument();
    SetDlgItemText(1358, QString::fromStdString(m_strDeviceNum));
    // 5. Type names of the document's catalogue.
    CDlgItem* types = GetDlgItem(1005);
    types->ResetContent();
    if (m_pDoc)
        for (const std::string& name : m_pDoc->m_ExpTypeNames)
            types->AddString(QString::fromStdString(name));
    // The stored type name decides the position, and the stored index is replaced by it. The first
    // entry that begins with the name wins; an empty or unknown name selects position 0.
    int position = 0;
    for (int i = 0; i < types->GetCount(); ++i)
        if (!m_strComboExpType.empty() &&
            types->GetLBText(i).startsWith(QString::fromStdString(m_strComboExpType))) {
            position = i;
            break;
        }
    types->SetCurSel(position);
    m_nExpType = position;
    // 6.
    SetDlgItemText(1012, QString::fromStdString(platform::text::Format("%.2f", double(m_fPegPathway))));
    // An area of 0 would be refused by CheckNumberFields with a message, so it is replaced before
    // the field is filled.
    if (m_fBoardArea == 0.0f)
        m_fBoardArea = 1.0f;
    // 7.
    CDlgItem* shapes = GetDlgItem(1244);
    shapes->ResetContent();
    // named arrays: the array behind a braced list in a conditional ends with that expression
    static const char* const kShapesEnglish[] = {"square", "circular", "Other plate shapes"};
    static const char* const kShapesChinese[] = {"方形", "圆形", "其它板形"};
    for (const char* s : setupui::IsEnglish() ? kShapesEnglish : kShapesChinese)
        shapes->AddString(Q(s));
    // 9. One-decimal documents keep the shape in the diameter value.
    if (OneDecimalDoc()) {
        m_nPlateShape = 0;
        // The two differences together test that the diameter value lies within 0.00001 of the
        // code. A value of 1 means circular and 2 another shape; a real diameter such as 300
        // matches neither and leaves 0, square.
        for (int code = 1; code <= 2; ++code)
            if (m_fPegPathway - code < 0.00001f && code - m_fPegPathway < 0.00001f)
                m_nPlateShape = code;
    }
    shapes->SetCurSel(m_nPlateShape);
    // 8.
    CDlgItem* units = GetDlgItem(1007);
    units->ResetContent();
    units->AddString("kN");
    units->AddString("kPa");
    units->SetCurSel(m_nKp);
    // With the capacity in kN the plate area is held at 1, as UpdateTypeControls does after a type
    // change.
    if (m_nKp == 0)
        m_fBoardArea = 1.0f;
    // 10-13. The test-method row is filled before the number-field check of step 13 reads the
    // method back from it: an empty list would turn the stored method into -1.
    UpdateData(false);
    LayoutTestMethodRow();
    // The device combos must be filled before UpdateTypeControls, which reads the window back into
    // the members. On a first opening this is how the preselected box gets into m_strDeviceId and
    // m_strDeviceIp.
    FillDeviceLists();
    UpdateTypeControls();
    // 14.
    m_nOpenExpType = m_nExpType;
    UpdateData(false);

    // The handlers are registered last, after the controls have received their opening values.
    On(1005, Notify::SelChange, [this] { OnSelchangeType(); });
    // A unit picked by hand is remembered as 1 for kN or 2 for kPa, because 0 stands for the unit
    // that follows the test type.
    On(1007, Notify::SelChange, [this] {
        UpdateData(true);
        SetUnitLabel();
        m_nUnitChoice = m_nKp + 1;
    });
    // The shape is kept twice, as index and as the code 0, 1 or 2 in the diameter value, so
    // choosing circular shows 1.00 in the diameter field. No selection counts as square.
    On(1244, Notify::SelChange, [this] {
        CheckNumberFields();
        UpdateData(true);
        m_nPlateShape = GetDlgItem(1244)->GetCurSel();
        m_fPegPathway = m_nPlateShape == 1 ? 1.0f : m_nPlateShape == 2 ? 2.0f : 0.0f;
        if (m_nPlateShape < 0)
            m_nPlateShape = 0;
        UpdateData(false);
        SetDlgItemText(1012, QString::fromStdString(platform::text::Format("%.2f", double(m_fPegPathway))));
    });
    On(1609, Notify::SelChange, [this] { m_nTestMethod = GetDlgItem(1609)->GetCurSel(); });
    // This handler is what brings a typed diameter into m_fPegPathway, since DoDataExchange skips
    // the field. A text cut to 8 characters no longer meets the length test, so a further change
    // notice does not cut again.
    On(1012, Notify::Changed, [this] {
        QString text = GetDlgItemText(1012);
        if (text.size() > 8) {
            text = text.left(8);
            SetDlgItemText(1012, text);
        }
        StrToFloat(text.toStdString(), m_fPegPathway);
    });
    On(1001, Notify::Changed, [this] { LimitText(1001, m_strPileNo, 20); });
    On(1000, Notify::Changed, [this] { LimitText(1000, m_strProjectName, 30); });
    On(1356, Notify::Clicked, [this] { m_InitSetAdd.DoModal(); });
    // Both lists are filled in the same order, so equal positions belong to the same box and
    // choosing in one moves the other.
    for (auto [id, other] : {std::pair{1163, 1010}, std::pair{1010, 1163}})
        On(id, Notify::SelChange, [this, id = id, other = other] {
            // The first read stores the chosen text; the second, after the other combo has moved,
            // stores its partner as well.
            CheckNumberFields();
            UpdateData(true);
            GetDlgItem(other)->SetCurSel(GetDlgItem(id)->GetCurSel());
            UpdateData(true);
        });
    On(1013, Notify::Changed, [this] { OnDecimalsChanged(1013, m_fBoardArea, 3); });
    On(1018, Notify::Changed, [this] { OnDecimalsChanged(1018, m_fCarryCapacity, 2); });
    On(1013, Notify::KillFocus, [this] { OnAreaKillFocus(); });
    for (int id : {1000, 1001, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1215, 1005, 1244})
        On(id, Notify::SetFocus, [this, id] { OnTouchFocus(id); });
    return true;
}

// The first opening offers the free boxes and leaves the lists enabled. Each later opening shows
// just the stored pair and locks both combos, so the test stays with its box.
void CInitSetDlg::FillDeviceLists() {
    CDlgItem* ids = GetDlgItem(1163);
    CDlgItem* addrs = GetDlgItem(1010);
    if (m_bFirstTime) {
        m_bFirstTime = 0;
        for (const setupui::FreeBox& box : setupui::FreeBoxes()) {
            // Fixed widths keep the leading zeros: device id 0x1234 is listed as 00001234 and node
            // address 10 as 0a.
            ids->AddString(QString::fromStdString(platform::text::Format("%08x", box.deviceId)));
            addrs->AddString(
                QString::fromStdString(platform::text::Format("%02x", static_cast<unsigned>(box.nodeAddr))));
        }
        // Only the selection is set here; the members follow when the window is next read.
        if (ids->GetCount() > 0)
            ids->SetCurSel(0);
        if (addrs->GetCount() > 0)
            addrs->SetCurSel(0);
        return;
    }
    ids->AddString(QString::fromStdString(m_strDeviceId));
    addrs->AddString(QString::fromStdString(m_strDeviceIp));
    // Puts the stored pair on show in the lists that have just received it.
    UpdateData(false);
    ids->EnableWindow(false);
    addrs->EnableWindow(false);
}

// Keeps a decimal field within its allowed places while it is typed in. The guard flag stops the
// handler from entering itself when it replaces the text.
void CInitSetDlg::OnDecimalsChanged(int id, float& member, int refusedDecimals) {
    if (m_bInDecimals)
        return;
    m_bInDecimals = true;
    const QString text = GetDlgItemText(id);
    const int dot = static_cast<int>(text.indexOf(QLatin1Char('.')));
    // refusedDecimals is the first count that is too many. With 3 for the area, 1.25 passes and
    // 1.255 goes back to the last accepted value; with 2 for the capacity, 120.5 passes and 120.55
    // does not.
    if (dot >= 0 && text.size() - dot - 1 >= refusedDecimals) {
        // Too many decimals: the last accepted value returns.
        SetDlgItemText(id, QString::fromStdString(platform::text::Format("%g", double(member))));
    } else {
        float value = 0.0f;
        // A text that StrToFloat rejects stays in the field while the member keeps its last value.
        if (StrToFloat(text.toStdString(), value))
            member = value;
    }
    // The length is read again because the text may just have been replaced; the caret goes to its
    // end so that typing can go on.
    const int length = static_cast<int>(GetDlgItemText(id).size());
    GetDlgItem(id)->SetSel(length, length);
    m_bInDecimals = false;
}

// Refuses an area that is not above zero and puts 1 into both member and field. CheckNumberFields
// calls it too, so the message can also appear without the field losing the focus.
void CInitSetDlg::OnAreaKillFocus() {
    float area = 0.0f;
    StrToFloat(GetDlgItemText(1013).toStdString(), area);
    if (area > 0.0f)
        return;
    setupui::Warn(
        this, "承压板面积项不大于零，请重新输入承压板面积！",
        "The area of the bearing plate is not more than zero, please re-enter the pressure plate area！",
        MB_ICONINFORMATION);
    m_fBoardArea = 1.0f;
    SetDlgItemText(1013, QString::fromStdString(platform::text::Format("%g", double(m_fBoardArea))));
}

// Enter is turned into Tab, so it moves on to the next field instead of confirming, and Escape is
// swallowed so that it does not close the form. The character filter covers length, diameter and
// area; the capacity is judged later by CapacityReadable.
bool CInitSetDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_RETURN)
            pMsg->wParam = VK_TAB;
        else if (pMsg->wParam == VK_ESCAPE)
            return true;
    } else if (pMsg->message == WM_CHAR &&
               (pMsg->ctrlId == 1215 || pMsg->ctrlId == 1012 || pMsg->ctrlId == 1013)) {
        const int c = pMsg->wParam;
        // The point and backspace pass before the length test, so a full field can still be
        // corrected.
        if (c == '.' || c == VK_BACK)
            return CDialog::PreTranslateMessage(pMsg);
        if (c < '0' || c > '9')
            return true;
        if (CDlgItem* item = GetDlgItem(pMsg->ctrlId)) {
            int start = 0, end = 0;
            item->GetSel(start, end);
            // A digit is dropped when the field already holds five characters, as 20.00 does. With
            // part of the text selected the digit replaces it, so it is let through.
            if (item->GetWindowText().trimmed().size() >= 5 && start == end)
                return true;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CInitSetDlg::OnTouchFocus(int id) {
    if (!setupui::SoftKeyboard())
        return;
    // Taking the focus off the control makes the next touch on it a new focus event, which opens
    // the popup again.
    SetFocus();
    if (id == 1005) {
        QStringList names;
        for (const std::string* label :
             {&g_strExpPileCompression, &g_strExpPileUplift, &g_strExpBoltUplift, &g_strExpSelfBalanced,
              &g_strExpComposite, &g_strExpShallowPlate, &g_strExpDeepPlate, &g_strExpInSituSoil,
              &g_strExpInSituRock, &g_strExpRockLoad, &g_strExpHorizontal})
            names << QString::fromStdString(*label);
        const auto choice = setupui::RunChoice(this, id, names, Q("实验类型"));
        if (!choice || choice->isEmpty())
            return;
        // The choice is looked up by its text, not its row, because the popup's labels need not
        // line up with the document's own type list. A label missing from that list selects
        // position 0.
        CDlgItem* types = GetDlgItem(1005);
        const int index = types->FindString(-1, *choice);
        types->SetCurSel(index >= 0 ? index : 0);
        m_nExpType = types->GetCurSel();
        OnSelchangeType();
        return;
    }
    if (id == 1244) {
        const bool english = setupui::IsEnglish();
        const QStringList shapes = english ? QStringList{"square", "circular", "Other plate shapes"}
                                           : QStringList{Q("方形"), Q("圆形"), Q("其它板形")};
        const auto choice = setupui::RunChoice(this, id, shapes, Q(setupui::Text("板型", "plate shape")));
        if (!choice || choice->isEmpty())
            return;
        // The position in the popup is also the shape code, so it goes into the diameter value as
        // 0, 1 or 2, as in the shape combo's handler.
        const int shape = static_cast<int>(shapes.indexOf(*choice));
        m_nPlateShape = shape < 0 ? 0 : shape;
        m_fPegPathway = static_cast<float>(m_nPlateShape);
        GetDlgItem(1244)->SetCurSel(m_nPlateShape);
        UpdateData(false);
        return;
    }
    struct Pad {
        int id;
        bool numeric;
        const char* chinese;
        const char* english;
    };
    // One entry per field that opens a pad: control id, numeric pad or keyboard, and the title in
    // both languages. A field that gets a touch handler in OnInitDialog needs an entry here,
    // unless it is a choice list handled above.
    static const Pad pads[] = {
        {1000, false, "工程名称", "Project Name"},
        {1001, false, "实验编号", "Test number"},
        {1012, true, "径长", "diameter"},
        {1013, true, "承压板面积", "Bearing Plate Area"},
        {1014, false, "千斤顶编号", "Jack Number"},
        {1015, false, "位移传感器编号", "Displacement sensor Number"},
        {1016, false, "压力传感器编号", "Pressure sensor Number"},
        {1017, false, "检测单位", "Test Company"},
        {1018, true, "承载力特征值", "Design Bearing Capacity"},
        {1215, true, "长度", "Length"},
    };
    for (const Pad& pad : pads) {
        if (pad.id != id)
            continue;
        auto value = setupui::RunTitledPad(this, id, Q(setupui::Text(pad.chinese, pad.english)), pad.numeric);
        // A cancelled pad leaves the text as it was.
        if (!value)
            return;
        // An area of 0 would be refused by OnAreaKillFocus, so a plain 0 from the pad becomes 0.5.
        if (id == 1013 && *value == QStringLiteral("0"))
            *value = QStringLiteral("0.5");
        SetDlgItemText(id, *value);
        return;
    }
}

// Refuses a text longer than the limit and restores the one before it. The flag keeps the handler
// from entering itself while the window is rewritten.
void CInitSetDlg::LimitText(int id, std::string& member, int limit) {
    if (m_bInLimit)
        return;
    m_bInLimit = true;
    CheckNumberFields();
    // The old text must be saved before UpdateData overwrites the member with the new one.
    const std::string remembered = member;
    UpdateData(true);
    // The length is counted in QString characters, not UTF-8 bytes, so 滨江大厦 counts as 4 and not
    // 12. A text of exactly the limit is accepted.
    if (QString::fromStdString(member).size() > limit) {
        const std::string zh = platform::text::Format("输入的字符个数太长，最大可以输入长度为：%d！", limit);
        const std::string en = platform::text::Format(
            "The number of characters entered is too long, the maximum input length is: %d！", limit);
        setupui::Warn(this, zh.c_str(), en.c_str(), MB_ICONWARNING);
        member = remembered;
        // The read above has already stored the other exchanged fields, so writing everything back
        // changes only the refused text.
        UpdateData(false);
    }
    m_bInLimit = false;
}

void CInitSetDlg::SetUnitLabel() {
    const bool english = setupui::IsEnglish();
    SetDlgItemText(1326, m_nKp == 0 ? Q(english ? "Design Bearing Capacity(kN):" : "承载力特征值(kN):")
                                    : Q(english ? "Design Bearing Capacity(kPa):" : "承载力特征值(kPa):"));
}

// Sets labels, enabled fields and unit for the selected type. The caller must have set m_nKp,
// which decides the unit shown here.
void CInitSetDlg::UpdateTypeControls() {
    CheckNumberFields();
    // The unit is the caller's (a type change has just chosen it): the unit combo still shows the
    // previous one and follows below, it is not read back.
    const int kp = m_nKp;
    UpdateData(true);
    m_nKp = kp;
    // A combo without a selection gives -1, which is taken as the first type.
    m_nExpType = std::max(0, GetDlgItem(1005)->GetCurSel());
    const bool english = setupui::IsEnglish();
    const bool oneDecimal = OneDecimalDoc();
    const bool plate = IsPlateLayout(m_nExpType, oneDecimal);
    if (m_nExpType == 2) {
        SetDlgItemText(1205, Q(english ? "bolt length(m):" : "锚杆长度(m):"));
        SetDlgItemText(1206, Q(english ? "bolt diameter(mm):" : "锚杆直径(mm):"));
        SetDlgItemText(1238, Q(english ? "bolt number:" : "锚杆编号:"));
    } else {
        SetDlgItemText(1205, Q(english ? "Pile length(m):" : "桩长(m):"));
        SetDlgItemText(1206, Q(english ? "Pile Diameter((mm):" : "桩径(mm):"));
        SetDlgItemText(1238, plate ? Q(english ? "Pilot number:" : "试点编号:")
                                   : Q(english ? "Test pile Number:" : "试桩编号:"));
    }
    // Area and shape are open for plate tests, length and diameter for the others, so only one of
    // the two pairs can be edited at a time.
    for (int id : {1013, 1244})
        GetDlgItem(id)->EnableWindow(plate);
    for (int id : {1215, 1012})
        GetDlgItem(id)->EnableWindow(!plate);
    // Only the self-balanced type, position 3, uses the supplement dialog behind this button.
    GetDlgItem(1356)->EnableWindow(m_nExpType == 3);
    GetDlgItem(1007)->SetCurSel(m_nKp);
    SetUnitLabel();
    if (m_nKp == 0) {
        m_fBoardArea = 1.0f;
        UpdateData(false);
    }
}

// Switches the form between its template layout and the one with the test-method row. It runs
// after UpdateTypeControls on a type change, so the horizontal test's own label for the test
// number is the one that remains.
void CInitSetDlg::LayoutTestMethodRow() {
    if (!IsWindow())
        return;
    m_nExpType = std::max(0, GetDlgItem(1005)->GetCurSel());
    for (int id : {1005, 1609, 1007})
        GetDlgItem(id)->EnableWindow(true);
    const bool horizontal = IsHorizontalType(m_nExpType, OneDecimalDoc());
    // The plate rows have to vanish for the horizontal test because the diameter and jack rows
    // move into their places.
    for (int id : {1368, 1244, 1369, 1013, 1374, 1358})
        GetDlgItem(id)->ShowWindow(!horizontal);
    if (!horizontal) {
        RemoveTestMethodRow();
        return;
    }
    SetDlgItemText(1238, Q("试验编号:"));
    GetDlgItem(1215)->EnableWindow(true);
    GetDlgItem(1012)->EnableWindow(true);
    // Remembers whether this very call puts the row in; repeating the insertion would record the
    // moved places as the original ones.
    const bool inserted = !m_bMethodRowInserted;
    if (inserted)
        InsertTestMethodRow();
    CDlgItem* method = GetDlgItem(1609);
    method->ResetContent();
    method->AddString(Q("循环法"));
    method->AddString(Q("维持荷载法"));
    // A stored method of -1, the default, cannot be selected, so the list shows its first entry,
    // the cyclic method.
    if (method->SetCurSel(m_nTestMethod) < 0)
        method->SetCurSel(0);
    // The lock has to follow the loop above, which enables both combos.
    if (inserted && m_bLockExpType) {
        GetDlgItem(1005)->EnableWindow(false);
        method->EnableWindow(false);
    }
}

namespace {
// The rows that move when the test-method row goes into the date row's place: each (label,
// field) pair takes the place of the pair after it. The plate rows it fills are hidden then.
struct RowMove {
    // The controls that move come first, followed by the controls whose old places they take.
    int label, field, toLabel, toField;
};
constexpr RowMove kMethodRowMoves[] = {
    {1367, 1006, 1326, 1018}, // date into the capacity row
    {1326, 1018, 1205, 1215}, // capacity into the length row
    {1205, 1215, 1206, 1012}, // length into the diameter row
    {1206, 1012, 1368, 1244}, // diameter into the plate-shape row
    {1370, 1014, 1369, 1013}, // jack into the plate-area row
    {1371, 1015, 1370, 1014}, // gauges into the jack row
    {1372, 1016, 1371, 1015}, // pressure sensor into the gauge row
    {1373, 1017, 1372, 1016}, // testing company into the pressure-sensor row
};
} // namespace

// All places are recorded before the first control moves. RemoveTestMethodRow needs them to
// restore the form, and the moves below read their targets from them.
void CInitSetDlg::InsertTestMethodRow() {
    m_rcBeforeMethodRow.clear();
    auto place = [this](int id) { return GetDlgItem(id)->GetClientRectInDialog(); };
    for (int id : {1607, 1609, 1367, 1006})
        m_rcBeforeMethodRow.emplace_back(id, place(id));
    // A control that both moves and gives up its place is recorded twice. Both entries hold the
    // same rectangle, since nothing has moved yet, so it does not matter which one is found or
    // restored.
    for (const RowMove& m : kMethodRowMoves)
        for (int id : {m.label, m.field, m.toLabel, m.toField})
            m_rcBeforeMethodRow.emplace_back(id, place(id));
    auto before = [this](int id) {
        for (const auto& [itemId, rc] : m_rcBeforeMethodRow)
            if (itemId == id)
                return rc;
        return QRect();
    };
    // A control takes the top left of its new place and keeps its own size.
    auto moveTo = [this, &before](int id, int placeOf) {
        GetDlgItem(id)->MoveWindow(QRect(before(placeOf).topLeft(), before(id).size()));
    };
    SetDlgItemText(1607, Q("试验方式:"));
    moveTo(1607, 1367);
    moveTo(1609, 1006);
    // The order of the table does not matter, because targets come from the record: the date takes
    // the capacity row's old place even if the capacity has already left it.
    for (const RowMove& m : kMethodRowMoves) {
        moveTo(m.label, m.toLabel);
        moveTo(m.field, m.toField);
    }
    GetDlgItem(1607)->ShowWindow(true);
    GetDlgItem(1609)->ShowWindow(true);
    // From now on CheckNumberFields takes the test method from combo 1609.
    m_bMethodRowInserted = true;
}

// The method controls are hidden and disabled even when the row was not inserted, which is the
// case when the form opens with another type. Only an inserted row has places to restore.
void CInitSetDlg::RemoveTestMethodRow() {
    GetDlgItem(1607)->ShowWindow(false);
    GetDlgItem(1609)->ShowWindow(false);
    GetDlgItem(1609)->EnableWindow(false);
    if (!m_bMethodRowInserted)
        return;
    for (const auto& [id, rc] : m_rcBeforeMethodRow)
        GetDlgItem(id)->MoveWindow(rc);
    // Clearing the record and the flag lets the next insertion measure the template places afresh.
    m_rcBeforeMethodRow.clear();
    m_bMethodRowInserted = false;
}

// A new type brings its usual unit, kPa for plate tests and kN for the others, and drops a unit
// chosen by hand. The unit is set after UpdateData, which would otherwise read the old one back
// from the combo.
void CInitSetDlg::OnSelchangeType() {
    CheckNumberFields();
    UpdateData(true);
    m_nExpType = std::max(0, GetDlgItem(1005)->GetCurSel());
    m_nKp = IsPlateLayout(m_nExpType, OneDecimalDoc()) ? 1 : 0;
    m_nUnitChoice = 0;
    UpdateTypeControls();
    LayoutTestMethodRow();
}

// Works on the texts in the window, so without a window the members stay as they are. It may
// replace what was typed, which is why OnOK runs its two refusing checks first.
void CInitSetDlg::CheckNumberFields() {
    if (!IsWindow())
        return;
    auto judge = [this](int id, const char* empty, const char* bad) {
        const QString text = GetDlgItemText(id).trimmed();
        bool ok = !text.isEmpty();
        for (QChar c : text)
            if (!(c.isDigit() || c == '.'))
                ok = false;
        if (text.isEmpty())
            SetDlgItemText(id, Q(empty));
        else if (!ok)
            SetDlgItemText(id, Q(bad));
        return !text.isEmpty() || true;
    };
    judge(1215, "20.00", "0");
    judge(1012, "0", "0");
    // This must be asked before judge fills the empty field with 1.
    const bool areaEmpty = GetDlgItemText(1013).trimmed().isEmpty();
    judge(1013, "1", "1");
    if (areaEmpty)
        UpdateData(true);
    StrToFloat(GetDlgItemText(1013).toStdString(), m_fBoardArea);
    OnAreaKillFocus(); // an area not above zero is refused and becomes 1
    judge(1018, "1200", "1200");
    // The method is the method row's: a type without the row keeps the method it has.
    if (m_bMethodRowInserted && GetDlgItem(1609)->GetCurSel() >= 0)
        m_nTestMethod = GetDlgItem(1609)->GetCurSel();
}

bool CInitSetDlg::CapacityReadable() {
    if (!IsWindow())
        return true;
    const QString text = GetDlgItemText(1018).trimmed();
    for (QChar c : text) {
        if (c.isDigit() || c == '.')
            continue;
        setupui::Warn(this, "承载力特征值输入格式不正确!", "Design Bearing Capacity: input format is incorrect!",
                      MB_ICONEXCLAMATION);
        if (CDlgItem* edit = GetDlgItem(1018)) {
            edit->SetFocus();
            // Selects the whole text, so the next key replaces it.
            edit->SetSel(0, -1);
        }
        return false;
    }
    return true;
}

// Needed before the window is read, because DoDataExchange keeps the old date when the text is not
// one. Without a window there is nothing to judge.
bool CInitSetDlg::DateReadable() {
    if (!IsWindow() || ParseDate(GetDlgItemText(1006).toStdString()) > 0)
        return true;
    setupui::Warn(this, "检测日期输入格式不正确，请按 2024-01-31 的格式输入!",
                  "Test Date: input format is incorrect, please enter it like 2024-01-31!", MB_ICONEXCLAMATION);
    if (CDlgItem* edit = GetDlgItem(1006)) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    return false;
}

// The refusing checks come first, as CheckNumberFields would replace an unreadable capacity with
// 1200 before the operator saw the message. A failed step returns early and leaves the dialog
// open.
void CInitSetDlg::OnOK() {
    if (!CapacityReadable() || !DateReadable())
        return;
    if (m_nDialogId == IDD_WIZARD)
        CheckNumberFields();
    if (!UpdateData(true))
        return;
    m_nExpType = std::max(0, GetDlgItem(1005)->GetCurSel());
    // The reminder appears only when the type has become self-balanced since the opening, not when
    // it already was.
    if (m_nExpType == 3 && m_nExpType != m_nOpenExpType)
        setupui::Warn(this, "请重新设置位移传感器！", "Reset the displacement sensor！", MB_ICONWARNING);
    EndDialog(IDOK);
}

// The control ids do not follow the order of the members: 1019 is the concrete density and 1021
// the upper segment length.
void InitSetAdd::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1021, m_fUpPegLength);
    DDX_Text(pDX, 1020, m_fPegModulus);
    DDX_Text(pDX, 1019, m_fPegDen);
    DDX_Text(pDX, 1022, m_fRes);
    DDX_Text(pDX, 1023, m_fAddWeight);
    DDX_Text(pDX, 1024, m_fMidPegLen);
}

bool InitSetAdd::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    return true;
}
