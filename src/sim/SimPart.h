#pragma once

#include "controller/Feature.h"
#include "machine/VirtualPart.h"

#include <string>
#include <vector>

namespace korvel::sim {

using controller::Feature;
using machine::Vec3;

// The simulated part on the machine table as a program sees it: the nominal block of
// 200 x 150 x 50 mm whose top face is z = 0 of the part coordinates, with three bores on a bolt
// circle around a boss, a slot, a countersink, an elliptic pocket, and a calibration sphere
// beside it. Geometry in part millimetres; the part's origin stands nominally at Placement()
// in machine coordinates. What the machine really touches is the virtual part
// (machine::VirtualPart), which differs from this by its errors. Bores, boss, slot and pocket
// are features of the section where they are measured (3 mm below their top).
class SimPart
{
public:
    // The part's features that a measuring word finds ("CIRCLE", "PLANE", ...), in the order
    // the simulated operator takes them; empty for a word that has none.
    static const std::vector<Feature> &Features(const std::string &word);
    // The n-th feature of that word (cycling); the type code of the word's table.
    static Feature Pick(const std::string &word, int n);
    static Vec3 Placement() { return machine::VirtualPart::NominalPlacement(); }
    // Corners of the block (part millimetres).
    static Vec3 BlockMinimum() { return {0, 0, -50}; }
    static Vec3 BlockMaximum() { return {200, 150, 0}; }
    // The calibration sphere (machine millimetres).
    static Feature Sphere();
    // The features measured by the automatic alignment: the top plane, the front edge line and
    // a point on the left face.
    static Feature AlignmentPlane() { return Pick("PLANE", 0); }
    static Feature AlignmentLine() { return Pick("LINE", 0); }
    static Feature AlignmentPoint() { return Pick("POINT", 0); }
};

// One touch of a measuring plan: the nominal surface point and the surface's normal there,
// pointing away from the material (machine millimetres).
struct TouchTarget
{
    Vec3 point;
    Vec3 normal;
};

// The touches that measure the feature (machine millimetres), spread so that the feature's
// form shows, and a clearance point above it.
std::vector<TouchTarget> TouchPlan(const Feature &machineFeature);
Vec3 ClearancePoint(const Feature &machineFeature);

} // namespace korvel::sim
