#include "platform/ui/uifont.h"

#include <QFont>
#include <QPainter>
#include <QRect>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace platform {

QString ChineseUiFace() {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "Droid Sans Fallback"})
            if (families.contains(QString::fromUtf8(f)))
                return QString::fromUtf8(f);
        return QApplication::font().family();
    }();
    return face;
}

void InstallUiFont() {
    QFont font = QApplication::font();
    font.setFamily(ChineseUiFace());
    // The face's own instructions fit the strokes to the pixel grid. Lighter hinting brings in
    // the automatic hinter, which first reads a set of reference glyphs spread over the whole
    // face to measure it: for a CJK face that maps most of its file.
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
}

void SetFontToFit(QPainter& painter, QFont font, const QRect& room, int flags, const QString& text) {
    for (int size = font.pixelSize(); size > 1; --size) {
        font.setPixelSize(size);
        painter.setFont(font);
        if (painter.boundingRect(room, flags, text).width() <= room.width())
            return;
    }
}

} // namespace platform
