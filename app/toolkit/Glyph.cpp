#include "Glyph.h"

#include <QBitmap>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace zorvel {

namespace {

QPixmap Picture(const QImage& bitmap, int index, int width) {
    return QPixmap::fromImage(bitmap.copy(index * width, 0, width, bitmap.height()));
}

}  // namespace

Glyph LoadGlyph(const QString& source, int pictureCount) {
    // Read as the name's suffix says (our glyphs are XPM, which Qt reads
    // itself), so the reader need not load every image plugin to ask it:
    // some 4 ms of CPU before the window shows.
    QImageReader reader(source, QFileInfo(source).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage bitmap = reader.read();
    if (bitmap.isNull() || pictureCount < 1) {
        return {};
    }
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if (line[x] == transparent) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    const int width = bitmap.width() / pictureCount;
    Glyph glyph{Picture(bitmap, 0, width), {}};
    glyph.disabled = pictureCount > 1 ? Picture(bitmap, 1, width) : glyph.normal;
    return glyph;
}

}  // namespace zorvel
