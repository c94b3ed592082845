/*
 * Checks Variant's conversions against Visual Basic rules: rounding and range on conversion to
 * Integer, the two text forms, Boolean and Double parsing, shared bounds-checked arrays, object
 * wrapping and type names, and numbered error texts. Each case checks either a result or the error
 * number raised inside a lambda, read back with test::ErrorNumberOf, which gives 0 when nothing is
 * raised.
 */
#include "automation/Variant.h"
#include "automation/NumberedError.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

TEST(VariantTest, ToIntegerFollowsVisualBasic)
{
    struct Row
    {
        const char *name;
        Variant value;
        int16_t expected;
        int32_t error; // 0 = none
    };
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 32767.5 rounds to 32768,
    // outside int16_t, so it raises 6, while -32768.5 rounds to the even -32768, which fits.
    // "&HFFFF" is 65535 read as a 16-bit pattern, so it gives -1. Empty converts to 0 without
    // error, but Null raises 94.
    const Row rows[] = {
        {"2.5 to even", Variant(2.5), 2, 0},
        {"3.5 to even", Variant(3.5), 4, 0},
        {"-2.5 to even", Variant(-2.5), -2, 0},
        {"-3.5 to even", Variant(-3.5), -4, 0},
        {"2.51 up", Variant(2.51), 3, 0},
        {"largest", Variant(32767.4), 32767, 0},
        {"too large", Variant(32767.5), 0, 6},
        {"smallest", Variant(-32768.5), -32768, 0},
        {"too small", Variant(-32769.0), 0, 6},
        {"blanks around", Variant(" 12 "), 12, 0},
        {"hex", Variant("&HFF"), 255, 0},
        {"hex 16-bit", Variant("&HFFFF"), -1, 0},
        {"exponent", Variant("1.5E1"), 15, 0},
        {"word", Variant("abc"), 0, 13},
        {"empty text", Variant(""), 0, 13},
        {"trailing junk", Variant("12abc"), 0, 13},
        {"Empty", Variant(), 0, 0},
        {"Null", Variant::Null(), 0, 94},
        {"True", Variant(true), -1, 0},
        {"text True", Variant("True"), -1, 0},
        {"Long too large", Variant(int32_t(70000)), 0, 6},
        {"array", Variant::ArrayOf({1}), 0, 13},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        int16_t result = 0;
        // The result is written inside the lambda, so it stays meaningful only when no error is
        // expected, which is why the next line guards the comparison.
        EXPECT_EQ(test::ErrorNumberOf([&] { result = row.value.ToInteger(); }), row.error);
        if (!row.error) {
            EXPECT_EQ(result, row.expected);
        }
    }
}

TEST(VariantTest, TextForms)
{
    struct Row
    {
        Variant value;
        const char *cstr;
        const char *str;
    };
    // ToString gives the bare text, while StrForm puts a blank before non-negative numbers and
    // shows Booleans as the numbers -1 and 0. A null str skips StrForm, because text raises 13
    // there (checked below). 1/3 shows that 15 significant digits are kept.
    const Row rows[] = {
        {Variant(int16_t(5)), "5", " 5"},
        {Variant(int32_t(-7)), "-7", "-7"},
        {Variant(0.5), "0.5", " 0.5"},
        {Variant(-1.25), "-1.25", "-1.25"},
        {Variant(1e20), "1E+20", " 1E+20"},
        {Variant(1.5e-7), "1.5E-07", " 1.5E-07"},
        {Variant(1.0 / 3.0), "0.333333333333333", " 0.333333333333333"},
        {Variant(100.0), "100", " 100"},
        {Variant(true), "True", "-1"},
        {Variant(false), "False", " 0"},
        {Variant(), "", " 0"},
        {Variant("text"), "text", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.cstr);
        EXPECT_EQ(row.value.ToString(), row.cstr);
        if (row.str) {
            EXPECT_EQ(row.value.StrForm(), row.str);
        }
    }
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant("text").StrForm(); }), 13);
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant::Null().ToString(); }), 94);
}

TEST(VariantTest, BooleanAndDouble)
{
    // Any non-zero number is True, text that parses as a number counts too, and "False" is
    // accepted as a word; other words raise 13.
    EXPECT_TRUE(Variant(-1).ToBoolean());
    EXPECT_TRUE(Variant("2").ToBoolean());
    EXPECT_FALSE(Variant("False").ToBoolean());
    EXPECT_FALSE(Variant().ToBoolean());
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant("yes").ToBoolean(); }), 13);
    // A 'd' exponent is read like 'E', so "-1.5d2" is -150. A value past the double range
    // ("1e999") or a lone "." raises 13.
    EXPECT_DOUBLE_EQ(Variant("  -1.5d2").ToDouble(), -150.0);
    EXPECT_DOUBLE_EQ(Variant(".5").ToDouble(), 0.5);
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant("1e999").ToDouble(); }), 13);
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant(".").ToDouble(); }), 13);
}

TEST(VariantTest, ArraysAreSharedAndBoundsChecked)
{
    // Copying a Variant shares the array elements rather than duplicating them, so a write through
    // the copy is seen through the original.
    Variant array = Variant::MakeArray(2);
    Variant copy = array;
    copy.At(1) = Variant("b");
    EXPECT_EQ(array.At(1), Variant("b"));
    EXPECT_TRUE(array.At(0).IsEmpty());
    EXPECT_EQ(array.ArraySize(), 2u);
    // Index 2 of a two-element array raises 9; At on a non-array raises 13.
    EXPECT_EQ(test::ErrorNumberOf([&] { (void)array.At(2); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant(3).At(0); }), 13);
    EXPECT_EQ(array.TypeName(), "Variant()");
}

TEST(VariantTest, ObjectsAndTypes)
{
    auto object = std::make_shared<AutomationObject>();
    Variant v(object);
    EXPECT_EQ(v.ToObject(), object);
    EXPECT_EQ(Variant(ObjectRef()).TypeName(), "Nothing");
    EXPECT_EQ(test::ErrorNumberOf([] { (void)Variant(1).ToObject(); }), 13);
    EXPECT_EQ(Variant(int16_t(1)).GetType(), Variant::Type::Integer);
    EXPECT_EQ(Variant(1).GetType(), Variant::Type::Long);
    // Equality compares the type as well as the number.
    EXPECT_NE(Variant(int16_t(1)), Variant(1)); // same number, other type
    EXPECT_TRUE(Variant("12").IsNumeric());
    EXPECT_FALSE(Variant("x").IsNumeric());
}

TEST(NumberedErrorTest, VisualBasicTexts)
{
    // Vb takes the number from the enum and the description from the text table; an unknown number
    // such as 4711 has an empty text.
    const auto error = NumberedError::Vb(VbError::KeyAlreadyAssociated, "VBLibrary");
    EXPECT_EQ(error.Number(), 457);
    EXPECT_EQ(error.Source(), "VBLibrary");
    EXPECT_EQ(error.Description(),
              "This key is already associated with an element of this collection");
    EXPECT_EQ(VbErrorText(53), "File not found");
    EXPECT_EQ(VbErrorText(4711), "");
}

} // namespace
} // namespace korvel
