// The common behaviour of the output-settings pages and pages 2 to 8.
#include "print/printsetpages.h"

#include "platform/ui/dataexchange.h"
#include "print/printsetdlg.h"
#include "print/printsetpreview.h"
#include "print/printui.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <climits>

// Mouse button messages of the pages that keep the schematic preview: the controls are written
// to the edited copy and the preview is redrawn.
class CPrintSetPage::InputFilter : public QObject {
public:
    explicit InputFilter(CPrintSetPage* page) : m_pPage(page) {}

protected:
    // Saves the page on a mouse click anywhere in it. The result is false, so the control still
    // gets the event. Filters run before the control, so a state that the click itself changes is
    // left to the page's own click handlers.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (m_pPage->IsWindow()) {
                m_pPage->UpdateData(true);
                if (m_pPage->m_pDlg->m_PreView)
                    m_pPage->m_pDlg->m_PreView->update();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    CPrintSetPage* m_pPage;
};

// The page edits the dialog's m_PrintInfoEdit in place through m_pInfo and holds no copy of the
// style, so the dialog must outlive it.
CPrintSetPage::CPrintSetPage(int nIDTemplate, CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc)
    : CDialog(nIDTemplate, pDlg), m_pDlg(pDlg), m_pInfo(&pDlg->m_PrintInfoEdit), m_pDoc(pDoc) {}

// Defined here, where InputFilter is a complete type, since deleting m_pFilter needs it.
CPrintSetPage::~CPrintSetPage() = default;

bool CPrintSetPage::OnInitDialog() {
    printui::TranslateDialog(this, m_nIDTemplate);
    // Filling the controls can raise change notifications; the edit handlers ignore them until
    // m_bInited is set after this call.
    InitPage();
    m_bInited = true;
    if (KeepsPreview()) {
        if (QWidget* w = GetSafeHwnd()) {
            m_pFilter = std::make_unique<InputFilter>(this);
            w->installEventFilter(m_pFilter.get());
            // Mouse events go to the child under the cursor, so each child needs the filter as
            // well as the page window.
            for (QWidget* child : w->findChildren<QWidget*>())
                child->installEventFilter(m_pFilter.get());
        }
    }
    return true;
}

// With true the controls are written to the edited copy, with false the copy is shown in the
// controls. The schematic is redrawn in both cases.
void CPrintSetPage::UpdateAndPreview(bool bSave) {
    UpdateData(bSave);
    if (m_pDlg->m_PreView)
        m_pDlg->m_PreView->update();
}

// The same key rule as in CPrintSetDlg: Enter moves on like Tab and Escape is swallowed, so that
// neither closes the page inside the dialog.
bool CPrintSetPage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        pMsg->wParam = VK_TAB;
        return false;
    }
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE;
}

// Does not end the page, which lives until the dialog replaces it; the values are saved and shown
// again as they were read.
void CPrintSetPage::OnOK() {
    UpdateData(true);
    UpdateData(false);
}

// The custom controls of these pages are colour buttons. The button's callback is turned into a
// click notification under its id, which runs the handler set by ColourButton.
QWidget* CPrintSetPage::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    const int id = item.id;
    return printui::CreateColorButton(parent, [this, id] { SendNotify(id, BN_CLICKED); });
}

