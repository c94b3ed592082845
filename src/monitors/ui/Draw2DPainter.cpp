/*
 * Paints 2D pipeline primitives with a QPainter. Coordinates are offsets from the picture's
 * centre. Lines get a cosmetic pen built from the primitive's colour, width and style. Every other
 * kind is drawn as text whose position follows the painter's transform while its size ignores the
 * scale.
 */
#include "monitors/ui/Draw2DPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace korvel {

QColor ToQColor(int32_t color)
{
    // e.g. 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void DrawPrimitive(QPainter &painter, const Draw2DObject &primitive, double width, double height)
{
    if (primitive.PointCount() == 0)
        return;
    const double cx = width / 2;
    const double cy = height / 2;
    QPen pen(ToQColor(primitive.DrawColor()));
    // A cosmetic pen keeps its width in device pixels whatever the painter's scale; widths of 0 or
    // less become 1.
    pen.setCosmetic(true);
    pen.setWidth(std::max<int>(primitive.DrawWidth(), 1));
    // Broken line styles only apply to thin lines, as on the picture boxes of old.
    Qt::PenStyle style = Qt::SolidLine;
    // Lines wider than one pixel are always solid, unless transparent.
    if (primitive.DrawWidth() <= 1) {
        switch (primitive.DrawStyle()) {
        case Draw2DObject::kDash:
            style = Qt::DashLine;
            break;
        case Draw2DObject::kDot:
            style = Qt::DotLine;
            break;
        case Draw2DObject::kDashDot:
            style = Qt::DashDotLine;
            break;
        case Draw2DObject::kDashDotDot:
            style = Qt::DashDotDotLine;
            break;
        default:
            break;
        }
    }
    // Transparent applies at any width and overrides the broken styles.
    if (primitive.DrawStyle() == Draw2DObject::kTransparent)
        style = Qt::NoPen;
    pen.setStyle(style);

    double x1 = 0, y1 = 0;
    primitive.GetPoint(1, x1, y1);
    // Any kind other than kLine falls through to label drawing at point 1.
    if (primitive.GetKind() == Draw2DObject::kLine) {
        double x2 = 0, y2 = 0;
        primitive.GetPoint(2, x2, y2);
        painter.setPen(pen);
        // Points are offset by the centre: on a 6000 × 4000 picture, (0, 0) lands at (3000, 2000).
        painter.drawLine(QPointF(x1 + cx, y1 + cy), QPointF(x2 + cx, y2 + cy));
        return;
    }
    // A label's text starts at its point, top-left, in the font's own size whatever the
    // painter's scale.
    const QPointF at = painter.transform().map(QPointF(x1 + cx, y1 + cy));
    painter.save();
    painter.resetTransform();
    painter.setPen(ToQColor(primitive.DrawColor()));
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()),
                     QString::fromStdString(primitive.Text()));
    painter.restore();
}

void DrawSegment(QPainter &painter, const Draw2DSegment &segment, double width, double height)
{
    for (int32_t i = 0; i < segment.Count(); ++i)
        DrawPrimitive(painter, segment.Item(i), width, height);
}

} // namespace korvel
