#include "controller/Feature.h"
#include "automation/GeometryRecord.h"

#include <gtest/gtest.h>

#include <string>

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
