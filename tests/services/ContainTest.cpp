// Contained keeps a failure from going further and leaves one line for it in the trace log.
#include "services/Contain.h"
#include "services/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvel {
namespace {

// The lines the trace log gained since the fixture began that contain `marker` (other test
// processes may write to the same log meanwhile).
class ContainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ifstream in(TraceFile(), std::ios::binary | std::ios::ate);
        m_start = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        static std::atomic<int> counter {0};
        marker = "ContainTest#" + std::to_string(::getpid()) + "." + std::to_string(++counter);
    }

    std::vector<std::string> NewLines() const
    {
        std::ifstream in(TraceFile(), std::ios::binary);
        in.seekg(m_start);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(marker) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    std::string marker;

private:
    std::streamoff m_start = 0;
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
        const std::string start
            = marker + "." + kCaughtRows[i].name + ": " + kCaughtRows[i].expected + "    ";
        EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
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
    EXPECT_EQ(lines[0].rfind(marker + ": error 13 (Variant.ToInteger): Type mismatch", 0), 0u);
}

} // namespace
} // namespace korvel
