#include "services/TextEncoding.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(TextEncodingTest, AppendUtf8WritesOneToFourBytes)
{
    const struct
    {
        char32_t codePoint;
        const char *utf8;
    } rows[] = {
        {U'A', "A"},
        {0xE4, "\xC3\xA4"}, // a umlaut
        {0x20AC, "\xE2\x82\xAC"}, // euro sign
        {0x1F600, "\xF0\x9F\x98\x80"}, // past the basic plane (registry exports carry these)
    };
    for (const auto &row : rows) {
        std::string out = "x";
        AppendUtf8(out, row.codePoint);
        EXPECT_EQ(out, std::string("x") + row.utf8);
        EXPECT_TRUE(IsValidUtf8(out));
    }
}

TEST(TextEncodingTest, LegacyTextIsConvertedFromWindows1252OnlyWhenNotUtf8)
{
    bool converted = true;
    EXPECT_EQ(DecodeLegacyText("Ma\xC3\x9F", &converted), "Ma\xC3\x9F");
    EXPECT_FALSE(converted);
    // 0x80 euro, 0x9F Y diaeresis, 0xDF sharp s, 0x81 undefined: the C1 control U+0081.
    EXPECT_EQ(DecodeLegacyText("\x80\x9F\xDF\x81", &converted),
              "\xE2\x82\xAC\xC5\xB8\xC3\x9F\xC2\x81");
    EXPECT_TRUE(converted);
    EXPECT_EQ(Windows1252CodePoint(0x41), U'A');
    EXPECT_EQ(Windows1252CodePoint(0x8A), char32_t(0x0160));
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    for (const char *bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

} // namespace
