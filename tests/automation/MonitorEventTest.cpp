/*
 * Checks two lookup tables against literal copies. The first is the monitor event ids with their
 * names, where ids outside the table give an empty name. The second is the feature type codes with
 * their icon key, text id and word, where codes -1, 29 and 35 all give the same blank row.
 * HasFeatureGeometry holds for codes 1 to 28 except 19, and for no other code from -2 to 110.
 */
#include "automation/MonitorEvent.h"
#include "automation/FeatureKind.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel;

namespace {

TEST(MonitorEventTest, EveryEventIdHasItsName)
{
    // The ids of the monitor event table; 3 is no event.
    const struct
    {
        int16_t id;
        const char *name;
    } rows[] = {
        {1, "Clear"},       {2, "Run"},         {4, "Position"},    {5, "Feature"},
        {6, "Tip"},         {7, "RefFrame"},    {8, "HostShown"},   {9, "Error"},
        {10, "Unrouted10"}, {11, "ReportLine"}, {12, "TempComp"},   {13, "Unrouted13"},
        {14, "ReportLog"},  {15, "WorkPlane"},  {16, "Unrouted16"}, {17, "Geometry"},
        {18, "ItemList"},   {19, "Unrouted19"}, {20, "Unrouted20"}, {21, "Transformation"},
    };
    // The table must have exactly these rows, and in this order, because kMonitorEvents is indexed
    // by position.
    ASSERT_EQ(std::size(rows), kMonitorEvents.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(ToId(kMonitorEvents[i].id), rows[i].id);
        EXPECT_STREQ(MonitorEventName(rows[i].id), rows[i].name);
    }
    // 3 is a gap inside the table, 22 lies past its end, and 0 and -9 lie below it.
    for (int16_t unknown : {int16_t(0), int16_t(3), int16_t(22), int16_t(-9)})
        EXPECT_STREQ(MonitorEventName(unknown), "");
}

TEST(FeatureKindTest, TypeCodesGiveTheirFeatureListRowsAndWords)
{
    const struct
    {
        int32_t code;
        const char *iconKey;
        int32_t textId;
        const char *word;
    } rows[] = {
        {-1, "blank", 40035, "FEATURE"},    {0, "blank", 40036, "FEATURE"},
        {1, "point", 40037, "POINT"},       {2, "plane", 40038, "PLANE"},
        {3, "line", 40039, "LINE"},         {6, "circle", 40042, "CIRCLE"},
        {8, "sphere", 40044, "SPHERE"},     {10, "cylinder", 40046, "CYLINDER"},
        {15, "cone", 40051, "CONE"},        {16, "ellipse", 40052, "ELLIPSE"},
        {19, "distance", 40055, "FEATURE"}, {20, "web", 40056, "WEB"},
        {21, "slot", 40132, "SLOT"},        {22, "slot", 40057, "SLOT"},
        {23, "cparlnfo", 40133, "SLOT"},    {25, "cparlnfi", 40135, "SLOT"},
        {26, "cparlnro", 40136, "SLOT"},    {28, "cparlnri", 40138, "SLOT"},
        {29, "blank", 40035, "FEATURE"},    {35, "blank", 40035, "FEATURE"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        const FeatureKindInfo &info = FeatureKindOf(row.code);
        EXPECT_STREQ(info.iconKey, row.iconKey);
        EXPECT_EQ(info.typeNameId, row.textId);
        EXPECT_STREQ(info.word, row.word);
    }
    // 28 is a feature type and 99 is not, although 99 has a geometry layout in GeometryRecordTest.
    EXPECT_TRUE(IsFeatureType(28));
    EXPECT_FALSE(IsFeatureType(99));
    // Code 101 is outside the feature-list rows but still has its own kind and a marker layout; in
    // GeometryRecordTest, kinds 100 to 103 encode the position only.
    EXPECT_EQ(FeatureKindOf(101).kind, FeatureKind::ProbeTrail);
    EXPECT_EQ(FeatureKindOf(101).layout, GeometryLayout::ProbeMarker);
    // The range runs past both ends of 1 to 28, so a code just outside either end is checked too.
    for (int32_t code = -2; code <= 110; ++code) {
        const bool expected = code >= 1 && code <= 28 && code != 19;
        EXPECT_EQ(HasFeatureGeometry(code), expected) << code;
    }
}

} // namespace
