// The command queue through its own interface: order, trimming, the end of the work, the drain
// guard and the busy rule.
#include "server/CommandQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using ::testing::ElementsAre;

// Take on an empty queue returns false and leaves its out-parameter as it was, so a caller's
// previous value survives. Push trims blanks at both ends only: the inner blank of "a b" and the
// letter case stay, so "SHOWTOP" and "showtop" remain two separate entries.
TEST(CommandQueueTest, CommandsComeOutOldestFirstWithTheirBlanksRemoved)
{
    CommandQueue queue;
    std::string command = "left alone";
    EXPECT_FALSE(queue.Take(command));
    EXPECT_EQ(command, "left alone");
    queue.Push("  SHOWTOP");
    queue.Push("EDIT /parts/a b/partinfo.ini  ");
    queue.Push("showtop");
    EXPECT_THAT(queue.Pending(), ElementsAre("SHOWTOP", "EDIT /parts/a b/partinfo.ini", "showtop"));
    ASSERT_TRUE(queue.Take(command));
    EXPECT_EQ(command, "SHOWTOP");
    ASSERT_TRUE(queue.Take(command));
    EXPECT_EQ(command, "EDIT /parts/a b/partinfo.ini");
    // One entry is still waiting here, and Clear drops it, so Empty holds and a further Take
    // fails.
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Take(command));
}

// HoldsTerminate reports any mention of the word, even inside a path. DropTerminate is narrower:
// it removes "TERMINATE" and "TERMINATE now", which start with the word, but keeps the EDIT whose
// path only contains it. The commands before and after the dropped entries keep their order.
TEST(CommandQueueTest, OnlyTheWordTerminateIsDroppedFromTheEndOfTheWork)
{
    CommandQueue queue;
    queue.Push("MEASURE");
    EXPECT_FALSE(queue.HoldsTerminate());
    queue.Push("EDIT /parts/TERMINATE/partinfo.ini");
    // Any mention counts as a waiting end: a Cancel is then not offered.
    EXPECT_TRUE(queue.HoldsTerminate());
    queue.Push("TERMINATE");
    queue.Push("PRINTREPORT");
    queue.Push("TERMINATE now");
    queue.DropTerminate();
    EXPECT_THAT(queue.Pending(),
                ElementsAre("MEASURE", "EDIT /parts/TERMINATE/partinfo.ini", "PRINTREPORT"));
}

// The drain guard is a single flag. BeginDrain succeeds only while no drain is marked, and
// EndDrain clears the mark, so the third BeginDrain succeeds again.
TEST(CommandQueueTest, ASecondDrainWaitsForTheFirst)
{
    CommandQueue queue;
    EXPECT_FALSE(queue.Draining());
    EXPECT_TRUE(queue.BeginDrain());
    EXPECT_FALSE(queue.BeginDrain()); // a tick that arrives while a command pumps events
    EXPECT_TRUE(queue.Draining());
    queue.EndDrain();
    EXPECT_TRUE(queue.BeginDrain());
}

struct RefusalRow
{
    const char *word;
    bool refusedWhileBusy;
};

// While idle, no word is refused. While busy, only the five rows marked true are refused, and the
// match is exact and case-sensitive, so "save" passes while "SAVE" does not.
TEST(CommandQueueTest, BusyRefusesTheListedWordsOnly)
{
    const RefusalRow rows[] = {
        {"SAVE", true},  {"TEACH", true},         {"NEW", true},          {"FORNEXT", true},
        {"TIP0", true},  {"PRINTREPORT", false},  {"SHOWTOP", false},     {"NOP", false},
        {"save", false}, {"INSTRUCTIONS", false}, {"RUNCOMPLETE", false},
    };
    CommandQueue queue;
    for (const RefusalRow &row : rows)
        EXPECT_FALSE(queue.Refuses(row.word)) << row.word << " refused while idle";
    queue.SetBusy(true);
    for (const RefusalRow &row : rows)
        EXPECT_EQ(queue.Refuses(row.word), row.refusedWhileBusy) << row.word;
    queue.SetBusy(false);
    EXPECT_FALSE(queue.Refuses("SAVE"));
}

// Busy is a counter, not a flag. DisablePosting and SetBusy(true) each add one (2). SetBusy(false)
// takes one off and leaves it busy at 1. EnablePosting brings it to 0. ResetBusy zeroes it even
// while a DisablePosting is still outstanding.
TEST(CommandQueueTest, BusyCountsEveryDisableAndEverySend)
{
    CommandQueue queue;
    queue.DisablePosting();
    queue.SetBusy(true);
    EXPECT_EQ(queue.BusyCount(), 2);
    queue.SetBusy(false);
    EXPECT_TRUE(queue.Busy());
    queue.EnablePosting();
    EXPECT_EQ(queue.BusyCount(), 0);
    EXPECT_FALSE(queue.PostingDisabled());
    queue.DisablePosting();
    queue.ResetBusy(); // a new agent
    EXPECT_FALSE(queue.Busy());
}

// TestUserTouch is true only while posting is disabled, and only on the first ask. ClearUserTouch
// re-arms it. An EnablePosting followed by DisablePosting starts a new task and also re-arms it.
TEST(CommandQueueTest, UserTouchIsOfferedOncePerTaskUntilCleared)
{
    CommandQueue queue;
    EXPECT_FALSE(queue.TestUserTouch()); // posting is enabled
    queue.DisablePosting();
    EXPECT_TRUE(queue.TestUserTouch());
    EXPECT_FALSE(queue.TestUserTouch());
    queue.ClearUserTouch(); // "SHOWTOP", "ABORTCMD", "ABORTPROGRAM"
    EXPECT_TRUE(queue.TestUserTouch());
    queue.EnablePosting();
    queue.DisablePosting();
    EXPECT_TRUE(queue.TestUserTouch()) << "the end of a task forgets the touch";
}

} // namespace
} // namespace korvel
