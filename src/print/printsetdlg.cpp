/*
 * Edits the print style of the program through one settings page at a time, chosen in a tree. The
 * style exists three times: m_PrintInfo is applied, m_PrintInfoSaved is its state at opening, and
 * m_PrintInfoEdit is what the pages and the schematic work on. A tree selection travels by its
 * text to OnSelchangedTree, which sets the page width and calls ShowPage; that saves the old page
 * before building the new one. OnPreview and OnOK copy the edited style to the applied one, and
 * OnCancel brings the saved one back. Saving and loading the settings section needs no window.
 */
#include "print/printsetdlg.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/profile.h"
#include "print/printsetpages.h"
#include "print/printsetpreview.h"
#include "print/printui.h"
#include "record/mathoperation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

namespace {

constexpr const char* kSection = "PrintSetInfo";

// Rows are in tree order. The first must be a root, since OnInitDialog hangs every page row under
// the last root it made. The texts are lookup keys too, so a page title must stay unique.
struct TreeEntry {
    const char* zh;
    const char* en;
    int page; // 0 for a root
};
const TreeEntry kTree[] = {
    {"表头设置", "Header setting", 0},
    {"表头", "Header", 247},
    {"图形样式", "Graphic style", 0},
    {"曲线样式", "Curve style", 248},
    {"标题和坐标", "Title and coordinate", 256},
    {"标记和背景", "Marking and background", 257},
    {"页面设置", "Page setup", 0},
    {"纸张", "Paper", 258},
    {"页边距", "Margins", 251},
    {"页码", "Page", 252},
    {"页眉页脚", "Header and footer", 253},
    {"打印选项", "printing options", 0},
    {"曲线部分", "Curve part", 254},
    {"表格部分", "Table part", 255},
};

// Picks out the pages that leave room for the schematic. The texts must match kTree letter for
// letter; a page missing here gets the full width and no schematic.
bool NarrowPage(const QString& text) {
    for (const char* t : {"纸张", "页边距", "页码", "页眉页脚", "曲线部分", "Paper", "Margins", "Page",
                          "Header and footer", "Curve part"})
        if (text == QString::fromUtf8(t))
            return true;
    return false;
}

// Roots are passed over, so a category title gives 0, as does an unknown text. Both languages are
// tried, whatever the interface language is.
int PageOfText(const QString& text) {
    for (const TreeEntry& e : kTree)
        if (e.page && (text == QString::fromUtf8(e.zh) || text == QString::fromUtf8(e.en)))
            return e.page;
    return 0;
}

} // namespace

// Paints the caption band of the dialog.
class CPrintSetDlg::Painter : public QObject {
public:
    explicit Painter(CPrintSetDlg* dlg) : m_pDlg(dlg) {}

protected:
    // Takes over the paint event: the window paints itself through a direct second delivery of the
    // same event, then the caption goes on top. Returning true keeps the window from painting once
    // more over the caption.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // Let the window paint its background first, then the band over it.
            w->removeEventFilter(this);
            // The filter is off during this nested delivery, or it would catch the event again and
            // recurse without end.
            QCoreApplication::sendEvent(w, e);
            w->installEventFilter(this);
            QPainter p(w);
            m_pDlg->PaintCaption(p);
            return true;
        }
        return false;
    }

private:
    CPrintSetDlg* m_pDlg;
};

CPrintSetDlg::CPrintSetDlg(QWidget* pParent) : CDialog(IDD, pParent) {
    // The object holds the applied style even while no window is open, so the three copies start
    // out equal here already.
    SetLanguageDefaults(m_PrintInfo);
    m_PrintInfoSaved = m_PrintInfo;
    m_PrintInfoEdit = m_PrintInfo;
    m_strphfont = m_strpffont = printui::IsEnglish() ? "Arial" : "宋体";
    On(1284, Notify::Clicked, [this] { OnPreview(); });
    On(1109, Notify::Clicked, [this] { OnRestoreDefaults(); });
}

CPrintSetDlg::~CPrintSetDlg() {
    // The page points to this dialog and its edited copy, so it goes first, while both are whole.
    m_pCurPage.reset();
}

