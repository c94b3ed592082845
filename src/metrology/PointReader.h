#pragma once

// The point files of `korvel fit`: one touch per line, "x,y,z" or "x,y,z,i,j,k" (probe centre
// and approach vector), blank lines and lines starting with '#' skipped, blanks around numbers
// allowed. A line that is anything else is error 5408 naming the line number.

#include "metrology/Geometry.h"

#include <istream>
#include <string_view>
#include <vector>

namespace korvel::metrology {

std::vector<Touch> ReadPoints(std::string_view text);
std::vector<Touch> ReadPoints(std::istream &in);

} // namespace korvel::metrology
