/*
 * Builds dialog windows from registered templates and gives them Win32-style behaviour on Qt
 * widgets. build turns template items into widgets tagged with their ids and puts Window's event
 * filter on them. Widget signals and focus events go through SendNotify to OnCommand, which runs
 * the handler registered with On or OnRange; keys go from the filter through RouteKey to
 * dispatchDialogKey. UpdateData raises m_nLockout, which silences notifications during an
 * exchange. CDlgItem holds only dialog and id and finds its widget anew on use.
 */
#include "platform/ui/dialog.h"

#include "platform/core/secret.h"
#include "platform/core/uithread.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/keptscrollbar.h"
#include "platform/ui/uifont.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace {

// A single-line edit holds no line break: a pasted text's line breaks (a cell copied from a
// spreadsheet ends with one, a copied paragraph holds several) become one blank each run, and
// those at the end are left out, so the text is what the edit shows and what the settings file
// and the test file can keep.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input instead of refusing it, so a paste with line breaks goes through:
    // "a\r\nb\n" becomes "a b".
    State validate(QString& input, int& pos) const override {
        if (!input.contains('\n') && !input.contains('\r'))
            return Acceptable;
        QString out;
        out.reserve(input.size());
        int newPos = 0;
        for (int i = 0; i < input.size();) {
            if (input[i] != '\n' && input[i] != '\r') {
                out += input[i++];
            } else {
                int end = i;
                while (end < input.size() && (input[end] == '\n' || input[end] == '\r'))
                    ++end;
                if (end < input.size())
                    out += ' ';
                i = end;
            }
            // Carries the cursor over to the shortened text: the last stretch of input ending at
            // or before pos sets it. In "a\r\nb" with the cursor at 4, the output lengths are 1, 2
            // and 3, so it ends at 3, still behind the b.
            if (i <= pos)
                newPos = static_cast<int>(out.size());
        }
        input = out;
        pos = std::min(newPos, static_cast<int>(out.size()));
        return Acceptable;
    }
};

// Dynamic properties that lead from a widget back to the runtime: a dialog's window carries its
// CDialog, a control its template id. ownerOf and idOf climb the parents to find them.
const char* const kOwnerProperty = "qel_dialog";
const char* const kIdProperty = "qel_ctrl_id";

// The dialog window: a QDialog whose close box asks its CDialog. A page created inside another
// window is a plain child widget of it (QDialog would turn empty window flags into a window).
class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, bool child) : QDialog(parent, Qt::Dialog), m_child(child) {
        if (child)
            setWindowFlags(Qt::Widget);
    }
    // Set by build and cleared before the window is deleted, so a late close request cannot reach
    // a dead CDialog.
    std::function<void()> onClose;
    // The base is not called, so neither the close box nor Escape hides the window by itself; it
    // stays until the dialog's handler ends it.
    void reject() override {
        if (onClose)
            onClose();
    }
    // A window without a caption: no title bar and no window buttons, a thin frame round it.
    void SetCaptionless() {
        // setWindowFlags hides a window that is showing, so build calls this before anything is
        // shown.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_framed = true;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QDialog::paintEvent(e);
        if (m_framed) {
            QPainter p(this);
            p.setPen(palette().color(QPalette::Shadow));
            // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence
            // the reduction by one.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    // A child page leaves Enter and Escape to the dialog routing (a page of a dialog) or to its
    // window (a view's form): it is not a window that they close.
    void keyPressEvent(QKeyEvent* e) override {
        if (m_child)
            QWidget::keyPressEvent(e);
        else
            QDialog::keyPressEvent(e);
    }

private:
    bool m_child;
    bool m_framed = false;
};

// Tab control: the tab row over a frame; pages are child windows laid over it.
class TabCtrlWidget : public QFrame {
public:
    explicit TabCtrlWidget(QWidget* parent) : QFrame(parent), bar(new QTabBar(this)) {
        setFrameShape(QFrame::StyledPanel);
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->setFocusPolicy(Qt::TabFocus);
    }
    QTabBar* bar;
    // The tab row spans the control at the height its items need; called on a resize and
    // whenever items are inserted or removed (a window never shown gets no resize).
    void layoutBar() { bar->setGeometry(0, 0, width(), bar->count() ? bar->sizeHint().height() : 0); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        layoutBar();
    }
};

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Faces of the templates that the machine does not have map to the installed CJK face.
QString mapFace(const std::string& face) {
    // These faces are replaced even where the machine has them; another face is kept if it is
    // installed.
    static const QStringList cjk = {
        "宋体",           "新宋体",        "SimSun", "NSimSun", "MS Shell Dlg",
        "MS Shell Dlg 2", "MS Sans Serif", "System", "Tahoma",  "Microsoft Sans Serif"};
    const QString f = fromUtf8(face);
    if (!f.isEmpty() && !cjk.contains(f) && QFontDatabase::families().contains(f))
        return f;
    return platform::ChineseUiFace();
}

// Gives the Win32 virtual key code of a key, or 0 for one not listed here. Both Enter keys become
// VK_RETURN. Tab and Backtab both become VK_TAB, so the direction has to travel in MSG::shift.
// Letters give their capital whatever the Shift state.
int toVirtualKey(const QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return VK_RETURN;
    if (k == Qt::Key_Escape)
        return VK_ESCAPE;
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
        return VK_TAB;
    if (k == Qt::Key_Backspace)
        return VK_BACK;
    if (k == Qt::Key_Space)
        return 0x20;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    switch (k) {
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Period:
        return 0xBE;
    case Qt::Key_Minus:
        return 0xBD;
    default:
        return 0;
    }
}

// The nearest dialog wins, starting at w itself: a control on a hosted page gives the page, not
// the dialog around it.
CDialog* ownerOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kOwnerProperty);
        if (v.isValid())
            return static_cast<CDialog*>(v.value<void*>());
    }
    return nullptr;
}

bool isEditKind(platform::CtlKind k) {
    return k == platform::CtlKind::Edit;
}
bool isComboKind(platform::CtlKind k) {
    return k == platform::CtlKind::ComboDropList || k == platform::CtlKind::ComboDropDown;
}
bool isButtonKind(platform::CtlKind k) {
    using platform::CtlKind;
    return k == CtlKind::Button || k == CtlKind::DefButton || k == CtlKind::CheckBox || k == CtlKind::Radio;
}

} // namespace

// The window of a dialog and what the runtime keeps about its controls.
struct CDialog::Window : public QObject {
    // Cleared when the dialog is torn down; the event filter then ignores whatever still arrives.
    CDialog* owner = nullptr;
    // A guarded pointer, because a parent widget may delete the window together with its own
    // children.
    QPointer<DialogWidget> w;
    const platform::DialogTemplate* tpl = nullptr;
    // Keyed by template id. Items with id -1 are not entered, and for a repeated id the last item
    // stands.
    std::map<int, QPointer<QWidget>> controls;
    std::map<int, platform::CtlKind> kinds;
    std::map<int, unsigned> styles;
    std::map<int, QTimer*> timers;
    std::vector<QButtonGroup*> radioGroups;
    QFont font;
    // Size in pixels of the average character, from which dialog units are scaled; build measures
    // it from the font.
    int baseX = 6, baseY = 13;
    bool child = false;
    int silent = 0;                  // selection changes made by code send no notification
    QPointer<QWidget> answeredPress; // see FocusIn below

    // The last key event seen, so that a key that a control ignored and Qt passes on to the
    // control's parents is routed once only.
    static inline const QEvent* lastKey = nullptr;
    // A later event can have the same address, so time and receiver are compared too. They are
    // static because a key can climb from a page into the filter of its host dialog.
    static inline ulong lastKeyTime = 0;
    static inline QPointer<QObject> lastKeyReceiver;

