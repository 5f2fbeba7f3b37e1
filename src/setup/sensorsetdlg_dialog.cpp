// The displacement-sensor dialog (document form 135, wizard page 144): opening, direction
// lists, direction step, channel check boxes with their fill source, decimals, number-field
// check, keystroke filter, touch mode and the confirm checks.
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "platform/ui/dataexchange.h"
#include "setup/numberkeys.h"
#include "setup/sensorsetdlg.h"
#include "setup/setupui.h"

#include <QStringList>

namespace {

// The three tables run parallel: the index is the channel, 0 to 15, and the entry is the id of
// that channel's control. The ids do not run in sequence (channel 2 has its check box at 1218,
// between 1036 and 1037), so an id has to be looked up here and cannot be computed from the
// channel.
constexpr int kCheck[16] = {1035, 1036, 1218, 1037, 1170, 1039, 1040, 1041,
                            1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049};
constexpr int kCombo[16] = {1009, 1113, 1217, 1012, 1013, 1014, 1015, 1016,
                            1017, 1018, 1019, 1422, 1323, 1022, 1023, 1024};
constexpr int kValue[16] = {1139, 1004, 1005, 1006, 1212, 1216, 1140, 1141,
                            1142, 1143, 1144, 1145, 1146, 1147, 1421, 1322};

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Reverse lookup from a control id to its channel. The result is -1 when the table does not hold
// the id, which is how OnTouchFocus tells a number field from a direction list.
int ChannelOf(const int (&ids)[16], int id) {
    for (int i = 0; i < 16; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

// A number text: empty becomes `empty`; a text not starting with "-" that holds anything but
// digits and "." becomes `empty` as well.
QString RepairNumber(QString text, const QString& empty) {
    text = text.trimmed();
    if (text.isEmpty())
        return empty;
    if (text.startsWith(QLatin1Char('-')))
        return text;
    // isDigit alone also accepts the digits of other scripts, hence the limit to ASCII. So " 12.5
    // " comes back as "12.5", while "1e3" or "5mm" comes back as `empty`.
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return empty;
    return text;
}

} // namespace

int CSensorSetDlg::CheckId(int channel) {
    return kCheck[channel];
}
int CSensorSetDlg::ComboId(int channel) {
    return kCombo[channel];
}
int CSensorSetDlg::ValueId(int channel) {
    return kValue[channel];
}

// Without a document the dialog uses the normal type numbering.
bool CSensorSetDlg::OneDecimalDoc() const {
    return m_pDoc && m_pDoc->m_nVZ6Mode != 0;
}
// The number of a test type depends on the document's mode: horizontal is 8 instead of 10 and rock
// is 7 instead of 9 when the mode is on. CheckDirections translates the same two numbers, so a
// change to the numbering has to be made in both places.
bool CSensorSetDlg::IsHorizontalType(int type) const {
    return type == (OneDecimalDoc() ? 8 : 10);
}
bool CSensorSetDlg::IsRockType(int type) const {
    return type == (OneDecimalDoc() ? 7 : 9);
}

// UpdateData(true) runs this to copy the controls into the members, UpdateData(false) to copy the
// members out. The direction lists and the decimals list 1350 are not part of it: DirectionStep
// and the handler attached in OnInitDialog store those.
void CSensorSetDlg::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < 16; ++i) {
        DDX_Check(pDX, kCheck[i], m_bChannel[i]);
        DDX_Text(pDX, kValue[i], m_fCorrection[i]);
    }
    DDX_Text(pDX, 1338, m_fLoadMaxDisp);
    DDX_Text(pDX, 1029, m_fUnloadFinalDisp);
    DDX_Text(pDX, 1198, m_fOverThreshold);
    DDX_Text(pDX, 1616, m_fGaugeDistance);
    DDX_Check(pDX, 1619, m_bShowZeroMinute);
}