// Ties a button to one colour of the style. The handler stores the picked colour straight into the
// edited copy, so it needs no DoDataExchange entry. An invalid colour leaves the field as it was.
void CPrintSetPage::ColourButton(int id, unsigned int PrintInfo_Struct::*field) {
    const COLORREF c = m_pInfo->*field;
    printui::SetButtonColor(GetDlgItem(id)->widget(), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    On(id, Notify::Clicked, [this, id, field] {
        const QColor c = printui::GetButtonColor(GetDlgItem(id)->widget());
        if (c.isValid())
            m_pInfo->*field = MakeColorRef(c.red(), c.green(), c.blue());
    });
}

// Binds a spin to its edit and range for OnVScroll. Only the spin's position is held to the range
// here: a stored 3 with a range of 5 to 50 puts the spin at 5 and leaves the value at 3.
void CPrintSetPage::AttachSpin(int spinId, int editId, int lo, int hi, int pos) {
    m_spins[spinId] = {editId, lo, hi};
    GetDlgItem(spinId)->SetScrollRange(lo, hi);
    GetDlgItem(spinId)->SetScrollPos(std::clamp(pos, lo, hi));
}

// Handles single arrow steps of both kinds of spin: whole numbers from AttachSpin, and decimals
// from WidthField, whose callback gets the step.
void CPrintSetPage::OnVScroll(int sbCode, int, CDlgItem* scrollBar) {
    if (!scrollBar || (sbCode != SB_LINEUP && sbCode != SB_LINEDOWN))
        return;
    const int id = scrollBar->GetDlgCtrlID();
    // The up arrow proposes a change of -1, as an up-down control's position change does.
    const int delta = sbCode == SB_LINEUP ? -1 : 1;
    if (auto it = m_spins.find(id); it != m_spins.end()) {
        bool ok = false;
        const int v = GetDlgItemInt(it->second.edit, &ok);
        // The step is subtracted, so the up arrow raises the number: 12 - (-1) = 13. At an upper
        // limit of 50 a 50 stays.
        const int next = std::clamp(v - delta, it->second.lo, it->second.hi);
        SetDlgItemInt(it->second.edit, next);
        scrollBar->SetScrollPos(next);
        if (KeepsPreview())
            UpdateAndPreview(true);
        return;
    }
    if (auto it = m_widthSpins.find(id); it != m_widthSpins.end())
        it->second(delta);
}

// Keeps a decimal field between the style's m_WireWidthMin and m_WireWidthMax, whether typed or
// stepped. Each accepted change saves the page, limits the field and shows it again.
void CPrintSetPage::WidthField(int editId, int spinId, float PrintInfo_Struct::*field) {
    auto bound = [this, field] {
        float& v = m_pInfo->*field;
        if (v < m_pInfo->m_WireWidthMin)
            v = m_pInfo->m_WireWidthMin;
        if (v > m_pInfo->m_WireWidthMax)
            v = m_pInfo->m_WireWidthMax;
    };
    On(editId, Notify::Changed, [this, editId, bound] {
        if (!m_bInited)
            return;
        const QString t = GetDlgItemText(editId);
        // Rewriting the edit at this point could remove the decimal point, and 0.5 could not be
        // typed by way of "0.".
        if (t.endsWith('.') && t.size() >= 2)
            return; // a number being typed
        if (!UpdateData(true))
            return;
        bound();
        UpdateData(false);
        // A typed 0 may have been raised to the lower limit. Selecting from the second character
        // lets the next key replace the rest: with a limit of 0.1 the ".1" is selected.
        if (t == QLatin1String("0"))
            GetDlgItem(editId)->SetSel(1, 4);
    });
    m_widthSpins[spinId] = [this, field, bound](int delta) {
        // The typed text is saved first, so the step starts from what the edit shows.
        if (!UpdateData(true))
            return;
        // The up arrow arrives as -1 and so adds 0.1.
        m_pInfo->*field -= 0.1f * delta;
        bound();
        UpdateData(false);
    };
}

// Saves and redraws while a whole number is typed. The text is neither rewritten nor held to the
// spin's range, so 12 can be typed by way of 1 even where the arrows start at 8.
void CPrintSetPage::FollowTypedInteger(int editId) {
    On(editId, Notify::Changed, [this, editId] {
        // A text that does not read yet (an emptied field, a lone sign) waits for the next key;
        // the exchange on leaving the page reports it if it stays so.
        if (m_bInited && platform::ddx::ParseInteger(GetDlgItemText(editId), INT_MIN, INT_MAX))
            UpdateAndPreview(true);
    });
}

// Selects the entry equal to face, or the first one if the list lacks it; the next save then
// stores that first name. m_FontList must be filled already, which the dialog does before its
// first page.
void CPrintSetPage::FillFontCombo(int id, const std::string& face) {
    CDlgItem* combo = GetDlgItem(id);
    combo->ResetContent();
    int sel = 0;
    for (int i = 0; i < m_pDlg->m_FontList.size(); ++i) {
        combo->InsertString(-1, m_pDlg->m_FontList[i]);
        if (m_pDlg->m_FontList[i] == QString::fromStdString(face))
            sel = i;
    }
    combo->SetCurSel(sel);
}

// The style stores the list index as line type: 0 solid, 1 dashed, 2 dotted. The order must stay
// as it is.
void CPrintSetPage::FillLineTypes(int id) {
    CDlgItem* combo = GetDlgItem(id);
    combo->ResetContent();
    combo->InsertString(-1, QStringLiteral("——————————"));
    combo->InsertString(-1, QStringLiteral("— — — — — — — —"));
    combo->InsertString(-1, QStringLiteral("···························"));
}

namespace {
// A font combo: the selected entry's text on saving, the last equal entry (else 0) on loading.
void DDX_FontCombo(CDataExchange* pDX, int id, std::string& face) {
    CDlgItem* combo = pDX->m_pDlgWnd->GetDlgItem(id);
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected the stored face is kept.
        if (combo->GetCurSel() >= 0)
            face = combo->GetLBText(combo->GetCurSel()).toStdString();
        return;
    }
    int sel = 0;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetLBText(i) == QString::fromStdString(face))
            sel = i;
    combo->SetCurSel(sel);
}
} // namespace

