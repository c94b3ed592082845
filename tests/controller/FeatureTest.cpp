#include "controller/Feature.h"
#include "automation/GeometryRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace korvel;
using namespace korvel::controller;

namespace {

// What the controller announces in event 17 is what the graphic handler and the part
// display read back, for every kind a feature can be measured with.
TEST(FeatureTest, GeometryEventOfEveryFeatureKindDecodesToItsFeature)
{
    for (int16_t type = 1; type <= 28; ++type) {
        if (!IsKnownFeatureType(type))
            continue;
        SCOPED_TRACE("type " + std::to_string(type));
        Feature f = FeatureFromValues("F" + std::to_string(type), type,
                                      {1, 2, 3, 0, 0, 1, 12, 6, 30, 0, 0});
        const GeometryRecord g = GeometryRecord::Decode(GeometryEventData(f));
        EXPECT_EQ(g.kind, type);
        EXPECT_EQ(g.position, (GeometryVector {1, 2, 3}));
        EXPECT_EQ(g.label.ToString(), f.name);
        const GeometryLayout layout = g.Layout();
        if (layout != GeometryLayout::Point && layout != GeometryLayout::Sphere) {
            EXPECT_EQ(g.direction, (GeometryVector {0, 0, 1}));
        }
        if (layout != GeometryLayout::Point && layout != GeometryLayout::Plane
            && layout != GeometryLayout::Line) {
            EXPECT_EQ(g.size, 12);
        }
        if (layout == GeometryLayout::Ellipse) {
            EXPECT_EQ(g.size2, 6);
        }
        if (layout == GeometryLayout::Ellipse || layout == GeometryLayout::Slot
            || layout == GeometryLayout::SlotSkip9) {
            EXPECT_EQ(g.second, (GeometryVector {30, 0, 0}));
        }
    }
}

} // namespace

namespace korvel::controller {
namespace {

TEST(FormatFixedTest, WritesWhatPrintfWrites)
{
    // printf's "%.*f" is the reference (exact, round half to even on the binary value), with
    // the report's one rule of its own: no "-0.0000". Ties, values a hair off a tie, large and
    // small magnitudes, negative zero, and random values at every precision the report uses.
    std::vector<double> values = {0.125,
                                  -0.125,
                                  0.375,
                                  2.5,
                                  0.5,
                                  1.5,
                                  -2.5,
                                  1e-7,
                                  -1e-7,
                                  -0.0,
                                  0.0,
                                  12.00005,
                                  99.99995,
                                  0.00049999999999999,
                                  123456789.123456,
                                  9.9999999e14,
                                  1e15,
                                  1e300,
                                  -1e300,
                                  5e-324};
    uint64_t seed = 7;
    auto next = [&] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        const double unit = static_cast<double>(next()) / 9007199254740992.0; // [0, 1)
        const double scale = std::pow(10.0, static_cast<int>(next() % 12) - 4);
        values.push_back((next() % 2 ? -1 : 1) * unit * scale);
        // exact ties of the decimal grid: k / 2 / 10^d
        values.push_back((static_cast<double>(next() % 100000) + 0.5) / std::pow(10.0, next() % 3));
    }
    for (const double value : values) {
        for (int decimals = 0; decimals <= 12; ++decimals) {
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
            std::string expected = buffer;
            if (expected.find_first_not_of("-0.") == std::string::npos && expected[0] == '-')
                expected.erase(0, 1);
            ASSERT_EQ(FormatFixed(value, decimals), expected) << value << " at " << decimals;
        }
    }
}

} // namespace
} // namespace korvel::controller
