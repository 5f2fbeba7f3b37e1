/*
 * Builds toolbars from registered resources, cuts their pictures from strips and connects the
 * buttons to the frame's commands. Loading a bar turns each resource entry into an action; a click
 * goes to the frame found at that moment, and the frame's update pass sets the button states and
 * prompts. Pictures are held apart from the actions and assigned again whenever either changes, so
 * loading and setting images may come in either order. A proxy style supplies and keeps the icons
 * of extension and title bar buttons.
 */
#include "platform/ui/toolbar.h"

#include "platform/ui/commandaction.h"
#include "platform/ui/commandframe.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QImageReader>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolTip>
#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex g_resourceMutex;
std::map<unsigned, ToolBarResource>& Resources() {
    static std::map<unsigned, ToolBarResource> s_resources;
    return s_resources;
}
// The application's style, except for the pictures of the toolbars' extension buttons. The
// pictures of the title bars' and the extension buttons are made once: an icon made anew for
// every paint would put its pixmaps into the pixmap cache again under the new icon's key, and
// the cache would grow with each window painted, up to its limit.
class CToolBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // The direction comes from the option, then the widget, then the application, so a call
        // with neither still gets a definite cache key.
        const Qt::LayoutDirection direction = option   ? option->direction
                                              : widget ? widget->layoutDirection()
                                                       : QApplication::layoutDirection();
        const bool extension = standardIcon == SP_ToolBarHorizontalExtensionButton ||
                               standardIcon == SP_ToolBarVerticalExtensionButton;
        if (!extension && !KeptIcon(standardIcon))
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        // Doubling the picture's number leaves the lowest bit for the direction: picture 5 has key
        // 10 left to right and 11 right to left, so no two combinations share an entry.
        const int key = int(standardIcon) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
        if (const auto it = m_icons.find(key); it != m_icons.end())
            return it->second;
        QIcon icon;
        if (extension) {
            const bool horizontal = standardIcon == SP_ToolBarHorizontalExtensionButton;
            // Only the horizontal arrow has a mirrored set; the vertical one looks the same in
            // both directions.
            icon = ExtensionIcon(horizontal, horizontal && direction == Qt::RightToLeft);
        }
        // Reached with a null icon for the title bar pictures, and for an extension picture when
        // none of its files could be read. The base style's icon is then kept under the same key,
        // so the attempt is not repeated.
        if (icon.isNull())
            icon = QProxyStyle::standardIcon(standardIcon, option, widget);
        m_icons.emplace(key, icon);
        return icon;
    }

private:
    // The pictures the style would read, in their sizes; null when it has none of them.
    static QIcon ExtensionIcon(bool horizontal, bool rightToLeft) {
        static const char* const kHorizontal[] = {"h-8", "h-16", "h-32"};
        static const char* const kRightToLeft[] = {"h-rtl-8", "h-rtl-16", "h-rtl-32"};
        static const char* const kVertical[] = {"v-5", "v-10", "v-20"};
        const char* const* names = !horizontal ? kVertical : rightToLeft ? kRightToLeft : kHorizontal;
        QIcon icon;
        for (int k = 0; k < 3; ++k) {
            QImageReader reader(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1.png")
                    .arg(QLatin1String(names[k])),
                "png");
            reader.setAutoDetectImageFormat(false); // the format is known: ask no plugin
            // A size that cannot be read is left out, and the icon is made of the remaining ones.
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }

    // The title bars' buttons: pictures that depend on nothing but the button.
    static bool KeptIcon(StandardPixmap standardIcon) {
        switch (standardIcon) {
        case SP_TitleBarMenuButton:
        case SP_TitleBarMinButton:
        case SP_TitleBarMaxButton:
        case SP_TitleBarCloseButton:
        case SP_TitleBarNormalButton:
        case SP_TitleBarShadeButton:
        case SP_TitleBarUnshadeButton:
        case SP_TitleBarContextHelpButton:
            return true;
        default:
            return false;
        }
    }

    // Mutable because standardIcon is const in the base class yet fills the map.
    mutable std::map<int, QIcon> m_icons; // by picture and direction, made on first use
};
} // namespace

