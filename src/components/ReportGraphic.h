#pragma once

#include "components/ReportResultLine.h"

#include <string>
#include <vector>

namespace korvel {

// The deviation chart of a feature as an SVG picture: one row per toleranced characteristic,
// its tolerance band from lower to upper tolerance around the nominal, and a marker at the
// deviation, green in tolerance and red out of it. "" when no characteristic has a tolerance.
std::string DeviationChartSvg(const std::string &feature,
                              const std::vector<ReportCharacteristic> &results);

} // namespace korvel
