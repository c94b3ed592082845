#pragma once

#include "results/ResultsStore.h"

#include <optional>
#include <string>
#include <vector>

namespace korvel::results {

// A run as a QIF 3.0 document (QIFDocument with Features, Characteristics and Results) that
// validates against the QIF 3.0 schemas. Each feature is a point feature at the nominal X, Y,
// Z of its characteristics (the origin without them); each characteristic is a user-defined
// linear characteristic with its nominal, its signed tolerances (not as limits) and its
// measured value and status. The run's header (program, machine, outcome, database labels)
// travels as attributes of the measurement results; the serial number as the actual
// component's; the run's uid as the results instance's QPId.
std::string QifResultsDocument(const RunDetail &run);

// A run read from a QIF document, as the writes that store it (source "qif").
struct QifRun
{
    ResultsOp begin;
    std::vector<ResultsOp> features;
    ResultsOp end;
};

// Every MeasurementResults of a QIF 3.0 document as a run; nullopt (with the reason in error)
// when the file cannot be read or is not a QIF document. Characteristics of any kind are read
// by their item's name, the feature item they refer to, their nominal's target value, their
// definition's tolerance (offsets, limits or a tolerance value) and their measured value and
// status. No network access, no external entities.
std::optional<std::vector<QifRun>> ReadQifResults(const std::string &file, std::string &error);

} // namespace korvel::results
