#pragma once

#include "monitors/Draw2DObject.h"
#include "monitors/Draw2DSegment.h"

#include <QColor>

#include <cstdint>

class QPainter;

namespace korvel {

// Painting of the 2D viewing pipeline's primitives with a QPainter.

// The QColor of a colour with red in the low byte (0x00BBGGRR).
QColor ToQColor(int32_t color);
// Draws the primitive relative to the centre of a picture width × height in the painter's
// logical units; screen y grows downwards. Line widths are in device pixels.
void DrawPrimitive(QPainter &painter, const Draw2DObject &primitive, double width, double height);
// Draws every primitive of the segment in order of addition.
void DrawSegment(QPainter &painter, const Draw2DSegment &segment, double width, double height);

} // namespace korvel
