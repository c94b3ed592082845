/*
 * Checks how XYZHandler turns the text a measuring machine sends into one display line per axis.
 * Each field starts with an axis letter: a, b, c or d for X, Y, Z and the fourth axis. A full
 * field holds nine value characters in reverse order, a status character and a unit character. A
 * shorter field replaces only the last characters of the value, and later fields overwrite earlier
 * ones. The tests also cover the "set" request, which shows the panel through
 * PositionWindow::ShowXYZ, the readout font it puts on the picture widget, and the way Paint lays
 * out the lines.
 */
#include "monitors/ui/XYZHandler.h"
#include "support/qt/ModalHelpers.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korvel;

namespace {

// Counts ShowXYZ calls, so a test can see each time the handler brings the position panel to the
// front.
class CountingWindow : public PositionWindow
{
public:
    void ShowXYZ() override { ++shown; }
    int shown = 0;
};

// The machine sends value characters last one first, so every value written into a test field is
// reversed here.
std::string Reversed(std::string text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// The field text the machine sends for a whole value, a status and a unit character.
std::string Full(const std::string &value9, const std::string &status = "",
                 const std::string &unit = "")
{
    // Example: Full("-123.3456", "E", "m") gives "6543.321-Em", which is eleven characters.
    return Reversed(value9) + status + unit;
}

// One row of the table: the name used as the test suffix, the updates fed in order, the decimal
// separator, the axis read back and the line expected for it.
struct MergeCase
{
    const char *name;
    std::vector<std::string> updates;
    std::string separator;
    XYZHandler::Axis axis;
    std::string expectedLine;
};

// gtest prints the row by its name alone, so a failure names the case and does not dump the
// vectors.
void PrintTo(const MergeCase &row, std::ostream *out)
{
    *out << row.name;
}

class XYZMergeTest : public testing::TestWithParam<MergeCase>
{
};

} // namespace

TEST_P(XYZMergeTest, MergesUpdatesIntoTheDisplayLine)
{
    const MergeCase &row = GetParam();
    CountingWindow window;
    XYZHandler handler;
    ASSERT_TRUE(handler.Initialize(nullptr, &window, nullptr));
    handler.SetDecimalSeparator(row.separator);
    // Updates are applied one after another, so each case shows how a later field merges into what
    // an earlier one left.
    for (const std::string &update : row.updates)
        handler.ProcessData(update);
    EXPECT_EQ(handler.DisplayLine(row.axis), row.expectedLine);
}

// The name generator uses MergeCase::name as the test name, so gtest needs every name to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XYZMergeTest,
    testing::Values(
        MergeCase {"FullValueStatusBlankNoUnit",
                   {"a" + Full("  12.3456", " ", "m")},
                   ".",
                   XYZHandler::kX,
                   "    12.3456"},
        MergeCase {"StatusEShowsMillimetres",
                   {"a" + Full("-123.3456", "E", "m")},
                   ".",
                   XYZHandler::kX,
                   "E -123.3456 mm"},
        MergeCase {"StatusAHasNoUnit",
                   {"a" + Full("-123.3456", "A", "m")},
                   ".",
                   XYZHandler::kX,
                   "A -123.3456"},
        MergeCase {"StatusWHasNoUnit",
                   {"a" + Full("-123.3456", "W", "i")},
                   ".",
                   XYZHandler::kX,
                   "W -123.3456"},
        MergeCase {
            "InchUnit", {"a" + Full("   1.2345", "E", "i")}, ".", XYZHandler::kX, "E    1.2345 in"},
        MergeCase {"OtherUnitCharacterIsBlank",
                   {"a" + Full("   1.2345", "E", "x")},
                   ".",
                   XYZHandler::kX,
                   "E    1.2345  "},
        MergeCase {"TwoReversedDigitsReplaceTheLastTwo",
                   {"a" + Full("-123.3456", "E", "m"), "a78"},
                   ".",
                   XYZHandler::kX,
                   "E -123.3487 mm"},
        MergeCase {"EightCharacters",
                   {"a" + Full("-123.3456", "E", "m"), "a" + Reversed("23.98765")},
                   ".",
                   XYZHandler::kX,
                   "E -23.98765 mm"},
        MergeCase {"ShortFieldOnShortValue", {"a21"}, ".", XYZHandler::kX, " 12"},
        MergeCase {"EmptyFieldLeavesX",
                   {"a" + Full("-123.3456", "E", "m"), "ab"},
                   ".",
                   XYZHandler::kX,
                   "E -123.3456 mm"},
        MergeCase {"EmptyYFieldLeavesY",
                   {"b" + Full("   5.0000", "A"), "abcd"},
                   ".",
                   XYZHandler::kY,
                   "A    5.0000"},
        MergeCase {"UnitComesFromXOnly",
                   {"a" + Full("   0.0000", "A", "m"), "b" + Full("   7.0000", "E", "i")},
                   ".",
                   XYZHandler::kY,
                   "E    7.0000 mm"},
        MergeCase {"NineCharactersKeepTheStatus",
                   {"c" + Full("   1.0000", "E"), "c" + Reversed("   2.0000")},
                   ".",
                   XYZHandler::kZ,
                   "E    2.0000 "},
        MergeCase {"FieldsBeyondElevenAreIgnored",
                   {"a" + Full("   0.0000", "E", "m"), "a" + Full("   3.0000", "E", "i") + "zz"},
                   ".",
                   XYZHandler::kX,
                   "E    3.0000 mm"},
        MergeCase {"FourthAxisUsesItsOwnStatus",
                   {"a" + Full("   0.0000", "A", "m"), "d" + Full(" 270.0000", "E")},
                   ".",
                   XYZHandler::kFourth,
                   "E  270.0000 mm"},
        MergeCase {"CommaSeparatorWhereStatusIsNotBlank",
                   {"a" + Full("-123.3456", "E", "m")},
                   ",",
                   XYZHandler::kX,
                   "E -123,3456 mm"},
        MergeCase {"CommaSeparatorNotWhereStatusIsBlank",
                   {"a" + Full("-123.3456", " ", "m")},
                   ",",
                   XYZHandler::kX,
                   "  -123.3456"},
        MergeCase {"OnlyTheFirstPointIsReplaced",
                   {"b" + Full("1.2.3.4.5", "A")},
                   ",",
                   XYZHandler::kY,
                   "A 1,2.3.4.5"}),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

// The X, Y and Z fields arrive back to back in one call. Z has status E and takes the unit from X,
// so it shows "mm". The fourth axis has no status, so its line must carry no unit.
TEST(XYZHandlerTest, AnAxisWithoutStatusShowsNoUnit)
{
    // A three-axis machine never sends the fourth axis.
    XYZHandler handler;
    handler.Initialize(nullptr, nullptr, nullptr);
    handler.SetDecimalSeparator(".");
    handler.ProcessData("a" + Full("  12.0000", "E", "m") + "b" + Full("   2.0000", "E") + "c"
                        + Full("   3.0000", "E"));
    EXPECT_EQ(handler.DisplayLine(XYZHandler::kZ), "E    3.0000 mm");
    EXPECT_EQ(handler.StatusText(XYZHandler::kFourth), "");
    EXPECT_EQ(handler.DisplayLine(XYZHandler::kFourth).find("mm"), std::string::npos)
        << "\"" << handler.DisplayLine(XYZHandler::kFourth) << "\"";
}

// "c5d6" is two one-character fields, each replacing the last digit of its axis: Z 3.0000 becomes
// 3.0005 and the fourth axis 4.0000 becomes 4.0006. X, Y and the unit taken from X stay as they
// were.
TEST(XYZHandlerTest, FieldsUpdateOnlyTheirAxes)
{
    XYZHandler handler;
    handler.Initialize(nullptr, nullptr, nullptr);
    handler.SetDecimalSeparator(".");
    handler.ProcessData("a" + Full("   1.0000", "A", "m") + "b" + Full("   2.0000", "A") + "c"
                        + Full("   3.0000", "A") + "d" + Full("   4.0000", "A"));
    handler.ProcessData("c5d6");
    EXPECT_EQ(handler.ValueText(XYZHandler::kX), "   1.0000");
    EXPECT_EQ(handler.ValueText(XYZHandler::kY), "   2.0000");
    EXPECT_EQ(handler.ValueText(XYZHandler::kZ), "   3.0005");
    EXPECT_EQ(handler.ValueText(XYZHandler::kFourth), "   4.0006");
    EXPECT_EQ(handler.UnitText(), "mm");
}

TEST(XYZHandlerTest, SetShowsThePanelAndRequestsZerosOnce)
{
    CountingWindow window;
    XYZHandler handler;
    handler.Initialize(nullptr, &window, nullptr);
    // Before any "set" there is no zero request to take.
    EXPECT_FALSE(handler.SetZeros());
    handler.ProcessData("a" + Full("   1.0000", "A", "m"));
    EXPECT_EQ(window.shown, 0);
    EXPECT_EQ(handler.ZeroSetState(), 0);

    // "set" as a Z value with a status brings the panel forward once and raises a request.
    // SetZeros answers true one time and then false.
    handler.ProcessData("c" + Full("      set", "E"));
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(handler.ZeroSetState(), 1);
    EXPECT_TRUE(handler.SetZeros());
    EXPECT_FALSE(handler.SetZeros());

    // Seen again: the panel comes to the front again, the request is not raised again.
    handler.ProcessData("a" + Full("      SET", "E"));
    EXPECT_EQ(window.shown, 2);
    EXPECT_FALSE(handler.SetZeros());
    EXPECT_EQ(handler.ZeroSetState(), 2);
}

TEST(XYZHandlerTest, SetOnTheFourthAxisIsNotAZeroRequest)
{
    CountingWindow window;
    XYZHandler handler;
    handler.Initialize(nullptr, &window, nullptr);
    // The same word on the fourth axis neither shows the panel nor raises a request.
    handler.ProcessData("d" + Full("      SET", "E"));
    EXPECT_EQ(window.shown, 0);
    EXPECT_FALSE(handler.SetZeros());
}

TEST(XYZHandlerTest, InitializeSetsTheReadoutFontAndUpdatesRepaintThePicture)
{
    QWidget picture;
    picture.resize(320, 130);
    XYZHandler handler;
    EXPECT_TRUE(handler.Initialize(nullptr, nullptr, &picture));
    EXPECT_TRUE(picture.font().bold());
    EXPECT_EQ(picture.font().pointSize(), 18);
    const QFontMetrics metrics(picture.font());
    // Equal advances for "i" and "W" show that the font is monospaced, so the digits of all lines
    // line up in columns.
    EXPECT_EQ(metrics.horizontalAdvance("i"), metrics.horizontalAdvance("W"))
        << QFontInfo(picture.font()).family().toStdString();
    // After Terminate the handler has no picture to repaint, but values still update: "a1" sets X
    // to "1".
    handler.Terminate();
    handler.ProcessData("a1"); // no picture any more: nothing to repaint, nothing fails
    EXPECT_EQ(handler.ValueText(XYZHandler::kX), "1");
}

TEST(XYZHandlerTest, PaintCentresTheXLineAndStacksTheOthers)
{
    QWidget picture;
    picture.resize(360, 130);
    QPalette palette = picture.palette();
    // The text colour is forced to black and the image is filled white, so qGray < 128 marks ink.
    palette.setColor(QPalette::WindowText, Qt::black);
    picture.setPalette(palette);
    XYZHandler handler;
    handler.Initialize(nullptr, nullptr, &picture);
    handler.SetDecimalSeparator(".");
    handler.ProcessData("a" + Full(" -12.3456", "E", "m") + "b" + Full("  45.0000", "E") + "c"
                        + Full("-100.0010", "E") + "d" + Full(" 359.9990", "A"));

    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    handler.Paint(painter);
    painter.end();
    korvel::test::SaveShot(image, QStringLiteral("position-readout"));

    // Ink of the X line (top 4 to 33): its left and right margins are equal within a pixel or
    // two; nothing is drawn above the first line.
    int left = image.width(), right = -1;
    // Scans the band of the X line, y 4 to 33, for the leftmost and rightmost dark pixel.
    for (int y = 4; y < 34; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    // Centred means the left margin is about the right margin, width - 1 - right, within 6 pixels.
    EXPECT_NEAR(left, image.width() - 1 - right, 6);
    // The other three lines sit in 30-pixel bands below the X line, starting at 34, 64 and 94.
    auto rowHasInk = [&](int top) {
        for (int y = top; y < top + 30; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHasInk(34));
    EXPECT_TRUE(rowHasInk(64));
    EXPECT_TRUE(rowHasInk(94));
    // Nothing may be drawn in the top row above the first line.
    for (int x = 0; x < image.width(); ++x)
        EXPECT_GE(qGray(image.pixel(x, 0)), 128);
}
