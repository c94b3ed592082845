/*
 * Computes individuals-chart statistics for one characteristic's series of values. ComputeSpc
 * fills an SpcFigures in this order: mean, moving ranges and their mean, the within and overall
 * sigmas, the control limits, the rule marks, and then the capability figures. MarkRules depends
 * on the mean and sigmaWithin that ComputeSpc has already stored, because it measures every value
 * in those units. RulePoints works later on the finished rules vector.
 */
#include "results/Spc.h"

#include <algorithm>
#include <cmath>

namespace korvel::results {

int SpcFigures::RulePoints() const
{
    // Counts points, not broken rules: a point that breaks rules 1 and 4 adds one.
    return int(std::count_if(rules.begin(), rules.end(),
                             [](const std::vector<int> &broken) { return !broken.empty(); }));
}

namespace {

// Western Electric rules on the individuals: zone limits in sigmas from the mean.
void MarkRules(SpcFigures &f)
{
    const size_t n = f.values.size();
    // One entry per value, so rules always lines up with values even when no sigma is available
    // and nothing gets marked.
    f.rules.assign(n, {});
    // With no spread, for example all values equal, the z-scores would divide by zero, so every
    // point stays unmarked.
    if (n == 0 || !(f.sigmaWithin > 0))
        return;
    std::vector<double> z(n);
    for (size_t i = 0; i < n; ++i)
        z[i] = (f.values[i] - f.mean) / f.sigmaWithin;
    // side: +1 above, -1 below; "beyond k" means strictly past k sigma on that side.
    const auto beyond = [&](size_t i, double k, int side) {
        return side * z[i] > k;
    };
    const auto windowCount = [&](size_t i, size_t width, double k, int side) {
        int count = 0;
        // The window ends at i and holds width points. The i >= width-1 checks at the call sites
        // keep i + 1 - width from wrapping below zero.
        for (size_t j = i + 1 - width; j <= i; ++j)
            count += beyond(j, k, side) ? 1 : 0;
        return count;
    };
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> &broken = f.rules[i];
        if (std::fabs(z[i]) > 3)
            broken.push_back(1);
        for (int side : {1, -1}) {
            // Rules 2 and 3 only mark a point that is itself beyond the limit. The find stops a
            // point from being marked twice when both sides are checked.
            if (i >= 2 && beyond(i, 2, side) && windowCount(i, 3, 2, side) >= 2
                && std::find(broken.begin(), broken.end(), 2) == broken.end())
                broken.push_back(2);
            if (i >= 4 && beyond(i, 1, side) && windowCount(i, 5, 1, side) >= 4
                && std::find(broken.begin(), broken.end(), 3) == broken.end())
                broken.push_back(3);
            // k = 0 means strictly above or below the mean, so a value exactly at the mean breaks
            // the run. Eight points cannot lie on both sides at once, so rule 4 is added at most
            // once.
            if (i >= 7 && windowCount(i, 8, 0, side) == 8)
                broken.push_back(4);
        }
        std::sort(broken.begin(), broken.end());
    }
}

} // namespace

SpcFigures ComputeSpc(const std::vector<double> &values, std::optional<double> lowerSpec,
                      std::optional<double> upperSpec)
{
    SpcFigures f;
    f.values = values;
    f.count = int(values.size());
    f.lowerSpec = lowerSpec;
    f.upperSpec = upperSpec;
    if (values.empty())
        return f;
    // Summed as offsets from the first value: a series of equal values has exactly that mean
    // and no spread, not a rounding residue.
    double offsets = 0;
    for (double v : values)
        offsets += v - values[0];
    // For example, three values of 0.1 give offsets of 0, so the mean is exactly 0.1.
    f.mean = values[0] + offsets / f.count;
    for (size_t i = 1; i < values.size(); ++i)
        f.movingRanges.push_back(std::fabs(values[i] - values[i - 1]));
    if (!f.movingRanges.empty()) {
        double rangeSum = 0;
        for (double r : f.movingRanges)
            rangeSum += r;
        f.movingRangeMean = rangeSum / double(f.movingRanges.size());
    }
    // For example, values 10, 10.4 and 10.1 give ranges 0.4 and 0.3, a mean range of 0.35 and
    // sigmaWithin 0.35 / 1.128 ≈ 0.310. A single value leaves both at 0.
    f.sigmaWithin = f.movingRangeMean / SpcFigures::kD2;
    if (f.count > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - f.mean) * (v - f.mean);
        f.sigmaOverall = std::sqrt(squares / (f.count - 1));
    }
    f.upperControl = f.mean + 3 * f.sigmaWithin;
    f.lowerControl = f.mean - 3 * f.sigmaWithin;
    f.movingRangeUpperControl = SpcFigures::kD4 * f.movingRangeMean;
    MarkRules(f);

    // Below the threshold cp, cpk, pp and ppk stay nullopt.
    if (f.count >= SpcFigures::kRunsForCapability) {
        const auto capability
            = [&](double sigma, std::optional<double> &c, std::optional<double> &ck) {
                  // A zero sigma leaves this pair nullopt rather than infinite.
                  if (!(sigma > 0))
                      return;
                  if (lowerSpec && upperSpec)
                      c = (*upperSpec - *lowerSpec) / (6 * sigma);
                  std::optional<double> upper, lower;
                  if (upperSpec)
                      upper = (*upperSpec - f.mean) / (3 * sigma);
                  if (lowerSpec)
                      lower = (f.mean - *lowerSpec) / (3 * sigma);
                  // With limits 9 and 11, a mean of 10.2 and a sigma of 0.2, c = 2 / 1.2 ≈ 1.67,
                  // upper = 0.8 / 0.6 ≈ 1.33 and lower = 1.2 / 0.6 = 2.0, so ck = 1.33. With only
                  // one limit, ck is that side alone and c stays empty.
                  if (upper && lower)
                      ck = std::min(*upper, *lower);
                  else if (upper)
                      ck = upper;
                  else if (lower)
                      ck = lower;
              };
        capability(f.sigmaWithin, f.cp, f.cpk);
        capability(f.sigmaOverall, f.pp, f.ppk);
    }
    return f;
}

} // namespace korvel::results
