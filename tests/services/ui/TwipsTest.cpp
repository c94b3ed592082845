/*
 * Exercises the conversions between twips and pixels, first with an explicit twips-per-pixel
 * ratio, then through overloads that take it from a screen's logical dpi as 1440 divided by dpi.
 * Rows give the input, the ratio and the expected result.
 */
#include "services/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// One row type for both directions: twips and pixels are input or expected value depending on the
// test.
struct ConversionRow
{
    const char *name;
    int twips;
    double twipsPerPixel;
    int pixels;
};

// At 120 dpi the ratio is 12, so 30 twips are exactly 2.5 pixels and round to 3, and -30 rounds to
// -3.
TEST(Twips, TwipsToPixelsRoundsToNearestHalvesAwayFromZero)
{
    const ConversionRow rows[] = {
        {"command button width at 96 dpi", 1031, 15, 69}, // 68.73
        {"command button height at 96 dpi", 675, 15, 45},
        {"just below a half", 22, 15, 1}, // 1.47
        {"just above a half", 23, 15, 2}, // 1.53
        {"exact half", 30, 12, 3}, // 2.5 at 120 dpi
        {"negative half", -30, 12, -3},
        {"negative", -1031, 15, -69},
        {"144 dpi", 1031, 10, 103},
        {"100 dpi", 1440, 14.4, 100},
        {"zero", 0, 15, 0},
    };
    for (const ConversionRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TwipsToPixels(row.twips, row.twipsPerPixel), row.pixels);
    }
}

TEST(Twips, PixelsToTwipsRoundsToNearest)
{
    const ConversionRow rows[] = {
        {"96 dpi", 1035, 15, 69},
        {"100 dpi", 994, 14.4, 69}, // 993.6
        {"101 dpi", 1426, 1440.0 / 101, 100}, // 1425.74
        {"negative", -994, 14.4, -69},
    };
    for (const ConversionRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PixelsToTwips(row.pixels, row.twipsPerPixel), row.twips);
    }
}

TEST(Twips, ScreenConversionUsesItsLogicalDpi)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The checks below assume 96 dpi, where 1440 / 96 = 15 twips per pixel.
    ASSERT_DOUBLE_EQ(screen->logicalDotsPerInchX(), 96); // the offscreen platform's screen
    EXPECT_DOUBLE_EQ(TwipsPerPixel(), 15);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(screen), 15);
    EXPECT_EQ(TwipsToPixels(1031), 69);
    EXPECT_EQ(TwipsToPixels(1031, screen), 69);
    // 69 × 15 = 1035, so 1031 twips converted to pixels and back do not come back as 1031.
    EXPECT_EQ(PixelsToTwips(69), 1035);
}

} // namespace
} // namespace korvel