// ---- page 2 ----

CPrintSetDlg2WaveType::CPrintSetDlg2WaveType(CPrintSetDlg* pDlg) : CPrintSetPage(248, pDlg) {}

// The lists are filled before UpdateData(false), which can only select an index that exists.
void CPrintSetDlg2WaveType::InitPage() {
    FillLineTypes(1218);
    FillLineTypes(1219);
    CDlgItem* fmt = GetDlgItem(1337);
    fmt->ResetContent();
    // The index goes to m_bmp_emf: 0 for BMP, 1 for EMF.
    fmt->InsertString(-1, QStringLiteral("BMP"));
    fmt->InsertString(-1, QStringLiteral("EMF"));
    ColourButton(1282, &PrintInfo_Struct::m_ColorJiaWave);
    ColourButton(1005, &PrintInfo_Struct::m_ColorXieWave);
    ColourButton(1283, &PrintInfo_Struct::m_ColorPoint);
    WidthField(1289, 1290, &PrintInfo_Struct::m_WireWidthJiaWave);
    WidthField(1291, 1292, &PrintInfo_Struct::m_WireWidthXieWave);
    WidthField(1293, 1294, &PrintInfo_Struct::m_DPoint);
    UpdateData(false);
}

void CPrintSetDlg2WaveType::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, 1218, m_pInfo->m_WireTypeJiaWave);
    DDX_Text(pDX, 1289, m_pInfo->m_WireWidthJiaWave);
    DDX_CBIndex(pDX, 1219, m_pInfo->m_WireTypeXieWave);
    DDX_Text(pDX, 1291, m_pInfo->m_WireWidthXieWave);
    DDX_Text(pDX, 1293, m_pInfo->m_DPoint);
    // 1295 is the first button of its radio group; the field holds the position within the group,
    // counted from 0.
    DDX_Radio(pDX, 1295, m_pInfo->m_FillPoint);
    DDX_CBIndex(pDX, 1337, m_pInfo->m_bmp_emf);
}

// ---- page 3 ----

CPrintSetDlg3TitleScale::CPrintSetDlg3TitleScale(CPrintSetDlg* pDlg) : CPrintSetPage(256, pDlg) {}

