// The dispatcher's table through its own interface.
#include "server/CommandDispatcher.h"

#include "automation/NumberedError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using ::testing::ElementsAre;
using Outcome = CommandDispatcher::Outcome;

class CommandDispatcherTest : public ::testing::Test
{
protected:
    void Record(const std::string &word, bool restartCheck = false)
    {
        table.Add(
            word,
            [this, word](const std::string &argument) { calls.push_back(word + "|" + argument); },
            restartCheck);
    }

    CommandDispatcher table;
    std::vector<std::string> calls;
};

TEST_F(CommandDispatcherTest, WordsCompareExactlyAndUnknownWordsDoNothing)
{
    Record("EDIT");
    Record("DEBUGSTEP", true);
    EXPECT_EQ(table.Dispatch("EDIT", "/parts/a b/partinfo.ini"), Outcome::Done);
    EXPECT_EQ(table.Dispatch("DEBUGSTEP", ""), Outcome::RestartCheck);
    EXPECT_EQ(table.Dispatch("edit", "x"), Outcome::Unknown);
    EXPECT_EQ(table.Dispatch("NOP", ""), Outcome::Unknown);
    EXPECT_EQ(table.Dispatch("", ""), Outcome::Unknown);
    EXPECT_THAT(calls, ElementsAre("EDIT|/parts/a b/partinfo.ini", "DEBUGSTEP|"));
    EXPECT_TRUE(table.Knows("EDIT"));
    EXPECT_FALSE(table.Knows("Edit"));
}

TEST_F(CommandDispatcherTest, ALaterRowReplacesTheEarlierOne)
{
    Record("TQB", true);
    table.Add("TQB", [this](const std::string &) { calls.push_back("replaced"); });
    EXPECT_EQ(table.Dispatch("TQB", "GT"), Outcome::Done);
    EXPECT_THAT(calls, ElementsAre("replaced"));
}

TEST_F(CommandDispatcherTest, AFailingHandlerReportsToTheCaller)
{
    table.Add("SAVE", [](const std::string &) {
        throw NumberedError(kGeneralError, "Test.Save", "disk full");
    });
    EXPECT_THROW(table.Dispatch("SAVE", ""), NumberedError);
}

TEST_F(CommandDispatcherTest, AHandlerMayAddRowsWhileItRuns)
{
    table.Add("FIRST", [this](const std::string &) {
        for (int i = 0; i < 100; ++i)
            Record("ADDED" + std::to_string(i));
        calls.push_back("first done");
    });
    EXPECT_EQ(table.Dispatch("FIRST", ""), Outcome::Done);
    EXPECT_EQ(table.Dispatch("ADDED99", "z"), Outcome::Done);
    EXPECT_THAT(calls, ElementsAre("first done", "ADDED99|z"));
}

} // namespace
} // namespace korvel