bool CSensorSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    setupui::TranslateDialog(this, IDD_WIZARD);
    const QString settle = Q(setupui::Text("沉降", "settlement"));
    const QString uplift = Q(setupui::Text("上拔", "up-pull"));
    for (int i = 0; i < 16; ++i) {
        CDlgItem* combo = GetDlgItem(kCombo[i]);
        combo->ResetContent();
        combo->AddString(settle);
        combo->AddString(uplift);
        combo->SetCurSel(m_byDirection[i] == 1 ? 0 : 1);
    }
    // Fills the lists again by test type. Its closing UpdateData(false) also puts m_bChannel into
    // the check boxes, so it has to run before EnableChannelControls, which reads the boxes and
    // not the members.
    FillDirectionLists(m_nExpType == 3, m_nExpType);
    for (int i = 0; i < 16; ++i)
        EnableChannelControls(i);
    ShowDecimals(IsRockType(m_nExpType));
    // ShowDecimals has just put the list on its first entry, so the stored precision must be
    // chosen after it: 3 decimals is entry 1, any other value entry 0.
    GetDlgItem(1350)->SetCurSel(m_nDecimals == 3 ? 1 : 0);
    ShowZeroMinuteOption();
    UpdateData(false);

    // The handlers are attached once the controls are filled, so nothing done above can reach
    // them. Each lambda copies i, because it runs long after the loop has ended.
    for (int i = 0; i < 16; ++i) {
        On(kCheck[i], Notify::Clicked, [this, i] { OnChannelClicked(i); });
        On(kCombo[i], Notify::SelChange, [this, i] { DirectionStep(i); });
        On(kCombo[i], Notify::SetFocus, [this, i] { OnTouchFocus(kCombo[i]); });
        On(kValue[i], Notify::SetFocus, [this, i] { OnTouchFocus(kValue[i]); });
    }
    for (int id : {1338, 1029, 1616, 1198})
        On(id, Notify::SetFocus, [this, id] { OnTouchFocus(id); });
    On(1007, Notify::Clicked, [this] { m_SensorSet.DoModal(); });
    On(1350, Notify::SelChange, [this] { m_nDecimals = GetDlgItem(1350)->GetCurSel() == 1 ? 3 : 2; });
    return true;
}

// Follows the check box on screen, so the box must already show the wanted state. The window test
// lets the method be called before the dialog is created.
void CSensorSetDlg::EnableChannelControls(int channel) {
    if (!IsWindow())
        return;
    const bool on = IsDlgButtonChecked(kCheck[channel]) != 0;
    GetDlgItem(kCombo[channel])->EnableWindow(on);
    GetDlgItem(kValue[channel])->EnableWindow(on);
}

// List position and stored direction run opposite ways: direction 1 is position 0, direction 0 is
// position 1, and 2 (pile top) is position 2 in the self-balanced list only. A value the list does
// not offer leaves nothing selected (-1). Self-balanced and horizontal tests read m_nDirection,
// the other types m_byDirection.
void CSensorSetDlg::FillDirectionLists(bool selfBalanced, int type) {
    if (!IsWindow())
        return;
    const bool horizontal = IsHorizontalType(type);
    GetDlgItem(1615)->ShowWindow(horizontal);
    GetDlgItem(1616)->ShowWindow(horizontal);
    for (int i = 0; i < 16; ++i) {
        CDlgItem* combo = GetDlgItem(kCombo[i]);
        combo->ResetContent();
        if (selfBalanced) {
            combo->AddString(Q(setupui::Text("向下", "down")));
            combo->AddString(Q(setupui::Text("向上", "up")));
            combo->AddString(Q(setupui::Text("桩顶", "Pile top")));
            const int d = m_nDirection[i];
            combo->SetCurSel(d == 1 ? 0 : d == 0 ? 1 : d == 2 ? 2 : -1);
        } else if (horizontal) {
            combo->AddString(Q(setupui::Text("下表", "settlement")));
            combo->AddString(Q(setupui::Text("上表", "up-pull")));
            const int d = m_nDirection[i];
            combo->SetCurSel(d == 1 ? 0 : d == 0 ? 1 : -1);
        } else {
            combo->AddString(Q(setupui::Text("沉降", "settlement")));
            combo->AddString(Q(setupui::Text("上拔", "up-pull")));
            combo->SetCurSel(m_byDirection[i] == 1 ? 0 : m_byDirection[i] == 0 ? 1 : -1);
        }
    }
    // Writes the members over whatever is typed in the dialog, so a caller that wants to keep
    // pending edits has to run UpdateData(true) first.
    UpdateData(false);
}

// Types 1 and 2 get position 1 (up-pull) and the others position 0, which agrees with the
// directions CheckDirections demands. Self-balanced tests mix directions and are left as they are.
// Only the lists change here; the members follow when DirectionStep reads them.
bool CSensorSetDlg::SetDefaultDirections() {
    if (m_nExpType == 3 || !IsWindow())
        return true;
    const bool uplift = m_nExpType == 1 || m_nExpType == 2;
    for (int i = 0; i < 16; ++i)
        GetDlgItem(kCombo[i])->SetCurSel(uplift ? 1 : 0);
    return true;
}

// Refilling puts the list back on two decimals without touching m_nDecimals, so a caller has to
// select the stored precision again afterwards.
void CSensorSetDlg::ShowDecimals(bool show) {
    if (!IsWindow())
        return;
    CDlgItem* combo = GetDlgItem(1350);
    combo->ResetContent();
    combo->AddString(Q(setupui::Text("两位小数", "Two decimals")));
    combo->AddString(Q(setupui::Text("三位小数", "Three decimals")));
    combo->SetCurSel(0);
    GetDlgItem(1351)->ShowWindow(show);
    combo->ShowWindow(show);
    UpdateData(false);
}