    // Inner widgets, such as the line edit of a combo box, resolve to the control that holds them.
    // Reaching the dialog's window without finding an id gives 0.
    int idOf(const QObject* o) const {
        for (auto* w = qobject_cast<const QWidget*>(o); w; w = w->parentWidget()) {
            const QVariant v = w->property(kIdProperty);
            if (v.isValid())
                return v.toInt();
            if (w->property(kOwnerProperty).isValid())
                return 0;
        }
        return 0;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!owner)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            auto* fe = static_cast<QFocusEvent*>(event);
            const QVariant idv = watched->property(kIdProperty);
            // Only the control itself carries the id, so an inner widget sends no focus
            // notification. Focus lost to a popup, such as a combo's own list, does not count as
            // leaving the control.
            if (!idv.isValid() || fe->reason() == Qt::PopupFocusReason)
                return false;
            const int id = idv.toInt();
            const bool in = event->type() == QEvent::FocusIn;
            int code = -1;
            switch (kinds[id]) {
            case platform::CtlKind::Edit:
                code = in ? EN_SETFOCUS : EN_KILLFOCUS;
                break;
            case platform::CtlKind::ComboDropList:
            case platform::CtlKind::ComboDropDown:
                code = in ? CBN_SETFOCUS : CBN_KILLFOCUS;
                break;
            case platform::CtlKind::ListBox:
                code = in ? LBN_SETFOCUS : LBN_KILLFOCUS;
                break;
            case platform::CtlKind::Button:
            case platform::CtlKind::DefButton:
            case platform::CtlKind::CheckBox:
            case platform::CtlKind::Radio:
                code = in ? BN_SETFOCUS : BN_KILLFOCUS;
                break;
            default:
                break;
            }
            // Kinds without focus codes leave -1 here, and ids of 0 or below are not reported.
            if (code != -1 && id > 0)
                owner->SendNotify(id, code);
            // A click that gave the focus to a control whose handler took it away again (a touch
            // keypad or choice popup standing in for it) has been answered: the press itself
            // does not reach the control, so a combo box does not open its own list as well.
            auto* target = qobject_cast<QWidget*>(watched);
            if (in && fe->reason() == Qt::MouseFocusReason && target && !target->hasFocus())
                answeredPress = target;
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The mark swallows one press on the same widget only; a press anywhere else clears
            // it.
            if (answeredPress && watched == answeredPress.data()) {
                answeredPress = nullptr;
                return true;
            }
            answeredPress = nullptr;
            return false;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget)
                return false;
            // Passed on from a child that did not want it: already routed.
            if (event == lastKey && ke->timestamp() == lastKeyTime && lastKeyReceiver &&
                widget != lastKeyReceiver &&
                widget->isAncestorOf(qobject_cast<QWidget*>(lastKeyReceiver.data())))
                return false;
            lastKey = event;
            lastKeyTime = ke->timestamp();
            lastKeyReceiver = widget;
            MSG msg;
            msg.message = WM_KEYDOWN;
            msg.wParam = toVirtualKey(ke);
            msg.ctrlId = idOf(widget);
            msg.target = widget;
            msg.shift = ke->modifiers() & Qt::ShiftModifier;
            msg.control = ke->modifiers() & Qt::ControlModifier;
            // Qt delivers Shift+Tab as Backtab, which toVirtualKey turned into VK_TAB; the flag is
            // what keeps the direction.
            if (ke->key() == Qt::Key_Backtab)
                msg.shift = true;
            // PreTranslateMessage gets a pointer to msg and may change the key, so the first value
            // is kept for comparison.
            const int original = msg.wParam;
            if (owner->RouteKey(msg))
                return true;
            if (msg.wParam != original)
                return true; // turned into another key that the dialog has not used: dropped
            const QString text = ke->text();
            // A key nobody used is offered a second time as a character. Shift+A and A both gave
            // 'A' as key, but now give 65 and 97. Backspace (8) is let in although it is not
            // printable; Enter and Tab produce no character message.
            if (!text.isEmpty() && !msg.control && (text.at(0).isPrint() || text.at(0) == QChar(8))) {
                MSG chr = msg;
                chr.message = WM_CHAR;
                chr.wParam = text.at(0).unicode();
                if (owner->RouteKey(chr))
                    return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// CDialog

CDialog::CDialog(int nIDTemplate, QWidget* pParent) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParent) {}

CDialog::CDialog(int nIDTemplate, CDialog* pParent) : m_nIDTemplate(nIDTemplate), m_pParentDlg(pParent) {}

// OnDestroy is not called here, since an override in the derived class no longer exists at this
// point. The owner is cleared first so that events raised by deleting the widgets are ignored.
CDialog::~CDialog() {
    if (m_wnd) {
        m_wnd->owner = nullptr;
        for (auto& [id, t] : m_wnd->timers)
            t->stop();
        if (m_wnd->w) {
            m_wnd->w->onClose = nullptr;
            delete m_wnd->w.data();
        }
        m_wnd.reset();
    }
}

const platform::DialogTemplate* CDialog::GetTemplate() const {
    return platform::DialogTemplates::Find(m_nIDTemplate);
}

// Both parts are needed: the record m_wnd can outlast the widget when a parent deletes it.
bool CDialog::IsWindow() const {
    return m_wnd && m_wnd->w;
}

QWidget* CDialog::GetSafeHwnd() const {
    return IsWindow() ? m_wnd->w.data() : nullptr;
}