void InstallToolBarStyle() {
    if (!qApp || dynamic_cast<CToolBarStyle*>(QApplication::style()))
        return;
    // The application takes ownership of the style. The cast above finds an earlier installation,
    // so a second call does not stack one proxy on another.
    QApplication::setStyle(new CToolBarStyle);
}

void RegisterToolBar(ToolBarResource resource) {
    std::lock_guard lock(g_resourceMutex);
    const unsigned id = resource.nID;
    Resources()[id] = std::move(resource);
}

const ToolBarResource* FindToolBarResource(unsigned nID) {
    std::lock_guard lock(g_resourceMutex);
    auto it = Resources().find(nID);
    // The pointer is used after the lock is gone. Map nodes do not move when other ids are added
    // and no entry is ever erased, so it stays valid; registering the same id again changes the
    // resource it points to.
    return it == Resources().end() ? nullptr : &it->second;
}

// Turns the pixels of the mask colour transparent on a copy, then cuts that copy like any other
// strip. A null strip skips the masking and is refused by the other overload with -1.
int CImageList::Add(const QPixmap& strip, const QColor& maskColour) {
    QPixmap masked = strip;
    if (!strip.isNull())
        masked.setMask(strip.createMaskFromColor(maskColour, Qt::MaskInColor));
    return Add(masked);
}

int CImageList::Add(const QPixmap& strip) {
    if (m_cx <= 0 || strip.isNull() || strip.width() < m_cx)
        return -1;
    const int first = int(m_images.size());
    // With a width of 32, a strip 100 pixels wide gives images at 0, 32 and 64; the last 4 pixels
    // are dropped. If the list already held 5 images, the result is 5 and the new ones are 5 to 7.
    for (int x = 0; x + m_cx <= strip.width(); x += m_cx)
        m_images.append(strip.copy(x, 0, m_cx, m_cy));
    return first;
}

QPixmap CImageList::GetImage(int nIndex) const {
    return nIndex >= 0 && nIndex < m_images.size() ? m_images[nIndex] : QPixmap();
}

CToolBar::CToolBar(QWidget* parent) : QToolBar(parent) {}

bool CToolBar::LoadToolBar(unsigned nID) {
    const ToolBarResource* res = FindToolBarResource(nID);
    return res && LoadToolBar(*res);
}

// Replaces the whole content of the bar. The image lists are not touched, so pictures set for an
// earlier resource are given to the new buttons by position.
bool CToolBar::LoadToolBar(const ToolBarResource& resource) {
    // Deleting an action also takes it off the bar. The list must be emptied right after, since
    // its pointers are then dangling; clear() removes actions that were added to the bar by other
    // means.
    for (QAction* a : m_items)
        delete a;
    m_items.clear();
    clear();
    m_nID = resource.nID;
    setObjectName(QStringLiteral("toolbar%1").arg(resource.nID));
    setIconSize(QSize(resource.cx, resource.cy));
    for (unsigned id : resource.buttons) {
        auto* a = new QAction(this);
        if (id == 0) {
            a->setSeparator(true);
        } else {
            SetActionCommandId(a, id);
            connect(a, &QAction::triggered, this, [a] {
                RestoreActionCheck(a);
                // The frame is looked up at each click, not at loading, so a bar may be loaded
                // before it is put into a frame. Without a frame the click sends nothing.
                if (CFrameWnd* frame = CFrameWnd::FromObject(a))
                    frame->OnCommand(ActionCommandId(a));
            });
        }
        addAction(a);
        m_items.append(a);
        // The bar makes the button widget while the action is being added, so it can be fetched
        // here. The filter on it is what lets eventFilter answer its tooltip requests.
        if (QWidget* w = widgetForAction(a))
            w->installEventFilter(this);
    }
    // Prompts are set here only if the bar already belongs to a frame; otherwise the first
    // OnUpdateCmdUI sets them for the visible buttons.
    if (CFrameWnd* frame = CFrameWnd::FromObject(this)) {
        for (QAction* a : m_items) {
            if (const unsigned id = ActionCommandId(a))
                a->setStatusTip(frame->GetMessageString(id));
        }
    }
    ApplyImages();
    return true;
}

