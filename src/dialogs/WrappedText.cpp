/*
 * Measures and paints wrapped text with QTextLayout. One LayOut template serves both measuring,
 * with a draw step that does nothing, and painting. So the height WrappedTextHeight reports
 * matches what WrappedLabel paints at the same width.
 */
#include "dialogs/WrappedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Lays the text out paragraph by paragraph; calls draw(layout, top) for each paragraph when
// given. Returns the total height.
template<typename Draw>
int LayOut(const QFont &font, const QString &text, int width, Draw &&draw)
{
    const QFontMetricsF metrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal top = 0;
    QString normalized = text;
    // Both line-break styles become "\n", so "a\r\nb" is two paragraphs, not three.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A width of 0 or less is laid out at 1 pixel instead.
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        // An empty paragraph still takes one line of the font's height, so blank lines keep their
        // space.
        if (paragraph.isEmpty())
            height = metrics.height();
        draw(layout, top);
        top += height;
    }
    // Rounding up keeps a fractional total such as 40.2 from losing its last pixel row; it becomes
    // 41.
    return static_cast<int>(std::ceil(top));
}

} // namespace

int WrappedTextHeight(const QFont &font, const QString &text, int width)
{
    return LayOut(font, text, width, [](QTextLayout &, qreal) {});
}

int SingleLineWidth(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    QString normalized = text;
    // Only '\r' is dropped here, so a lone '\r' is not a line break in this measure, unlike in
    // LayOut.
    normalized.replace(QLatin1Char('\r'), QString());
    for (const QString &line : normalized.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

WrappedLabel::WrappedLabel(QWidget *parent)
    : QWidget(parent)
{
}

void WrappedLabel::SetText(const QString &text)
{
    m_text = text;
    update();
}

int WrappedLabel::NeededHeight() const
{
    return WrappedTextHeight(font(), m_text, width());
}

void WrappedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    LayOut(font(), m_text, width(),
           [&](QTextLayout &layout, qreal top) { layout.draw(&painter, QPointF(0, top)); });
}

} // namespace korvel
