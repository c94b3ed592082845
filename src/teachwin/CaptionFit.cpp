/*
 * Decides whether captions fit button faces and shrinks fonts until they do. CaptionFits checks
 * each word piece against the usable width, then the wrapped block against both width and height.
 * StripCaptionFont looks for one size that fits every face of a strip. FitTextFont tries a single
 * line at every size before it tries wrapped text. Both step down by half a point and stop at
 * kSmallestCaptionPoints.
 */
#include "teachwin/CaptionFit.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace korvel {

bool CaptionFits(const QFont &font, const QString &caption, QSize face)
{
    if (caption.isEmpty())
        return true;
    // The usable area is the face minus a side margin on each side and a bottom margin. A face too
    // small for any area never fits a non-empty caption.
    const int width = face.width() - 2 * kCaptionSideMargin;
    const int height = face.height() - kCaptionBottomMargin;
    if (width <= 0 || height <= 0)
        return false;
    const QFontMetrics metrics(font);
    // A word may be broken only where it carries a soft hyphen; each piece shows its hyphen.
    const QChar softHyphen(0x00AD);
    // Each word, or each soft-hyphen piece of it, must fit the width by itself. A word with one
    // soft hyphen is checked as its first piece plus "-", then its second piece.
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(softHyphen, Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString shown = i + 1 < parts.size() ? parts[i] + QLatin1Char('-') : parts[i];
            if (metrics.horizontalAdvance(shown) > width)
                return false;
        }
    }
    // The 100000-high rectangle keeps the height from limiting the layout, so the measured height
    // can be compared with the room afterwards.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 100000),
                                               Qt::AlignHCenter | Qt::TextWordWrap, caption);
    return wrapped.width() <= width && wrapped.height() <= height;
}

QFont StripCaptionFont(const QFont &base, const std::vector<CaptionFace> &faces)
{
    QFont font = base;
    // A font with no point size, whose pointSizeF is -1, starts from 9 points.
    const double full = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    for (double points = full; points >= kSmallestCaptionPoints; points -= 0.5) {
        font.setPointSizeF(points);
        const bool all = std::all_of(faces.begin(), faces.end(), [&](const CaptionFace &face) {
            return CaptionFits(font, face.caption, face.face);
        });
        if (all)
            return font;
    }
    // When no size down to the smallest fits, the smallest size is still returned, or the full
    // size if that is already smaller, so captions may overflow.
    font.setPointSizeF(std::min(full, kSmallestCaptionPoints));
    return font;
}

QFont FitTextFont(const QFont &base, const QString &text, QSize room, bool &wrap)
{
    QFont font = base;
    const double full = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    // Runs at most twice: first on one line, then wrapped. The wrap argument tells the caller
    // which way was chosen.
    for (wrap = false;; wrap = true) {
        for (double points = full; points >= kSmallestCaptionPoints; points -= 0.5) {
            font.setPointSizeF(points);
            const QFontMetrics metrics(font);
            const QRect needed = wrap
                ? metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text)
                : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
            if (needed.width() <= room.width() && needed.height() <= room.height())
                return font;
        }
        if (wrap)
            break;
    }
    // Reached only after the wrapped pass also failed, so the caller gets wrap true with the
    // smallest size.
    font.setPointSizeF(std::min(full, kSmallestCaptionPoints));
    return font;
}

} // namespace korvel
