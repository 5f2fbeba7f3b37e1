/*
 * Moves and stretches the controls of a form page as the view is resized. AddControl records
 * design rectangles and percentages, InitAnchors turns these records into anchors with pixel
 * offsets, and each accepted OnSize resizes the page and runs ArrangeLayout. AddControl must
 * therefore come before InitAnchors, and both while the page still has its design size. Layout
 * starts only after OnInitialUpdate has set m_bInitDone.
 */
#include "shell/resizableformview.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
// The form page: a dialog built as a child of the view.
class FormPage : public CDialog {
public:
    explicit FormPage(int id) : CDialog(id, static_cast<QWidget*>(nullptr)) {}
};
} // namespace

CResizableFormView::CResizableFormView(int nIDTemplate, QWidget* parent) : QWidget(parent) {
    m_form = std::make_unique<FormPage>(nIDTemplate);
    m_form->Create(this);
    if (QWidget* page = m_form->GetSafeHwnd()) {
        page->move(0, 0);
        page->show();
        m_szDesign = page->size();
    }
}

CResizableFormView::~CResizableFormView() {
    // Both lists hold raw pointers created with new in AddAnchor and AddControl, and are freed
    // here.
    for (ANCHOR* a : m_Anchors)
        delete a;
    for (FORMCONTROL* c : m_Controls)
        delete c;
}

void CResizableFormView::AddControl(int nID, int tlx, int tly, int brx, int bry) {
    CDlgItem* item = m_form->GetDlgItem(nID);
    if (!item)
        return;
    // Right and bottom are stored as left + width and top + height, one more than QRect::right()
    // and bottom() give. Left 10 and width 80 are kept as 10 and 90, so a plain subtraction
    // returns the full width.
    const QRect r = item->widget()->geometry();
    auto* fc = new FORMCONTROL{nID, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), tlx,
                               tly, brx,      bry,     item->widget()};
    if (m_Controls.capacity() == m_Controls.size())
        m_Controls.reserve(m_Controls.size() + 25);
    m_Controls.push_back(fc);
}

// Appends one anchor per record; a second call would add duplicates, with offsets measured at the
// page size of that moment.
void CResizableFormView::InitAnchors() {
    for (const FORMCONTROL* c : m_Controls)
        AddAnchor(c->hWnd, QPoint(c->tlx, c->tly), QPoint(c->brx, c->bry));
}

void CResizableFormView::AddAnchor(QWidget* hWnd, QPoint tl, QPoint br) {
    QWidget* page = m_form->GetSafeHwnd();
    Q_ASSERT(hWnd && page && page->isAncestorOf(hWnd));
    Q_ASSERT(tl != NOANCHOR);
    // The asserts stop a debug build; a release build skips the control without an anchor.
    if (!hWnd || !page || !page->isAncestorOf(hWnd) || tl == NOANCHOR)
        return;
    auto* a = new ANCHOR;
    a->hWnd = hWnd;
    if (auto* b = qobject_cast<QAbstractButton*>(hWnd)) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) || b->isCheckable())
            b->setAttribute(Qt::WA_OpaquePaintEvent, false); // drawn without covering its siblings
    }
    if (qobject_cast<QGroupBox*>(hWnd))
        hWnd->lower(); // a group box stays behind the controls it frames
    if (qobject_cast<QListWidget*>(hWnd))
        a->bListBox = 1;
    if (qobject_cast<QLabel*>(hWnd))
        a->bRefresh = 1;
    // With equal percentages both corners shift by the same amount, so the control moves but keeps
    // its size.
    if (br == NOANCHOR)
        br = tl;
    const int W = page->width();
    const int H = page->height();
    const QRect r = hWnd->geometry();
    a->tlx = tl.x();
    a->tly = tl.y();
    a->brx = br.x();
    a->bry = br.y();
    // An offset is the distance from the percentage point to the edge. On a page 400 wide, a
    // control from 310 to 390 anchored at 100 on both sides gets offsets -90 and -10; at width 500
    // it then lies from 410 to 490.
    a->tlOffX = r.left() - W * tl.x() / 100;
    a->tlOffY = r.top() - H * tl.y() / 100;
    a->brOffX = r.left() + r.width() - W * br.x() / 100;
    a->brOffY = r.top() + r.height() - H * br.y() / 100;
    m_Anchors.push_back(a);
}

const FORMCONTROL* CResizableFormView::FindControl(QWidget* hWnd) const {
    for (const FORMCONTROL* c : m_Controls)
        if (c->hWnd == hWnd)
            return c;
    return nullptr;
}

QRect CResizableFormView::AnchoredRect(const ANCHOR& a, const QRect& d, int W, int H) {
    int left = W * a.tlx / 100 + a.tlOffX;
    int top = H * a.tly / 100 + a.tlOffY;
    int right = W * a.brx / 100 + a.brOffX;
    int bottom = H * a.bry / 100 + a.brOffY;
    // The design edges are lower limits. In the example above, width 300 would give 210 to 290,
    // but the control stays at 310 to 390 and the smaller page cuts it off.
    left = std::max(left, d.left());
    top = std::max(top, d.top());
    right = std::max(right, d.left() + d.width());
    bottom = std::max(bottom, d.top() + d.height());
    return QRect(left, top, right - left, bottom - top);
}

void CResizableFormView::ArrangeLayout() {
    QWidget* page = m_form->GetSafeHwnd();
    if (!page)
        return;
    const int W = page->width();
    const int H = page->height();
    setUpdatesEnabled(false); // one batch
    for (const ANCHOR* a : m_Anchors) {
        QWidget* w = a->hWnd;
        // The anchor holds a QPointer, which reads null once its widget is destroyed.
        if (!w)
            continue;
        const FORMCONTROL* fc = FindControl(w);
        const QRect design =
            fc ? QRect(fc->left, fc->top, fc->right - fc->left, fc->bottom - fc->top) : w->geometry();
        const QRect r = AnchoredRect(*a, design, W, H);
        if (r == w->geometry())
            continue;
        // Must be taken before setGeometry, while w still has its old width.
        const int grow = r.width() - w->width();
        w->setGeometry(r);
        if (a->bListBox) {
            if (auto* lb = qobject_cast<QListWidget*>(w)) {
                QScrollBar* sb = lb->horizontalScrollBar();
                // Repaints only a list scrolled close to its right end: with a maximum of 40 and a
                // growth of 30, any value above 10 qualifies.
                if (sb->maximum() > 0 && sb->value() > sb->maximum() - grow)
                    w->update();
            }
        } else if (a->bRefresh) {
            w->update();
        }
    }
    setUpdatesEnabled(true);
}

void CResizableFormView::OnInitialUpdate() {
    m_bInitDone = 1;
}

void CResizableFormView::OnSize(int nType, int cx, int cy) {
    // Sizes arriving before OnInitialUpdate are dropped, which leaves the page at its design size
    // for the anchors to be measured.
    if (nType == 3 || nType == 4 || !m_bInitDone)
        return;
    if (QWidget* page = m_form->GetSafeHwnd()) {
        // Qt keeps resize() within the widget's minimum and maximum size, so both limits are
        // lifted first.
        page->setMinimumSize(0, 0);
        page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        page->resize(cx, cy);
    }
    ArrangeLayout();
}

void CResizableFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize(0, event->size().width(), event->size().height());
}
