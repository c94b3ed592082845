// Fuzz target of `korvel fit`'s point reader and the fits: any bytes end in touches or a
// numbered error 5408; any touches end in a measured feature whose numbers are all finite, or in
// a numbered error of the measuring chain; never a crash, a hang or a NaN.
//
// Byte 0 chooses the kind (low four bits), tip compensation (bit 4), minimum zone (bit 5) and
// the input form (bit 7): text for the reader, or raw 16-bit coordinates, which reach the fits
// with degenerate point sets far more often than text does.
#include "automation/NumberedError.h"
#include "metrology/Measure.h"
#include "metrology/MetrologyError.h"
#include "metrology/PointReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace korvel::metrology;

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "MetrologyFuzz: %s\n", what);
        std::abort();
    }
}

void CheckFinite(const Vector3 &v)
{
    Check(v.allFinite(), "a vector of the result is not finite");
}

void CheckFinite(double v)
{
    Check(std::isfinite(v), "a number of the result is not finite");
}

void CheckFeature(const Feature &feature)
{
    std::visit(
        [](const auto &f) {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, Vector3>) {
                CheckFinite(f);
            } else if constexpr (std::is_same_v<T, Line>) {
                CheckFinite(f.point);
                CheckFinite(f.direction);
                CheckFinite(f.length);
            } else if constexpr (std::is_same_v<T, Plane>) {
                CheckFinite(f.point);
                CheckFinite(f.normal);
            } else if constexpr (std::is_same_v<T, Circle>) {
                CheckFinite(f.centre);
                CheckFinite(f.normal);
                CheckFinite(f.radius);
            } else if constexpr (std::is_same_v<T, Sphere>) {
                CheckFinite(f.centre);
                CheckFinite(f.radius);
            } else if constexpr (std::is_same_v<T, Cylinder>) {
                CheckFinite(f.point);
                CheckFinite(f.axis);
                CheckFinite(f.radius);
            } else if constexpr (std::is_same_v<T, Cone>) {
                CheckFinite(f.point);
                CheckFinite(f.axis);
                CheckFinite(f.radius);
                CheckFinite(f.halfAngle);
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                CheckFinite(f.centre);
                CheckFinite(f.majorAxis);
                CheckFinite(f.semiMajor);
                CheckFinite(f.semiMinor);
            } else if constexpr (std::is_same_v<T, Slot>) {
                CheckFinite(f.centre);
                CheckFinite(f.axis);
                CheckFinite(f.length);
                CheckFinite(f.width);
            }
        },
        feature);
}

bool IsMetrologyError(const korvel::NumberedError &e)
{
    return e.Number() >= static_cast<int32_t>(MetrologyError::TooFewPoints)
        && e.Number() <= static_cast<int32_t>(MetrologyError::CoplanarPoints)
        && e.Source() == "Metrology";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<Touch> touches;
    if (control & 0x80) {
        for (size_t i = 0; i + 6 <= rest.size(); i += 6) {
            int16_t c[3];
            std::memcpy(c, rest.data() + i, sizeof c);
            touches.push_back({Vector3(c[0], c[1], c[2]) / 64.0, Vector3::Zero()});
        }
    } else {
        try {
            touches = ReadPoints(rest);
        } catch (const korvel::NumberedError &e) {
            Check(e.Number() == static_cast<int32_t>(MetrologyError::BadFile),
                  "reader error number");
            return 0;
        }
    }
    // Bounded work per input: fits are linear in the points.
    if (touches.size() > 4000)
        return 0;
    MeasureOptions options;
    const auto kind = static_cast<FitKind>((control & 0x0F) % kFitKindCount);
    if (control & 0x10) {
        options.tipRadius = 0.5;
        options.side = MaterialSide::Outward;
    }
    options.minimumZone = (control & 0x20) != 0;
    try {
        const Measured m = Measure(kind, touches, options);
        CheckFeature(m.feature);
        CheckFinite(m.statistics.rms);
        CheckFinite(m.statistics.minimum);
        CheckFinite(m.statistics.maximum);
        Check(m.statistics.residuals.size() == touches.size(), "one residual per touch");
        for (double r : m.statistics.residuals)
            CheckFinite(r);
        if (m.form) {
            CheckFinite(m.form->minimumZone);
            Check(m.form->minimumZone <= m.form->gaussianRange, "zone above the Gaussian range");
        }
    } catch (const korvel::NumberedError &e) {
        Check(IsMetrologyError(e), "an error outside the measuring chain");
    }
    return 0;
}
