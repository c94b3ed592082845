#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <vector>

namespace korvel {

// Room the button face leaves its caption: 4 pixels each side, 5 pixels below, the top edge.
constexpr int kCaptionSideMargin = 4;
constexpr int kCaptionBottomMargin = 5;
// No caption is drawn smaller than this, however narrow the screen.
constexpr double kSmallestCaptionPoints = 6.5;

// True when the caption, word-wrapped as the face draws it (breaking long words only at their
// soft hyphens), fits a face of that size in the font: no line wider than the face less its
// margins, all lines within its height less the bottom margin.
bool CaptionFits(const QFont &font, const QString &caption, QSize face);

// One caption and the face it is drawn on.
struct CaptionFace
{
    QString caption;
    QSize face;
};

// The font of a strip of buttons: the base font, made smaller in half points only as far as the
// longest caption needs, so that every caption of the strip fits and all share one size.
QFont StripCaptionFont(const QFont &base, const std::vector<CaptionFace> &faces);

// The font of a one-line title: the base font, made smaller in half points as far as the text
// needs to fit the room on one line (wrap false); when even the smallest size is too wide, the
// largest size at which it fits the room word-wrapped (wrap true).
QFont FitTextFont(const QFont &base, const QString &text, QSize room, bool &wrap);

} // namespace korvel
