#pragma once

#include "machine/Vec3.h"

#include <string>
#include <vector>

namespace korvel::machine {

// One surface of the virtual part, in machine millimetres, as it actually is. The probe finds
// it where the distance from the probe centre to the surface equals the tip radius.
struct VirtualSurface
{
    enum class Kind {
        Plane, // through point, outward normal `axis`; bounded by the rectangle below
        Cylinder, // axis from point along axis (unit) for `length`; radius
        Sphere, // centre point, radius
        Cone, // apex point, axis (unit, towards the wide end) for `length`; halfAngle (rad)
        Ellipse, // wall of a pocket: centre point, normal axis, major direction `second`,
                 // semi-axes radius and radius2, depth `length` below the centre
        Slot, // wall of a round-ended slot: centre point, normal axis, long direction
              // `second`, end-to-end length `size`, half width radius, depth `length`
    };
    Kind kind = Kind::Plane;
    std::string name; // what the feature table calls it ("TOP", "HOLE1", ...)
    bool inner = false; // a hole or pocket: the material is outside the surface
    Vec3 point;
    Vec3 axis {0, 0, 1};
    Vec3 second {1, 0, 0}; // a plane: its first in-plane direction; ellipse, slot: long axis
    double radius = 0;
    double radius2 = 0;
    double length = 0;
    double size = 0;
    double halfAngle = 0;
    // A plane: half extents along second and along axis x second; the twist form is measured
    // over the rectangle of half sizes formU, formV around `point`.
    double halfU = 0, halfV = 0;
    // Form: the surface lies `form` (mm) outward of its ideal shape times a shape function:
    // planes twist(u, v) in -1 .. 1, round surfaces cos(2 theta) with theta from `second`.
    double form = 0;
    double formU = 1, formV = 1;

    // Signed distance of p from the surface (positive on the free side); false when the foot
    // of p lies outside the surface's extent.
    bool Distance(Vec3 p, double &distance) const;
    // The form deviation at p (outward, mm).
    double FormAt(Vec3 p) const;
    // Peak-to-valley of the form over the surface (mm).
    double FormRange() const { return 2 * form; }
};

// The virtual part on the table of the virtual machine: a block 200 x 150 x 50 mm with three
// bores on a bolt circle around a boss, a countersink, a slot, an elliptic pocket, and a
// calibration sphere beside it. Its actual geometry differs from the nominal one by fixed,
// realistic errors: the block stands rotated by BlockRotation() about Z and shifted from its
// nominal place, every feature lies some tens of micrometres off, sizes differ by micrometres,
// and bores, boss and top face have a form of a few micrometres.
class VirtualPart
{
public:
    VirtualPart();

    // Where the part's origin stands nominally (machine millimetres), and actually.
    static Vec3 NominalPlacement() { return {250, 200, -400}; }
    Vec3 ActualPlacement() const { return m_placement; }
    // The turn of the block about the machine Z axis (radians, right hand).
    double BlockRotation() const { return m_rotation; }
    // Part millimetres to machine millimetres, as the block actually stands.
    Vec3 ToMachine(Vec3 part) const;
    Vec3 DirectionToMachine(Vec3 part) const;

    const std::vector<VirtualSurface> &Surfaces() const { return m_surfaces; }
    // The surface of that name; nullptr when there is none.
    const VirtualSurface *Find(const std::string &name) const;

    // The nominal diameter of the calibration sphere and its certified (actual) diameter.
    static double NominalSphereDiameter() { return 19.05; }
    double ActualSphereDiameter() const;

private:
    void Add(VirtualSurface surface, bool onBlock);

    Vec3 m_placement;
    double m_rotation = 0;
    std::vector<VirtualSurface> m_surfaces;
};

} // namespace korvel::machine
