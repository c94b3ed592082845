#pragma once

#include "sim/SimFeature.h"

#include <string>
#include <vector>

namespace korvel::sim {

// The simulated part on the machine table: a block of 200 x 150 x 50 mm whose top face is
// z = 0 of the part coordinates, with three holes on a bolt circle around a boss, a slot, a
// countersink, an elliptic pocket, and a calibration sphere beside it. Geometry in part
// millimetres; the part's origin stands at Placement() in machine coordinates.
class SimPart
{
public:
    // The part's features that a measuring word finds ("CIRCLE", "PLANE", ...), in the order
    // the simulated operator takes them; empty for a word that has none.
    static const std::vector<SimFeature> &Features(const std::string &word);
    // The n-th feature of that word (cycling); the type code of the word's table.
    static SimFeature Pick(const std::string &word, int n);
    static Vec3 Placement() { return {250, 200, -400}; }
    // Corners of the block (part millimetres).
    static Vec3 BlockMinimum() { return {0, 0, -50}; }
    static Vec3 BlockMaximum() { return {200, 150, 0}; }
    // The calibration sphere (machine millimetres).
    static SimFeature Sphere();
    // The features measured by the automatic alignment: the top plane, the front edge line and
    // a point on the left face.
    static SimFeature AlignmentPlane() { return Pick("PLANE", 0); }
    static SimFeature AlignmentLine() { return Pick("LINE", 0); }
    static SimFeature AlignmentPoint() { return Pick("POINT", 0); }
};

// Touch points (machine millimetres) that measure the feature, and a clearance point above it.
std::vector<Vec3> TouchPoints(const SimFeature &machineFeature);
Vec3 ClearancePoint(const SimFeature &machineFeature);

} // namespace korvel::sim
