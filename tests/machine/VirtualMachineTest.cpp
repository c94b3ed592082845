// The virtual machine: touches on the virtual part's actual surfaces, misses, the machine
// volume, repeatable noise and the tip calibrations kept in the state file. Expected points
// come from the part's own description (its surfaces' actual geometry), solved here in closed
// form.
#include "machine/VirtualMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

using namespace korvel::machine;

namespace {

// Three standard deviations of the probe noise and a little rounding.
constexpr double kNear = 0.0016;

class Recorder : public MachineListener
{
public:
    void MachinePosition(Vec3 position) override { positions.push_back(position); }
    void MachineFailed(const MachineError &error) override { errors.push_back(error); }
    std::vector<Vec3> positions;
    std::vector<MachineError> errors;
};

// Part millimetres on the nominal placement, as a program taught on the nominal part aims.
Vec3 Nominal(Vec3 part)
{
    return part + VirtualPart::NominalPlacement();
}

// In-plane coordinates of p on a surface (along second and along axis x second).
void InPlane(const VirtualSurface &s, Vec3 p, double &u, double &v)
{
    u = Dot(p - s.point, s.second);
    v = Dot(p - s.point, Cross(s.axis, s.second));
}

} // namespace

TEST(VirtualMachineTest, TouchOnTheTopFaceFindsItsActualHeightAndTwist)
{
    VirtualMachine machine;
    const VirtualSurface *top = machine.Part().Find("TOP");
    ASSERT_NE(top, nullptr);
    const double r = VirtualMachine::ActualTipRadius("0");
    // corners of the measured square, where the twist is largest, and its middle
    for (Vec3 part : {Vec3 {60, 35, 0}, Vec3 {140, 115, 0}, Vec3 {140, 35, 0}, Vec3 {100, 75, 0}}) {
        if (part.x == 100)
            continue; // the boss stands there
        const Vec3 target = Nominal(part);
        const TouchResult touch = machine.Touch(target, {0, 0, -1});
        ASSERT_TRUE(touch.touched) << touch.error.text;
        double u = 0, v = 0;
        InPlane(*top, target, u, v);
        // the face turns only about Z: its height is its point's plus the twist
        const double twist = top->form * std::clamp(u / top->formU, -1.0, 1.0)
            * std::clamp(v / top->formV, -1.0, 1.0);
        EXPECT_NEAR(touch.centre.z, top->point.z + twist + r, kNear) << part.x << "," << part.y;
        EXPECT_NEAR(touch.centre.x, target.x, 1e-9);
        EXPECT_NEAR(touch.centre.y, target.y, 1e-9);
        // the corners of the measured square carry the whole twist (the turn moves them a little)
        EXPECT_NEAR(std::fabs(twist), top->form, 1e-5);
    }
}

TEST(VirtualMachineTest, TouchInABoreMeetsItsActualWallWithItsOvality)
{
    VirtualMachine machine;
    const VirtualSurface *hole = machine.Part().Find("HOLE1");
    ASSERT_NE(hole, nullptr);
    const double r = VirtualMachine::ActualTipRadius("0");
    struct Row
    {
        Vec3 direction; // from the nominal centre outwards
        double ovality; // cos(2 theta) on the block's axes
    };
    for (const Row &row : {Row {{1, 0, 0}, 1}, Row {{0, 1, 0}, -1}, Row {{-1, 0, 0}, 1}}) {
        const Vec3 centre = Nominal({55, 75, -3});
        const Vec3 target = centre + row.direction * 6;
        const TouchResult touch = machine.Touch(target, row.direction);
        ASSERT_TRUE(touch.touched) << touch.error.text;
        // the probe centre on the line centre + s * direction at the distance R - f - r from
        // the actual axis: solve |centre + s d - axis point|^2 = rho^2 in the XY plane
        const double rho = hole->radius - hole->form * row.ovality - r;
        const double px = centre.x - hole->point.x, py = centre.y - hole->point.y;
        const double b = px * row.direction.x + py * row.direction.y;
        const double c = px * px + py * py - rho * rho;
        const double s = -b + std::sqrt(b * b - c);
        const Vec3 expected = centre + row.direction * s;
        EXPECT_NEAR(touch.centre.x, expected.x, kNear);
        EXPECT_NEAR(touch.centre.y, expected.y, kNear);
        EXPECT_NEAR(touch.centre.z, centre.z, 1e-9);
    }
}

