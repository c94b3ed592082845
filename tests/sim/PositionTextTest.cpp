/*
 * Checks PositionText, which writes the three-axis readout as a compact text of marked fields,
 * against Reader, a decoder built from the readout's rules. DisplayValue gives each axis's
 * nine-character field. Encode compares against what it sent before, so each call depends on
 * earlier ones, and Reset makes the next call send everything. Tests feed every encoder text into
 * one persistent Reader and compare its fields with DisplayValue.
 */
#include "sim/PositionText.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel::sim;

namespace {

// A reader of the position text written from the readout's rules: markers "a" to "d", each
// field up to the next marker; n <= 8 characters replace the last n of the value (reversed),
// 9 the whole value, 10 add the status, 11 (X only) the unit.
class Reader
{
public:
    void Read(const std::string &text)
    {
        static const std::string markers = "abcd";
        size_t position = 0;
        while (position < text.size()) {
            // A character other than a to d where a marker belongs stops reading; fields merged
            // before it stay.
            size_t axis = markers.find(text[position]);
            if (axis == std::string::npos)
                return; // malformed: the rest is abandoned
            // A field runs to the next marker letter or to the end of the text, so a field
            // character equal to a marker would cut it short.
            size_t end = text.find_first_of(markers, position + 1);
            if (end == std::string::npos)
                end = text.size();
            Merge(axis, text.substr(position + 1, end - position - 1));
            position = end;
        }
    }

    // These persist across Read calls: each field only patches what earlier texts left.
    std::string value[4];
    // Status stays zero until an axis receives a field of ten or more characters.
    char status[4] = {};
    std::string unit;

private:
    void Merge(size_t axis, const std::string &field)
    {
        size_t n = field.size();
        std::string reversed(field.rbegin(), field.rend());
        std::string &v = value[axis];
        if (n == 0)
            return;
        // Example: value "  100.000" and field "1" replace the last character, giving "  100.001";
        // a held value no longer than n is replaced by the reversed field.
        if (n <= 8) {
            v = v.size() > n ? v.substr(0, v.size() - n) + reversed : reversed;
        } else if (n == 9) {
            v = reversed;
        } else {
            // With ten or more characters, the first nine are the reversed value and the tenth is
            // the status; on X, an eleventh character of i or m picks the unit, and any other
            // gives a blank.
            std::string nine = field.substr(0, 9);
            v.assign(nine.rbegin(), nine.rend());
            status[axis] = field[9];
            if (axis == 0 && n == 11)
                unit = field[10] == 'i' ? "in" : field[10] == 'm' ? "mm" : " ";
        }
    }
};

} // namespace

TEST(PositionTextTest, DisplayValueIsNineCharacters)
{
    // Values are right-aligned in nine characters with the given decimals; -0.0001 rounds to zero
    // without a minus sign; a value that does not fit fills the field with asterisks.
    EXPECT_EQ(PositionText::DisplayValue(12.5, 3), "   12.500");
    EXPECT_EQ(PositionText::DisplayValue(-400, 3), " -400.000");
    EXPECT_EQ(PositionText::DisplayValue(-0.0001, 3), "    0.000");
    EXPECT_EQ(PositionText::DisplayValue(123456.0, 4), "*********");
}

TEST(PositionTextTest, FirstTextCarriesWholeFieldsWithStatusAndUnit)
{
    PositionText encoder;
    std::string text = encoder.Encode({1.5, -2.25, 300}, 'M', false);
    // X: nine reversed, status, unit; Y and Z: nine reversed and status
    EXPECT_EQ(text, "a005.1    Mmb052.2-   Mc000.003  M");
    Reader reader;
    reader.Read(text);
    EXPECT_EQ(reader.value[0], "    1.500");
    EXPECT_EQ(reader.value[1], "   -2.250");
    EXPECT_EQ(reader.value[2], "  300.000");
    EXPECT_EQ(reader.status[2], 'M');
    EXPECT_EQ(reader.unit, "mm");
}

TEST(PositionTextTest, OnlyChangedTrailingDigitsFollow)
{
    PositionText encoder;
    Reader reader;
    reader.Read(encoder.Encode({100, 200, 300}, 'M', false));
    // Only the last digit of X changes, so the text is marker a and that digit; encoding the same
    // position again gives an empty text.
    std::string text = encoder.Encode({100.001, 200, 300}, 'M', false);
    EXPECT_EQ(text, "a1"); // one digit changed, Y and Z left out
    reader.Read(text);
    EXPECT_EQ(reader.value[0], "  100.001");
    EXPECT_EQ(encoder.Encode({100.001, 200, 300}, 'M', false), "");
}

TEST(PositionTextTest, RoundTripsAlongAMove)
{
    PositionText encoder;
    Reader reader;
    // The status switches at step 40 and the unit switches to inches with four decimals at step
    // 50; all of it must come through the incremental texts.
    for (int step = 0; step <= 60; ++step) {
        double t = step / 60.0;
        std::array<double, 3> p = {-50 + 400 * t, 275 - 80 * t * t, -375 + 3.3 * step};
        char status = step < 40 ? 'M' : 'P';
        bool inches = step >= 50;
        reader.Read(encoder.Encode(p, status, inches));
        int decimals = inches ? 4 : 3;
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(step * 10 + axis);
            EXPECT_EQ(reader.value[axis], PositionText::DisplayValue(p[axis], decimals));
            EXPECT_EQ(reader.status[axis], status);
        }
        EXPECT_EQ(reader.unit, inches ? "in" : "mm");
    }
}

TEST(PositionTextTest, ResetSendsEverythingAgain)
{
    PositionText encoder;
    encoder.Encode({1, 2, 3}, 'P', true);
    encoder.Reset();
    std::string text = encoder.Encode({1, 2, 3}, 'P', true);
    // Three markers plus 11, 10 and 10 field characters: the full text of a first encoding.
    EXPECT_EQ(text.size(), 3u + 11 + 10 + 10);
}
