/*
 * Table tests for the field helpers. BarField picks the n-th field of a "|"-separated text, and
 * BarFieldInteger, BarFieldLong and BarFieldBoolean convert that field. Each falls back to a given
 * default when the field is missing or empty, and the numeric and Boolean forms also fall back
 * when it does not convert. DecimalFormat and StripNull get short checks of their own.
 */
#include "services/Fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Fields, BarField)
{
    struct Row
    {
        const char *text;
        int16_t n;
        const char *expected;
    };
    // Counting starts at 0. A missing field, an empty field or a negative index gives the default,
    // while a field holding only a blank is returned as it is.
    const Row rows[] = {
        {"65280|255", 0, "65280"}, {"65280|255", 1, "255"},
        {"65280|255", 2, "dflt"}, // fewer fields
        {"|255", 0, "dflt"}, // empty field
        {"a||c", 1, "dflt"},       {"a||c", 2, "c"},
        {"a|b|", 2, "dflt"},       {"", 0, "dflt"},
        {"single", 0, "single"},   {" |x", 0, " "}, // a blank is no empty field
        {"a|b", -1, "dflt"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(korvel::BarField(row.text, row.n, "dflt"), row.expected)
            << row.text << " #" << row.n;
}

TEST(Fields, BarFieldIntegerAndLongConvertAsVisualBasicDoes)
{
    struct Row
    {
        const char *text;
        int16_t n;
        int32_t expectedInteger; // default 7
        int32_t expectedLong; // default -7
    };
    // The integer form keeps to the 16-bit range and the long form to the 32-bit range, so 65280
    // fits only the long. Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // "&HFFFF" reads as the 16-bit value -1.
    const Row rows[] = {
        {"65280|255", 1, 255, 255},
        {"65280|255", 0, 7, 65280}, // out of the 16-bit range: default
        {"2147483648", 0, 7, -7}, // out of both ranges
        {"-2147483648", 0, 7, INT32_MIN},
        {"-32768", 0, -32768, -32768},
        {" 12 |x", 0, 12, 12}, // blanks around a number are allowed
        {"x|12", 0, 7, -7}, // not a number
        {"12abc", 0, 7, -7},
        {"2.5", 0, 2, 2}, // halves round to even
        {"3.5", 0, 4, 4},
        {"-2.5", 0, -2, -2},
        {"&HFF", 0, 255, 255},
        {"&HFFFF", 0, -1, -1}, // four hex digits are a 16-bit value
        {"1E3", 0, 1000, 1000},
        {"", 0, 7, -7},
        {"5", 1, 7, -7}, // missing field
    };
    for (const auto &row : rows) {
        EXPECT_EQ(korvel::BarFieldInteger(row.text, row.n, 7), row.expectedInteger)
            << row.text << " #" << row.n;
        EXPECT_EQ(korvel::BarFieldLong(row.text, row.n, -7), row.expectedLong)
            << row.text << " #" << row.n;
    }
}

TEST(Fields, BarFieldBoolean)
{
    struct Row
    {
        const char *text;
        int16_t n;
        bool defaultValue;
        bool expected;
    };
    // Only the word true, in any letter case, counts as true. "yes", "1", "-1", a leading blank or
    // extra letters give false. Only a missing or empty field gives the default.
    const Row rows[] = {
        {"TRUE|x", 0, false, true}, {"tRuE", 0, false, true},  {"a|true", 1, false, true},
        {"yes", 0, true, false},    {"1", 0, true, false},     {"-1", 0, true, false},
        {" true", 0, false, false}, {"truex", 0, true, false}, {"false", 0, true, false},
        {"", 0, true, true},        {"", 0, false, false},     {"a", 3, true, true},
        {"|x", 0, true, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(korvel::BarFieldBoolean(row.text, row.n, row.defaultValue), row.expected)
            << row.text << " #" << row.n << " default " << row.defaultValue;
}

TEST(Fields, DecimalFormatAndStripNull)
{
    // Zero or a negative count gives just "0.", while 3 gives three zeros after the point.
    EXPECT_EQ(korvel::DecimalFormat(0), "0.");
    EXPECT_EQ(korvel::DecimalFormat(3), "0.000");
    EXPECT_EQ(korvel::DecimalFormat(-2), "0.");

    // StripNull keeps only what comes before the first NUL, so a text that starts with NUL becomes
    // empty.
    const std::pair<std::string, std::string> rows[] = {
        {"abc", "abc"},
        {std::string("ab\0cd\0", 6), "ab"},
        {std::string("\0x", 2), ""},
        {"", ""},
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(korvel::StripNull(text), expected);
}

} // namespace
