#pragma once

// The numbered errors of the measuring chain. Every bad input and every fit that cannot give an
// honest answer raises one of these through NumberedError (source "Metrology"); no function of
// this library returns NaN or infinity in a result.
//
// Keep MetrologyError and the text table in MetrologyError.cpp in the same order (grep ORDER ME).

#include "automation/NumberedError.h"

#include <cstdint>
#include <string>

namespace korvel::metrology {

// ORDER ME
enum class MetrologyError : int32_t {
    TooFewPoints = 5400, // fewer points than the feature needs
    NotFinite = 5401, // a coordinate or parameter is NaN or infinite
    CoincidentPoints = 5402, // the points do not spread (all at one place)
    CollinearPoints = 5403, // the points lie on a line where a surface is needed
    ShortArc = 5404, // the points cover too short an arc to give a radius honestly
    NoConvergence = 5405, // the iterative fit or zone did not converge
    Degenerate = 5406, // the geometry has no unique answer (parallel lines meeting, zero vector)
    BadArgument = 5407, // a parameter out of its range (negative radius, bad tolerance)
    BadFile = 5408, // a point file that cannot be read (the line number in the text)
    UnknownKind = 5409, // a feature kind the fits do not know
    CoplanarPoints = 5410, // the points lie in a plane where a solid feature is needed
};

// The operator's text of an error without detail.
const char *MetrologyErrorText(MetrologyError error);

// The NumberedError for error, its text followed by ": " and detail when detail is not empty.
NumberedError MakeError(MetrologyError error, const std::string &detail = {});

// Throws MakeError(error, detail).
[[noreturn]] void Raise(MetrologyError error, const std::string &detail = {});

} // namespace korvel::metrology