// Control ids are reused between pages and resolve within the page's own window: 1293 edits
// m_ScaleLineWidth here but m_DPoint on page 2.
void CPrintSetDlg3TitleScale::InitPage() {
    FillFontCombo(1218, m_pInfo->m_TitleFontType);
    FillFontCombo(1219, m_pInfo->m_ScaleFontType);
    ColourButton(1282, &PrintInfo_Struct::m_TitleColor);
    ColourButton(1005, &PrintInfo_Struct::m_ScaleColor);
    ColourButton(1283, &PrintInfo_Struct::m_ScaleLineColor);
    // The ranges bind the arrows alone; a number typed into the edit is not limited by them.
    AttachSpin(1290, 1289, 5, 50, m_pInfo->m_TitleHeight);
    AttachSpin(1292, 1291, 1, 30, m_pInfo->m_ScaleFontHeight);
    AttachSpin(1296, 1295, 1, 5, m_pInfo->m_GridNums);
    WidthField(1293, 1294, &PrintInfo_Struct::m_ScaleLineWidth);
    UpdateData(false);
}

// The three colours have no entry because ColourButton stores them on the click.
void CPrintSetDlg3TitleScale::DoDataExchange(CDataExchange* pDX) {
    DDX_FontCombo(pDX, 1218, m_pInfo->m_TitleFontType);
    DDX_Text(pDX, 1289, m_pInfo->m_TitleHeight);
    DDX_FontCombo(pDX, 1219, m_pInfo->m_ScaleFontType);
    DDX_Text(pDX, 1291, m_pInfo->m_ScaleFontHeight);
    DDX_Text(pDX, 1293, m_pInfo->m_ScaleLineWidth);
    DDX_Check(pDX, 1297, m_pInfo->m_GridView);
    DDX_Text(pDX, 1295, m_pInfo->m_GridNums);
}

// ---- page 4 ----

CPrintSetDlg4LableBack::CPrintSetDlg4LableBack(CPrintSetDlg* pDlg) : CPrintSetPage(257, pDlg) {}

void CPrintSetDlg4LableBack::InitPage() {
    FillFontCombo(1218, m_pInfo->m_MarkFontType);
    FillLineTypes(1219);
    CDlgItem* sign = GetDlgItem(1298);
    sign->ResetContent();
    for (const char* s : {"D₂W²", "", "", ""})
        sign->InsertString(-1, QString::fromUtf8(s));
    // Added as the fifth entry, so this choice is stored as index 4 in m_MarkSign.
    sign->InsertString(-1, QString::fromUtf8(printui::Text("无", "Nil")));
    ColourButton(1282, &PrintInfo_Struct::m_MarkFontColor);
    ColourButton(1005, &PrintInfo_Struct::m_MarkLineColor);
    ColourButton(1283, &PrintInfo_Struct::m_BKColor);
    AttachSpin(1290, 1289, 1, 30, m_pInfo->m_MarkFontHeight);
    WidthField(1291, 1292, &PrintInfo_Struct::m_MarkLineWidth);
    UpdateData(false);
}

void CPrintSetDlg4LableBack::DoDataExchange(CDataExchange* pDX) {
    DDX_FontCombo(pDX, 1218, m_pInfo->m_MarkFontType);
    DDX_Text(pDX, 1289, m_pInfo->m_MarkFontHeight);
    DDX_CBIndex(pDX, 1298, m_pInfo->m_MarkSign);
    DDX_CBIndex(pDX, 1219, m_pInfo->m_MarkLineType);
    DDX_Text(pDX, 1291, m_pInfo->m_MarkLineWidth);
}

// ---- page 5 ----

namespace {
// Upright size in millimetres; 0 by 0 stands for the custom entry, whose size is typed.
struct Paper {
    const char* zh;
    const char* en;
    float w, h;
};
// The index is the stored m_PapleType, so the order must not change. OnSizeEdit relies on 6 being
// the custom entry.
const Paper kPapers[7] = {
    {"A4图纸", "drawing A4", 210, 297},
    {"B4图纸(有的打印机可能不支持)", "drawing B4(Some printers may not support)", 250, 354},
    {"16开纸(有的打印机可能不支持)", "16 Paper opening(Some printers may not support)", 184, 260},
    {"B5图纸", "drawing B5", 182, 257},
    {"信封B5", "Envelope B5", 176, 250},
    {"信封C5", "Envelope C5", 162, 229},
    {"自定义大小(有的打印机可能不支持)", "custom size(Some printers may not support)", 0, 0},
};
} // namespace