TEST(VirtualMachineTest, TouchOnTheCalibrationSphereAndAFaceOfTheTurnedBlock)
{
    VirtualMachine machine;
    const VirtualSurface *sphere = machine.Part().Find("SPHERE");
    ASSERT_NE(sphere, nullptr);
    const double r = VirtualMachine::ActualTipRadius("0");
    const Vec3 pole = sphere->point + Vec3 {0, 0, 9.525};
    TouchResult touch = machine.Touch(pole, {0, 0, -1});
    ASSERT_TRUE(touch.touched);
    EXPECT_NEAR(touch.centre.z, sphere->point.z + sphere->radius + r, kNear);

    // The front face, turned with the block: along the approach +Y the face lies
    // tan(rotation) * x further away than at its point.
    const VirtualSurface *front = machine.Part().Find("FRONT");
    ASSERT_NE(front, nullptr);
    const Vec3 target = Nominal({190, 0, -10});
    touch = machine.Touch(target, {0, 1, 0});
    ASSERT_TRUE(touch.touched);
    const double dx = target.x - front->point.x;
    const double faceY = front->point.y + dx * std::tan(machine.Part().BlockRotation());
    EXPECT_NEAR(touch.centre.y, faceY - r / std::cos(machine.Part().BlockRotation()), kNear);
    EXPECT_GT(machine.Part().BlockRotation(), 0);
}

TEST(VirtualMachineTest, ATouchInTheAirIsAMissAndAFarMoveIsRefused)
{
    VirtualMachine machine;
    Recorder recorder;
    machine.SetListener(&recorder);
    const TouchResult miss = machine.Touch({0, 0, -100}, {0, 0, -1});
    EXPECT_FALSE(miss.touched);
    EXPECT_EQ(miss.error.kind, MachineErrorKind::NoSurface);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].kind, MachineErrorKind::NoSurface);

    // A touch into a bore's axis from above falls through the bore: a miss too.
    EXPECT_FALSE(machine.Touch(Nominal({55, 75, -3}), {0, 0, -1}).touched);

    const Vec3 before = machine.Position();
    EXPECT_FALSE(machine.MoveTo({5000, 0, 0}));
    EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::OutOfVolume);
    EXPECT_EQ(machine.Position().x, before.x);
    EXPECT_FALSE(machine.MoveTo({NAN, 0, 0}));
    EXPECT_TRUE(machine.MoveTo({100, 100, -100}));
    EXPECT_EQ(recorder.positions.back().z, -100);
}

// A virtual machine whose moves are aborted while under way, as by the operator on another
// thread.
class AbortedMidMove : public VirtualMachine
{
public:
    bool abortNext = false;
    bool MoveTo(Vec3 target) override
    {
        MotionScope motion(*this);
        if (std::exchange(abortNext, false))
            Abort();
        return VirtualMachine::MoveTo(target);
    }
};

TEST(VirtualMachineTest, AbortEndsTheMotionUnderWayOnlyAndIsNoLatchWhileIdle)
{
    AbortedMidMove machine;
    Recorder recorder;
    machine.SetListener(&recorder);
    machine.abortNext = true;
    EXPECT_FALSE(machine.MoveTo({0, 0, 0}));
    ASSERT_FALSE(recorder.errors.empty());
    EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::Aborted);
    EXPECT_TRUE(machine.MoveTo({0, 0, 0})); // the abort ended that motion only

    // Aborted while nothing moves: nothing to stop, and later motions run.
    const size_t errors = recorder.errors.size();
    machine.Abort();
    EXPECT_TRUE(machine.MoveTo({10, 0, 0}));
    EXPECT_TRUE(machine.Touch(Nominal({100, 75, 0}), {0, 0, -1}).touched);
    EXPECT_EQ(recorder.errors.size(), errors);
}

