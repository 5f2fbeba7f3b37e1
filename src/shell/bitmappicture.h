#pragma once
// A bitmap that loads a picture resource: "BMP" as a plain bitmap, any other resource type by
// decoding the resource's bytes (PNG, JPEG, GIF ...).
#include <QImage>
#include <QPixmap>
#include <QString>

class CBitmapPicture {
public:
    CBitmapPicture() = default;
    ~CBitmapPicture();

    // 1 when the object holds the picture as a bitmap, 0 otherwise.
    int LoadPicture(unsigned short nID, const QString& strType);
    void FreePicture();

    const QImage& GetBitmap() const { return m_bitmap; }
    QPixmap GetPixmap() const { return QPixmap::fromImage(m_bitmap); }
    bool IsNull() const { return m_bitmap.isNull(); }

    int m_nHeight = 0;
    int m_nSize = 0;
    int m_nWidth = 0;
    QImage* m_pPicture = nullptr; // the decoded picture between loading and conversion

private:
    bool LoadBitmapResource(unsigned nID);
    bool LoadFromBuffer(const QByteArray& bytes);
    bool RenderToBitmap();
    QImage m_bitmap;
};
