/*
 * Draws pictures with a colour key. MaskTransparent turns each pixel of the key colour into a
 * fully transparent pixel, and DrawTransparent paints the result with source-over blending.
 * SavedPainterState gives the painter back its previous state afterwards.
 */
#include "teachwin/TransparentDraw.h"

#include "automation/NumberedError.h"

#include <QPainter>

namespace korvel {

namespace {

// Restores the painter's state however the drawing ends.
class SavedPainterState
{
public:
    explicit SavedPainterState(QPainter &painter)
        : m_painter(painter)
    {
        // Paired with restore in the destructor, so an exception from drawImage still leaves the
        // caller's painter state. Copying is deleted so that one save never gets two restores.
        m_painter.save();
    }
    ~SavedPainterState() { m_painter.restore(); }
    SavedPainterState(const SavedPainterState &) = delete;
    SavedPainterState &operator=(const SavedPainterState &) = delete;

private:
    QPainter &m_painter;
};

} // namespace

QImage MaskTransparent(const QImage &picture, QRgb transparent)
{
    if (picture.isNull())
        return {};
    // ARGB32 makes each pixel one 32-bit QRgb, which the scanLine cast below relies on.
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB part is compared. With the default key 0xFFFF00FF, a pixel 0x80FF00FF matches
    // and becomes 0.
    const QRgb key = transparent & 0x00FFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            line[x] = (line[x] & 0x00FFFFFF) == key ? 0 : line[x]; // own alpha kept
    }
    return masked;
}

void DrawTransparent(QPainter &painter, const QImage &picture, int x, int y, QRgb transparent)
{
    // The painter check comes before the null check, so an inactive painter raises an error even
    // for a null picture.
    if (!painter.isActive())
        throw NumberedError(5000, "DrawTransparent", "No device to draw the picture on");
    if (picture.isNull())
        return;
    const QImage masked = MaskTransparent(picture, transparent);
    SavedPainterState saved(painter);
    // Source-over lets the transparent pixels show the destination whatever mode the caller had
    // set; the saved state puts the old mode back.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, masked);
}

} // namespace korvel