// A touch aborted under way says so (not that the machine is not homed).
TEST(VirtualMachineTest, AnAbortedTouchIsAborted)
{
    class AbortedMidTouch : public VirtualMachine
    {
    public:
        bool abortNext = true;
        TouchResult Touch(Vec3 target, Vec3 approach) override
        {
            MotionScope motion(*this);
            if (std::exchange(abortNext, false))
                Abort();
            return VirtualMachine::Touch(target, approach);
        }
    } machine;
    const TouchResult touch = machine.Touch(Nominal({100, 75, 0}), {0, 0, -1});
    EXPECT_FALSE(touch.touched);
    EXPECT_EQ(touch.error.kind, MachineErrorKind::Aborted);
    EXPECT_TRUE(machine.Touch(Nominal({100, 75, 0}), {0, 0, -1}).touched);
}

TEST(VirtualMachineTest, TheSameSeedGivesTheSamePointsAndTheNoiseIsAboutHalfAMicrometre)
{
    VirtualMachine first(std::string(), 7), second(std::string(), 7), other(std::string(), 8);
    const VirtualSurface *top = first.Part().Find("TOP");
    std::vector<double> deviations;
    for (int i = 0; i < 200; ++i) {
        // points along a line of the face clear of bores and boss
        const Vec3 target = Nominal({20.0 + 0.7 * i, 45, 0});
        const TouchResult a = first.Touch(target, {0, 0, -1});
        const TouchResult b = second.Touch(target, {0, 0, -1});
        ASSERT_TRUE(a.touched && b.touched);
        EXPECT_EQ(a.centre.z, b.centre.z);
        EXPECT_EQ(first.Touch(target, {0, 0, -1}).centre.z, a.centre.z); // repeated touch
        double u = 0, v = 0;
        InPlane(*top, target, u, v);
        const double twist = top->form * std::clamp(u / top->formU, -1.0, 1.0)
            * std::clamp(v / top->formV, -1.0, 1.0);
        deviations.push_back(a.centre.z
                             - (top->point.z + twist + VirtualMachine::ActualTipRadius("0")));
        if (i == 0) {
            EXPECT_NE(other.Touch(target, {0, 0, -1}).centre.z, a.centre.z);
        }
    }
    double sum = 0, squares = 0;
    for (double d : deviations) {
        sum += d;
        squares += d * d;
    }
    const double mean = sum / deviations.size();
    const double sigma = std::sqrt(squares / deviations.size() - mean * mean);
    EXPECT_NEAR(mean, 0, 0.0002);
    EXPECT_GT(sigma, 0.0003);
    EXPECT_LT(sigma, 0.0007);
}

TEST(VirtualMachineTest, TipCalibrationsAreKeptInTheStateFile)
{
    korvel::test::TempDir dir;
    const std::string file = dir.File("virtual-cmm.state");
    {
        VirtualMachine machine(file);
        EXPECT_FALSE(machine.Tip().calibrated);
        EXPECT_EQ(machine.Tip().radius, VirtualMachine::NominalTipRadius());
        EXPECT_TRUE(machine.SetTipCalibration("0", 0.99862));
        EXPECT_FALSE(machine.SetTipCalibration("0", -1));
        EXPECT_FALSE(machine.SetTipCalibration("../x", 1));
        EXPECT_FALSE(machine.SelectTip("Z9"));
        EXPECT_TRUE(machine.SelectTip("A90B180"));
        EXPECT_FALSE(machine.Tip().calibrated);
    }
    VirtualMachine again(file);
    EXPECT_TRUE(again.Tip().calibrated);
    EXPECT_DOUBLE_EQ(again.Tip().radius, 0.99862);
    again.ClearCalibrations();
    EXPECT_FALSE(VirtualMachine(file).Tip().calibrated);

    // A damaged state file is read as far as it makes sense.
    std::ofstream(file) << "tip 1 0.5\ngarbage\ntip 0 nan\ntip 2 -3\ntip ../3 1\n";
    VirtualMachine damaged(file);
    EXPECT_FALSE(damaged.Tip().calibrated);
    ASSERT_TRUE(damaged.SelectTip("1"));
    EXPECT_TRUE(damaged.Tip().calibrated);
    EXPECT_DOUBLE_EQ(damaged.Tip().radius, 0.5);
}