void CPrintSetDlg::SetLanguageDefaults(PrintInfo_Struct& info) {
    if (printui::IsEnglish())
        info.SetEnglishDefaults();
    else
        info.SetChineseDefaults(0);
}

QTreeWidget* CPrintSetDlg::Tree() const {
    // The result is null before the control exists, so callers have to test it.
    CDlgItem* item = const_cast<CPrintSetDlg*>(this)->GetDlgItem(1279);
    return item ? qobject_cast<QTreeWidget*>(item->widget()) : nullptr;
}

QWidget* CPrintSetDlg::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    // Custom control 1321 becomes the schematic; any other custom control of the template becomes
    // the page tree.
    if (item.id == 1321) {
        m_PreView = new CPrintSetPreView(parent);
        return m_PreView;
    }
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Base, QColor(220, 200, 220));
    tree->setPalette(pal);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this, tree](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         // A category shows its first page, under that page's own title.
                         if (current && current->childCount() > 0) {
                             QTreeWidgetItem* first = current->child(0);
                             // This raises currentItemChanged again, nested, with the page's item,
                             // and that inner call shows the page. The return below keeps the
                             // category's own text from reaching OnSelchangedTree.
                             tree->setCurrentItem(first);
                             // A click selects the category after this: the page's item is
                             // selected again once the click is done.
                             QMetaObject::invokeMethod(
                                 tree,
                                 [tree, first] {
                                     // Skipped if another item was chosen meanwhile. The item is
                                     // current already, so this renews the selection without a new
                                     // change signal and the page is not rebuilt.
                                     if (tree->currentItem() == first)
                                         tree->setCurrentItem(first);
                                 },
                                 Qt::QueuedConnection);
                             return;
                         }
                         if (current)
                             OnSelchangedTree(current->text(0));
                     });
    return tree;
}

bool CPrintSetDlg::OnInitDialog() {
    printui::TranslateDialog(this, IDD);
    // Each opening starts from the applied style: one copy for Cancel to return to, one for the
    // pages to change.
    m_PrintInfoSaved = m_PrintInfo;
    m_PrintInfoEdit = m_PrintInfo;

    const QRect tree = GetDlgItem(1279)->GetClientRectInDialog();
    // The page starts 30 pixels below the tree's top, which leaves the 25-pixel caption band and a
    // gap of 5 above it. The width given here is later replaced by 423 or 252.
    m_rcPage =
        QRect(QPoint(tree.right() + 1 + 15, tree.top() + 30), QPoint(tree.right() + 15 + 283, tree.bottom()));
    if (m_PreView) {
        // The schematic points at the edited copy itself, so an update() after a change is enough.
        m_PreView->m_pInfo = &m_PrintInfoEdit;
        m_PreView->m_ShownAs = nullptr;
        const CQEL_VZIVDoc* doc = m_pDoc ? m_pDoc : printui::ActiveDocument();
        // For a horizontal test with a method other than 1 the schematic gets a callback that
        // forces the cyclic curve choices. It captures the method number by value and so does not
        // depend on the document later.
        if (doc && doc->IsHorizontalTest() && doc->m_InitSetDlg.m_nTestMethod != 1) {
            const int method = doc->m_InitSetDlg.m_nTestMethod;
            m_PreView->m_ShownAs = [method](PrintInfo_Struct& info) {
                ForceCyclicCurveChoices(info, method);
            };
        }
        // The schematic stands right of the narrow page area.
        const int left = m_rcPage.left() + 252 + 8;
        m_PreView->setGeometry(QRect(QPoint(left, m_rcPage.top()), QPoint(left + 160, m_rcPage.top() + 300)));
    }

    // Filled before the first page is shown, because the pages build their font lists from it.
    // Both arrays name the same faces in the same order.
    m_FontList.clear();
    static const char* const zh[9] = {"Arial",    "Times New Roman", "宋体",     "隶书",    "黑体",
                                      "华文仿宋", "华文隶书",        "华文行楷", "华文中宋"};
    static const char* const en[9] = {"Arial",           "Times New Roman", "Song typeface",
                                      "Official script", "SimHei",          "STFangsong",
                                      "STLiti",          "STXingkai",       "STZhongsong"};
    for (int i = 0; i < 9; ++i)
        m_FontList << QString::fromUtf8(printui::IsEnglish() ? en[i] : zh[i]);

    if (QTreeWidget* t = Tree()) {
        // With signals on, filling the tree could make an item current and start ShowPage before
        // the dialog is ready.
        t->blockSignals(true);
        t->clear();
        QTreeWidgetItem* root = nullptr;
        for (const TreeEntry& e : kTree) {
            const QString text = QString::fromUtf8(printui::IsEnglish() ? e.en : e.zh);
            if (!e.page) {
                root = new QTreeWidgetItem(t, QStringList{text});
            } else {
                new QTreeWidgetItem(root, QStringList{text});
            }
        }
        t->expandAll();
        t->scrollToItem(t->topLevelItem(0));
        t->blockSignals(false);
    }
    // The first page, 247, takes the full width, so the schematic starts hidden.
    if (m_PreView) {
        m_PreView->setEnabled(false);
        m_PreView->hide();
    }
    if (QWidget* w = GetSafeHwnd()) {
        m_pPainter = std::make_unique<Painter>(this);
        w->installEventFilter(m_pPainter.get());
    }
    // Must be set before ShowPage, which places the page in m_rcPage.
    m_rcPage.setWidth(423);
    ShowPage(247);
    UpdateData(false);
    return true;
}