// Makes the window and its controls, but neither shows it nor calls OnInitDialog; DoModal and
// Create do that. Returns false, changing nothing, when the template is unknown or the window
// already exists.
bool CDialog::build(QWidget* parentWidget, bool child) {
    platform::AssertUiThread("CDialog window");
    const platform::DialogTemplate* tpl = GetTemplate();
    if (!tpl) {
        qCritical("dialog template %d is not registered", m_nIDTemplate);
        return false;
    }
    if (IsWindow())
        return false;
    m_wnd = std::make_unique<Window>();
    Window& win = *m_wnd;
    win.owner = this;
    win.tpl = tpl;
    win.child = child;
    auto* w = new DialogWidget(parentWidget, child);
    win.w = w;
    // Lets ownerOf find this dialog from any widget inside the window.
    w->setProperty(kOwnerProperty, QVariant::fromValue<void*>(this));
    w->onClose = [this] { OnClose(); };
    w->setWindowTitle(fromUtf8(tpl->caption));
    if (!child && (tpl->style & platform::dlg::NoCaption))
        w->SetCaptionless();
    w->setModal(false);

    win.font = QFont(mapFace(tpl->fontFace));
    // A template without a point size gets 9.
    win.font.setPointSize(tpl->fontPoint > 0 ? tpl->fontPoint : 9);
    w->setFont(win.font);
    {
        QFontMetrics fm(win.font);
        const int cx =
            fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // cx is the width of 52 letters, and the formula is their rounded average: 364 pixels give
        // 364 / 26 = 14 and (14 + 1) / 2 = 7. The floor of 1 keeps a strange font from shrinking
        // the dialog to nothing.
        win.baseX = std::max(1, (cx / 26 + 1) / 2);
        win.baseY = std::max(1, fm.height());
    }
    // Must follow the measuring above, because MapDialogRect scales by baseX and baseY.
    const QRect client = MapDialogRect(QRect(0, 0, tpl->cx, tpl->cy));
    w->setFixedSize(client.size());
    // Only a page takes its position from the template; a top-level window is placed by Qt unless
    // moved.
    if (child)
        w->move(MapDialogRect(QRect(tpl->x, tpl->y, 0, 0)).topLeft());

    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (const auto& item : tpl->items) {
        using platform::CtlKind;
        namespace ctl = platform::ctl;
        QWidget* c = nullptr;
        const QString text = fromUtf8(item.text);
        const int id = item.id;
        // A radio group runs over consecutive radio items: another kind of control, or a radio
        // with the Group style, closes it, and the next radio opens a new one.
        if (item.kind != CtlKind::Radio || (item.style & ctl::Group))
            radioGroup = nullptr;
        switch (item.kind) {
        case CtlKind::Static: {
            auto* l = new QLabel(text, w);
            l->setWordWrap(true);
            l->setAlignment((item.style & ctl::Right)    ? Qt::AlignRight | Qt::AlignTop
                            : (item.style & ctl::Center) ? Qt::AlignHCenter | Qt::AlignTop
                                                         : Qt::AlignLeft | Qt::AlignTop);
            if (item.style & (ctl::Border | ctl::Sunken))
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            c = l;
            break;
        }
        case CtlKind::Picture: {
            auto* l = new QLabel(w);
            if (item.style & (ctl::Border | ctl::Sunken))
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            c = l;
            break;
        }
        case CtlKind::Edit:
            if (item.style & ctl::Multiline) {
                auto* e = new QPlainTextEdit(text, w);
                e->setReadOnly(item.style & ctl::ReadOnly);
                // Tab leaves the field instead of entering a tab character.
                e->setTabChangesFocus(true);
                // The context object is win, so this connection and the ones below end with the
                // window record, even though the widgets may be deleted later.
                QObject::connect(e, &QPlainTextEdit::textChanged, &win,
                                 [this, id] { SendNotify(id, EN_CHANGE); });
                c = e;
            } else {
                auto* e = new QLineEdit(text, w);
                e->setReadOnly(item.style & ctl::ReadOnly);
                if (item.style & ctl::Password)
                    e->setEchoMode(QLineEdit::Password);
                // A number field refuses typed or pasted input with anything but the digits 0 to
                // 9, a minus sign included. Other editable fields get the validator that joins
                // lines.
                if (item.style & ctl::Number)
                    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
                else if (!(item.style & ctl::ReadOnly))
                    e->setValidator(new SingleLineValidator(e));
                if (item.style & ctl::Right)
                    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                else if (item.style & ctl::Center)
                    e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                // textChanged also fires for text set by code, so a handler hears of both; only an
                // exchange under UpdateData is silent.
                QObject::connect(e, &QLineEdit::textChanged, &win, [this, id] { SendNotify(id, EN_CHANGE); });
                c = e;
            }
            break;
        case CtlKind::Button:
        case CtlKind::DefButton: {
            auto* b = new QPushButton(text, w);
            // Otherwise QDialog would make a button the default one on focus. Enter is decided in
            // dispatchDialogKey instead.
            b->setAutoDefault(false);
            b->setDefault(item.kind == CtlKind::DefButton);
            QObject::connect(b, &QPushButton::clicked, &win, [this, id] { SendNotify(id, BN_CLICKED); });
            c = b;
            break;
        }
        case CtlKind::CheckBox: {
            QAbstractButton* b = nullptr;
            // A push-like check box is a checkable push button. dispatchDialogKey tells it from a
            // plain button by that, so Enter does not press it.
            if (item.style & ctl::PushLike) {
                auto* p = new QPushButton(text, w);
                p->setAutoDefault(false);
                p->setCheckable(true);
                b = p;
            } else {
                b = new QCheckBox(text, w);
            }
            // clicked comes from the user or from click(), not from setChecked, so SetCheck sends
            // no notification.
            QObject::connect(b, &QAbstractButton::clicked, &win, [this, id] { SendNotify(id, BN_CLICKED); });
            c = b;
            break;
        }
        case CtlKind::Radio: {
            auto* r = new QRadioButton(text, w);
            // Auto-exclusion works on all radio buttons of one parent, which would merge the
            // separate groups of a dialog. The QButtonGroup does the exclusion here.
            r->setAutoExclusive(false);
            if (!radioGroup) {
                radioGroup = new QButtonGroup(w);
                radioGroup->setExclusive(true);
                win.radioGroups.push_back(radioGroup);
            }
            radioGroup->addButton(r);
            QObject::connect(r, &QAbstractButton::clicked, &win, [this, id] { SendNotify(id, BN_CLICKED); });
            c = r;
            break;
        }
        case CtlKind::GroupBox: {
            auto* g = new QGroupBox(text, w);
            g->setFocusPolicy(Qt::NoFocus);
            groupBoxes.push_back(g);
            c = g;
            break;
        }
        case CtlKind::ComboDropList:
        case CtlKind::ComboDropDown: {
            auto* cb = new QComboBox(w);
            cb->setEditable(item.kind == CtlKind::ComboDropDown);
            cb->setInsertPolicy(QComboBox::NoInsert);
            // activated is emitted for a choice by the user only, so changes made by code need no
            // test of the silent count here.
            QObject::connect(cb, qOverload<int>(&QComboBox::activated), &win,
                             [this, id] { SendNotify(id, CBN_SELCHANGE); });
            if (cb->lineEdit()) {
                QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, &win,
                                 [this, id] { SendNotify(id, CBN_EDITCHANGE); });
                cb->lineEdit()->setText(text);
            }
            c = cb;
            break;
        }
        case CtlKind::ListBox: {
            auto* lb = new QListWidget(w);
            // currentRowChanged fires for changes made by code too; the silent count filters those
            // out.
            QObject::connect(lb, &QListWidget::currentRowChanged, &win, [this, id] {
                if (!m_wnd->silent)
                    SendNotify(id, LBN_SELCHANGE);
            });
            QObject::connect(lb, &QListWidget::itemDoubleClicked, &win,
                             [this, id] { SendNotify(id, LBN_DBLCLK); });
            c = lb;
            break;
        }
        case CtlKind::Tab: {
            auto* t = new TabCtrlWidget(w);
            // QTabBar selects the first tab inserted and reports it; the silent count keeps that
            // from the handler.
            QObject::connect(t->bar, &QTabBar::currentChanged, &win, [this, id] {
                if (!m_wnd->silent)
                    SendNotify(id, TCN_SELCHANGE);
            });
            c = t;
            break;
        }
        case CtlKind::Progress: {
            auto* p = new QProgressBar(w);
            p->setOrientation((item.style & ctl::Vertical) ? Qt::Vertical : Qt::Horizontal);
            p->setRange(0, 100);
            p->setValue(0);
            p->setTextVisible(false);
            c = p;
            break;
        }
        case CtlKind::ScrollBar: {
            auto* s = new platform::ui::KeptScrollBar(
                (item.style & ctl::Vertical) ? Qt::Vertical : Qt::Horizontal, w);
            s->setRange(0, 100);
            const bool vertical = item.style & ctl::Vertical;
            // Translates Qt's slider actions into Win32 scroll codes. At this moment Qt has set
            // the new slider position but not yet the value, so pos is where the bar would go.
            QObject::connect(s, &QAbstractSlider::actionTriggered, &win, [this, s, id, vertical](int action) {
                int code = -1;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd:
                    code = SB_LINEDOWN;
                    break;
                case QAbstractSlider::SliderSingleStepSub:
                    code = SB_LINEUP;
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    code = SB_PAGEDOWN;
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    code = SB_PAGEUP;
                    break;
                case QAbstractSlider::SliderToMinimum:
                    code = SB_TOP;
                    break;
                case QAbstractSlider::SliderToMaximum:
                    code = SB_BOTTOM;
                    break;
                case QAbstractSlider::SliderMove:
                    code = SB_THUMBTRACK;
                    break;
                default:
                    return;
                }
                const int pos = s->sliderPosition();
                // Puts the bar back. With the value at 10 and a step of 1, the handler gets pos 11
                // while the bar still stands at 10; it moves only if the handler calls
                // SetScrollPos. A thumb being dragged is left where it is.
                if (code != SB_THUMBTRACK)
                    s->setSliderPosition(s->value()); // the handler moves the bar, as it decides
                if (m_nLockout)
                    return;
                CDlgItem* item = GetDlgItem(id);
                if (vertical)
                    OnVScroll(code, pos, item);
                else
                    OnHScroll(code, pos, item);
            });
            c = s;
            break;
        }
        case CtlKind::Custom:
            c = CreateCustomControl(item, w);
            break;
        }
        // An override of CreateCustomControl may return null; a plain widget then holds the place,
        // so the steps below can rely on c.
        if (!c)
            c = new QWidget(w);
        // A custom control made with another parent is brought into the window, or its geometry
        // would refer to the wrong one.
        if (c->parentWidget() != w)
            c->setParent(w);
        c->setProperty(kIdProperty, id);
        QRect r = MapDialogRect(QRect(item.x, item.y, item.cx, item.cy));
        // The template height of a combo box includes its dropped list, so it is cut to the closed
        // height. With baseY 13, 60 units are 98 pixels and 12 units are 20; with a size hint of
        // 25 the box becomes 25 high.
        if (isComboKind(item.kind))
            r.setHeight(std::min(
                r.height(), std::max(c->sizeHint().height(), MapDialogRect(QRect(0, 0, 0, 12)).height())));
        c->setGeometry(r);
        if (item.style & ctl::Disabled)
            c->setEnabled(false);
        // Labels, pictures and progress bars never take the focus. The usual input kinds take Tab
        // even without the TabStop style. A custom control keeps the policy it came with, as does
        // a widget that has none.
        if (item.kind == CtlKind::Static || item.kind == CtlKind::Picture || item.kind == CtlKind::Progress)
            c->setFocusPolicy(Qt::NoFocus);
        else if (c->focusPolicy() != Qt::NoFocus && item.kind != CtlKind::Custom)
            c->setFocusPolicy((item.style & ctl::TabStop) || isEditKind(item.kind) ||
                                      isComboKind(item.kind) || isButtonKind(item.kind) ||
                                      item.kind == CtlKind::ListBox || item.kind == CtlKind::Tab
                                  ? Qt::StrongFocus
                                  : Qt::ClickFocus);
        c->installEventFilter(&win);
        // Qt sends events to the inner widget that has the focus or lies under the mouse, such as
        // a combo's line edit, so those need the filter as well. Widgets added to a control later
        // are not covered.
        for (QWidget* sub : c->findChildren<QWidget*>())
            sub->installEventFilter(&win);
        // The id -1 is shared by items nobody addresses, so they cannot be reached through
        // GetDlgItem.
        if (id != -1) {
            win.controls[id] = c;
            win.kinds[id] = item.kind;
            win.styles[id] = item.style;
        }
        c->setVisible(!(item.style & ctl::Hidden));
    }
    // Siblings made later lie on top, so a group box listed after its contents would cover them
    // and take their clicks.
    for (QWidget* g : groupBoxes)
        g->lower();
    // Keys that reach the window itself, with no control focused, are routed too.
    w->installEventFilter(&win);
    return true;
}

