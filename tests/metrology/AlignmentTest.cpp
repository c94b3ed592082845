// Alignments and frames: exact composition and inversion, the 3-2-1 alignment's defining
// properties, the origin words and the best fit recovering a known motion.

#include "ReferenceData.h"

#include "automation/NumberedError.h"
#include "metrology/Alignment.h"
#include "metrology/MetrologyError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::metrology {
namespace {

constexpr double kPi = std::numbers::pi;

// Gives a frame with a random rotation and its origin reach millimetres from the machine origin,
// in a random direction.
Frame RandomFrame(test::ReferenceGenerator &g, double reach)
{
    Frame f;
    f.rotation = g.Rotation();
    f.origin = reach * g.UnitVector();
    return f;
}

TEST(AlignmentTest, FramesComposeAndInvert)
{
    test::ReferenceGenerator g(51);
    const Frame a = RandomFrame(g, 1000), b = RandomFrame(g, 500);
    const Vector3 p(12.5, -300, 77);
    // Compose(a, b) must act as b first and then a, mapping a point of b's frame into a's and then
    // into machine coordinates.
    EXPECT_LT((ToMachine(Compose(a, b), p) - ToMachine(a, ToMachine(b, p))).norm(), 1e-12);
    const Frame id = Compose(a, Inverse(a));
    EXPECT_LT((id.rotation - Matrix3::Identity()).cwiseAbs().maxCoeff(), 1e-15);
    EXPECT_LT(id.origin.norm(), 1e-12);
    EXPECT_LT((ToFrame(a, ToMachine(a, p)) - p).norm(), 1e-12);
    // The round trip through the 4x4 matrix must be bit-exact. Shearing one element makes the
    // rotation block non-orthogonal, and FromMatrix refuses that with a NumberedError.
    EXPECT_LT((Frame::FromMatrix(a.Matrix()).Matrix() - a.Matrix()).cwiseAbs().maxCoeff(),
              0.0 + 1e-300);
    Eigen::Matrix4d sheared = a.Matrix();
    sheared(0, 1) += 1e-3;
    EXPECT_THROW(Frame::FromMatrix(sheared), NumberedError);
}

TEST(AlignmentTest, ThreeTwoOneAlignment)
{
    test::ReferenceGenerator g(52);
    const Frame part = RandomFrame(g, 800); // where the part really lies
    const Plane top {ToMachine(part, {5, 5, 0}), DirectionToMachine(part, {0, 0, 1})};
    // The edge line touched a little above the plane and slanting up out of it.
    const Line edge {ToMachine(part, {0, 0, 3}),
                     DirectionToMachine(part, Vector3(1, 0, 0.2).normalized())};
    const Vector3 corner = ToMachine(part, {0, 0, 4});
    // The edge slants 0.2 out of the plane and the corner sits 4 above it, yet the result must
    // equal part. So Align321 takes the normal from the plane, removes the edge's slant and brings
    // the corner down onto the plane.
    const Frame f = Align321(top, edge, corner);
    EXPECT_LT((f.rotation - part.rotation).cwiseAbs().maxCoeff(), 1e-14);
    EXPECT_LT((f.origin - part.origin).norm(), 1e-12);
    // An edge along the plane normal leaves no in-plane direction for x, so the alignment throws.
    EXPECT_THROW(Align321(top, Line {corner, top.normal}, corner), NumberedError);
}

TEST(AlignmentTest, OriginAndRotationWords)
{
    test::ReferenceGenerator g(53);
    const Frame f = RandomFrame(g, 300);
    const Frame moved = TranslateOrigin(f, {1, 2, 3});
    EXPECT_LT((ToFrame(moved, ToMachine(f, {1, 2, 3}))).norm(), 1e-12);
    const Frame xOnly = SetOrigin(f, {4, 5, 6}, true, false, false);
    // With only the x flag set, the origin moves along frame x alone, so the point (4,5,6) reads
    // (0,5,6) in the new frame.
    EXPECT_LT((ToFrame(xOnly, ToMachine(f, {4, 5, 6})) - Vector3(0, 5, 6)).norm(), 1e-12);
    // Axis index 2 turns about frame z. After a quarter turn the new x lies along the old y and
    // the new y along the old -x. Index 3 is out of range and throws.
    const Frame turned = Rotate(f, 2, kPi / 2);
    EXPECT_LT((turned.rotation.col(0) - f.rotation.col(1)).norm(), 1e-15);
    EXPECT_LT((turned.rotation.col(1) + f.rotation.col(0)).norm(), 1e-15);
    // x is pointed at the target's projection onto the frame's xy plane, so (1,1,0.5) gives the
    // direction of (1,1,0). A target along z has no such projection and throws.
    const Frame towards = RotateXTo(f, {1, 1, 0.5});
    EXPECT_LT(
        (towards.rotation.col(0) - DirectionToMachine(f, Vector3(1, 1, 0).normalized())).norm(),
        1e-15);
    EXPECT_THROW(Rotate(f, 3, 1), NumberedError);
    EXPECT_THROW(RotateXTo(f, {0, 0, 1}), NumberedError);
}

TEST(AlignmentTest, BestFitRecoversAKnownMotion)
{
    test::ReferenceGenerator g(54);
    // The planar pass puts every nominal point at z=0. The determinant check shows the fit returns
    // a proper rotation there, not a reflection.
    for (bool planar : {false, true}) {
        const Frame truth = RandomFrame(g, 1000);
        std::vector<Vector3> nominal, measured;
        for (int i = 0; i < 20; ++i) {
            nominal.emplace_back(g.Uniform(-100, 100), g.Uniform(-100, 100),
                                 planar ? 0 : g.Uniform(-50, 50));
            measured.push_back(ToMachine(truth, nominal.back()));
        }
        // rms starts at -1, so the last check fails unless BestFit writes it.
        double rms = -1;
        const Frame f = BestFit(nominal, measured, &rms);
        EXPECT_LT((f.rotation - truth.rotation).cwiseAbs().maxCoeff(), 1e-13);
        EXPECT_LT((f.origin - truth.origin).norm(), 1e-10);
        EXPECT_NEAR(f.rotation.determinant(), 1, 1e-14);
        EXPECT_LT(rms, 1e-10);
    }
    const std::vector<Vector3> line {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    try {
        BestFit(line, line);
        ADD_FAILURE() << "collinear points fitted";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.Number(), static_cast<int>(MetrologyError::CollinearPoints));
    }
    // Lists of different lengths (3 and 2 points) are refused too.
    EXPECT_THROW(BestFit(line, std::vector<Vector3>(line.begin(), line.begin() + 2)),
                 NumberedError);
}

} // namespace
} // namespace korvel::metrology
