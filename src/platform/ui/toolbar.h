#pragma once
// Toolbars built from resource tables: a button size and a list of command ids (0 = separator).
// The pictures come from image lists, each cut from a bitmap strip; image k belongs to the k-th
// button (separators take no image). A button sends its command to the frame it belongs to; its
// enabled and checked state comes from the frame's idle update.
//
//     RegisterToolBar({128, 32, 32, {32821, 0, 57601, 0, 57603, 0}});
//     auto* bar = new CToolBar(frame);
//     bar->LoadToolBar(128);
//     CImageList normal(32, 32);
//     normal.Add(QPixmap(":/res/148.bmp"), Qt::white);
//     bar->SetImageList(CToolBar::Normal, normal);
//     bar->HideButton(32867);
//     frame->addToolBar(bar);
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QToolBar>
#include <vector>

class QAction;

namespace platform {

class CFrameWnd;

struct ToolBarResource {
    unsigned nID = 0;
    int cx = 16; // button image size in pixels
    int cy = 15;
    std::vector<unsigned> buttons; // command ids; 0 = separator
};

// The table of toolbar resources. A second registration of an id replaces the first.
void RegisterToolBar(ToolBarResource resource);
const ToolBarResource* FindToolBarResource(unsigned nID);

// Images of one size, cut from bitmap strips.
class CImageList {
public:
    CImageList(int cx = 16, int cy = 15) : m_cx(cx), m_cy(cy) {}
    // Cuts the strip into images of the list's width (a last part narrower than that is dropped);
    // pixels of the mask colour become transparent. Returns the index of the first image added,
    // -1 when the strip holds none.
    int Add(const QPixmap& strip, const QColor& maskColour);
    int Add(const QPixmap& strip);
    int GetImageCount() const { return int(m_images.size()); }
    QPixmap GetImage(int nIndex) const;
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

private:
    int m_cx;
    int m_cy;
    QList<QPixmap> m_images;
};

class CToolBar : public QToolBar {
    Q_OBJECT
public:
    enum ImageKind { Normal, Hot, Disabled };

    explicit CToolBar(QWidget* parent = nullptr);

    bool LoadToolBar(unsigned nID);
    bool LoadToolBar(const ToolBarResource& resource);
    void SetImageList(ImageKind kind, const CImageList& images);

    int GetCount() const;                   // buttons and separators
    unsigned GetItemID(int nIndex) const;   // 0 for a separator or out of range
    int CommandToIndex(unsigned nID) const; // -1 when missing
    QAction* FindButton(unsigned nID) const;
    // Hides or shows the button of a command. False when the toolbar has no such button.
    bool HideButton(unsigned nID, bool bHide = true);
    bool IsButtonHidden(unsigned nID) const;

    // Runs the update handlers of the visible buttons along the frame's chain.
    void OnUpdateCmdUI(CFrameWnd* pTarget, bool bDisableIfNoHandler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyImages();

    unsigned m_nID = 0;
    QList<QAction*> m_items; // in resource order, separators included
    std::vector<QPixmap> m_lists[3];
};

// Makes the application's style one in which a toolbar's extension button (the arrow that opens
// the buttons a narrow bar cannot show) takes the style's own pictures read as PNG files. The
// style reads them without naming their format, and a reader that is not told the format asks
// every image format plugin whether it reads it: the first toolbar then loads every plugin and
// the libraries they use, which nothing else of the program may need. Call once, after the
// application object is made and before the first toolbar; a later call changes nothing.
void InstallToolBarStyle();

} // namespace platform
