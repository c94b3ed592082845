/*
 * Builds the deviation chart of one feature as SVG text. Only characteristics with a tolerance get
 * a row. Each row has its label, a grey bar, a green band from lower to upper tolerance, a black
 * line at the nominal, a marker at the deviation and the deviation text. The layout constants fix
 * the pixel geometry. Escape makes names fit for XML text, and Number writes every coordinate.
 * Each row is scaled on its own, so the rows share no common axis.
 */
#include "components/ReportGraphic.h"

#include "automation/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvel {

namespace {

// Bar geometry: kBarLeft = 190 and kBarRight = 720 - 90 - 10 = 620. The bar is therefore 430 px
// wide, and the nominal sits at its middle, 405.
constexpr int kWidth = 720;
constexpr int kRowHeight = 26;
constexpr int kTitleHeight = 24;
constexpr int kLabelWidth = 180;
constexpr int kValueWidth = 90;
constexpr int kBarLeft = kLabelWidth + 10;
constexpr int kBarRight = kWidth - kValueWidth - 10;

// Replaces the four XML-special characters with entities. Bytes below 0x20, including tab and
// newline, become a blank. Bytes from 0x80 upward pass through unchanged, so UTF-8 text keeps its
// characters.
std::string Escape(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            // Control characters have no place in XML text.
            escaped += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return escaped;
}

// Every coordinate is written with one decimal, so 405 becomes "405.0" and 17 becomes "17.0".
std::string Number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

} // namespace

std::string DeviationChartSvg(const std::string &feature,
                              const std::vector<ReportCharacteristic> &results)
{
    // Characteristics without a tolerance are left out. An input with none of them gives no rows,
    // and the function then returns "" rather than an empty picture.
    std::vector<const ReportCharacteristic *> rows;
    for (const auto &result : results)
        if (result.toleranced)
            rows.push_back(&result);
    if (rows.empty())
        return {};

    // A title strip, one row per characteristic and a small bottom margin: three rows give 24 + 3
    // * 26 + 6 = 108 px.
    const int height = kTitleHeight + int(rows.size()) * kRowHeight + 6;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + std::to_string(kWidth) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 "
        + std::to_string(kWidth) + " " + std::to_string(height)
        + "\" font-family=\"monospace\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"4\" y=\"17\" font-weight=\"bold\">" + Escape(feature) + "</text>\n";

    int y = kTitleHeight;
    for (const ReportCharacteristic *row : rows) {
        const auto lower = ParseFixedNumber(row->lower);
        const auto upper = ParseFixedNumber(row->upper);
        const double deviation = row->Deviation();
        // Each row on its own scale: the band and the deviation fit with room to spare.
        double reach = std::max(
            {std::fabs(lower.value_or(0)), std::fabs(upper.value_or(0)), std::fabs(deviation)});
        // When both tolerances are missing or zero and the deviation is zero, the reach is 0,
        // which would make the scale divide by zero. A reach of 1 is used instead.
        if (reach <= 0)
            reach = 1;
        // Example: lower -0.1, upper 0.1 and deviation 0.15 give a reach of 0.15 * 1.25 = 0.1875.
        // The scale is then 215 / 0.1875 ≈ 1146.7 px per unit. The marker lands at 405 + 172 =
        // 577, and the upper tolerance at about 519.7.
        reach *= 1.25;
        const double middle = (kBarLeft + kBarRight) / 2.0;
        const double scale = (kBarRight - kBarLeft) / 2.0 / reach;
        const auto at = [&](double value) {
            return middle + value * scale;
        };
        // A missing tolerance leaves that side of the band open, up to the end of the bar.
        const double bandLeft = lower ? at(*lower) : kBarLeft;
        const double bandRight = upper ? at(*upper) : kBarRight;
        const double top = y + 5, barHeight = kRowHeight - 10;

        svg += "<text x=\"4\" y=\"" + Number(y + 17) + "\">" + Escape(row->name.substr(0, 22))
            + "</text>\n";
        svg += "<rect x=\"" + Number(kBarLeft) + "\" y=\"" + Number(top) + "\" width=\""
            + Number(kBarRight - kBarLeft) + "\" height=\"" + Number(barHeight)
            + "\" fill=\"#f4f4f4\" stroke=\"#999999\"/>\n";
        // min and fabs keep the width positive even when the lower tolerance lies to the right of
        // the upper one.
        svg += "<rect x=\"" + Number(std::min(bandLeft, bandRight)) + "\" y=\"" + Number(top)
            + "\" width=\"" + Number(std::fabs(bandRight - bandLeft)) + "\" height=\""
            + Number(barHeight) + "\" fill=\"#cce8cc\"/>\n";
        svg += "<line x1=\"" + Number(middle) + "\" y1=\"" + Number(top - 2) + "\" x2=\""
            + Number(middle) + "\" y2=\"" + Number(top + barHeight + 2) + "\" stroke=\"black\"/>\n";
        // The marker and the deviation text share one colour: red when the characteristic is out
        // of tolerance, green otherwise.
        const char *colour = row->outOfTolerance ? "#d00000" : "#008000";
        svg += "<circle cx=\"" + Number(at(deviation)) + "\" cy=\"" + Number(top + barHeight / 2)
            + "\" r=\"5\" fill=\"" + colour + "\"/>\n";
        svg += "<text x=\"" + Number(kWidth - 4) + "\" y=\"" + Number(y + 17)
            + "\" text-anchor=\"end\" fill=\"" + colour + "\">" + Escape(row->DeviationText())
            + "</text>\n";
        y += kRowHeight;
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace korvel
