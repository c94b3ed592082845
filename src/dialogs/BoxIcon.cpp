/*
 * Paints the four message-box symbols with QPainter shapes and text instead of loading images.
 * NameOfStyle turns bits 240 of a style word into a name. SetName stores that name and schedules a
 * repaint, and paintEvent passes the widget's rectangle to the static Draw, which can also draw on
 * any other painter.
 */
#include "dialogs/BoxIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace korvel {

BoxIcon::BoxIcon(QWidget *parent)
    : QWidget(parent)
{
    // Mouse events pass through the icon to the dialog underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString BoxIcon::NameOfStyle(int style)
{
    // For example, style 52 gives 52 & 240 = 48, which is "Exclamation".
    switch (style & 240) {
    case 16:
        return QStringLiteral("Critical");
    case 32:
        return QStringLiteral("Question");
    case 48:
        return QStringLiteral("Exclamation");
    case 64:
        return QStringLiteral("Information");
    default:
        return {};
    }
}

void BoxIcon::SetName(const QString &name)
{
    m_name = name;
    update();
}

void BoxIcon::Draw(QPainter &painter, const QRectF &rect, const QString &name)
{
    // Drawing into a centred square whose side is the shorter edge keeps the symbol from
    // stretching in a rectangle that is not square.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    // The glyph is 62% of the side, clamped to at least 1 pixel so a tiny rectangle still gets a
    // valid font size.
    font.setPixelSize(std::max(1, static_cast<int>(side * 0.62)));
    painter.setFont(font);

    // Question and Information share this disc. Insetting the ellipse by the pen width (side/24)
    // keeps its outline inside the square.
    auto disc = [&](const QColor &fill, const QString &glyph) {
        painter.setPen(QPen(fill.darker(130), side / 24));
        painter.setBrush(fill);
        painter.drawEllipse(square.adjusted(side / 24, side / 24, -side / 24, -side / 24));
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, glyph);
    };

    // Critical draws its own disc because its mark is two lines rather than a text glyph.
    if (name == QLatin1String("Critical")) {
        const QColor red(0xc6, 0x28, 0x28);
        painter.setPen(QPen(red.darker(130), side / 24));
        painter.setBrush(red);
        painter.drawEllipse(square.adjusted(side / 24, side / 24, -side / 24, -side / 24));
        QPen cross(Qt::white, side / 9, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(cross);
        // A 0.32 inset on each edge makes the cross span the middle 36%. For a side of 32, the
        // inset is 10.24 and each arm covers about 11.5 pixels.
        const qreal inset = side * 0.32;
        const QRectF inner = square.adjusted(inset, inset, -inset, -inset);
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
    } else if (name == QLatin1String("Question")) {
        disc(QColor(0x1e, 0x63, 0xb8), QStringLiteral("?"));
    } else if (name == QLatin1String("Information")) {
        disc(QColor(0x1e, 0x63, 0xb8), QStringLiteral("i"));
    } else if (name == QLatin1String("Exclamation")) {
        const QColor amber(0xf2, 0xb1, 0x1b);
        QPainterPath triangle;
        const qreal m = side / 20;
        triangle.moveTo(square.center().x(), square.top() + m);
        triangle.lineTo(square.right() - m, square.bottom() - m);
        triangle.lineTo(square.left() + m, square.bottom() - m);
        triangle.closeSubpath();
        painter.setPen(
            QPen(amber.darker(150), side / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(amber);
        painter.drawPath(triangle);
        painter.setPen(Qt::black);
        // The text box is shifted down by 18% of the side so the "!" sits in the wider lower part
        // of the triangle.
        painter.drawText(square.adjusted(0, side * 0.18, 0, 0), Qt::AlignCenter,
                         QStringLiteral("!"));
    }
    // Restoring undoes the pen, brush, font and antialiasing changes, so the caller's painter
    // state is as it was.
    painter.restore();
}

void BoxIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Draw(painter, rect(), m_name);
}

} // namespace korvel
