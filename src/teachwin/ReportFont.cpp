/*
 * Picks a font for the report view that really draws fixed-pitch, trying candidates in a fixed
 * order and testing each at the requested size, since the family asked for may resolve to another
 * face.
 */
#include "teachwin/ReportFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace korvel {

bool DrawsFixedPitch(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // The advance must also be above zero, so a face that draws nothing for these glyphs does not
    // count as fixed-pitch.
    return metrics.horizontalAdvance(QLatin1Char('i'))
        == metrics.horizontalAdvance(QLatin1Char('W'))
        && metrics.horizontalAdvance(QLatin1Char('i')) > 0;
}

QFont ReportFont(double points)
{
    auto sized = [points](QFont font) {
        font.setPointSizeF(points);
        return font;
    };
    // A missing face is replaced by whatever the font system picks, often a proportional one.
    QFont courier = sized(QFont(QStringLiteral("Courier New")));
    if (DrawsFixedPitch(courier))
        return courier;
    const QFont system = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (DrawsFixedPitch(system))
        return system;
    QFont hinted = sized(QFont(QStringLiteral("monospace")));
    hinted.setStyleHint(QFont::TypeWriter);
    hinted.setFixedPitch(true);
    if (DrawsFixedPitch(hinted))
        return hinted;
    // Last resort: installed families that the database calls fixed-pitch, each still measured as
    // drawn.
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        const QFont candidate = sized(QFont(family));
        if (DrawsFixedPitch(candidate))
            return candidate;
    }
    // When nothing qualifies, the system font is returned even though it failed the test.
    return system;
}

} // namespace korvel
