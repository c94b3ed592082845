#pragma once

#include <string>

namespace korvel {

struct CadDrawing;

// The drawing in the display's own text format, SMD version 1: every feature with the
// parameters it was drawn from and the curves shown for it. CadExportSmd.md describes it.
std::string FormatSmd(const CadDrawing &drawing);

// A text as an SMD string: in double quotes, a double quote doubled, control characters as
// blanks.
std::string SmdQuote(const std::string &text);

} // namespace korvel