CPrintSetDlg5Paple::CPrintSetDlg5Paple(CPrintSetDlg* pDlg) : CPrintSetPage(258, pDlg) {
    // The style holds the size as the sheet lies, while this pair keeps it upright: a landscape
    // sheet of 297 by 210 is kept as 210 by 297. The two direction buttons work from the pair.
    if (m_pInfo->m_PapleHorizontal == 0) {
        m_fPortraitWidth = m_pInfo->m_PapleWidth;
        m_fPortraitHeight = m_pInfo->m_PapleHeight;
    } else {
        m_fPortraitWidth = m_pInfo->m_PapleHeight;
        m_fPortraitHeight = m_pInfo->m_PapleWidth;
    }
    On(1218, Notify::SelChange, [this] { OnSelchangePaper(); });
    On(1289, Notify::Changed, [this] { OnSizeEdit(1289, true); });
    On(1291, Notify::Changed, [this] { OnSizeEdit(1291, false); });
    On(1295, Notify::Clicked, [this] { OnPortrait(); });
    On(1296, Notify::Clicked, [this] { OnLandscape(); });
}

void CPrintSetDlg5Paple::InitPage() {
    CDlgItem* list = GetDlgItem(1218);
    list->ResetContent();
    for (const Paper& p : kPapers)
        list->InsertString(-1, QString::fromUtf8(printui::IsEnglish() ? p.en : p.zh));
    UpdateAndPreview(false);
    ShowIcon();
}

void CPrintSetDlg5Paple::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, 1218, m_pInfo->m_PapleType);
    DDX_Text(pDX, 1289, m_pInfo->m_PapleWidth);
    DDX_Text(pDX, 1291, m_pInfo->m_PapleHeight);
    DDX_Radio(pDX, 1295, m_pInfo->m_PapleHorizontal);
}

