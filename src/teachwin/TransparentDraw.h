#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace korvel {

// The colour left out of every bitmap picture of the window: magenta.
constexpr QRgb kTransparentColor = 0xFFFF00FF;

// The picture with every pixel of the transparent colour (exactly that colour, alpha ignored)
// made fully transparent and every other pixel opaque: the mask and the picture in one image.
// The source is left unchanged. A null picture gives a null image.
QImage MaskTransparent(const QImage &picture, QRgb transparent = kTransparentColor);

// Draws the picture at (x, y) with the transparent colour left out: the destination shows
// through where the picture has that colour. The painter's state (composition mode, opacity,
// transform, clip) is the same afterwards, also when drawing fails; a failure (no active
// painter) raises NumberedError 5000 to the caller.
void DrawTransparent(QPainter &painter, const QImage &picture, int x, int y,
                     QRgb transparent = kTransparentColor);

} // namespace korvel
