#pragma once

#include <QPixmap>
#include <QString>

namespace zorvel {

// A button's pair of pictures from one bitmap that holds them side by side:
// the normal picture and the disabled one. The colour of the bitmap's
// bottom-left pixel is transparent.
struct Glyph {
    QPixmap normal;
    QPixmap disabled;
};

Glyph LoadGlyph(const QString& source, int pictureCount = 2);

}  // namespace zorvel