void CPrintSetDlg::OnDestroy() {
    // The page window is a child of this one and goes before it. After OK or Cancel it is gone
    // already and this does nothing.
    m_pCurPage.reset();
    if (QWidget* w = GetSafeHwnd(); w && m_pPainter)
        w->removeEventFilter(m_pPainter.get());
    CDialog::OnDestroy();
}

// Closes the shown page, if there is one. With bKeepValues its controls are first written to the
// edited copy; without it, input since the last exchange is dropped.
void CPrintSetDlg::DeletePage(bool bKeepValues) {
    if (!m_pCurPage)
        return;
    if (bKeepValues && m_pCurPage->IsWindow())
        m_pCurPage->UpdateData(true);
    m_pCurPage->DestroyWindow();
    m_pCurPage.reset();
    m_nCurPageId = 0;
}

// Replaces the shown page. The old page is saved and removed before the id is looked at, so an
// unknown id leaves the dialog with no page.
void CPrintSetDlg::ShowPage(int nPageId) {
    DeletePage(true);
    std::unique_ptr<CPrintSetPage> page;
    switch (nPageId) {
    case 247:
        page = std::make_unique<CPrintSetDlg1Head>(this, m_pDoc);
        break;
    case 248:
        page = std::make_unique<CPrintSetDlg2WaveType>(this);
        break;
    case 256:
        page = std::make_unique<CPrintSetDlg3TitleScale>(this);
        break;
    case 257:
        page = std::make_unique<CPrintSetDlg4LableBack>(this);
        break;
    case 258:
        page = std::make_unique<CPrintSetDlg5Paple>(this);
        break;
    case 251:
        page = std::make_unique<CPrintSetDlg6Margin>(this);
        break;
    case 252:
        page = std::make_unique<CPrintSetDlg7Page>(this);
        break;
    case 253:
        page = std::make_unique<CPrintSetDlg8HeaderFooter>(this);
        break;
    case 254:
        page = std::make_unique<CPrintSetDlg9WavePart>(this, m_pDoc);
        break;
    case 255:
        page = std::make_unique<CPrintSetDlg10TablePart>(this, m_pDoc);
        break;
    default:
        return;
    }
    // The Preview button serves style pages that have no schematic beside them; the head page 247
    // has neither.
    GetDlgItem(1284)->EnableWindow(nPageId == 248 || nPageId == 255 || nPageId == 256 || nPageId == 257);
    // Set before Create, so that code run while the page is built finds it as the current one.
    m_pCurPage = std::move(page);
    m_nCurPageId = nPageId;
    if (!m_pCurPage->Create(GetSafeHwnd())) {
        m_pCurPage.reset();
        m_nCurPageId = 0;
        return;
    }
    m_pCurPage->ShowWindow(true);
    m_pCurPage->MoveWindow(m_rcPage);
    // A page beside the schematic is narrower than its template may be: its edits and lists end
    // inside the page instead of running under the schematic.
    if (QWidget* pageWnd = m_pCurPage->GetSafeHwnd()) {
        // On a page 252 wide the limit is 248: a field at x 150 and 120 wide would end at 270 and
        // is cut to 98. A field that would keep 20 pixels or less is left as it is.
        const int limit = pageWnd->width() - 4;
        for (QWidget* w : pageWnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            if (field && w->x() + w->width() > limit && w->x() + 20 < limit)
                w->resize(limit - w->x(), w->height());
        }
    }
}

