#pragma once

#include "controller/Feature.h"

#include <string>
#include <vector>

namespace korvel::controller {

// A touch as the controller keeps it: the probe centre and the approach (machine millimetres).
struct Touch
{
    Vec3 centre;
    Vec3 approach;
};

// What fitting a feature gave: the feature (machine millimetres, with its form where it has
// one), or why there is none.
struct FitOutcome
{
    bool ok = false;
    Feature feature;
    std::string error; // for the operator
};

// The fewest touches a feature of the type needs; 0 for a type that cannot be measured.
int MinimumTouches(int16_t type);

// Fits the feature of nominal's type from the touches, compensated by tipRadius on the side
// the probe came from. The nominal (machine millimetres) gives the plane of a circle, ellipse
// or slot, the axis a cylinder or cone starts from, the sense of every direction and the
// lengths that are reported as given; workPlaneNormal is the plane a line is measured in.
// The feature's position is where the nominal's lies on the fitted feature (the foot of the
// nominal position on a plane, line or axis). Name and type are nominal's.
FitOutcome FitFeature(const Feature &nominal, const std::vector<Touch> &touches, double tipRadius,
                      Vec3 workPlaneNormal);

} // namespace korvel::controller
