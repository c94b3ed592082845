#include "automation/TextUtil.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Case folding touches ASCII letters only: UTF-8 bytes stay as they are whatever the C locale
// (Qt programs set it from the environment, where a Latin-1 locale would map bytes of UTF-8).
TEST(TextUtilTest, CaseFoldingIsAsciiOnly)
{
    const std::string mixed = "Straße Ä-12 äb";
    EXPECT_EQ(UpperAscii(mixed), "STRAßE Ä-12 äB");
    EXPECT_EQ(FoldCase(mixed), "straße Ä-12 äb");
    EXPECT_TRUE(EqualsNoCase("circle1", "CIRCLE1"));
    EXPECT_FALSE(EqualsNoCase("ä", "Ä"));
    EXPECT_TRUE(EndsWithNoCase("ModMain.BAS", ".bas"));
}

TEST(TextUtilTest, TrimAndSplit)
{
    EXPECT_EQ(TrimSpaces("  a b \t"), "a b \t");
    EXPECT_EQ(TrimBlanks(" \t a b \f"), "a b");
    EXPECT_EQ(SplitNonEmpty("\\\\a\\\\b\\", '\\'), (std::vector<std::string> {"a", "b"}));
    EXPECT_TRUE(SplitNonEmpty("", '\\').empty());
}

} // namespace
} // namespace korvel
