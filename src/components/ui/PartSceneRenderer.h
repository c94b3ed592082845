#pragma once

#include "components/PartScene.h"
#include "components/PartSceneInteraction.h"

#include <QColor>
#include <QString>

#include <optional>

class QPainter;

namespace korvel {

struct PartRenderOptions
{
    // Paper: white background, dark colours, no hints.
    bool print = false;
    // Multiplies line widths, markers and fonts (an image for the printer is larger than the
    // screen).
    double pixelScale = 1.0;
    // Shown at the bottom while a tool waits for the operator.
    QString hint;
    // Shown in the middle when there is nothing to draw.
    QString emptyText;
    // Shown at the top right: the name of the standard view.
    QString viewName;
    std::optional<RubberBand> band;
};

// Paints a part scene with a QPainter: an orthographic view of the features as wireframe or
// shaded outlines, their icons and labels, the probe and touch markers, the item list, an axis
// cross and, while a tool waits, its hint and zoom rectangle. The camera's viewport must match
// the painted area.
class PartSceneRenderer
{
public:
    static void Paint(QPainter &painter, const PartScene &scene, const PartRenderOptions &options);
    // The colour of a palette number (1 red ... 7 yellow) on the screen or on paper.
    static QColor PaletteColor(int32_t palette, bool print);
    // The background colour at the middle of the view.
    static QColor BackgroundColor(bool print);
};

} // namespace korvel
