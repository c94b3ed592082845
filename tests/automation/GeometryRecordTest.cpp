/*
 * Tests how a GeometryRecord becomes a Variant array and back. Element 0 is the kind, and the
 * kind's layout decides which fields follow and in what order. Sample fills each field with
 * numbers whose tens digit names the field (1x position, 2x direction, 3x second, 4x size and
 * size2, 5x reserved), so each expected row reads as a list of fields. Encoding must match that
 * list, decoding then re-encoding must give the same array, and a short array or text where a
 * number is read raises error 9 or 13.
 */
#include "automation/GeometryRecord.h"
#include "automation/NumberedError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel;

namespace {

// One element of an expected record: a number, or the label (L).
struct Element
{
    bool isLabel = false;
    double number = 0;
};
Element N(double value)
{
    return {false, value};
}
// Marks the place where the label "F1" must appear; its number is never compared.
const Element L {true, 0};

// The record every row encodes: each field carries numbers that say where it belongs.
GeometryRecord Sample(int32_t kind)
{
    GeometryRecord record;
    record.kind = kind;
    record.position = {11, 12, 13};
    record.label = Variant("F1");
    record.direction = {21, 22, 23};
    record.second = {31, 32, 33};
    record.size = 41;
    record.size2 = 42;
    record.reserved = {51, 52, 53, 54, 55};
    return record;
}

struct LayoutRow
{
    std::vector<int32_t> kinds;
    // Counted from element 1, so the encoded array holds after.size() + 1 elements.
    std::vector<Element> after; // the elements after element (0)
};

// The element layouts of monitor event 17, one row per group of kinds.
std::vector<LayoutRow> Layouts()
{
    // Position alone, with no label, for the kinds that carry only a point.
    const std::vector<Element> xyz = {N(11), N(12), N(13)};
    // Puts position x, y, z and the label in front as elements 1 to 4, the start shared by every
    // kind from 1 to 99.
    auto with = [&](std::vector<Element> rest) {
        std::vector<Element> all = {N(11), N(12), N(13), L};
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // Worked example, kind 5: [5, 11, 12, 13, "F1", 21, 22, 23, 41], nine elements. Kinds 104 and
    // 105 and the kinds in the last row encode as the kind alone.
    return {
        {{1}, with({})},
        {{2, 3}, with({N(21), N(22), N(23)})},
        {{4, 5, 6}, with({N(21), N(22), N(23), N(41)})},
        {{7, 8, 9}, with({N(41)})},
        {{10, 11, 12}, with({N(21), N(22), N(23), N(41)})},
        {{13, 14, 15}, with({N(21), N(22), N(23), N(41)})},
        {{16, 17, 18}, with({N(21), N(22), N(23), N(41), N(42), N(31), N(32), N(33)})},
        {{20, 21, 22}, with({N(21), N(22), N(23), N(31), N(32), N(33), N(41)})},
        // Element (9) is not part of the geometry of these kinds.
        {{23, 24, 25, 26, 27, 28}, with({N(21), N(22), N(23), N(31), N(0), N(32), N(33), N(41)})},
        {{99}, with({N(21), N(22), N(23), N(51), N(52), N(53), N(54), N(55)})},
        {{100, 101, 102, 103}, xyz},
        {{104, 105}, {}},
        {{0, 19, 29, 98, 106, -1}, {}},
    };
}

TEST(GeometryRecordTest, EveryKindEncodesItsLayoutAndDecodesBack)
{
    for (const LayoutRow &row : Layouts()) {
        for (int32_t kind : row.kinds) {
            SCOPED_TRACE("kind " + std::to_string(kind));
            const Variant data = Sample(kind).Encode();
            ASSERT_TRUE(data.IsArray());
            ASSERT_EQ(data.ArraySize(), row.after.size() + 1);
            EXPECT_EQ(data.At(0).ToLong(), kind);
            for (size_t i = 0; i < row.after.size(); ++i) {
                SCOPED_TRACE("element " + std::to_string(i + 1));
                if (row.after[i].isLabel)
                    EXPECT_EQ(data.At(i + 1).ToString(), "F1");
                else
                    EXPECT_DOUBLE_EQ(data.At(i + 1).ToDouble(), row.after[i].number);
            }
            // The size the layout declares must agree with what Encode really wrote, so the two
            // cannot drift apart.
            EXPECT_EQ(GeometryRecord::ElementCount(FeatureKindOf(kind).layout), data.ArraySize());

            // Decoding gives back every field the layout carries; the rest stays zero.
            const GeometryRecord back = GeometryRecord::Decode(data);
            const GeometryRecord sent = Sample(kind);
            EXPECT_EQ(back.kind, kind);
            // Encoding the decoded record again must rebuild every element; string elements such
            // as the label are compared as text, numbers as doubles.
            EXPECT_EQ(back.Encode().ArraySize(), data.ArraySize());
            for (size_t i = 0; i < data.ArraySize(); ++i) {
                const Variant again = back.Encode().At(i);
                if (data.At(i).IsString())
                    EXPECT_EQ(again.ToString(), data.At(i).ToString());
                else
                    EXPECT_DOUBLE_EQ(again.ToDouble(), data.At(i).ToDouble());
            }
            // Only rows with at least three elements after the kind start with x, y, z, so only
            // they carry a position to compare.
            if (row.after.size() >= 3) {
                EXPECT_EQ(back.position, sent.position);
            }
        }
    }
}

TEST(GeometryRecordTest, DecodeReadsTheFieldsByName)
{
    // A circle: centre, label, normal, diameter.
    GeometryRecord circle = GeometryRecord::Decode(
        Variant::ArrayOf({Variant(int16_t(5)), 1.0, 2.0, 3.0, Variant("C1"), 0.0, 0.0, 1.0, 12.0}));
    EXPECT_EQ(circle.Layout(), GeometryLayout::Circle);
    EXPECT_EQ(circle.position, (GeometryVector {1, 2, 3}));
    EXPECT_EQ(circle.label.ToString(), "C1");
    EXPECT_EQ(circle.direction, (GeometryVector {0, 0, 1}));
    EXPECT_EQ(circle.size, 12);

    // Kind 25: the long axis is (8), (10), (11) and the width (12); (9) is never read, so
    // even a text there is no error.
    GeometryRecord slot = GeometryRecord::Decode(
        Variant::ArrayOf({Variant(int16_t(25)), 1.0, 2.0, 3.0, Variant("S"), 0.0, 0.0, 1.0, 30.0,
                          Variant("x"), 4.0, 0.0, 5.0}));
    EXPECT_EQ(slot.second, (GeometryVector {30, 4, 0}));
    EXPECT_EQ(slot.size, 5);

    // An ellipse: major, minor, then the major-axis direction.
    GeometryRecord ellipse = GeometryRecord::Decode(
        Variant::ArrayOf({Variant(int16_t(17)), 1.0, 2.0, 3.0, Variant("E"), 0.0, 0.0, 1.0, 8.0,
                          4.0, 1.0, 0.0, 0.0}));
    EXPECT_EQ(ellipse.size, 8);
    EXPECT_EQ(ellipse.size2, 4);
    EXPECT_EQ(ellipse.second, (GeometryVector {1, 0, 0}));
}

// Gives the NumberedError's number, or 0 when Decode accepts the data; any other exception passes
// through to the test.
int ErrorOf(const Variant &data)
{
    try {
        GeometryRecord::Decode(data);
    } catch (const NumberedError &error) {
        return error.Number();
    }
    return 0;
}

TEST(GeometryRecordTest, ShortOrNonNumericRecordsRaiseTheirErrors)
{
    for (const LayoutRow &row : Layouts()) {
        for (int32_t kind : row.kinds) {
            // A layout that is the kind alone has no element 1 to corrupt.
            if (row.after.empty())
                continue;
            SCOPED_TRACE("kind " + std::to_string(kind));
            Variant data = Sample(kind).Encode();
            VariantArray shorter;
            // Drops only the last element; for kind 1 the five elements become four, one short of
            // the layout, which must raise error 9.
            for (size_t i = 0; i + 1 < data.ArraySize(); ++i)
                shorter.push_back(data.At(i));
            EXPECT_EQ(ErrorOf(Variant(std::move(shorter))), 9);
            // For every remaining row, element 1 is position x, a number the decoder reads, so
            // text there must raise error 13.
            data.At(1) = Variant("not a number");
            EXPECT_EQ(ErrorOf(data), 13);
        }
    }
    // An empty array lacks even the kind, which also gives error 9.
    EXPECT_EQ(ErrorOf(Variant::MakeArray(0)), 9);
}

} // namespace
