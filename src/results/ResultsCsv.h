#pragma once

#include "results/ResultsStore.h"
#include "results/Spc.h"

#include <optional>
#include <string>

namespace korvel::results {

// The shortest text that reads back as the same double ("" for none).
std::string ExactNumber(const std::optional<double> &value);

// A run as CSV (RFC 4180, CRLF): one record per characteristic with the run's header fields;
// numbers exact (ExactNumber), so that other programs recompute what this one computed.
std::string RunCsv(const RunDetail &run);
// The points of an SPC series as CSV: run, started, serial, value, moving range, rules broken.
std::string SeriesCsv(const std::vector<SeriesPoint> &points, const SpcFigures &figures);
// The figures as "name<TAB>value" lines (values exact, "" when not defined).
std::string SpcText(const SpcFigures &figures);

// The figures of a characteristic's series, its specification limits taken from the last run.
SpcFigures SpcOfSeries(const std::vector<SeriesPoint> &points);

} // namespace korvel::results