void CPrintSetDlg5Paple::ShowIcon() {
    // The portrait (195) or landscape (196) sheet.
    CDlgItem* pic = GetDlgItem(1299);
    if (QWidget* w = pic ? pic->widget() : nullptr) {
        const bool landscape = m_pInfo->m_PapleHorizontal == 1;
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const QRect sheet = landscape ? QRect(2, 8, 28, 18) : QRect(8, 2, 18, 28);
        p.fillRect(sheet, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(sheet);
        // Text lines at one, two and three fifths of the height; whole-number division puts them
        // 5, 11 and 16 pixels down the 28-pixel portrait sheet.
        for (int i = 1; i <= 3; ++i)
            p.drawLine(sheet.left() + 3, sheet.top() + i * sheet.height() / 5, sheet.right() - 3,
                       sheet.top() + i * sheet.height() / 5);
        p.end();
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setPixmap(pm);
        w->setProperty("qel_icon", landscape ? 196 : 195);
    }
}

void CPrintSetDlg5Paple::OnSelchangePaper() {
    // Saving brings in the new list index, but also the old sizes from the edits. The table
    // replaces those for entries 0 to 5, so this has to come first; entry 6 keeps the size in the
    // edits.
    UpdateAndPreview(true);
    const int i = m_pInfo->m_PapleType;
    if (i >= 0 && i <= 5) {
        m_pInfo->m_PapleWidth = kPapers[i].w;
        m_pInfo->m_PapleHeight = kPapers[i].h;
    }
    if (m_pInfo->m_PapleHorizontal == 1) {
        m_fPortraitWidth = m_pInfo->m_PapleHeight;
        m_fPortraitHeight = m_pInfo->m_PapleWidth;
    } else {
        m_fPortraitWidth = m_pInfo->m_PapleWidth;
        m_fPortraitHeight = m_pInfo->m_PapleHeight;
    }
    UpdateAndPreview(false);
}

// Takes a typed width or height. Any accepted input makes the paper custom, and a value of 0 or
// less becomes 10.
void CPrintSetDlg5Paple::OnSizeEdit(int editId, bool bWidth) {
    if (!m_bInited)
        return;
    const QString t = GetDlgItemText(editId);
    // A number still being typed, such as "21." on the way to 21.5, is left alone.
    if (t.endsWith('.') && t.size() >= 2)
        return;
    if (!UpdateData(true))
        return;
    m_pInfo->m_PapleType = 6;
    float& v = bWidth ? m_pInfo->m_PapleWidth : m_pInfo->m_PapleHeight;
    if (v <= 0)
        v = 10;
    const bool landscape = m_pInfo->m_PapleHorizontal == 1;
    // The width of a portrait sheet and the height of a landscape one are both the upright width.
    // A width of 300 typed in landscape therefore goes to m_fPortraitHeight.
    if (bWidth == !landscape)
        m_fPortraitWidth = v;
    else
        m_fPortraitHeight = v;
    UpdateAndPreview(false);
    // The typed 0 has become 10; what follows the 1 is selected, so the next key replaces it.
    if (t == QLatin1String("0"))
        GetDlgItem(editId)->SetSel(1, 4);
}

void CPrintSetDlg5Paple::OnPortrait() {
    // The save comes first because it brings in the new direction, which ShowIcon reads. It also
    // writes the sizes from the edits, so the upright size must be set after it.
    UpdateAndPreview(true);
    ShowIcon();
    m_pInfo->m_PapleWidth = m_fPortraitWidth;
    m_pInfo->m_PapleHeight = m_fPortraitHeight;
    UpdateAndPreview(false);
}

// Turns the kept upright size: 210 by 297 becomes 297 wide and 210 high. As it does not swap the
// current values, a second click changes nothing.
void CPrintSetDlg5Paple::OnLandscape() {
    UpdateAndPreview(true);
    ShowIcon();
    m_pInfo->m_PapleHeight = m_fPortraitWidth;
    m_pInfo->m_PapleWidth = m_fPortraitHeight;
    UpdateAndPreview(false);
}

// ---- page 6 ----

CPrintSetDlg6Margin::CPrintSetDlg6Margin(CPrintSetDlg* pDlg) : CPrintSetPage(251, pDlg) {
    for (int id : {1115, 1116, 1118, 1120, 1122})
        FollowTypedInteger(id);
}

void CPrintSetDlg6Margin::InitPage() {
    // The arrows move the margins within 8 to 50 and the row height within 4 to 20. The edits are
    // loaded at the end while m_bInited is not yet set, so FollowTypedInteger does not answer.
    AttachSpin(1301, 1115, 8, 50, m_pInfo->m_nMarginTop);
    AttachSpin(1303, 1116, 8, 50, m_pInfo->m_nMarginBottom);
    AttachSpin(1300, 1118, 8, 50, m_pInfo->m_nMarginLeft);
    AttachSpin(1302, 1120, 8, 50, m_pInfo->m_nMarginRight);
    AttachSpin(1304, 1122, 4, 20, m_pInfo->m_nRowHeight);
    UpdateAndPreview(false);
}

void CPrintSetDlg6Margin::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1115, m_pInfo->m_nMarginTop);
    DDX_Text(pDX, 1116, m_pInfo->m_nMarginBottom);
    DDX_Text(pDX, 1118, m_pInfo->m_nMarginLeft);
    DDX_Text(pDX, 1120, m_pInfo->m_nMarginRight);
    DDX_Text(pDX, 1122, m_pInfo->m_nRowHeight);
}

// ---- page 7 ----