// The width is chosen first, since ShowPage places the page in m_rcPage. A text that names no page
// still sets the width but leaves the shown page alone.
void CPrintSetDlg::OnSelchangedTree(const QString& strText) {
    if (NarrowPage(strText)) {
        m_rcPage.setWidth(252);
        if (m_PreView) {
            m_PreView->setEnabled(true);
            m_PreView->show();
            m_PreView->update();
        }
    } else {
        m_rcPage.setWidth(423);
        if (m_PreView) {
            m_PreView->setEnabled(false);
            m_PreView->hide();
        }
    }
    if (const int page = PageOfText(strText))
        ShowPage(page);
    // The caption band carries the current item's text and has to be repainted.
    if (QWidget* w = GetSafeHwnd())
        w->update();
}

// Works through the tree's change signal, so an item that is already current gives true without
// its page being rebuilt. A category title leads to its first page.
bool CPrintSetDlg::SelectTreeItem(const QString& strText) {
    QTreeWidget* t = Tree();
    if (!t)
        return false;
    const auto found = t->findItems(strText, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    t->setCurrentItem(found.first());
    return true;
}

// Applies the edited style while the dialog stays open. m_PrintInfoSaved is left alone, so Cancel
// can still go back to the style from before the opening.
void CPrintSetDlg::OnPreview() {
    if (m_pCurPage)
        m_pCurPage->UpdateData(true);
    m_PrintInfo = m_PrintInfoEdit;
    if (m_pCurPage)
        m_pCurPage->UpdateData(false);
    printui::PostPrintSetApply(m_pParentWnd);
}

void CPrintSetDlg::OnRestoreDefaults() {
    // Only the edited copy is reset; the applied style follows with Preview or OK.
    SetLanguageDefaults(m_PrintInfoEdit);
    if (m_pCurPage) {
        // The shown page starts again so that its controls show the defaults.
        const int id = m_nCurPageId;
        // DeletePage(true) would write the old control values back over the defaults, so the page
        // is removed directly. ShowPage then finds no page to save.
        m_pCurPage->DestroyWindow();
        m_pCurPage.reset();
        ShowPage(id);
    }
    if (m_PreView)
        m_PreView->update();
}

void CPrintSetDlg::OnOK() {
    UpdateData(true);
    // A reference, so the test below sees what the page writes in the next step.
    const PrintInfo_Struct& e = m_PrintInfoEdit;
    if (m_pCurPage)
        m_pCurPage->UpdateData(true);
    // At least one of the five outputs must be chosen; otherwise the dialog stays open with its
    // page in place.
    if (!e.m_PrintTotleTable && !e.m_PrintQ && !e.m_PrintLgt && !e.m_PrintLgQ && !e.m_PrintT) {
        printui::Box(this, "请至少选择一项打印内容！", "Please select at least one print content！",
                     MB_ICONINFORMATION);
        return;
    }
    // The text makes a round trip through an int, so that what is kept is a plain decimal number.
    int total = 0;
    StrToInt(m_pageTotal, total);
    m_pageTotal = std::to_string(total);
    UpdateData(false);
    // The page's last values must be in the edited copy before it becomes the applied style.
    // Nothing is posted here, unlike in OnPreview; the caller gets IDOK.
    DeletePage(true);
    m_PrintInfo = m_PrintInfoEdit;
    EndDialog(IDOK);
}

// Drops the page's input and goes back to the style saved at opening, which also undoes an earlier
// Preview. The apply request is posted for the restored style as well.
void CPrintSetDlg::OnCancel() {
    DeletePage(false);
    m_PrintInfo = m_PrintInfoSaved;
    printui::PostPrintSetApply(m_pParentWnd);
    EndDialog(IDCANCEL);
}

// Enter acts as Tab and Escape is swallowed, so neither key closes the dialog. Returning false
// lets the changed message go on as a Tab.
bool CPrintSetDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        pMsg->wParam = VK_TAB;
        return false;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return true;
    return false;
}