// Destroys the window: first the windows of the dialogs hosted in it (pages), then its own.
// `now` deletes the widgets at once; otherwise (a window may be destroyed from one of its own
// handlers) Qt deletes them when control returns to the event loop.
void CDialog::destroy(bool now) {
    // A second call finds no record and does nothing.
    if (!m_wnd)
        return;
    if (m_wnd->w) {
        // The pages are destroyed with deferred deletion, so the widgets in this list stay alive
        // during the walk. A page inside a page is handled by the recursion, which clears its
        // owner property, and is skipped when the loop comes to it.
        for (QWidget* c : m_wnd->w->findChildren<QWidget*>()) {
            const QVariant v = c->property(kOwnerProperty);
            if (v.isValid() && v.value<void*>() != this)
                static_cast<CDialog*>(v.value<void*>())->destroy(false);
        }
        // Runs while the controls still exist, so an override can read them.
        OnDestroy();
    }
    // From here on no event reaches the dialog; hiding the window below would otherwise send focus
    // notifications to its handlers.
    m_wnd->owner = nullptr;
    for (auto& [id, t] : m_wnd->timers)
        t->stop();
    if (m_wnd->w) {
        DialogWidget* w = m_wnd->w;
        w->onClose = nullptr;
        // With deferred deletion the widget lives on for a while; without the property, ownerOf no
        // longer finds this dialog through it.
        w->setProperty(kOwnerProperty, QVariant());
        w->hide();
        // The children may outlive this call, and must not report changes while they wait for
        // deletion.
        for (QObject* o : w->findChildren<QObject*>())
            o->blockSignals(true);
        w->removeEventFilter(m_wnd.get());
        for (QWidget* c : w->findChildren<QWidget*>())
            c->removeEventFilter(m_wnd.get());
        if (now)
            delete w;
        else
            w->deleteLater();
    }
    // Pointers obtained from GetDlgItem end here, with the window.
    m_items.clear();
    m_wnd.reset();
}

void CDialog::DestroyWindow() {
    destroy(false);
}

// Returns the code given to EndDialog, IDCANCEL if the dialog ends without one, or -1 when the
// window cannot be built. The whole run, handlers included, takes place on the UI thread.
int CDialog::DoModal() {
    return platform::RunOnUiThread([this]() -> int {
        if (!GetTemplate()) {
            qCritical("dialog template %d is not registered", m_nIDTemplate);
            return -1;
        }
        // An explicit parent widget comes first, then the parent dialog's window, then the active
        // window.
        QWidget* parent = m_pParentWnd   ? m_pParentWnd.data()
                          : m_pParentDlg ? m_pParentDlg->GetSafeHwnd()
                                         : QApplication::activeWindow();
        if (!build(parent, false))
            return -1;
        // Reset before OnInitDialog, which may itself call EndDialog.
        m_bEnded = false;
        m_nModalResult = IDCANCEL;
        const bool scripted = platform::ScriptedAnswers::Enabled();
        // A scripted run has no exec to show the window, so it is shown here, before OnInitDialog.
        if (scripted) {
            m_wnd->w->show();
            QApplication::setActiveWindow(m_wnd->w);
        }
        // False from OnInitDialog means that it has placed the focus itself. The other tests
        // matter because it may also have ended or destroyed the dialog.
        if (OnInitDialog() && IsWindow() && !m_bEnded)
            NextDlgCtrlFirst();
        int result = m_nModalResult;
        // A dialog ended during OnInitDialog never enters the loop and returns its code directly.
        if (!m_bEnded && IsWindow())
            result = scripted ? runScripted() : runModal();
        // The modal loop has been left, so the widgets can be deleted at once and are gone when
        // DoModal returns.
        destroy(true);
        return result;
    });
}

// The focus goes to the first control that takes Tab, as after OnInitDialog returns true.
void CDialog::NextDlgCtrlFirst() {
    QWidget* w = m_wnd->w;
    QWidget* c = w;
    // The focus chain is a ring, normally left on coming back to w; the count bounds the walk in
    // case that never happens.
    for (int guard = 0; guard < 10000; ++guard) {
        c = c->nextInFocusChain();
        if (!c || c == w)
            return;
        // isVisibleTo asks whether the control would show with the window, which may still be
        // hidden at this time. A widget with a focus proxy is skipped, as the focus would go
        // elsewhere.
        if (w->isAncestorOf(c) && c->isEnabled() && c->isVisibleTo(w) && (c->focusPolicy() & Qt::TabFocus) &&
            !c->focusProxy()) {
            c->setFocus(Qt::TabFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(c))
                e->selectAll();
            return;
        }
    }
}

int CDialog::runModal() {
    DialogWidget* w = m_wnd->w;
    w->setModal(true);
    w->exec();
    // Read from the member instead of exec, so the result stays IDCANCEL when the loop ends
    // without EndDialog.
    return m_nModalResult;
}

// Stands in for the modal loop: takes one prepared answer, runs its action or clicks the button it
// names, and expects the dialog to be ended by that. A missing answer, or a dialog left open, is
// reported as an error and gives IDCANCEL.
int CDialog::runScripted() {
    using platform::ScriptedAnswers;
    auto answer = ScriptedAnswers::Take();
    // Read first, because the action may change the title or destroy the window.
    const QString title = GetWindowText();
    int result = IDCANCEL;
    if (!answer.present) {
        ScriptedAnswers::Error(
            QStringLiteral("dialog %1 [%2] without a scripted answer").arg(m_nIDTemplate).arg(title));
    } else {
        if (answer.action)
            answer.action(*this);
        else
            SendNotify(answer.code, BN_CLICKED);
        if (m_bEnded)
            result = m_nModalResult;
        else
            ScriptedAnswers::Error(QStringLiteral("dialog %1 [%2] was left open by its scripted answer")
                                       .arg(m_nIDTemplate)
                                       .arg(title));
    }
    ScriptedAnswers::Record({true, m_nIDTemplate, QString(), title, 0, result, {}, {}, {}});
    return result;
}

// Opens the dialog without a modal loop. It becomes a page inside parentWidget only if the
// template has the Child style and a parent is given; otherwise it is a window of its own.
bool CDialog::Create(QWidget* parentWidget) {
    return platform::RunOnUiThread([this, parentWidget]() -> bool {
        const platform::DialogTemplate* tpl = GetTemplate();
        if (!tpl) {
            qCritical("dialog template %d is not registered", m_nIDTemplate);
            return false;
        }
        const bool child = (tpl->style & platform::dlg::Child) && parentWidget;
        if (!build(parentWidget, child))
            return false;
        m_bEnded = false;
        if (OnInitDialog() && IsWindow())
            NextDlgCtrlFirst();
        // Without the Visible style the window stays hidden until ShowWindow.
        if (IsWindow() && (tpl->style & platform::dlg::Visible))
            m_wnd->w->show();
        // OnInitDialog may have destroyed the window, so the result is asked again at the end.
        return IsWindow();
    });
}

bool CDialog::Create(CDlgItem* hostControl) {
    if (!hostControl || !hostControl->widget())
        return false;
    // Makes the host's dialog the parent, unless one was set, so that RouteKey passes the page's
    // keys on to it.
    if (!m_pParentDlg)
        m_pParentDlg = hostControl->dialog();
    return Create(hostControl->widget());
}

// The code and the flag are stored even without a window, because DoModal reads them after
// OnInitDialog.
void CDialog::EndDialog(int code) {
    m_nModalResult = code;
    m_bEnded = true;
    if (!IsWindow())
        return;
    // Only runModal makes the window modal, and there done() leaves exec. A modeless dialog is
    // hidden, not destroyed. With scripted answers enabled, a top-level window is left showing.
    if (m_wnd->w->isModal())
        m_wnd->w->done(code);
    else if (!platform::ScriptedAnswers::Enabled() || m_wnd->child)
        m_wnd->w->hide();
}

