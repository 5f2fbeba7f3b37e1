/*
 * Draws the background behind the document windows and keeps its settings between runs.
 * SubclassWindow ties the object to an area by filtering the events of its viewport; from then on
 * each paint event there ends in Paint, which asks Picture for the image. That image either comes
 * from a file and stays in memory, or is made from a resource id and dropped by a timer when
 * painting stops. The same filter records where each window stands, so that the place it leaves
 * can be painted again.
 */
#include "shell/mdiclient.h"

#include "platform/core/heap.h"
#include "platform/core/registry.h"
#include "platform/ui/bitmapresource.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QImageReader>
#include <QMdiArea>
#include <QPainter>
#include <QResizeEvent>

namespace {
QColor workspaceColour() {
    return QApplication::palette().color(QPalette::Dark);
}
// Red goes into the lowest byte and alpha is lost: red 1, green 2, blue 3 gives 0x030201.
// fromColorRef must keep the same order, or saved colours come back with red and blue swapped.
quint32 toColorRef(QColor c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
QColor fromColorRef(quint32 v) {
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
} // namespace

CMDIClient::CMDIClient() {
    m_madeBitmapTimer.setSingleShot(true);
    m_madeBitmapTimer.setInterval(kMadePictureKeptMs);
    connect(&m_madeBitmapTimer, &QTimer::timeout, this, &CMDIClient::LetGoOfMadePicture);
    Reset();
    m_bAutoSaveRestore = 1;
}

CMDIClient::~CMDIClient() {
    OnDestroy();
}

void CMDIClient::Repaint() {
    if (m_pArea)
        m_pArea->viewport()->update();
}

void CMDIClient::Reset() {
    m_ptOrigin = QPoint(0, 0);
    m_sizeImage = QSize(0, 0);
    m_nDisplayMode = 0;
    m_strFileName.clear();
    m_crBkColor = workspaceColour();
    m_brush = m_crBkColor;
    m_bitmap = QImage();
    m_nBitmapResource = 0;
    m_madeBitmap = QImage();
    Repaint();
}

int CMDIClient::SetBitmapFile(const QString& strPath) {
    QImageReader reader(strPath);
    QImage image = reader.read();
    if (image.isNull())
        return 0;
    // Nothing is replaced until the file has been read, so a failed load leaves picture, name and
    // size as they were.
    m_bitmap = std::move(image);
    m_nBitmapResource = 0;
    m_madeBitmap = QImage();
    Repaint();
    m_strFileName = strPath;
    m_sizeImage = m_bitmap.size();
    return 1;
}

int CMDIClient::SetBitmapResource(unsigned nID) {
    // Picture prefers a file's image, so that one has to go before the resource can show.
    m_bitmap = QImage();
    // Made at once rather than at the first paint, because the result decides the return value and
    // gives the size.
    m_madeBitmap = platform::MakeBitmapResource(nID);
    m_nBitmapResource = m_madeBitmap.isNull() ? 0 : nID;
    if (m_nBitmapResource == 0)
        return 0;
    m_sizeImage = m_madeBitmap.size();
    m_madeBitmapTimer.start(); // the area paints it soon
    Repaint();
    return 1;
}

const QImage& CMDIClient::Picture() const {
    if (!m_bitmap.isNull() || m_nBitmapResource == 0)
        return m_bitmap;
    if (m_madeBitmap.isNull())
        m_madeBitmap = platform::MakeBitmapResource(m_nBitmapResource);
    // Each paint restarts the countdown: paints at 0 and 600 ms keep the picture until 1600 ms.
    m_madeBitmapTimer.start();
    return m_madeBitmap;
}

void CMDIClient::LetGoOfMadePicture() {
    // The timer may still be running after Reset or SetBitmapFile has already emptied the picture.
    if (m_madeBitmap.isNull())
        return;
    m_madeBitmap = QImage();
    // With no document open its pages go back now; an open test's heap keeps them for its own
    // blocks, as it keeps the memory it frees while it is open.
    if (!m_pArea || m_pArea->subWindowList().isEmpty())
        platform::ReturnFreedHeap();
}

void CMDIClient::SetBkColor(QColor color) {
    m_crBkColor = color;
    m_brush = color;
    Repaint();
}

// 0 tiles, 1 centres, 2 stretches and 3 draws at m_ptOrigin. The number isn't checked here; Paint
// shows the colour alone for others.
void CMDIClient::SetDisplayMode(int nMode) {
    m_nDisplayMode = nMode;
    Repaint();
}

void CMDIClient::RestoreState() {
    const auto s = platform::registry::ReadMdiClientSettings(toColorRef(workspaceColour()));
    m_nDisplayMode = s.nDisplayMode;
    m_ptOrigin = QPoint(s.nOriginX, s.nOriginY);
    SetBkColor(fromColorRef(s.crBkColor));
    const QString name = QString::fromStdString(s.strFileName);
    if (!name.isEmpty())
        SetBitmapFile(name);
}

void CMDIClient::SaveState() {
    platform::registry::MdiClientSettings s;
    s.nDisplayMode = m_nDisplayMode;
    s.crBkColor = toColorRef(m_crBkColor);
    s.strFileName = m_strFileName.toStdString();
    s.nOriginX = m_ptOrigin.x();
    s.nOriginY = m_ptOrigin.y();
    platform::registry::WriteMdiClientSettings(s);
}

void CMDIClient::SubclassWindow(QMdiArea* area) {
    // Set before RestoreState, whose repaints need the area.
    m_pArea = area;
    area->viewport()->installEventFilter(this);
    if (m_bAutoSaveRestore == 1)
        RestoreState();
}

void CMDIClient::OnDestroy() {
    // The destructor calls this again, so m_bSaved keeps the settings from being written twice.
    // Once the area is gone m_pArea is null and nothing is saved.
    if (m_bSaved || !m_pArea)
        return;
    m_bSaved = true;
    if (m_bAutoSaveRestore == 1)
        SaveState();
}

void CMDIClient::Paint(QPainter& p, int W, int H) const {
    const QImage& picture = Picture();
    // This also protects the tiling loops: a null image is 0 wide and high, and their steps would
    // never advance.
    if (picture.isNull()) {
        p.fillRect(0, 0, W, H, m_brush);
        return;
    }
    const int cx = picture.width();
    const int cy = picture.height();
    switch (m_nDisplayMode) {
    case 0:
        for (int y = 0; y < H; y += cy)
            for (int x = 0; x < W; x += cx)
                p.drawImage(x, y, picture);
        break;
    case 1:
        p.fillRect(0, 0, W, H, m_brush);
        // A picture larger than the area gets a negative start and is cropped on both sides: 1000
        // wide in 800 starts at -100.
        p.drawImage((W - cx) / 2, (H - cy) / 2, picture);
        break;
    case 2:
        p.drawImage(QRect(0, 0, W, H), picture);
        break;
    case 3:
        p.fillRect(0, 0, W, H, m_brush);
        p.drawImage(m_ptOrigin, picture);
        break;
    default: // a mode the program never writes: the colour alone
        p.fillRect(0, 0, W, H, m_brush);
        break;
    }
}

void CMDIClient::RepaintWhereWindowWas(QWidget* pWindow) {
    if (!m_pArea)
        return;
    // The window already has its new geometry when the event arrives, so the old place can only
    // come from the map. It must be read before the insert below overwrites it.
    const auto it = m_windowRects.constFind(pWindow);
    if (it != m_windowRects.constEnd() && !it->isEmpty())
        m_pArea->viewport()->update(*it);
    if (pWindow->isVisible())
        m_windowRects.insert(pWindow, pWindow->geometry());
    else
        m_windowRects.remove(pWindow);
}

bool CMDIClient::eventFilter(QObject* watched, QEvent* event) {
    // The windows of the area: where one stood before it moved, changed size, was hidden or
    // went away is painted again with the background. The area does not always do it itself
    // (a window of a running test, repainting while it is moved from its tile, left its old
    // picture there until something else covered it).
    if (m_pArea && watched != m_pArea->viewport() && watched->parent() == m_pArea->viewport()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            RepaintWhereWindowWas(static_cast<QWidget*>(watched));
            break;
        case QEvent::Destroy:
        case QEvent::Close: {
            const QRect was = m_windowRects.take(watched);
            if (!was.isEmpty())
                m_pArea->viewport()->update(was);
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (m_pArea && watched == m_pArea->viewport()) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (event->type() == QEvent::ChildAdded && child->isWidgetType()) {
                child->installEventFilter(this);
            } else if (event->type() == QEvent::ChildRemoved) {
                child->removeEventFilter(this);
                // A removed child may be partly destroyed, so it serves only as a QObject and as a
                // key here.
                const QRect was = m_windowRects.take(child);
                if (!was.isEmpty())
                    m_pArea->viewport()->update(was);
            }
        }
        if (event->type() == QEvent::Paint) {
            QPainter p(m_pArea->viewport());
            Paint(p, m_pArea->viewport()->width(), m_pArea->viewport()->height());
            // Stops the event, otherwise QMdiArea would paint its own background over this one.
            return true;
        }
        if (event->type() == QEvent::Resize) {
            // Tiles start at the top left and stay put when the size changes, while a centred or
            // stretched picture depends on the whole size.
            m_bLastSizeInvalidated = !m_pArea->window()->isMinimized() && m_nDisplayMode != 0;
            if (m_bLastSizeInvalidated)
                m_pArea->viewport()->update();
        }
    }
    return QObject::eventFilter(watched, event);
}