// Draws extent + 1 strips of one pixel: the last one reaches the end colour but lies just beyond
// rc. PaintCaption therefore shortens its 400-pixel band to 399 and gets strips 0 to 399.
void CPrintSetDlg::DrawGradient(QPainter& p, const QRect& rc, const QColor& from, const QColor& to,
                                bool bVertical) const {
    const int extent = bVertical ? rc.height() : rc.width();
    if (extent <= 0)
        return;
    // Change per pixel: red going from 103 to 236 over 399 pixels grows by 133 / 399, a third of a
    // level. An extent of 0 has returned above, so nothing is divided by zero.
    const double dr = double(to.red() - from.red()) / extent, dg = double(to.green() - from.green()) / extent,
                 db = double(to.blue() - from.blue()) / extent;
    for (int i = 0; i <= extent; ++i) {
        const QColor c(static_cast<int>(from.red() + dr * i), static_cast<int>(from.green() + dg * i),
                       static_cast<int>(from.blue() + db * i));
        if (bVertical)
            p.fillRect(QRect(rc.left(), rc.top() + i, rc.width(), 1), c);
        else
            p.fillRect(QRect(rc.left() + i, rc.top(), 1, rc.height()), c);
    }
}

void CPrintSetDlg::PaintCaption(QPainter& p) const {
    CDlgItem* treeItem = const_cast<CPrintSetDlg*>(this)->GetDlgItem(1279);
    if (!treeItem)
        return;
    const QRect tree = treeItem->GetClientRectInDialog();
    const QRect band(tree.right() + 1 + 15, tree.top(), 400, 25);
    DrawGradient(p, band.adjusted(0, 0, -1, 0), QColor(103, 124, 217), QColor(236, 233, 216), false);
    QString text;
    if (QTreeWidget* t = Tree(); t && t->currentItem())
        text = t->currentItem()->text(0);
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the letters 5 pixels
    // below the band's edge.
    p.drawText(QPoint(band.left() + 10, band.top() + 5 + p.fontMetrics().ascent()), text);
}

// ---- section PrintSetInfo ----

namespace {
void WriteKey(const std::string& path, const char* key, const std::string& value) {
    platform::WritePrivateProfileString(kSection, key, value, path);
}
void WriteInt(const std::string& path, const char* key, int v) {
    WriteKey(path, key, std::to_string(v));
}
void WriteBool(const std::string& path, const char* key, int v) {
    // Any non-zero value is stored as 1, the one number ReadBool takes as true; a 2 in the file
    // would read as 0.
    WriteKey(path, key, v != 0 ? "1" : "0");
}
void WriteFloat(const std::string& path, const char* key, float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(v));
    WriteKey(path, key, buf);
}
int ReadInt(const std::string& path, const char* key, int def) {
    return platform::GetPrivateProfileInt(kSection, key, def, path);
}
int ReadBool(const std::string& path, const char* key, int def) {
    return ReadInt(path, key, def) == 1 ? 1 : 0;
}
std::string ReadText(const std::string& path, const char* key, const char* def) {
    return platform::GetPrivateProfileString(kSection, key, def, path, 260);
}
} // namespace