// The default fills the controls from the members and returns true, which asks the caller to focus
// the first control. An override that does not call it has to call UpdateData(false) itself.
bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    // A refused field keeps the dialog open, with the focus already on that field.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Closing the window counts as a click on Cancel, so a handler registered for IDCANCEL sees it,
// and OnCancel runs if there is none.
void CDialog::OnClose() {
    SendNotify(IDCANCEL, BN_CLICKED);
}

bool CDialog::PreTranslateMessage(MSG*) {
    return false;
}

void CDialog::OnTimer(int) {}
void CDialog::OnVScroll(int, int, CDlgItem*) {}
void CDialog::OnHScroll(int, int, CDlgItem*) {}
void CDialog::OnDestroy() {}

QWidget* CDialog::CreateCustomControl(const platform::DlgItemTemplate&, QWidget* parent) {
    return new QWidget(parent);
}

// Stored as a range of a single id, with a wrapper that drops the id argument, so OnCommand knows
// one form of handler only.
void CDialog::On(int id, Notify what, std::function<void()> handler) {
    m_handlers.push_back({id, id, what, [h = std::move(handler)](int) { h(); }});
}

void CDialog::OnRange(int firstId, int lastId, Notify what, std::function<void(int)> handler) {
    m_handlers.push_back({firstId, lastId, what, std::move(handler)});
}

// Tells whether a click on id has a registered handler. The defaults for IDOK and IDCANCEL do not
// count, which is how dispatchDialogKey decides whether a page wants Enter or Escape.
bool CDialog::mapsClick(int id) const {
    return std::any_of(m_handlers.begin(), m_handlers.end(), [&](const Mapped& h) {
        return id >= h.first && id <= h.last && h.what == notifyOf(id, BN_CLICKED);
    });
}

// The same number can mean different things for different kinds of control, so the kind is looked
// up before the code is read. An id without a control counts as a button; that way IDOK and
// IDCANCEL work in a dialog that has no such buttons.
Notify CDialog::notifyOf(int id, int code) const {
    platform::CtlKind kind = platform::CtlKind::Button;
    if (m_wnd) {
        auto it = m_wnd->kinds.find(id);
        if (it != m_wnd->kinds.end())
            kind = it->second;
    }
    using platform::CtlKind;
    switch (kind) {
    case CtlKind::Edit:
        return code == EN_SETFOCUS    ? Notify::SetFocus
               : code == EN_KILLFOCUS ? Notify::KillFocus
                                      : Notify::Changed;
    case CtlKind::ComboDropList:
    case CtlKind::ComboDropDown:
        switch (code) {
        case CBN_SETFOCUS:
            return Notify::SetFocus;
        case CBN_KILLFOCUS:
            return Notify::KillFocus;
        case CBN_EDITCHANGE:
            return Notify::EditChange;
        case CBN_DBLCLK:
            return Notify::DblClk;
        default:
            return Notify::SelChange;
        }
    case CtlKind::ListBox:
        switch (code) {
        case LBN_SETFOCUS:
            return Notify::SetFocus;
        case LBN_KILLFOCUS:
            return Notify::KillFocus;
        case LBN_DBLCLK:
            return Notify::DblClk;
        default:
            return Notify::SelChange;
        }
    case CtlKind::Tab:
        return Notify::SelChange;
    default:
        return code == BN_SETFOCUS    ? Notify::SetFocus
               : code == BN_KILLFOCUS ? Notify::KillFocus
                                      : Notify::Clicked;
    }
}

bool CDialog::OnCommand(int id, int code) {
    const Notify what = notifyOf(id, code);
    bool handled = false;
    // Loops over a copy, because a handler may register more handlers and so move the list. The
    // first match in order of registration wins, and later ones are not called.
    for (const auto& h : std::vector<Mapped>(m_handlers)) {
        if (id >= h.first && id <= h.last && h.what == what) {
            h.fn(id);
            handled = true;
            break;
        }
    }
    if (handled)
        return true;
    // notifyOf turns unknown button codes into Clicked as well, so the code itself is tested too.
    // These defaults run only when no handler matched: one registered for IDOK replaces OnOK and
    // has to end the dialog itself.
    if (what == Notify::Clicked && code == BN_CLICKED) {
        if (id == IDOK) {
            OnOK();
            return true;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return true;
        }
    }
    return false;
}

void CDialog::SendNotify(int id, int code) {
    if (m_nLockout)
        return; // controls change while data is exchanged: nobody is told
    OnCommand(id, code);
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    // A count and not a flag, so an exchange started within another does not lift the lock too
    // early. The destructor lowers it also when an exception leaves the function.
    struct Lock {
        int& n;
        explicit Lock(int& v) : n(v) { ++n; }
        ~Lock() { --n; }
    } lock(m_nLockout);
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        // Members exchanged before the refused field keep their new values.
        return false;
    }
    return true;
}

// Offers a message to PreTranslateMessage of the dialogs around the control, innermost first, then
// leaves an unused key press to the outermost one. True means that the message is used up and must
// not reach the control.
bool CDialog::RouteKey(MSG& msg) {
    // The dialogs between the key's control and its window: a modal dialog's owner (a dialog
    // of another window) neither filters its keys nor takes its Enter, Escape or Tab.
    const QWidget* window = GetSafeHwnd() ? GetSafeHwnd()->window() : nullptr;
    std::vector<CDialog*> chain;
    for (CDialog* d = this; d;) {
        chain.push_back(d);
        CDialog* next = d->m_pParentDlg;
        // A page created on a plain widget has no parent dialog set; its host is then found
        // through the parent widgets.
        if (!next && d->GetSafeHwnd())
            next = ownerOf(d->GetSafeHwnd()->parentWidget());
        if (next == d || (next && window && next->GetSafeHwnd() && next->GetSafeHwnd()->window() != window))
            break;
        d = next;
    }
    for (CDialog* d : chain)
        if (d->PreTranslateMessage(&msg))
            return true;
    // Character messages are for the filters only; Enter, Escape and Tab act on the key press.
    if (msg.message != WM_KEYDOWN)
        return false;
    // The outermost dialog acts, so Enter on a page presses the default button of the dialog that
    // hosts it.
    CDialog* top = chain.back();
    top->dispatchDialogKey(msg);
    return msg.message == 0;
}

// Enter, Escape and Tab as a dialog treats them; sets msg.message to 0 when used.
void CDialog::dispatchDialogKey(MSG& msg) {
    if (!IsWindow())
        return;
    switch (msg.wParam) {
    case VK_TAB:
        // Ctrl+Tab is not used here and goes on to the control.
        if (msg.control)
            return;
        msg.message = 0;
        if (msg.shift)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return;
    case VK_ESCAPE:
        if (m_wnd->child && !mapsClick(IDCANCEL))
            return; // a form in a window is no dialog that Escape cancels
        msg.message = 0;
        SendNotify(IDCANCEL, BN_CLICKED);
        return;
    case VK_RETURN: {
        // An editable multi-line field with the WantReturn style keeps Enter for a new line. The
        // style is looked up in the dialog that owns the field, which may be a page and not this
        // one.
        if (auto* pe = qobject_cast<QPlainTextEdit*>(msg.target); pe && !pe->isReadOnly()) {
            CDialog* owner = ownerOf(pe);
            const int id = owner && owner->m_wnd ? owner->m_wnd->idOf(pe) : 0;
            if (owner && (owner->m_wnd->styles[id] & platform::ctl::WantReturn))
                return;
        }
        // A focused push button takes Enter; otherwise the default button, else IDOK.
        if (auto* pb = qobject_cast<QPushButton*>(msg.target); pb && !pb->isCheckable()) {
            // The click goes to the button's own dialog, so a button on a page reaches the page's
            // handlers.
            if (CDialog* owner = ownerOf(pb); owner && owner->m_wnd) {
                const int id = owner->m_wnd->idOf(pb);
                if (id > 0) {
                    msg.message = 0;
                    owner->SendNotify(id, BN_CLICKED);
                    return;
                }
            }
        }
        // The first DefButton in the template decides; without one, Enter counts as IDOK.
        int defId = IDOK;
        for (const auto& item : m_wnd->tpl->items)
            if (item.kind == platform::CtlKind::DefButton) {
                defId = item.id;
                break;
            }
        if (m_wnd->child && !mapsClick(defId))
            return; // a form in a window is no dialog that Enter ends
        // Marked as used before the test below, so that Enter with a disabled default button does
        // nothing and is not passed on either.
        msg.message = 0;
        if (CDlgItem* def = GetDlgItem(defId); def && !def->IsWindowEnabled())
            return;
        SendNotify(defId, BN_CLICKED);
        return;
    }
    default:
        return;
    }
}