void CSensorSetDlg::ShowZeroMinuteOption() {
    if (IsWindow())
        GetDlgItem(1619)->ShowWindow(m_pDoc && m_pDoc->IsHorizontalCyclicTest());
}

void CSensorSetDlg::HideZeroMinuteOption() {
    if (IsWindow())
        GetDlgItem(1619)->ShowWindow(false);
}

// Has to run before UpdateData(true), so that the exchange finds a number in these fields: an
// emptied correction becomes 0 and an emptied 1198 becomes 50. The fields 1338, 1029 and 1616 are
// not repaired and reach the exchange as typed.
void CSensorSetDlg::CheckNumberFields() {
    if (!IsWindow())
        return;
    for (int id : kValue)
        SetDlgItemText(id, RepairNumber(GetDlgItemText(id), QStringLiteral("0")));
    SetDlgItemText(1198, RepairNumber(GetDlgItemText(1198), QStringLiteral("50")));
}

// Stores the list position of one channel in both direction members. The same call also repairs
// the number fields and reads the whole dialog into the members.
void CSensorSetDlg::DirectionStep(int channel) {
    if (channel < 0 || channel >= 16 || !IsWindow())
        return;
    CheckNumberFields();
    UpdateData(true);
    const int position = GetDlgItem(kCombo[channel])->GetCurSel();
    if (position == 0) {
        m_nDirection[channel] = 1;
        m_byDirection[channel] = 1;
    } else if (position == 1) {
        m_nDirection[channel] = 0;
        m_byDirection[channel] = 0;
    } else {
        // m_byDirection has no third state and keeps its last value here.
        m_nDirection[channel] = 2; // pile top, or nothing chosen
    }
}

// The order matters: UpdateData(true) brings the new tick into m_bChannel, which SelectFillSource
// tests.
void CSensorSetDlg::OnChannelClicked(int channel) {
    CheckNumberFields();
    UpdateData(true);
    SelectFillSource(channel);
    EnableChannelControls(channel);
}

// Asks where a newly ticked channel without data takes its values from. It does nothing in the
// wizard page, for an unticked channel or for one that already has data.
void CSensorSetDlg::SelectFillSource(int channel) {
    if (m_nDialogId != IDD || !m_bChannel[channel] || m_bChannelHasData[channel])
        return;
    // Clears the earlier choice, so that a new answer replaces it instead of adding to it.
    for (uint8_t& mark : m_byFillSource[channel])
        mark = 0;
    QStringList items;
    // sources[k] is the channel behind items[k]. With data on channels 0 and 4 the items are 表1,
    // 表5 and the average; choosing 表5 gives index 1, and sources[1] marks channel 4. The average
    // is appended last so that the indexes keep matching.
    std::vector<int> sources;
    for (int i = 0; i < 16; ++i) {
        if (!m_bChannelHasData[i])
            continue;
        sources.push_back(i);
        items << (setupui::IsEnglish() ? QStringLiteral("%1#").arg(i + 1) : Q("表%1").arg(i + 1));
    }
    const QString average = Q(setupui::Text("平均", "average"));
    items << average;
    const QString chosen = setupui::RunPileDataChoice(this, items);
    if (chosen == Q("平均") || chosen == QStringLiteral("average")) {
        for (int i : sources)
            m_byFillSource[channel][i] = 1;
        return;
    }
    // A text that is not in the list gives -1 and leaves all marks cleared.
    const int index = static_cast<int>(items.indexOf(chosen));
    if (index >= 0 && index < static_cast<int>(sources.size()))
        m_byFillSource[channel][sources[static_cast<std::size_t>(index)]] = 1;
}

