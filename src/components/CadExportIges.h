#pragma once

#include <string>

namespace korvel {

struct CadDrawing;

// The drawing as an IGES 5.3 file (fixed 80-column ASCII, millimetres): lines (110), points
// (116), circles and arcs (100) and ellipses (104) in their own planes through a transformation
// matrix (124); the curves of each feature gathered in a group (402 form 7) named by the
// feature's label (406 form 15).
std::string FormatIges(const CadDrawing &drawing, const std::string &fileName);

// A text as an IGES Hollerith constant ("5HHELLO"); characters outside printable ASCII become
// "?" so that the count stays right.
std::string IgesHollerith(const std::string &text);

} // namespace korvel
