#pragma once
// The background of the document area: a colour and a picture shown tiled, centred, stretched or
// at a fixed point. Its settings live in the "MDIClient" section of the program's key; they are
// restored when it takes over the area and saved when the area is destroyed.
#include <QColor>
#include <QHash>
#include <QRect>
#include <QImage>
#include <QMdiArea>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class QPainter;

class CMDIClient : public QObject {
    Q_OBJECT
public:
    CMDIClient();
    ~CMDIClient() override;

    void Reset();
    // 1 when the file was loaded (the picture is replaced), 0 otherwise (the old one is kept).
    int SetBitmapFile(const QString& strPath);
    // 1 when the resource was loaded; 0 leaves no picture. The file name is not changed. The
    // program's picture is made while the area is painted and let go once the area has not been
    // painted for kMadePictureKeptMs: an idle program keeps no copy of it.
    int SetBitmapResource(unsigned nID);
    void SetBkColor(QColor color);
    void SetDisplayMode(int nMode);
    void SaveState();
    void RestoreState();
    // Takes over the frame's document area (restores the settings when auto save/restore is on).
    void SubclassWindow(QMdiArea* area);
    // Paints the background into a client area of W x H.
    void Paint(QPainter& painter, int W, int H) const;
    // The area is going away: saves the settings once when auto save/restore is on.
    void OnDestroy();

    bool HasPicture() const { return !m_bitmap.isNull() || m_nBitmapResource != 0; }
    // Whether the program's picture is held now (tests).
    bool HoldsMadePicture() const { return !m_madeBitmap.isNull(); }
    static constexpr int kMadePictureKeptMs = 1000;
    QMdiArea* GetArea() const { return m_pArea; }

    QImage m_bitmap; // a picture file's; the program's own is made when painted
    QColor m_brush;
    QColor m_crBkColor;
    int m_bAutoSaveRestore = 1;
    QString m_strFileName;
    QPoint m_ptOrigin;
    QSize m_sizeImage;
    int m_nDisplayMode = 0;

    // Whether the last resize asked for the whole area to be repainted (tests).
    bool m_bLastSizeInvalidated = false;

    // Repaints the whole area (after the windows were arranged).
    void Repaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Repaints where a window of the area stood before it moved, was resized, hidden or closed.
    void RepaintWhereWindowWas(QWidget* pWindow);
    // The picture to paint: the file's, or the program's made for this paint and the next ones.
    const QImage& Picture() const;
    void LetGoOfMadePicture();
    QPointer<QMdiArea> m_pArea;
    QHash<QObject*, QRect> m_windowRects; // last place of each window of the area
    bool m_bSaved = false;
    unsigned m_nBitmapResource = 0; // the program's picture shown, by its resource id
    mutable QImage m_madeBitmap;    // ... while it is painted
    mutable QTimer m_madeBitmapTimer;
};
