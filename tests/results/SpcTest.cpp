#include "results/Spc.h"

#include <gmock/gmock.h>

using namespace korvel::results;
using testing::ElementsAre;

// The figures of a small series worked out by hand: values 10, 12, 11, 13, 14.
TEST(Spc, FiguresOfASmallSeries)
{
    const SpcFigures f = ComputeSpc({10, 12, 11, 13, 14}, 9.0, 15.0);
    EXPECT_EQ(f.count, 5);
    EXPECT_DOUBLE_EQ(f.mean, 12);
    EXPECT_THAT(f.movingRanges, ElementsAre(2, 1, 2, 1));
    EXPECT_DOUBLE_EQ(f.movingRangeMean, 1.5);
    EXPECT_DOUBLE_EQ(f.sigmaWithin, 1.5 / 1.128);
    EXPECT_DOUBLE_EQ(f.sigmaOverall, std::sqrt(10.0 / 4.0)); // squares 4+0+1+1+4
    EXPECT_DOUBLE_EQ(f.upperControl, 12 + 4.5 / 1.128);
    EXPECT_DOUBLE_EQ(f.movingRangeUpperControl, 3.267 * 1.5);
    // Fewer than 20 runs: no capability yet, and how many more are needed.
    EXPECT_FALSE(f.cp);
    EXPECT_FALSE(f.ppk);
    EXPECT_EQ(f.RunsNeeded(), 15);
}

TEST(Spc, CapabilityFromTwentyRuns)
{
    std::vector<double> values;
    for (int i = 0; i < 20; ++i)
        values.push_back(i % 2 ? 10.1 : 9.9); // moving range 0.2, sigma within 0.2/1.128
    const SpcFigures two = ComputeSpc(values, 9.0, 11.5);
    EXPECT_EQ(two.RunsNeeded(), 0);
    const double within = 0.2 / 1.128;
    ASSERT_TRUE(two.cp && two.cpk && two.pp && two.ppk);
    EXPECT_NEAR(*two.cp, 2.5 / (6 * within), 1e-12);
    EXPECT_NEAR(*two.cpk, (10 - 9.0) / (3 * within), 1e-12); // the lower side is nearer
    const double overall = std::sqrt(20 * 0.01 / 19);
    EXPECT_NEAR(*two.pp, 2.5 / (6 * overall), 1e-12);
    EXPECT_NEAR(*two.ppk, 1.0 / (3 * overall), 1e-12);
    // One limit: no Cp, and Cpk from that side.
    const SpcFigures upperOnly = ComputeSpc(values, std::nullopt, 11.5);
    EXPECT_FALSE(upperOnly.cp);
    ASSERT_TRUE(upperOnly.cpk);
    EXPECT_NEAR(*upperOnly.cpk, 1.5 / (3 * within), 1e-12);
    // No spread at all: nothing to divide by, nothing shown.
    const SpcFigures flat = ComputeSpc(std::vector<double>(25, 3.0), 2.0, 4.0);
    EXPECT_FALSE(flat.cp);
    EXPECT_FALSE(flat.cpk);
    EXPECT_EQ(flat.RulePoints(), 0);
}

// Each rule on a series built for it. The centre line and sigma come from the series itself,
// so each series is long and quiet (alternating +-1: moving range 2, sigma 2/1.128 = 1.773)
// with the pattern at its end.
TEST(Spc, WesternElectricRules)
{
    struct Row
    {
        const char *name;
        std::vector<double> tail;
        std::vector<int> lastRules;
    };
    const double s = 2 / 1.128;
    const Row rows[] = {
        {"one beyond 3 sigma", {3.5 * s}, {1}},
        {"two of three beyond 2 sigma", {2.5 * s, 0.0, 2.5 * s}, {2}},
        {"four of five beyond 1 sigma", {1.5 * s, 1.5 * s, 0.0, 1.5 * s, 1.5 * s}, {3}},
        {"eight on one side", {0.5, 0.6, 0.5, 0.6, 0.5, 0.6, 0.5, 0.6}, {4}},
        {"quiet", {1.0}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> values;
        for (int i = 0; i < 200; ++i)
            values.push_back(i % 2 ? 1.0 : -1.0);
        values.insert(values.end(), row.tail.begin(), row.tail.end());
        const SpcFigures f = ComputeSpc(values, std::nullopt, std::nullopt);
        EXPECT_EQ(f.rules.back(), row.lastRules);
        // The quiet part breaks nothing.
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(f.rules[i].empty()) << i;
    }
}
