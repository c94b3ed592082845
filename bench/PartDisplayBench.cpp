// A scan streamed into the part display: 5000 touch points, each through the control's
// TouchPoint (stored, and the view fitted again when a touch falls outside it), against a
// baseline that only stores the same points in the scene. A fit per touch would make the
// stream quadratic; compare the two times of one run. A third case renders a scene of 200
// features and those 5000 touches into a 800 x 600 image, against filling the same image.
#include "components/ui/PartDisplayGraphics.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTouches = 5000;

std::vector<korvel::Vec3> ScanPoints()
{
    // A spiral growing outwards, so that the scan keeps leaving the fitted view.
    std::vector<korvel::Vec3> points;
    for (int i = 0; i < kTouches; ++i) {
        const double t = i * 0.05;
        points.push_back({t * std::cos(t), t * std::sin(t), 0.01 * i});
    }
    return points;
}

void BM_DisplayTouchStream(benchmark::State &state)
{
    const auto points = ScanPoints();
    for (auto _ : state) {
        korvel::PartDisplayGraphics display;
        display.Resized(800, 600);
        for (const korvel::Vec3 &p : points)
            display.TouchPoint(p.x, p.y, p.z);
        benchmark::DoNotOptimize(display.Scene().Camera().Scale());
    }
    state.SetItemsProcessed(state.iterations() * kTouches);
}
BENCHMARK(BM_DisplayTouchStream)->Unit(benchmark::kMillisecond);

void BM_BaselineStoreTouches(benchmark::State &state)
{
    const auto points = ScanPoints();
    for (auto _ : state) {
        korvel::PartScene scene;
        for (const korvel::Vec3 &p : points)
            scene.AddTouchPoint(p);
        benchmark::DoNotOptimize(scene.TouchPoints().size());
    }
    state.SetItemsProcessed(state.iterations() * kTouches);
}
BENCHMARK(BM_BaselineStoreTouches)->Unit(benchmark::kMillisecond);

korvel::PartDisplayGraphics &BigScene()
{
    static korvel::PartDisplayGraphics display;
    static bool built = false;
    if (!built) {
        built = true;
        display.Resized(800, 600);
        for (int i = 0; i < 200; ++i) {
            korvel::Variant label("F" + std::to_string(i));
            const double x = (i % 20) * 15.0;
            const double y = (i / 20) * 15.0;
            if (i % 2)
                display.DrawCircle(x, y, 0, label, 0, 0, 1, 8);
            else
                display.DrawCylinder(x, y, 0, label, 0, 0, 10, 6);
        }
        for (const korvel::Vec3 &p : ScanPoints())
            display.TouchPoint(p.x, p.y, p.z);
        display.SetShade(true);
    }
    return display;
}

void BM_RenderScene(benchmark::State &state)
{
    korvel::PartDisplayGraphics &display = BigScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(display.Render().constBits());
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond);

void BM_RenderSceneWireframe(benchmark::State &state)
{
    korvel::PartDisplayGraphics &display = BigScene();
    display.SetShade(false);
    bool icons = state.range(0) != 0;
    display.SetIconFlag(icons);
    for (auto _ : state)
        benchmark::DoNotOptimize(display.Render().constBits());
    display.SetShade(true);
    icons = true;
    display.SetIconFlag(icons);
}
BENCHMARK(BM_RenderSceneWireframe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RenderTouchesOnly(benchmark::State &state)
{
    korvel::PartDisplayGraphics display;
    display.Resized(800, 600);
    for (const korvel::Vec3 &p : ScanPoints())
        display.TouchPoint(p.x, p.y, p.z);
    for (auto _ : state)
        benchmark::DoNotOptimize(display.Render().constBits());
}
BENCHMARK(BM_RenderTouchesOnly)->Unit(benchmark::kMillisecond);

void BM_BaselineFillImage(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::darkGray);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BaselineFillImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv); // fonts for the labels
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