// Returns null without a window or for an unknown id. The handle is made on first request and kept
// in m_items, so repeated calls give the same pointer until the window is destroyed.
CDlgItem* CDialog::GetDlgItem(int id) {
    if (!IsWindow() || !m_wnd->controls.count(id) || !m_wnd->controls[id])
        return nullptr;
    auto& slot = m_items[id];
    if (!slot)
        slot = std::make_unique<CDlgItem>(this, id);
    return slot.get();
}

// Lists the ids in template order and needs no window.
std::vector<int> CDialog::GetControlIds() const {
    std::vector<int> ids;
    if (const auto* tpl = GetTemplate())
        for (const auto& item : tpl->items)
            if (item.id != -1)
                ids.push_back(item.id);
    return ids;
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    if (CDlgItem* c = GetDlgItem(id))
        c->SetWindowText(text);
}

// Empties the control if there is one, then hands the caller's string to Scrub, which happens even
// when the dialog has no such control.
void CDialog::ForgetSecretField(int id, QString& value) {
    if (GetDlgItem(id))
        SetDlgItemText(id, QString());
    platform::secret::Scrub(value);
}

QString CDialog::GetDlgItemText(int id) const {
    if (auto* c = const_cast<CDialog*>(this)->GetDlgItem(id))
        return c->GetWindowText();
    return {};
}

void CDialog::SetDlgItemInt(int id, long value, bool bSigned) {
    // Unsigned output keeps the low 32 bits: -1 shows as 4294967295.
    SetDlgItemText(id, bSigned ? QString::number(value)
                               : QString::number(static_cast<unsigned long>(value) & 0xFFFFFFFFul));
}

// Reads a number from the start of the text after blanks and ignores what follows, so " 42 mm"
// gives 42. No digits, or a number beyond 32 bits, gives 0, and only pTrans tells that from a real
// 0.
long CDialog::GetDlgItemInt(int id, bool* pTrans, bool bSigned) const {
    const QString text = GetDlgItemText(id);
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (bSigned && i < text.size() && text.at(i) == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    long long value = 0;
    int digits = 0;
    bool overflow = false;
    // isDigit also accepts digits of other scripts, so the code is limited to ASCII, where
    // subtracting '0' is right.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digits) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // The signed limit is one above the largest int, so that the digits of -2147483648 pass;
        // the test after the sign is applied refuses a positive 2147483648.
        if (value > (bSigned ? 2147483648LL : 4294967295LL))
            overflow = true;
    }
    if (negative)
        value = -value;
    if (bSigned && value > 2147483647LL)
        overflow = true;
    const bool ok = digits > 0 && !overflow;
    if (pTrans)
        *pTrans = ok;
    return ok ? static_cast<long>(value) : 0;
}

void CDialog::CheckDlgButton(int id, int state) {
    if (CDlgItem* c = GetDlgItem(id))
        c->SetCheck(state);
}

int CDialog::IsDlgButtonChecked(int id) const {
    if (auto* c = const_cast<CDialog*>(this)->GetDlgItem(id))
        return c->GetCheck();
    return 0;
}

// Expects the ids of the group to be consecutive; gaps are skipped. A checkId outside the range
// clears the whole group.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (CDlgItem* c = GetDlgItem(id))
            c->SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the lowest checked id, or 0 when none is checked.
int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

void CDialog::SetWindowText(const QString& title) {
    if (IsWindow())
        m_wnd->w->setWindowTitle(title);
}

QString CDialog::GetWindowText() const {
    return IsWindow() ? m_wnd->w->windowTitle() : QString();
}

void CDialog::EnableWindow(bool enable) {
    if (IsWindow())
        m_wnd->w->setEnabled(enable);
}

void CDialog::ShowWindow(bool show) {
    if (IsWindow())
        m_wnd->w->setVisible(show);
}

bool CDialog::IsWindowVisible() const {
    return IsWindow() && m_wnd->w->isVisible();
}

void CDialog::SetFocus() {
    if (!IsWindow())
        return;
    QWidget* w = m_wnd->w;
    // Lets the window itself hold the focus without joining the Tab order, since moveFocus asks
    // for Qt::TabFocus.
    w->setFocusPolicy(Qt::ClickFocus);
    w->setFocus(Qt::OtherFocusReason);
}

void CDialog::GotoDlgCtrl(CDlgItem* item) {
    if (item) {
        item->SetFocus();
        // An edit field gets its text selected, so typing replaces it.
        if (item->Kind() == platform::CtlKind::Edit)
            item->SetSel(0, -1);
    }
}

void CDialog::NextDlgCtrl() {
    moveFocus(true);
}

void CDialog::PrevDlgCtrl() {
    moveFocus(false);
}

// Tab order of the whole window (pages hosted in it included): the next enabled, visible
// control that takes Tab, wrapping around.
void CDialog::moveFocus(bool forward) {
    if (!IsWindow())
        return;
    QWidget* top = m_wnd->w->window();
    // focusWidget gives the control last focused in the window, also while the window is not
    // active. If there is none, the walk starts at the window.
    QWidget* start = top->focusWidget() ? top->focusWidget() : top;
    QWidget* c = start;
    for (int guard = 0; guard < 10000; ++guard) {
        c = forward ? c->nextInFocusChain() : c->previousInFocusChain();
        // Back at the start means that no other control qualifies, and the focus stays where it
        // is.
        if (!c || c == start)
            return;
        if (c != top && top->isAncestorOf(c) && c->isEnabled() && c->isVisibleTo(top) &&
            (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()) {
            c->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(c))
                e->selectAll();
            return;
        }
    }
}

int CDialog::GetFocusId() const {
    if (!IsWindow())
        return 0;
    QWidget* f = m_wnd->w->window()->focusWidget();
    if (!f || !m_wnd->w->isAncestorOf(f))
        return 0;
    // A focused control on a hosted page belongs to that page, so this dialog reports 0.
    if (ownerOf(f) != this)
        return 0;
    return m_wnd->idOf(f);
}