// With a window, the members are first written to the controls and then read back through
// DirectionStep, so typed text that was not yet taken over is lost; OnOK therefore runs
// UpdateData(true) before calling. Without a window the members are checked as they stand.
bool CSensorSetDlg::CheckDirections(std::string& message) {
    if (IsWindow()) {
        UpdateData(false);
        setupui::TranslateDialog(this, IDD);
        setupui::TranslateDialog(this, IDD_WIZARD);
        for (int i = 0; i < 16; ++i)
            DirectionStep(i);
    }
    bool any = false;
    for (int on : m_bChannel)
        any = any || on != 0;
    if (!any) {
        message = setupui::Text("请至少选择一个传感器表！", "Please select at least one sensor！");
        return false;
    }
    // Self-balanced tests may mix directions and also skip the displacement ranges below; OnOK
    // limits their pile-top channels instead.
    if (m_nExpType == 3)
        return true;

    // `required` is the m_byDirection value that each ticked channel must have: 1 for settlement,
    // 0 for up-pull.
    struct Rule {
        int type;
        int required;
        const char* chinese;
        const char* english;
    };
    static const Rule integerRules[] = {
        {0, 1, "单桩竖向抗压", "vertical bearing capacity of single pile"},
        {1, 0, "单桩竖向抗拔", "vertical resistance capacity of single pile"},
        {2, 0, "锚杆抗拔", "the uplift resistance of rock bolt"},
        {4, 1, "复合地基", "composite foundation"},
        {5, 1, "浅层平板", "shallow plate"},
        {6, 1, "深层平板", "deep plate"},
        {7, 1, "原位试验-土层", "in situ test-soil"},
        {8, 1, "原位试验-岩基", "in situ test-rock"},
        {9, 1, "岩基荷载", "rock load"},
    };
    const Rule* rule = nullptr;
    // The rules use the normal numbering, so 7 and 8 of the other mode become 9 and 10 first. Type
    // 10, horizontal, has no rule and its directions stay free.
    int type = m_nExpType;
    if (OneDecimalDoc() && type == 7)
        type = 9; // the rock foundation of the one-decimal list
    else if (OneDecimalDoc() && type == 8)
        type = 10;
    for (const Rule& r : integerRules)
        if (r.type == type)
            rule = &r;
    if (rule) {
        for (int i = 0; i < 16; ++i) {
            if (!m_bChannel[i] || m_byDirection[i] == rule->required)
                continue;
            const char* direction = rule->required == 1 ? "沉降" : "上拔";
            const char* directionEn = rule->required == 1 ? "settlement" : "up-pull";
            if (setupui::IsEnglish())
                message = std::string(type == 1 ? " " : "") + "The current test type is: " + rule->english +
                          ", all sensors should be the direction: " + directionEn + ", please reset!";
            else
                message = std::string("当前试验类型为:") + rule->chinese + ",所有传感器的方向应该为:" + direction +
                          ", 请重新设置!";
            return false;
        }
    }
    if (m_fLoadMaxDisp < 0.0f || m_fLoadMaxDisp > 1000.0f) {
        message = setupui::Text("加载最大位移超出范围（0~1000），请重新输入!",
                                "the load maximum displacement out of range(0~1000),please re-enter!");
        return false;
    }
    // The upper limit is the load maximum checked just above: with 40 there, 40 is accepted and 41
    // is refused.
    if (m_fUnloadFinalDisp < 0.0f || m_fUnloadFinalDisp > m_fLoadMaxDisp) {
        message = platform::text::Format(setupui::Text("卸载最终位移超出范围（0~%f），请重新输入!",
                                                       "The final unload displacement is out of range (0~%f), "
                                                       "please re-enter!"),
                                         static_cast<double>(m_fLoadMaxDisp));
        return false;
    }
    return true;
}

// The dialog closes only after the exchange and the checks succeed; a failure leaves it open with
// the input in place. Up to 4 pile-top channels are accepted in a self-balanced test.
void CSensorSetDlg::OnOK() {
    CheckNumberFields();
    if (!UpdateData(true))
        return;
    for (int i = 0; i < 16; ++i)
        DirectionStep(i);
    std::string message;
    if (!CheckDirections(message)) {
        setupui::Warn(this, message.c_str(), message.c_str(), MB_ICONWARNING);
        return;
    }
    if (m_nExpType == 3 && CountPileTopChannels(message, setupui::IsEnglish()) > 4) {
        setupui::Warn(this, message.c_str(), message.c_str(), MB_ICONWARNING);
        return;
    }
    EndDialog(IDOK);
}

// Returning true consumes the keystroke, so the control does not receive it.
bool CSensorSetDlg::PreTranslateMessage(MSG* pMsg) {
    if (setupkeys::FilterNumberKey(*this, *pMsg, setupkeys::DecimalPoint::Last))
        return true;
    return CDialog::PreTranslateMessage(pMsg);
}

void CSensorSetDlg::OnTouchFocus(int ctrlId) {
    if (!setupui::SoftKeyboard())
        return;
    // Moves the focus to the dialog, so that touching the same control again raises a new SetFocus
    // notification and reopens the popup.
    SetFocus();
    const int channel = ChannelOf(kCombo, ctrlId);
    if (channel >= 0) {
        const QStringList items{Q(setupui::Text("沉降", "settlement")), Q(setupui::Text("上拔", "up-pull"))};
        const auto choice = setupui::RunChoice(this, ctrlId, items, Q(setupui::Text("方式", "mode")));
        if (!choice || choice->isEmpty())
            return;
        CDlgItem* combo = GetDlgItem(ctrlId);
        const int index = combo->FindString(-1, *choice);
        combo->SetCurSel(index >= 0 ? index : 0);
        DirectionStep(channel);
        return;
    }
    // A cancelled pad leaves the text alone. A typed value goes only into the control and reaches
    // its member with the next UpdateData(true).
    if (auto value = setupui::RunNumPad(this, ctrlId))
        SetDlgItemText(ctrlId, *value);
}