// Stores the applied style, not the edited copy. The key names must equal those in
// LoadPrintSetInfo, or a value falls back to its default at the next load.
void CPrintSetDlg::SavePrintSetInfo(const std::string& p) const {
    WriteBool(p, "m_bSelQs", m_bSelQs);
    WriteInt(p, "m_nPageQs", m_nPageQs);
    WriteBool(p, "m_bSelLgQ", m_bSelLgQ);
    WriteInt(p, "m_nPageLgQ", m_nPageLgQ);
    WriteBool(p, "m_bSelLgT", m_bSelLgT);
    WriteInt(p, "m_nPageLgT", m_nPageLgT);
    WriteBool(p, "m_bSelDataAll", m_bSelDataAll);
    WriteInt(p, "m_nPageDataAll", m_nPageDataAll);
    WriteBool(p, "m_bSelDataDetail", m_bSelDataDetail);
    WriteInt(p, "m_nPageDataDetail", m_nPageDataDetail);
    WriteBool(p, "m_bCombine", m_bCombine);
    WriteBool(p, "m_bDetailHead", m_bDetailHead);
    WriteBool(p, "m_bTotalHead", m_bTotalHead);
    WriteBool(p, "m_bTotalReback", m_bTotalReback);
    WriteInt(p, "m_PenStyle", m_PenStyle);
    // The colour is split into red, green and blue, which the load joins again.
    WriteInt(p, "m_PenColor0", GetRValue(m_PenColor));
    WriteInt(p, "m_PenColor1", GetGValue(m_PenColor));
    WriteInt(p, "m_PenColor2", GetBValue(m_PenColor));
    WriteInt(p, "m_PenWidth", m_PenWidth);
    WriteFloat(p, "m_nMarginLeft", m_nMarginLeft);
    WriteFloat(p, "m_nMarginTop", m_nMarginTop);
    WriteFloat(p, "m_nMarginRight", m_nMarginRight);
    WriteFloat(p, "m_nMarginBottom", m_nMarginBottom);
    WriteBool(p, "m_bprpage", m_bprpage);
    WriteBool(p, "m_bYeMa", m_bYeMa);
    WriteInt(p, "m_npagefm", m_npagefm);
    WriteInt(p, "m_npageloc", m_npageloc);
    WriteKey(p, "m_pageTotal", m_pageTotal);
    WriteBool(p, "m_bpagehead", m_bpagehead);
    WriteKey(p, "m_strphcon", m_strphcon);
    WriteKey(p, "m_strphfont", m_strphfont);
    WriteInt(p, "m_nphhei", m_nphhei);
    WriteInt(p, "m_nphloc", m_nphloc);
    WriteBool(p, "m_bpagefoot", m_bpagefoot);
    WriteKey(p, "m_strpfcon", m_strpfcon);
    WriteKey(p, "m_strpffont", m_strpffont);
    WriteInt(p, "m_npfhei", m_npfhei);
    WriteInt(p, "m_npfloc", m_npfloc);
    WriteBool(p, "m_bOriginalHead", m_bOriginalHead);
    m_PrintInfo.SavePrintInfo(p);
}