// Covers the client area in screen coordinates, without the title bar.
QRect CDialog::GetWindowRect() const {
    if (!IsWindow())
        return {};
    QWidget* w = m_wnd->w;
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QRect CDialog::GetClientRect() const {
    return IsWindow() ? m_wnd->w->rect() : QRect();
}

void CDialog::MoveWindow(const QRect& rc) {
    if (!IsWindow())
        return;
    // build fixed the size, so the limits are lifted first; setGeometry would otherwise be held to
    // the old size.
    m_wnd->w->setMinimumSize(0, 0);
    m_wnd->w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_wnd->w->setGeometry(rc);
}

// Places the window by the corner of its frame, whereas MoveWindow places the area inside the
// frame.
void CDialog::MoveWindowFrame(const QPoint& frameTopLeft, const QSize& clientSize) {
    if (!IsWindow())
        return;
    QWidget* w = m_wnd->w;
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(clientSize);
    w->move(frameTopLeft); // a window's position is that of its frame
}

// A page is centred in its parent whatever within says; a window is centred on within, else on the
// primary screen.
void CDialog::CenterWindow(QWidget* within) {
    if (!IsWindow())
        return;
    QWidget* w = m_wnd->w;
    QRect area;
    if (m_wnd->child && w->parentWidget())
        area = w->parentWidget()->rect();
    else if (within)
        area = QRect(within->mapToGlobal(QPoint(0, 0)), within->size());
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // In an area of 800 by 600 at the origin the centre is (399, 299), so a window of 200 by 100
    // goes to (299, 249).
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

// Turns dialog units into pixels: a horizontal unit is a quarter of baseX, a vertical one an
// eighth of baseY. With the fallback 6 and 13, the rectangle (4, 8, 50, 14) becomes (6, 13, 75,
// 23), as 22.75 is rounded.
QRect CDialog::MapDialogRect(const QRect& dlu) const {
    const int bx = m_wnd ? m_wnd->baseX : 6;
    const int by = m_wnd ? m_wnd->baseY : 13;
    auto mul = [](int v, int base, int div) { return static_cast<int>(std::lround(double(v) * base / div)); };
    return QRect(mul(dlu.x(), bx, 4), mul(dlu.y(), by, 8), mul(dlu.width(), bx, 4), mul(dlu.height(), by, 8));
}

QFont CDialog::GetFont() const {
    return m_wnd ? m_wnd->font : QFont();
}

// Starts the timer id, or restarts it with a new interval if it exists; it repeats until
// KillTimer. Returns 0 without a window or for id 0, which is the failure value.
int CDialog::SetTimer(int id, int ms) {
    if (!IsWindow() || id == 0)
        return 0;
    QTimer*& t = m_wnd->timers[id];
    if (!t) {
        t = new QTimer(m_wnd->w);
        QObject::connect(t, &QTimer::timeout, m_wnd.get(), [this, id] { OnTimer(id); });
    }
    // At least 1 ms, because a QTimer with interval 0 fires on each pass of the event loop.
    t->start(std::max(ms, 1));
    return id;
}

// True only if the timer was running. The QTimer is kept, so a later SetTimer with the same id
// reuses it and its connection.
bool CDialog::KillTimer(int id) {
    if (!m_wnd)
        return false;
    auto it = m_wnd->timers.find(id);
    if (it == m_wnd->timers.end() || !it->second->isActive())
        return false;
    it->second->stop();
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDlgItem

namespace {
QTabBar* tabBarOf(QWidget* w) {
    // TabCtrlWidget has no Q_OBJECT macro, so qobject_cast cannot name it. Null or another kind of
    // widget gives null.
    auto* t = dynamic_cast<TabCtrlWidget*>(w);
    return t ? t->bar : nullptr;
}
void layoutTabBar(QWidget* w) {
    if (auto* t = dynamic_cast<TabCtrlWidget*>(w))
        t->layoutBar();
}
} // namespace

// The lookup behind the methods of CDlgItem: null for an unbound item, after the window is gone,
// or for an id the template lacks.
QWidget* CDlgItem::widget() const {
    if (!m_pDlg || !m_pDlg->m_wnd || !m_pDlg->m_wnd->w)
        return nullptr;
    auto it = m_pDlg->m_wnd->controls.find(m_nId);
    return it == m_pDlg->m_wnd->controls.end() ? nullptr : it->second.data();
}

platform::CtlKind CDlgItem::Kind() const {
    // A missing control passes for a Static, so this answer does not prove that the control
    // exists.
    if (!widget())
        return platform::CtlKind::Static;
    return m_pDlg->m_wnd->kinds[m_nId];
}

void CDlgItem::SetWindowText(const QString& text) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // QLineEdit reports only a text that differs, so setting the same one needs its own
        // notification.
        const bool same = e->text() == text;
        e->setText(text);
        if (same)
            m_pDlg->SendNotify(m_nId, EN_CHANGE); // a set text always reports a change
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->setPlainText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // A combo without an edit field ignores the text; its selection is changed with SetCurSel.
        if (cb->isEditable())
            cb->setEditText(text);
    } else if (w) {
        w->setWindowTitle(text);
    }
}

QString CDlgItem::GetWindowText() const {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        return pe->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->isEditable() ? cb->currentText()
                                : (cb->currentIndex() >= 0 ? cb->currentText() : QString());
    return w ? w->windowTitle() : QString();
}

int CDlgItem::GetWindowTextLength() const {
    return int(GetWindowText().size());
}

void CDlgItem::EnableWindow(bool enable) {
    if (QWidget* w = widget())
        w->setEnabled(enable);
}

bool CDlgItem::IsWindowEnabled() const {
    QWidget* w = widget();
    return w && w->isEnabled();
}

void CDlgItem::ShowWindow(bool show) {
    if (QWidget* w = widget())
        w->setVisible(show);
}

// Also false for a control that is not hidden itself while its dialog is not showing, as during
// OnInitDialog.
bool CDlgItem::IsWindowVisible() const {
    QWidget* w = widget();
    return w && w->isVisible();
}

void CDlgItem::SetFocus() {
    if (QWidget* w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

bool CDlgItem::HasFocus() const {
    QWidget* w = widget();
    if (!w)
        return false;
    // Asks for the window's focus widget, so the answer holds while the window is inactive. Focus
    // in an inner widget counts as the control's.
    QWidget* f = w->window()->focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

void CDlgItem::SetFont(const QFont& font) {
    if (QWidget* w = widget())
        w->setFont(font);
}

QFont CDlgItem::GetFont() const {
    QWidget* w = widget();
    return w ? w->font() : QFont();
}

QRect CDlgItem::GetWindowRect() const {
    QWidget* w = widget();
    return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
}

// The rectangle is relative to the dialog's window, the coordinates that MoveWindow on the item
// expects.
QRect CDlgItem::GetClientRectInDialog() const {
    QWidget* w = widget();
    if (!w)
        return {};
    QWidget* d = m_pDlg->GetSafeHwnd();
    return QRect(w->mapTo(d, QPoint(0, 0)), w->size());
}

void CDlgItem::MoveWindow(const QRect& rc) {
    if (QWidget* w = widget())
        w->setGeometry(rc);
}

void CDlgItem::SetCheck(int state) {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    if (!b)
        return;
    // Only a real check box has state 2; on another button it falls through and counts as checked.
    if (auto* cb = qobject_cast<QCheckBox*>(b); cb && state == 2) {
        cb->setTristate(true);
        cb->setCheckState(Qt::PartiallyChecked);
        return;
    }
    QButtonGroup* group = b->group();
    // An exclusive group does not let its checked button be unchecked, so exclusion is lifted for
    // that moment.
    if (group && state == BST_UNCHECKED && b->isChecked()) {
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    b->setChecked(state != BST_UNCHECKED);
}

int CDlgItem::GetCheck() const {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    if (!b)
        return 0;
    if (auto* cb = qobject_cast<QCheckBox*>(b); cb && cb->checkState() == Qt::PartiallyChecked)
        return 2;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Acts like a click by the user: the state toggles and the notification is sent. A disabled button
// ignores it.
void CDlgItem::Click() {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) {
        if (b->isEnabled())
            b->click();
    }
}

void CDlgItem::SetReadOnly(bool readOnly) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(readOnly);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->setReadOnly(readOnly);
}

bool CDlgItem::IsReadOnly() const {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        return pe->isReadOnly();
    return false;
}

// Applies to line edits and editable combos; a multi-line field is left unlimited. Zero or less
// restores QLineEdit's own default of 32767.
void CDlgItem::LimitText(int maxChars) {
    QWidget* w = widget();
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        e = cb->lineEdit();
    if (e)
        e->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

// Selects from start up to, but not including, end. A negative end, or one past the text, means
// its end, so (0, -1) selects everything; in a text of 5 characters (2, 9) selects 3. A negative
// start removes the selection in a line edit, but counts as 0 in a multi-line field.
void CDlgItem::SetSel(int start, int end) {
    QWidget* w = widget();
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        e = cb->lineEdit();
    if (e) {
        const int len = int(e->text().size());
        if (start < 0) {
            e->deselect();
            return;
        }
        start = std::min(start, len);
        end = (end < 0 || end > len) ? len : end;
        // An empty range only places the cursor.
        if (start == end) {
            e->setCursorPosition(start);
            return;
        }
        e->setSelection(start, end - start);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = pe->textCursor();
        const int len = int(pe->toPlainText().size());
        c.setPosition(std::clamp(start, 0, len));
        // The anchor stays at start and the cursor moves to the end, which makes the selection.
        c.setPosition((end < 0 || end > len) ? len : end, QTextCursor::KeepAnchor);
        pe->setTextCursor(c);
    }
}

// Without a selection both values are the cursor position; a control that holds no text edit gives
// 0 and 0.
void CDlgItem::GetSel(int& start, int& end) const {
    start = end = 0;
    QWidget* w = widget();
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        e = cb->lineEdit();
    if (e) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = start + int(e->selectedText().size());
        } else {
            start = end = e->cursorPosition();
        }
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        start = pe->textCursor().selectionStart();
        end = pe->textCursor().selectionEnd();
    }
}

// Replaces the selected text, or inserts at the cursor if nothing is selected. Combo boxes are not
// served.
void CDlgItem::ReplaceSel(const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->insert(text);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(widget()))
        pe->insertPlainText(text);
}

int CDlgItem::AddString(const QString& text) {
    QWidget* w = widget();
    const bool sorted = w && (m_pDlg->m_wnd->styles[m_nId] & platform::ctl::Sort);
    int at = -1;
    if (sorted) {
        const int n = GetCount();
        at = n;
        for (int i = 0; i < n; ++i)
            if (QString::compare(GetLBText(i), text, Qt::CaseInsensitive) > 0) {
                at = i;
                break;
            }
    }
    return InsertString(at, text);
}

// An index below 0 or past the end appends. Returns the place used, or -1 for a control that is
// neither combo nor list.
int CDlgItem::InsertString(int index, const QString& text) {
    QWidget* w = widget();
    const int n = GetCount();
    if (index < 0 || index > n)
        index = n;
    ++m_pDlg->m_wnd->silent;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // Inserting into an empty combo makes Qt select the new entry and overwrite the edit text,
        // so both are noted and restored below.
        const QString edit = cb->isEditable() ? cb->currentText() : QString();
        const int cur = cb->currentIndex();
        cb->insertItem(index, text);
        // A combo box keeps no selection of its own making.
        if (cur < 0)
            cb->setCurrentIndex(-1);
        if (cb->isEditable() && cur < 0)
            cb->setEditText(edit);
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->insertItem(index, text);
    } else {
        index = -1;
    }
    --m_pDlg->m_wnd->silent;
    return index;
}

// Returns the number of entries left, or -1 for an index out of range. takeItem hands the list
// item over to the caller, hence the delete.
int CDlgItem::DeleteString(int index) {
    QWidget* w = widget();
    if (index < 0 || index >= GetCount())
        return -1;
    ++m_pDlg->m_wnd->silent;
    if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->removeItem(index);
    else if (auto* lb = qobject_cast<QListWidget*>(w))
        delete lb->takeItem(index);
    --m_pDlg->m_wnd->silent;
    return GetCount();
}

void CDlgItem::ResetContent() {
    QWidget* w = widget();
    if (!w)
        return;
    // Clearing changes the current row, which the handlers must not take for a choice by the user.
    ++m_pDlg->m_wnd->silent;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->clear();
        if (cb->isEditable())
            cb->setEditText(QString());
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->clear();
    }
    --m_pDlg->m_wnd->silent;
}

