/*
 * Runs the editor for a table head: a grid of up to ten rows of three cells, each with a label, a
 * value and a tick box. The constructor and OnInitDialog bring the document's keys, stored cells
 * and named modes into the controls. From then on the controls hold the user's work; m_Layout is
 * derived from the tick boxes and m_nRows tells how many rows are shown. Saving a mode or
 * confirming gathers the ticked cells of the shown rows, rebuilds the layout to match them, and
 * writes to the document's head.
 */
#include "print/dlgtableheadcustom.h"

#include "document/qel_vzivdoc.h"
#include "print/dlgseldefname.h"
#include "print/dlgselecthead.h"
#include "print/printui.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <set>

namespace {

// Control ids by row, column and part, the parts being label, value field and tick box. The ids
// follow no single step, so they are looked up, not computed. The constructor flattens the table
// to a cell index k = row * 3 + column: k = 7 is row 2, column 1, with ids 2020, 2008 and 2037.
const int kIds[10][3][3] = {
    {{2013, 2001, 2030}, {2014, 2002, 2031}, {2015, 2003, 2032}},
    {{2016, 2004, 2033}, {2017, 2005, 2034}, {2018, 2006, 2035}},
    {{2019, 2007, 2036}, {2020, 2008, 2037}, {2021, 2009, 2038}},
    {{2022, 2010, 2046}, {2023, 2011, 2045}, {2024, 2012, 2044}},
    {{2047, 2048, 2055}, {2049, 2051, 2054}, {2050, 2052, 2053}},
    {{2065, 2066, 2073}, {2067, 2069, 2072}, {2068, 2070, 2071}},
    {{2101, 2102, 2109}, {2103, 2105, 2108}, {2104, 2106, 2107}},
    {{2110, 2111, 2118}, {2112, 2114, 2117}, {2113, 2115, 2116}},
    {{2119, 2120, 2127}, {2121, 2123, 2126}, {2122, 2124, 2125}},
    {{2128, 2129, 2136}, {2130, 2132, 2135}, {2131, 2133, 2134}},
};
// These controls move up or down together whenever the number of shown rows changes; a new control
// placed under the grid has to be added here.
const int kBelowGrid[] = {1162, 1328, 1329, 100, IDOK, IDCANCEL, 1355, 1005};

// A label that reports a click to its dialog, as a static text with click notification.
class NotifyLabel : public QLabel {
public:
    NotifyLabel(CDialog* dlg, int id, QWidget* parent) : QLabel(parent), m_pDlg(dlg), m_nId(id) {}

protected:
    // Only a left press on an enabled label is reported. OnCheckItem disables the labels of
    // unticked cells, so those do not open the key picker.
    void mousePressEvent(QMouseEvent* e) override {
        QLabel::mousePressEvent(e);
        if (e->button() == Qt::LeftButton && isEnabled())
            m_pDlg->SendNotify(m_nId, BN_CLICKED);
    }

private:
    CDialog* m_pDlg;
    int m_nId;
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

CDLGTableHeadCustom::CDLGTableHeadCustom(CQEL_VZIVDoc* pDoc, int nKind, QWidget* pParent)
    : CDialog(IDD, pParent), m_nKind(nKind), m_pDoc(pDoc) {
    for (int k = 0; k < 30; ++k) {
        m_nLabelIds[k] = kIds[k / 3][k % 3][0];
        m_nEditIds[k] = kIds[k / 3][k % 3][1];
        m_nCheckIds[k] = kIds[k / 3][k % 3][2];
    }
    if (m_pDoc) {
        m_pDoc->BuildHeadCatalogue(m_Keys, m_Values, true);
        // Stored cells that carry a key of the list show its current value.
        TableHead_Struct& head = m_pDoc->GetHead(m_nKind);
        // OnInitDialog may take its key list from these stored cells, so their values are brought
        // up to date first. The document's head is changed right here, before the dialog is shown,
        // and cancelling does not undo it. The first matching key wins, and m_Values must be as
        // long as m_Keys because j indexes both.
        for (std::size_t i = 0; i < head.m_CellKeys.size() && i < head.m_CellValues.size(); ++i)
            for (std::size_t j = 0; j < m_Keys.size(); ++j)
                if (head.m_CellKeys[i] == m_Keys[j]) {
                    head.m_CellValues[i] = m_Values[j];
                    break;
                }
    }

    On(100, Notify::Clicked, [this] { OnSaveMode(); });
    On(1328, Notify::Clicked, [this] { OnDeleteMode(); });
    On(1329, Notify::Clicked, [this] { OnEditMode(); });
    On(1355, Notify::Clicked, [this] { OnAddRow(); });
    On(1005, Notify::Clicked, [this] { OnRemoveRow(); });
    On(1162, Notify::SelChange, [this] { OnSelchangeMode(); });
    On(2025, Notify::KillFocus, [this] { OnKillfocusLabelEdit(); });
    for (int k = 0; k < 30; ++k) {
        const int label = m_nLabelIds[k];
        On(label, Notify::Clicked, [this, label] { OnPickItem(label); });
        On(m_nCheckIds[k], Notify::Clicked, [this] { OnCheckItem(); });
    }
}

QWidget* CDLGTableHeadCustom::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    auto* l = new NotifyLabel(this, item.id, parent);
    l->setText(QString::fromStdString(item.text));
    return l;
}

int CDLGTableHeadCustom::CellOfLabel(int nLabelId) const {
    for (int k = 0; k < 30; ++k)
        if (m_nLabelIds[k] == nLabelId)
            return k;
    return -1;
}

bool CDLGTableHeadCustom::OnInitDialog() {
    printui::TranslateDialog(this, IDD);
    static const char* const zh[4] = {"总表表头自定义", "详表表头自定义", "曲线表头自定义",
                                      "原始表表头自定义"};
    static const char* const en[4] = {"Total table header custom", "Detail table header custom",
                                      "Curve table header custom", "Original table header custom"};
    // An unknown kind borrows the first title only; m_nKind itself stays unchanged for the
    // document calls.
    const int kind = m_nKind >= 0 && m_nKind < 4 ? m_nKind : 0;
    SetWindowText(QString::fromUtf8(printui::Text(zh[kind], en[kind])));

    TableHead_Struct* head = m_pDoc ? &m_pDoc->GetHead(m_nKind) : nullptr;
    if (head && (head->m_CellKeys.size() >= 30 || head->m_CellValues.size() >= 30)) {
        m_Keys = head->m_CellKeys;
        m_Values = head->m_CellValues;
        // The condition above looks at either list, so their lengths may differ; after this each
        // key has a value, if only an empty one.
        m_Values.resize(m_Keys.size());
        tablehead::CopyLayout(m_Layout, head->m_Layout);
    } else {
        for (auto& row : m_Layout)
            row[0] = row[1] = row[2] = 1, row[3] = 3;
    }
    // Keeps at least one entry in the key list. The modulo below would otherwise divide by zero,
    // and OnSelchangeMode relies on m_Keys[0] when it starts over.
    if (m_Keys.empty())
        m_Keys.push_back(std::string()), m_Values.push_back(std::string());

    GetDlgItem(2025)->ShowWindow(false);
    for (int k = 0; k < 3 * m_nRows; ++k) {
        GetDlgItem(m_nLabelIds[k])->SetWindowText(Q(m_Keys[k % m_Keys.size()]));
        GetDlgItem(m_nEditIds[k])->SetWindowText(Q(m_Values[k % m_Values.size()]));
        GetDlgItem(m_nEditIds[k])->EnableWindow(false);
    }

    if (m_pDoc)
        m_pDoc->LoadHeadModes(m_nKind);
    FillModeList();

    // Cells 0 and 3 lie in the same column one row apart, so the difference of their tops is the
    // row pitch. It must be known before anything is moved or resized.
    m_nRowPitch = GetDlgItem(m_nEditIds[3])->GetClientRectInDialog().top() -
                  GetDlgItem(m_nEditIds[0])->GetClientRectInDialog().top();
    for (int k = 3 * m_nRows; k < 30; ++k)
        ShowCell(k, false);
    // The controls start out placed for ten rows, so the space of the hidden ones is closed up.
    // With 4 rows shown and a pitch of 30, the lower controls move up by 180 and the window loses
    // 180 in height.
    MoveControlsBelow(-(10 - m_nRows) * m_nRowPitch);
    ResizeWindow(-(10 - m_nRows) * m_nRowPitch, 0);

    // The boxes must be set from m_Layout before OnCheckItem, which writes the state of the boxes
    // back into m_Layout and enables or disables the cells to match.
    for (int k = 0; k < 30; ++k)
        CheckDlgButton(m_nCheckIds[k], m_Layout[k / 3][k % 3] == 1 ? BST_CHECKED : BST_UNCHECKED);
    OnCheckItem();
    return true;
}

void CDLGTableHeadCustom::FillModeList() {
    // With no modes, the list and its delete and edit buttons are hidden. Otherwise refilling puts
    // the selection back on the first mode.
    const bool any = m_pDoc && !m_pDoc->GetHead(m_nKind).m_Modes.empty();
    CDlgItem* list = GetDlgItem(1162);
    list->ResetContent();
    if (any) {
        for (const Data_SelDef_Head& mode : m_pDoc->GetHead(m_nKind).m_Modes)
            list->AddString(Q(mode.m_strName));
        list->SetCurSel(0);
    }
    for (int id : {1328, 1329, 1162})
        GetDlgItem(id)->ShowWindow(any);
}

void CDLGTableHeadCustom::ShowCell(int k, bool show) {
    GetDlgItem(m_nLabelIds[k])->ShowWindow(show);
    GetDlgItem(m_nEditIds[k])->ShowWindow(show);
    GetDlgItem(m_nCheckIds[k])->ShowWindow(show);
}

void CDLGTableHeadCustom::MoveControlsBelow(int dy) {
    for (int id : kBelowGrid) {
        CDlgItem* item = GetDlgItem(id);
        const QRect r = item->GetClientRectInDialog();
        item->MoveWindow(r.translated(0, dy));
    }
    // While the shared label editor is visible it lies over a grid cell, and those do not move, so
    // it must stay where it is.
    CDlgItem* edit = GetDlgItem(2025);
    if (!edit->IsWindowVisible())
        edit->MoveWindow(edit->GetClientRectInDialog().translated(0, dy));
}

// Changes the height by dHeight and shifts the top by dTop. Callers that add or remove rows pass
// half the change with the opposite sign, so the window grows or shrinks about its middle: 30 more
// in height with a shift of -15 moves the bottom edge down by 15.
void CDLGTableHeadCustom::ResizeWindow(int dHeight, int dTop) {
    QWidget* w = GetSafeHwnd();
    if (!w)
        return;
    QRect g = w->geometry();
    g.translate(0, dTop);
    g.setHeight(std::max(g.height() + dHeight, 1));
    // The size limits are lifted first, since Qt would otherwise hold the new height within the
    // old ones.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->setGeometry(g);
}

// Reads all 30 boxes, those of hidden rows too, so m_Layout can still count ticks in a removed row
// until SetLayoutFromShownCells runs.
void CDLGTableHeadCustom::OnCheckItem() {
    for (int r = 0; r < 10; ++r) {
        int n = 0;
        for (int c = 0; c < 3; ++c) {
            const int k = r * 3 + c;
            const bool ticked = IsDlgButtonChecked(m_nCheckIds[k]) == BST_CHECKED;
            m_Layout[r][c] = ticked ? 1 : 0;
            n += ticked ? 1 : 0;
            GetDlgItem(m_nLabelIds[k])->EnableWindow(ticked);
            GetDlgItem(m_nEditIds[k])->EnableWindow(ticked);
        }
        m_Layout[r][3] = n;
    }
}

// Counts ticks in the shown rows only, unlike OnCheckItem; ticks left in hidden rows must not
// satisfy the test for at least one item.
int CDLGTableHeadCustom::ItemCount() const {
    int n = 0;
    for (int k = 0; k < 3 * m_nRows; ++k)
        n +=
            const_cast<CDLGTableHeadCustom*>(this)->IsDlgButtonChecked(m_nCheckIds[k]) == BST_CHECKED ? 1 : 0;
    return n;
}

void CDLGTableHeadCustom::OnPickItem(int nLabelId) {
    const int k = CellOfLabel(nLabelId);
    if (k < 0)
        return;
    CDlgSelectHead picker(m_Keys, GetSafeHwnd());
    const int answer = picker.DoModal();
    CDlgItem* label = GetDlgItem(nLabelId);
    CDlgItem* value = GetDlgItem(m_nEditIds[k]);
    if (answer == -3)
        return;
    // Both answers place the shared editor over the label and hide the label. They differ in the
    // value field: -1 opens it for a value of the user's own, -2 locks it so that only the label
    // text changes. m_nEditLabelId remembers which label OnKillfocusLabelEdit has to update.
    if (answer == -2 || answer == -1) {
        CDlgItem* edit = GetDlgItem(2025);
        const QRect r = label->GetClientRectInDialog();
        edit->MoveWindow(QRect(r.left(), r.top() - 1, r.width(), edit->GetClientRectInDialog().height()));
        edit->SetWindowText(label->GetWindowText());
        label->ShowWindow(false);
        m_nEditLabelId = nLabelId;
        value->EnableWindow(answer == -1);
        edit->ShowWindow(true);
        edit->SetFocus();
        return;
    }
    if (answer >= 0 && answer < static_cast<int>(m_Keys.size())) {
        label->SetWindowText(Q(m_Keys[answer]));
        value->SetWindowText(
            Q(answer < static_cast<int>(m_Values.size()) ? m_Values[answer] : std::string()));
        value->EnableWindow(false);
    }
}

// Ends label editing when the editor loses the focus. A text goes into the hidden label, which is
// shown again, and the id is cleared so that a later focus loss does nothing. An empty text leaves
// the editor open and the id set, so the next focus loss checks again.
void CDLGTableHeadCustom::OnKillfocusLabelEdit() {
    CDlgItem* edit = GetDlgItem(2025);
    if (!m_nEditLabelId || !edit->IsWindowVisible())
        return;
    const QString text = edit->GetWindowText();
    if (!text.isEmpty()) {
        CDlgItem* label = GetDlgItem(m_nEditLabelId);
        label->SetWindowText(text);
        label->ShowWindow(true);
        edit->ShowWindow(false);
        m_nEditLabelId = 0;
        return;
    }
    printui::Box(this, "不能为空!", "cannot be blank", MB_ICONINFORMATION, "ERROR");
    edit->SetFocus();
}

void CDLGTableHeadCustom::OnAddRow() {
    if (m_nRows >= 10)
        return;
    ResizeWindow(m_nRowPitch, -m_nRowPitch / 2);
    const int n = static_cast<int>(m_Keys.size());
    for (int c = 0; c < 3; ++c) {
        // m_nRows still holds the old count here, which makes k the first hidden cells; it may be
        // raised only after the loop.
        const int k = m_nRows * 3 + c;
        ShowCell(k, true);
        GetDlgItem(m_nLabelIds[k])->EnableWindow(true);
        GetDlgItem(m_nEditIds[k])->EnableWindow(true);
        CheckDlgButton(m_nCheckIds[k], BST_CHECKED);
        // New cells go on through the key list and wrap round once. With 10 keys and three rows
        // shown, cells 9, 10 and 11 take keys 9, 0 and 1. Cells beyond twice the list length stay
        // empty.
        const int i = k < n ? k : k - n;
        GetDlgItem(m_nLabelIds[k])->SetWindowText(i >= 0 && i < n ? Q(m_Keys[i]) : QString());
        GetDlgItem(m_nEditIds[k])
            ->SetWindowText(i >= 0 && i < static_cast<int>(m_Values.size()) ? Q(m_Values[i]) : QString());
    }
    MoveControlsBelow(m_nRowPitch);
    ++m_nRows;
}

void CDLGTableHeadCustom::OnRemoveRow() {
    if (m_nRows <= 1)
        return;
    ResizeWindow(-m_nRowPitch, m_nRowPitch / 2);
    // The cells are only hidden and keep their texts and ticks, so code that gathers items has to
    // stop at 3 * m_nRows.
    for (int c = 0; c < 3; ++c)
        ShowCell((m_nRows - 1) * 3 + c, false);
    MoveControlsBelow(-m_nRowPitch);
    --m_nRows;
}

void CDLGTableHeadCustom::OnSelchangeMode() {
    if (!m_pDoc)
        return;
    const auto& modes = m_pDoc->GetHead(m_nKind).m_Modes;
    const int sel = GetDlgItem(1162)->GetCurSel();
    if (sel < 0 || sel >= static_cast<int>(modes.size()))
        return;
    const Data_SelDef_Head& m = modes[sel];
    tablehead::CopyLayout(m_Layout, m.m_Layout);
    // The mode needs rows up to the last one that holds an item, including empty rows in between;
    // a mode without items still shows one row.
    int lastRow = 0;
    for (int r = 0; r < 10; ++r)
        if (m.m_Layout[r][3] >= 1)
            lastRow = r;
    const int rows = lastRow + 1;
    // Uses the row count before the change, so m_nRows may be replaced only after this.
    const int d = (rows - m_nRows) * m_nRowPitch;
    ResizeWindow(d, -d / 2);
    MoveControlsBelow(d);
    for (int k = 3 * rows; k < 30; ++k)
        ShowCell(k, false);
    m_nRows = rows;
    // Two counters run side by side: next walks the mode's own items, which are stored without
    // gaps, and other walks the key list to fill unticked cells. For a row flagged 1, 0, 1, cells
    // 0 and 2 take the mode's items 0 and 1, and cell 1 takes key 0 of the list.
    std::size_t next = 0, other = 0;
    for (int k = 0; k < 3 * rows; ++k) {
        ShowCell(k, true);
        CDlgItem* label = GetDlgItem(m_nLabelIds[k]);
        CDlgItem* value = GetDlgItem(m_nEditIds[k]);
        if (m.m_Layout[k / 3][k % 3] == 1) {
            CheckDlgButton(m_nCheckIds[k], BST_CHECKED);
            label->SetWindowText(next < m.m_Keys.size() ? Q(m.m_Keys[next]) : QString());
            value->SetWindowText(next < m.m_Values.size() ? Q(m.m_Values[next]) : QString());
            ++next;
        } else {
            CheckDlgButton(m_nCheckIds[k], BST_UNCHECKED);
            if (other >= m_Keys.size())
                other = 0;
            label->SetWindowText(Q(m_Keys[other]));
            value->SetWindowText(other < m_Values.size() ? Q(m_Values[other]) : QString());
            ++other;
        }
    }
    OnCheckItem();
}

void CDLGTableHeadCustom::OnEditMode() {
    if (!m_pDoc)
        return;
    const auto& modes = m_pDoc->GetHead(m_nKind).m_Modes;
    const int sel = GetDlgItem(1162)->GetCurSel();
    if (sel < 0 || sel >= static_cast<int>(modes.size()))
        return;
    m_bEditMode = 1;
    // The list is locked so that the selection stays on the mode being edited; OnSaveMode reads it
    // again to know which one to overwrite, then unlocks these controls.
    for (int id : {1162, 1328, 1329})
        GetDlgItem(id)->EnableWindow(false);
    const Data_SelDef_Head& m = modes[sel];
    std::size_t next = 0;
    for (int k = 0; k < 30; ++k)
        if (m.m_Layout[k / 3][k % 3] == 1 && next < m.m_Keys.size()) {
            GetDlgItem(m_nLabelIds[k])->SetWindowText(Q(m.m_Keys[next]));
            GetDlgItem(m_nEditIds[k])
                ->SetWindowText(next < m.m_Values.size() ? Q(m.m_Values[next]) : QString());
            ++next;
        }
    tablehead::CopyLayout(m_Layout, m.m_Layout);
    for (int k = 0; k < 30; ++k)
        CheckDlgButton(m_nCheckIds[k], m_Layout[k / 3][k % 3] == 1 ? BST_CHECKED : BST_UNCHECKED);
    OnCheckItem();
}

// Gathers the ticked cells of the shown rows in cell order, the order in which the layout's flags
// are matched with items again later.
void CDLGTableHeadCustom::CollectSelected() {
    m_SelKeys.clear();
    m_SelValues.clear();
    for (int k = 0; k < 3 * m_nRows; ++k)
        if (IsDlgButtonChecked(m_nCheckIds[k]) == BST_CHECKED) {
            m_SelKeys.push_back(GetDlgItem(m_nLabelIds[k])->GetWindowText().toStdString());
            m_SelValues.push_back(GetDlgItem(m_nEditIds[k])->GetWindowText().toStdString());
        }
}

// Rebuilds m_Layout with hidden rows counted as empty, then clears their ticks. This makes the
// flags agree in number with the items from CollectSelected, which stops at the same row.
void CDLGTableHeadCustom::SetLayoutFromShownCells() {
    for (int r = 0; r < 10; ++r) {
        int n = 0;
        for (int c = 0; c < 3; ++c) {
            const int k = r * 3 + c;
            const int flag = r < m_nRows && IsDlgButtonChecked(m_nCheckIds[k]) == BST_CHECKED ? 1 : 0;
            m_Layout[r][c] = flag;
            n += flag;
        }
        m_Layout[r][3] = n;
    }
    for (int k = 0; k < 30; ++k)
        CheckDlgButton(m_nCheckIds[k], m_Layout[k / 3][k % 3] ? BST_CHECKED : BST_UNCHECKED);
}

static void NoItemsMessage(CDialog* dlg) {
    printui::Box(dlg, "您表头包含的选项少于1，请重新勾选！",
                 "The options your header contains are less than 1. Please re-tick it！", MB_ICONEXCLAMATION);
}

void CDLGTableHeadCustom::OnSaveMode() {
    if (ItemCount() < 1) {
        NoItemsMessage(this);
        return;
    }
    if (!m_pDoc)
        return;
    auto& modes = m_pDoc->GetHead(m_nKind).m_Modes;
    if (!m_bEditMode) {
        CDlgSelDefName dlg(QStringLiteral("自定义模式名称"), QStringLiteral("模式名称:"), GetSafeHwnd());
        if (dlg.DoModal() != IDOK)
            return;
        // Nothing is touched until the name is confirmed, so cancelling leaves the modes as they
        // were.
        CollectSelected();
        m_strModeName = dlg.m_strName.toStdString();
        // A mode saved under an existing name replaces the old one, but it moves to the end of the
        // list.
        std::erase_if(modes, [this](const Data_SelDef_Head& m) { return m.m_strName == m_strModeName; });
        SetLayoutFromShownCells();
        Data_SelDef_Head mode;
        mode.m_strName = m_strModeName;
        mode.m_Keys = m_SelKeys;
        mode.m_Values = m_SelValues;
        tablehead::CopyLayout(mode.m_Layout, m_Layout);
        modes.push_back(mode);
        m_pDoc->SaveHeadModes(m_nKind);
        FillModeList();
        return;
    }
    CollectSelected();
    // In edit mode no name is asked for: the selected mode keeps its name and place, and only its
    // items and layout are replaced.
    m_nEditModeIndex = GetDlgItem(1162)->GetCurSel();
    SetLayoutFromShownCells();
    if (m_nEditModeIndex >= 0 && m_nEditModeIndex < static_cast<int>(modes.size())) {
        Data_SelDef_Head& mode = modes[m_nEditModeIndex];
        mode.m_Keys = m_SelKeys;
        mode.m_Values = m_SelValues;
        tablehead::CopyLayout(mode.m_Layout, m_Layout);
        m_pDoc->SaveHeadModes(m_nKind);
    }
    for (int id : {1162, 1328, 1329})
        GetDlgItem(id)->EnableWindow(true);
    m_bEditMode = 0;
}

void CDLGTableHeadCustom::OnDeleteMode() {
    if (!m_pDoc)
        return;
    auto& modes = m_pDoc->GetHead(m_nKind).m_Modes;
    const int sel = GetDlgItem(1162)->GetCurSel();
    if (sel >= 0 && sel < static_cast<int>(modes.size()))
        modes.erase(modes.begin() + sel);
    // The list is refilled from the changed modes, which also hides it and its buttons once the
    // last mode is gone.
    FillModeList();
    m_pDoc->SaveHeadModes(m_nKind);
}

void CDLGTableHeadCustom::OnOK() {
    OnCheckItem();
    if (ItemCount() < 1) {
        NoItemsMessage(this);
        return;
    }
    CollectSelected();
    // A set drops repeats, so a smaller size means a key was chosen twice: A, B, A gives 2 against
    // 3. The user may accept that; any answer but IDOK returns to the editor before the document
    // is written.
    const std::set<std::string> distinct(m_SelKeys.begin(), m_SelKeys.end());
    if (distinct.size() != m_SelKeys.size()) {
        CDlgSelDefTip tip(GetSafeHwnd());
        if (tip.DoModal() != IDOK)
            return;
    }
    SetLayoutFromShownCells();
    if (m_pDoc) {
        TableHead_Struct& head = m_pDoc->GetHead(m_nKind);
        // Records each shown cell, ticked or not, with the layout telling which were ticked. The
        // head's own items and layout are not written here; the chosen ones remain in m_SelKeys,
        // m_SelValues and m_Layout.
        head.m_CellKeys.clear();
        head.m_CellValues.clear();
        for (int k = 0; k < 3 * m_nRows; ++k) {
            head.m_CellKeys.push_back(GetDlgItem(m_nLabelIds[k])->GetWindowText().toStdString());
            head.m_CellValues.push_back(GetDlgItem(m_nEditIds[k])->GetWindowText().toStdString());
        }
        tablehead::CopyLayout(head.m_CellLayout, m_Layout);
    }
    EndDialog(IDOK);
}