// A missing key gives the default named here, which is separate from the member's initial value:
// m_bCombine starts as 0 but loads as 1 when its key is absent.
std::vector<std::string> CPrintSetDlg::LoadPrintSetInfo(const std::string& p) {
    m_bSelQs = ReadBool(p, "m_bSelQs", 1);
    m_nPageQs = ReadInt(p, "m_nPageQs", 1);
    m_bSelLgQ = ReadBool(p, "m_bSelLgQ", 1);
    m_nPageLgQ = ReadInt(p, "m_nPageLgQ", 2);
    m_bSelLgT = ReadBool(p, "m_bSelLgT", 1);
    m_nPageLgT = ReadInt(p, "m_nPageLgT", 3);
    m_bSelDataAll = ReadBool(p, "m_bSelDataAll", 1);
    m_nPageDataAll = ReadInt(p, "m_nPageDataAll", 4);
    m_bSelDataDetail = ReadBool(p, "m_bSelDataDetail", 1);
    m_nPageDataDetail = ReadInt(p, "m_nPageDataDetail", 5);
    m_bCombine = ReadBool(p, "m_bCombine", 1);
    m_bDetailHead = ReadBool(p, "m_bDetailHead", 1);
    m_bTotalHead = ReadBool(p, "m_bTotalHead", 1);
    m_bTotalReback = ReadBool(p, "m_bTotalReback", 1);
    m_PenStyle = ReadInt(p, "m_PenStyle", 0);
    m_PenColor = MakeColorRef(ReadInt(p, "m_PenColor0", 0), ReadInt(p, "m_PenColor1", 0),
                              ReadInt(p, "m_PenColor2", 0));
    m_PenWidth = ReadInt(p, "m_PenWidth", 0);
    // Written with decimals, read back as whole numbers.
    m_nMarginLeft = static_cast<float>(ReadInt(p, "m_nMarginLeft", 20));
    m_nMarginTop = static_cast<float>(ReadInt(p, "m_nMarginTop", 20));
    m_nMarginRight = static_cast<float>(ReadInt(p, "m_nMarginRight", 20));
    m_nMarginBottom = static_cast<float>(ReadInt(p, "m_nMarginBottom", 20));
    m_bprpage = ReadBool(p, "m_bprpage", 0);
    m_bYeMa = ReadBool(p, "m_bYeMa", 0);
    m_npagefm = ReadInt(p, "m_npagefm", 0);
    m_npageloc = ReadInt(p, "m_npageloc", 2);
    m_pageTotal = ReadText(p, "m_pageTotal", "");
    m_bpagehead = ReadBool(p, "m_bpagehead", 0);
    m_strphcon = ReadText(p, "m_strphcon", "");
    m_strphfont = ReadText(p, "m_strphfont", "宋体");
    m_nphhei = ReadInt(p, "m_nphhei", 5);
    m_nphloc = ReadInt(p, "m_nphloc", 1);
    m_bpagefoot = ReadBool(p, "m_bpagefoot", 0);
    m_strpfcon = ReadText(p, "m_strpfcon", "");
    m_strpffont = ReadText(p, "m_strpffont", "宋体");
    m_npfhei = ReadInt(p, "m_npfhei", 5);
    m_npfloc = ReadInt(p, "m_npfloc", 1);
    m_bOriginalHead = ReadBool(p, "m_bOriginalHead", 0);
    std::vector<std::string> reset;
    // Must come before the checks below, which need the paper size. It is handed the same list of
    // reset keys.
    m_PrintInfo.LoadPrintInfo(p, g_strExpPileUplift, &reset);
    // What the page can hold: margins that leave room on the paper, page header and footer
    // letters (mm) no taller than that room. A value beyond it is damaged: the default is used.
    const float paperW = m_PrintInfo.m_PapleWidth, paperH = m_PrintInfo.m_PapleHeight;
    // On paper 210 wide, margins of 110 and 100 leave no room and fail. One bad margin resets all
    // four, and all four keys are reported.
    if (m_nMarginLeft < 0 || m_nMarginRight < 0 || m_nMarginTop < 0 || m_nMarginBottom < 0 ||
        m_nMarginLeft + m_nMarginRight >= paperW || m_nMarginTop + m_nMarginBottom >= paperH) {
        m_nMarginLeft = m_nMarginTop = m_nMarginRight = m_nMarginBottom = 20.0f;
        for (const char* key : {"m_nMarginLeft", "m_nMarginTop", "m_nMarginRight", "m_nMarginBottom"})
            reset.emplace_back(key);
    }
    // Taken after the margins are settled: a height of 297 less 20 and 20 leaves 257, so letters
    // of 300 go back to 5.
    const float room = paperH - m_nMarginTop - m_nMarginBottom;
    if (m_nphhei < 0 || static_cast<float>(m_nphhei) > room) {
        m_nphhei = 5;
        reset.emplace_back("m_nphhei");
    }
    if (m_npfhei < 0 || static_cast<float>(m_npfhei) > room) {
        m_npfhei = 5;
        reset.emplace_back("m_npfhei");
    }
    return reset;
}