// Counts tabs as well, which lets SetCurSel check its index alike for combos, lists and tabs.
int CDlgItem::GetCount() const {
    QWidget* w = widget();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->count();
    if (auto* lb = qobject_cast<QListWidget*>(w))
        return lb->count();
    if (QTabBar* t = tabBarOf(w))
        return t->count();
    return 0;
}

int CDlgItem::GetCurSel() const {
    QWidget* w = widget();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentIndex();
    if (auto* lb = qobject_cast<QListWidget*>(w))
        return lb->currentRow();
    if (QTabBar* t = tabBarOf(w))
        return t->currentIndex();
    return -1;
}

// Selects without a notification, so a caller that needs the handler's work has to do it itself.
// An index out of range clears the selection of a combo or list, but leaves a tab control on its
// current tab. Returns the index, or -1 if it was out of range.
int CDlgItem::SetCurSel(int index) {
    QWidget* w = widget();
    if (!w)
        return -1;
    const bool valid = index >= 0 && index < GetCount();
    ++m_pDlg->m_wnd->silent;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->setCurrentIndex(valid ? index : -1);
        if (!valid && cb->isEditable())
            cb->setEditText(QString());
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->setCurrentRow(valid ? index : -1);
    } else if (QTabBar* t = tabBarOf(w)) {
        if (valid)
            t->setCurrentIndex(index);
    }
    --m_pDlg->m_wnd->silent;
    return valid ? index : -1;
}

QString CDlgItem::GetLBText(int index) const {
    QWidget* w = widget();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < cb->count() ? cb->itemText(index) : QString();
    if (auto* lb = qobject_cast<QListWidget*>(w))
        return index >= 0 && index < lb->count() ? lb->item(index)->text() : QString();
    return {};
}

// Searches in a ring from the entry after startAfter, ignoring case; -1 starts at the top. With 4
// entries and startAfter 2 the order is 3, 0, 1, 2, so the starting entry comes last. An empty
// list skips the loop, and with it the division by n.
int CDlgItem::FindStringExact(int startAfter, const QString& text) const {
    const int n = GetCount();
    for (int k = 0; k < n; ++k) {
        const int i = (startAfter + 1 + k) % n;
        if (QString::compare(GetLBText(i), text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The same ring search as FindStringExact, but an entry matches if it begins with the text: "ab"
// finds "Abc".
int CDlgItem::FindString(int startAfter, const QString& text) const {
    const int n = GetCount();
    for (int k = 0; k < n; ++k) {
        const int i = (startAfter + 1 + k) % n;
        if (GetLBText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Without a match the selection stays as it was, and -1 is returned.
int CDlgItem::SelectString(int startAfter, const QString& text) {
    const int i = FindString(startAfter, text);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

// The number is kept with the entry, under Qt::UserRole, and moves along when entries are inserted
// or removed before it.
void CDlgItem::SetItemData(int index, qint64 data) {
    QWidget* w = widget();
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && index >= 0 && index < cb->count())
        cb->setItemData(index, data);
    else if (auto* lb = qobject_cast<QListWidget*>(w); lb && index >= 0 && index < lb->count())
        lb->item(index)->setData(Qt::UserRole, data);
}

// Returns 0 for an index out of range and also for an entry without data, so 0 should not be used
// as a telling value.
qint64 CDlgItem::GetItemData(int index) const {
    QWidget* w = widget();
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && index >= 0 && index < cb->count())
        return cb->itemData(index).toLongLong();
    if (auto* lb = qobject_cast<QListWidget*>(w); lb && index >= 0 && index < lb->count())
        return lb->item(index)->data(Qt::UserRole).toLongLong();
    return 0;
}

int CDlgItem::InsertItem(int index, const QString& text) {
    QTabBar* t = tabBarOf(widget());
    if (!t)
        return -1;
    ++m_pDlg->m_wnd->silent;
    const int at = t->insertTab(index < 0 || index > t->count() ? t->count() : index, text);
    --m_pDlg->m_wnd->silent;
    // The bar has no height while it is without tabs, so the first one needs a new layout to show.
    layoutTabBar(widget());
    return at;
}

// Qt may make another tab current after a removal; that is not reported, so the caller has to
// switch the page itself.
bool CDlgItem::DeleteItem(int index) {
    QTabBar* t = tabBarOf(widget());
    if (!t || index < 0 || index >= t->count())
        return false;
    ++m_pDlg->m_wnd->silent;
    t->removeTab(index);
    --m_pDlg->m_wnd->silent;
    layoutTabBar(widget());
    return true;
}

void CDlgItem::DeleteAllItems() {
    QTabBar* t = tabBarOf(widget());
    if (!t)
        return;
    ++m_pDlg->m_wnd->silent;
    // Removing at 0 avoids index arithmetic, as the remaining tabs move up.
    while (t->count())
        t->removeTab(0);
    --m_pDlg->m_wnd->silent;
    layoutTabBar(widget());
}

int CDlgItem::GetItemCount() const {
    QTabBar* t = tabBarOf(widget());
    return t ? t->count() : 0;
}

QString CDlgItem::GetItemText(int index) const {
    QTabBar* t = tabBarOf(widget());
    return t ? t->tabText(index) : QString();
}

// Qt moves a position that lies outside the new range to its nearer end.
void CDlgItem::SetScrollRange(int minPos, int maxPos) {
    if (auto* s = qobject_cast<QScrollBar*>(widget()))
        s->setRange(minPos, maxPos);
}

void CDlgItem::GetScrollRange(int& minPos, int& maxPos) const {
    minPos = maxPos = 0;
    if (auto* s = qobject_cast<QScrollBar*>(widget())) {
        minPos = s->minimum();
        maxPos = s->maximum();
    }
}

// Returns the previous position. setValue keeps pos within the range and does not emit
// actionTriggered, so OnHScroll and OnVScroll are not called and a handler may use this freely.
int CDlgItem::SetScrollPos(int pos) {
    auto* s = qobject_cast<QScrollBar*>(widget());
    if (!s)
        return 0;
    const int old = s->value();
    s->setValue(pos);
    return old;
}

int CDlgItem::GetScrollPos() const {
    auto* s = qobject_cast<QScrollBar*>(widget());
    return s ? s->value() : 0;
}

// QProgressBar resets itself when its value lies outside the new range, so the range is best set
// before the position.
void CDlgItem::SetRange(int lower, int upper) {
    if (auto* p = qobject_cast<QProgressBar*>(widget()))
        p->setRange(lower, upper);
}

// Returns the previous position. QProgressBar ignores a value outside its range instead of moving
// it to the limit.
int CDlgItem::SetPos(int pos) {
    auto* p = qobject_cast<QProgressBar*>(widget());
    if (!p)
        return 0;
    const int old = p->value();
    p->setValue(pos);
    return old;
}

int CDlgItem::GetPos() const {
    auto* p = qobject_cast<QProgressBar*>(widget());
    return p ? p->value() : 0;
}
