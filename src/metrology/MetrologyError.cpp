/*
 * Maps error codes to operator texts and builds the thrown errors. Texts are found by offset from
 * TooFewPoints, so kTexts must follow the enum order; MakeError appends the detail and Raise
 * throws the result.
 */
#include "metrology/MetrologyError.h"

#include <array>

namespace korvel::metrology {

namespace {

// ORDER ME
constexpr std::array<const char *, 11> kTexts = {
    "Too few points for this feature",
    "A point or value is not a finite number",
    "The points coincide; they do not span the feature",
    "The points lie on a line; touch the surface at points spread over it",
    "The points cover too short an arc to give the radius; spread them around the feature",
    "The fit did not converge; check the points and the feature type",
    "The features give no unique result (parallel or coincident)",
    "A parameter is out of range",
    "The point file cannot be read",
    "Unknown feature type",
    "The points lie in one plane; touch the feature at more than one height",
};

} // namespace

const char *MetrologyErrorText(MetrologyError error)
{
    // ShortArc gives 5404 - 5400 = 4, the fifth text; any code outside 5400 .. 5410 falls to the
    // generic text.
    const auto index
        = static_cast<int32_t>(error) - static_cast<int32_t>(MetrologyError::TooFewPoints);
    if (index < 0 || index >= static_cast<int32_t>(kTexts.size()))
        return "Measuring error";
    return kTexts[static_cast<std::size_t>(index)];
}

NumberedError MakeError(MetrologyError error, const std::string &detail)
{
    std::string text = MetrologyErrorText(error);
    // An empty detail leaves the text alone, with no trailing ": ".
    if (!detail.empty())
        text += ": " + detail;
    return NumberedError(static_cast<int32_t>(error), "Metrology", text);
}

void Raise(MetrologyError error, const std::string &detail)
{
    throw MakeError(error, detail);
}

} // namespace korvel::metrology
