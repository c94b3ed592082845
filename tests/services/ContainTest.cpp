// Contained keeps a failure from going further and leaves one line for it in the trace log.
#include "services/Contain.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korvel {
namespace {

// Each test writes to a trace log of its own; `marker` names the step on its lines.
class ContainTest : public ::testing::Test
{
protected:
    std::vector<std::string> NewLines() const { return m_trace.Lines(); }

    const std::string marker = "ContainTest.Step";

private:
    test::TraceCapture m_trace;
};

TEST_F(ContainTest, CompletedStepReturnsTrueAndWritesNothing)
{
    int runs = 0;
    EXPECT_TRUE(Contained(marker.c_str(), [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(NewLines().empty());
}

struct CaughtRow
{
    const char *name;
    void (*raise)();
    const char *expected; // what follows "<where>: " on the line
};

const CaughtRow kCaughtRows[] = {
    {"numbered", [] { throw NumberedError(457, "VBCollection.Add", "Key in use"); },
     "error 457 (VBCollection.Add): Key in use"},
    {"standard", [] { throw std::out_of_range("index 7 of 3"); }, "index 7 of 3"},
    {"anything", [] { throw 42; }, "an unknown error"},
};

TEST_F(ContainTest, EachKindOfFailureIsContainedAndTraced)
{
    for (const CaughtRow &row : kCaughtRows) {
        const std::string where = marker + "." + row.name;
        bool after = false;
        EXPECT_FALSE(Contained(where.c_str(), [&] {
            row.raise();
            after = true;
        })) << row.name;
        EXPECT_FALSE(after) << row.name;
    }
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), std::size(kCaughtRows));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], marker + "." + kCaughtRows[i].name + ": " + kCaughtRows[i].expected);
    }
}

TEST_F(ContainTest, ContainedNumberedLetsOtherFaultsThrough)
{
    EXPECT_FALSE(ContainedNumbered(
        marker.c_str(), [] { throw NumberedError(13, "Variant.ToInteger", "Type mismatch"); }));
    EXPECT_THROW(ContainedNumbered(marker.c_str(), [] { throw std::logic_error("a bug"); }),
                 std::logic_error);
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], marker + ": error 13 (Variant.ToInteger): Type mismatch");
}

} // namespace
} // namespace korvel