CPrintSetDlg7Page::CPrintSetDlg7Page(CPrintSetDlg* pDlg) : CPrintSetPage(252, pDlg) {
    // Clicks and a new position are saved at once, so that the schematic follows.
    for (int id : {1306, 1008, 1240, 1172})
        On(id, Notify::Clicked, [this] { UpdateAndPreview(true); });
    On(1126, Notify::SelChange, [this] { UpdateAndPreview(true); });
    FollowTypedInteger(1247);
}

void CPrintSetDlg7Page::InitPage() {
    const bool en = printui::IsEnglish();
    CDlgItem* style = GetDlgItem(1124);
    style->ResetContent();
    // The list position is the stored m_PagenumType, from 0 for the bare number to 4 for page and
    // total; the order must stay.
    for (const char* s : {"1", ".1.", "-1-"})
        style->InsertString(-1, QString::fromUtf8(s));
    style->InsertString(-1, QString::fromUtf8(en ? "Page 1" : "第1页"));
    style->InsertString(-1, QString::fromUtf8(en ? "Page 1,a total of 1 pages" : "第1页 共1页"));
    CDlgItem* pos = GetDlgItem(1126);
    pos->ResetContent();
    pos->InsertString(-1, QString::fromUtf8(en ? "Footer left" : "页脚左侧"));
    pos->InsertString(-1, QString::fromUtf8(en ? "Footer middle" : "页脚中间"));
    pos->InsertString(-1, QString::fromUtf8(en ? "Footer right" : "页脚右侧"));
    // The first-page spin takes ten times the line-width limits.
    AttachSpin(1305, 1247, static_cast<int>(10 * m_pInfo->m_WireWidthMin),
               static_cast<int>(10 * m_pInfo->m_WireWidthMax), m_pInfo->m_PagenumBegin);
    // The page count is shown here but cannot be typed.
    GetDlgItem(1246)->EnableWindow(false);
    UpdateAndPreview(false);
}

void CPrintSetDlg7Page::DoDataExchange(CDataExchange* pDX) {
    // DDX_Radio works on an int, so the field goes through a local; on loading it gets its own
    // value back.
    int radio = m_pInfo->m_PagenumPrint;
    DDX_Radio(pDX, 1306, radio);
    m_pInfo->m_PagenumPrint = radio;
    DDX_CBIndex(pDX, 1124, m_pInfo->m_PagenumType);
    DDX_CBIndex(pDX, 1126, m_pInfo->m_PagenumPosition);
    DDX_Text(pDX, 1247, m_pInfo->m_PagenumBegin);
    DDX_Text(pDX, 1246, m_pInfo->m_PagenumCount);
}

// ---- page 8 ----

CPrintSetDlg8HeaderFooter::CPrintSetDlg8HeaderFooter(CPrintSetDlg* pDlg) : CPrintSetPage(253, pDlg) {
    for (int id : {1307, 1308})
        On(id, Notify::Clicked, [this] {
            // The save must come first, since EnableEdits reads the ticks from the edited copy and
            // not from the check boxes.
            UpdateAndPreview(true);
            EnableEdits();
        });
}

// A text can be edited only while its print option is on. DoDataExchange handles the text either
// way, so switching the option off does not lose it.
void CPrintSetDlg8HeaderFooter::EnableEdits() {
    GetDlgItem(1309)->EnableWindow(m_pInfo->m_HeadPrint != 0);
    GetDlgItem(1310)->EnableWindow(m_pInfo->m_FootPrint != 0);
}

void CPrintSetDlg8HeaderFooter::InitPage() {
    // Can run before the controls are loaded, because it looks at the style alone.
    EnableEdits();
    UpdateAndPreview(false);
}

void CPrintSetDlg8HeaderFooter::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 1307, m_pInfo->m_HeadPrint);
    DDX_Text(pDX, 1309, m_pInfo->m_HeadStr);
    DDX_Check(pDX, 1308, m_pInfo->m_FootPrint);
    DDX_Text(pDX, 1310, m_pInfo->m_FootStr);
}
