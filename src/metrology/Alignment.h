#pragma once

// Alignments: reference frames from features, the controller's origin and rotation operations
// on a frame, and the best fit of measured to nominal points. Every result is a rigid Frame.

#include "metrology/Frame.h"
#include "metrology/Geometry.h"

#include <span>

namespace korvel::metrology {

// 3-2-1 alignment (ISO 5459 datum system A|B|C): Z along the primary plane's normal, X along the
// secondary line projected into that plane (keeping the line's sense), Y = Z x X, the origin the
// origin point projected onto the primary plane. 5406 when the line is perpendicular to the
// plane.
Frame Align321(const Plane &primary, const Line &secondary, const Vector3 &origin);

// Origin operations. offset, point and angles in the current frame's coordinates.
// Moves the origin by offset (the "TRANSORIGIN"/"OFFSET" words).
Frame TranslateOrigin(const Frame &frame, const Vector3 &offset);
// Puts the origin on point on the chosen axes only (0 X, 1 Y, 2 Z; the EX/EY/EZ/ES words).
Frame SetOrigin(const Frame &frame, const Vector3 &point, bool x, bool y, bool z);
// Turns the frame about one of its own axes (0 X, 1 Y, 2 Z) by angle (radians, right hand).
Frame Rotate(const Frame &frame, int axis, double angle);
// Turns the frame about its Z axis so that its X axis points along the direction (given in
// frame coordinates, projected into the XY plane); 5406 when it is along Z.
Frame RotateXTo(const Frame &frame, const Vector3 &direction);

// Arun, Huang, Blostein 1987 (IEEE PAMI 9(5)) with the reflection fix of Umeyama 1991:
// the rigid frame F that minimises sum |F(nominal_i) - measured_i|^2, i.e. nominal part
// coordinates to machine. rms of the fit in *rms when given. Needs at least 3 non-collinear
// points (5400, 5403); the counts must match (5407).
Frame BestFit(std::span<const Vector3> nominal, std::span<const Vector3> measured,
              double *rms = nullptr);

} // namespace korvel::metrology
