// The fits against the bare work they cannot avoid, in one run (compare the ratios, not the
// sizes): a plane and a line through 1,000,000 points against one pass that sums the
// coordinates (goal: at most 5 times), and circle, sphere, cylinder and cone through 10,000
// points (goal: each under 2 ms; the "steps" counter is the Levenberg-Marquardt steps taken).
// The points lie a metre from the origin with a few micrometres of form error.
#include "metrology/Fit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace korvel::metrology;

const Vector3 kFarAway(812.5, -433.25, 615.75);

std::vector<Vector3> Make(int kind, std::size_t n)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 0.002);
    const Eigen::Matrix3d R
        = Eigen::AngleAxisd(0.4, Vector3(1, 2, 3).normalized()).toRotationMatrix();
    std::vector<Vector3> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * unit(random);
        const double z = 50 * unit(random) - 25;
        Vector3 local;
        switch (kind) {
        case 0: // plane
            local = Vector3(200 * unit(random), 150 * unit(random), noise(random));
            break;
        case 1: // line
            local = Vector3(300 * unit(random), noise(random), noise(random));
            break;
        case 2: // circle
            local = Vector3((20 + noise(random)) * std::cos(a), (20 + noise(random)) * std::sin(a),
                            0);
            break;
        case 3: { // sphere
            const double c = 2 * unit(random) - 1, s = std::sqrt(1 - c * c);
            local = (15 + noise(random)) * Vector3(s * std::cos(a), s * std::sin(a), c);
            break;
        }
        case 4: // cylinder
            local = Vector3((12 + noise(random)) * std::cos(a), (12 + noise(random)) * std::sin(a),
                            z);
            break;
        default: { // cone, 20 degrees half angle
            const double r = 20 + z * std::tan(0.35) + noise(random);
            local = Vector3(r * std::cos(a), r * std::sin(a), z);
            break;
        }
        }
        pts.push_back(kFarAway + R * local);
    }
    return pts;
}

const std::vector<Vector3> &Points(int kind)
{
    static std::vector<Vector3> cache[6];
    if (cache[kind].empty())
        cache[kind] = Make(kind, kind <= 1 ? 1000000 : 10000);
    return cache[kind];
}

// The baseline: one pass over the same million points that sums the coordinates.
void BM_SumPass(benchmark::State &state)
{
    const auto &pts = Points(0);
    for (auto _ : state) {
        Vector3 sum = Vector3::Zero();
        for (const auto &p : pts)
            sum += p;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumPass)->Unit(benchmark::kMillisecond);

void BM_FitPlane(benchmark::State &state)
{
    const auto &pts = Points(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitPlane(pts));
}
BENCHMARK(BM_FitPlane)->Unit(benchmark::kMillisecond);

void BM_FitLine(benchmark::State &state)
{
    const auto &pts = Points(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitLine(pts));
}
BENCHMARK(BM_FitLine)->Unit(benchmark::kMillisecond);

template<class Fit>
void Curved(benchmark::State &state, int kind, Fit fit)
{
    const auto &pts = Points(kind);
    int steps = 0;
    for (auto _ : state) {
        const auto result = fit(pts);
        steps = result.statistics.iterations;
        benchmark::DoNotOptimize(result);
    }
    state.counters["steps"] = steps;
}

void BM_FitCircle(benchmark::State &s)
{
    Curved(s, 2, [](const std::vector<Vector3> &p) { return FitCircle(p); });
}
void BM_FitSphere(benchmark::State &s)
{
    Curved(s, 3, [](const std::vector<Vector3> &p) { return FitSphere(p); });
}
void BM_FitCylinder(benchmark::State &s)
{
    Curved(s, 4, [](const std::vector<Vector3> &p) { return FitCylinder(p); });
}
void BM_FitCone(benchmark::State &s)
{
    Curved(s, 5, [](const std::vector<Vector3> &p) { return FitCone(p); });
}
BENCHMARK(BM_FitCircle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCone)->Unit(benchmark::kMillisecond);

} // namespace