void CToolBar::SetImageList(ImageKind kind, const CImageList& images) {
    std::vector<QPixmap>& list = m_lists[kind];
    list.clear();
    for (int i = 0; i < images.GetImageCount(); ++i)
        list.push_back(images.GetImage(i));
    ApplyImages();
}

void CToolBar::ApplyImages() {
    // Indexed by ImageKind, so the order must match the enum: Normal, Hot, Disabled. Hot pictures
    // serve Qt's Active mode.
    static constexpr QIcon::Mode kModes[3] = {QIcon::Normal, QIcon::Active, QIcon::Disabled};
    int k = 0;
    for (QAction* a : m_items) {
        // A separator does not advance k. For the buttons {32821, 0, 57601}, command 57601 is item
        // 2 but takes image 1. Hidden buttons do count, so hiding one does not shift the pictures
        // of the others.
        if (a->isSeparator())
            continue;
        QIcon icon;
        for (int kind = 0; kind < 3; ++kind) {
            // A list that is too short simply adds nothing for that mode, and QIcon derives the
            // picture from the modes it has.
            if (k < int(m_lists[kind].size()))
                icon.addPixmap(m_lists[kind][k], kModes[kind]);
        }
        a->setIcon(icon);
        ++k;
    }
}

int CToolBar::GetCount() const {
    return int(m_items.size());
}

unsigned CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < m_items.size() ? ActionCommandId(m_items[nIndex]) : 0;
}

int CToolBar::CommandToIndex(unsigned nID) const {
    for (int i = 0; i < m_items.size(); ++i) {
        // Separators cannot match, but they count in the returned index, which therefore fits
        // GetItemID and not the image lists.
        if (!m_items[i]->isSeparator() && ActionCommandId(m_items[i]) == nID)
            return i;
    }
    return -1;
}

QAction* CToolBar::FindButton(unsigned nID) const {
    const int i = CommandToIndex(nID);
    return i < 0 ? nullptr : m_items[i];
}

bool CToolBar::HideButton(unsigned nID, bool bHide) {
    QAction* a = FindButton(nID);
    if (!a)
        return false;
    a->setVisible(!bHide);
    return true;
}

bool CToolBar::IsButtonHidden(unsigned nID) const {
    QAction* a = FindButton(nID);
    // Asks the action, not its widget: a button that is merely pushed off a narrow bar, or whose
    // whole bar is hidden, does not count as hidden. A command without a button gives false.
    return a && !a->isVisible();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, bool bDisableIfNoHandler) {
    if (!pTarget)
        return;
    const CCmdChain chain = pTarget->GetCommandChain();
    for (int i = 0; i < m_items.size(); ++i) {
        QAction* a = m_items[i];
        // Hidden buttons are not updated, so one that is shown again keeps its old state until the
        // next pass.
        if (a->isSeparator() || !a->isVisible())
            continue;
        CActionCmdUI ui(a, i, true);
        DoUpdate(chain, ui, bDisableIfNoHandler);
        // The prompt follows the language file in use.
        a->setStatusTip(pTarget->GetMessageString(ui.m_nID));
    }
}

// Supplies tooltips from the frame at the moment they are asked for, so they need no refreshing
// when the texts change. Other events, and tooltip requests from widgets that are not buttons
// here, go on to QToolBar.
bool CToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        for (QAction* a : m_items) {
            if (widgetForAction(a) != watched)
                continue;
            const unsigned id = ActionCommandId(a);
            CFrameWnd* frame = CFrameWnd::FromObject(this);
            const QString tip = (id && frame) ? frame->GetToolTipText(id) : QString();
            auto* help = static_cast<QHelpEvent*>(event);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, widgetForAction(a));
            // Consumes the event even when the tip is empty; otherwise the button would show its
            // own default tooltip.
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace platform
