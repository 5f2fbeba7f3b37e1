/*
 * Loads a picture resource into m_bitmap by one of two routes. The type "BMP" goes straight
 * through the platform loader; any other type is fetched as raw bytes, decoded by LoadFromBuffer
 * into m_pPicture and converted by RenderToBitmap, which also frees that intermediate picture.
 */
#include "shell/bitmappicture.h"

#include "platform/ui/bitmapresource.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>

namespace {
void loadError(const char* text) {
    platform::MessageBox(QApplication::activeWindow(), QString::fromUtf8(text),
                         QStringLiteral("CPanoramaBitmap Error"), MB_ICONHAND);
}
} // namespace

CBitmapPicture::~CBitmapPicture() {
    if (m_pPicture)
        FreePicture();
}

// Resets the sizes but leaves m_bitmap alone; LoadPicture clears that one itself.
void CBitmapPicture::FreePicture() {
    delete m_pPicture;
    m_pPicture = nullptr;
    m_nHeight = m_nSize = m_nWidth = 0;
}

bool CBitmapPicture::LoadBitmapResource(unsigned nID) {
    m_bitmap = platform::LoadBitmapResource(nID);
    return !m_bitmap.isNull();
}

int CBitmapPicture::LoadPicture(unsigned short nID, const QString& strType) {
    // The old bitmap goes first, so after a failed load IsNull() is true and no earlier picture is
    // left.
    m_bitmap = QImage();
    if (m_pPicture)
        FreePicture();
    if (strType == QLatin1String("BMP")) {
        if (!LoadBitmapResource(nID))
            return 0;
        m_nWidth = m_bitmap.width();
        m_nHeight = m_bitmap.height();
        return 1;
    }
    QByteArray bytes;
    if (!platform::FindRawResource(nID, strType, bytes)) {
        loadError("FindResource() Failed\t");
        return 0;
    }
    m_nSize = static_cast<int>(bytes.size());
    if (!LoadFromBuffer(bytes))
        return 0;
    return RenderToBitmap() ? 1 : 0;
}

bool CBitmapPicture::LoadFromBuffer(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return false; // bytes that are no picture: no picture and no message

    // Owned by this object until RenderToBitmap or FreePicture deletes it.
    m_pPicture = new QImage(std::move(image));
    return true;
}

bool CBitmapPicture::RenderToBitmap() {
    if (!m_pPicture) {
        m_nWidth = m_nHeight = 0;
        return false;
    }
    m_nWidth = m_pPicture->width();
    m_nHeight = m_pPicture->height();
    // The 32-bit RGB format has no alpha channel, so transparency in a PNG or GIF is lost here.
    m_bitmap = m_pPicture->convertToFormat(QImage::Format_RGB32);
    delete m_pPicture;
    // Cleared because the destructor frees whatever this pointer still holds.
    m_pPicture = nullptr;
    return !m_bitmap.isNull();
}
