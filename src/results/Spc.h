#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::results {

// The statistics of one characteristic over runs: an individuals chart with its moving range
// (AIAG SPC manual, 2nd ed., chapter II: X/MR chart), the Western Electric rules (Western
// Electric Statistical Quality Control Handbook, 1956) and capability (Cp, Cpk from the
// within-run sigma MRbar/d2; Pp, Ppk from the overall sample sigma).
struct SpcFigures
{
    static constexpr int kRunsForCapability = 20;
    static constexpr double kD2 = 1.128; // d2 for moving ranges of two
    static constexpr double kD4 = 3.267; // D4 for moving ranges of two

    std::vector<double> values; // oldest first
    std::vector<double> movingRanges; // |x[i] - x[i-1]|, one fewer than values
    int count = 0;
    double mean = 0;
    double movingRangeMean = 0;
    double sigmaWithin = 0; // movingRangeMean / d2
    double sigmaOverall = 0; // sample standard deviation (n - 1)
    double upperControl = 0, lowerControl = 0; // mean +- 3 sigmaWithin
    double movingRangeUpperControl = 0; // D4 * movingRangeMean (its lower limit is 0)
    std::optional<double> lowerSpec, upperSpec; // nominal + signed tolerances of the last run
    std::optional<double> cp, cpk, pp, ppk; // only with kRunsForCapability values or more
    // For each value the Western Electric rules (1 to 4) it breaks; empty when none:
    // 1 beyond 3 sigma; 2 two of three beyond 2 sigma on one side; 3 four of five beyond
    // 1 sigma on one side; 4 eight in a row on one side of the mean. A point is marked for
    // rules 2 and 3 when it is itself one of the points beyond.
    std::vector<std::vector<int>> rules;

    // Runs still needed before the capability figures are shown (0 when they are).
    int RunsNeeded() const { return count >= kRunsForCapability ? 0 : kRunsForCapability - count; }
    // Points that break at least one rule.
    int RulePoints() const;
};

// The figures of values (oldest first) against optional specification limits.
SpcFigures ComputeSpc(const std::vector<double> &values, std::optional<double> lowerSpec,
                      std::optional<double> upperSpec);

} // namespace korvel::results
