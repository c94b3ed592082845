/*
 * Tests VBBatch, the queue of controller commands. AddCommand splits a text at semicolons into
 * pending commands. QueueCommand runs each command through a block state machine that turns the
 * BB, BQ, EQ and EB markers into S1 or S0 switches or "~E" error lines. SendCommands moves
 * everything pending into one batch on the agent. Other tests cover counting block-name characters
 * in UTF-8, the wait added after taught moves, the format of error codes, and what ResetBlocks
 * keeps.
 */
#include "language/VBBatch.h"
#include "MachineTestSupport.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

struct SplitCase
{
    // Label of the row in test names. PrintTo prints the text instead.
    const char *name;
    const char *text;
    // Expected Pending() after one AddCommand, in order.
    std::vector<std::string> queued;
};

void PrintTo(const SplitCase &row, std::ostream *out)
{
    *out << row.text;
}

class AddCommandSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(AddCommandSplit, Queues)
{
    VBBatch batch;
    // The false flag marks the command as not taught. As TaughtMove shows, this flag decides
    // whether a wait is added later.
    batch.AddCommand(GetParam().text, false);
    EXPECT_EQ(batch.Pending(), GetParam().queued);
}

// Pieces that are empty or only blanks are dropped. Other pieces keep their blanks and case. Text
// between "@" marks protects its semicolons: in "PM @A;B@;SD 50", the split falls only at the
// semicolon after the closing "@".
INSTANTIATE_TEST_SUITE_P(
    VBBatch, AddCommandSplit,
    ::testing::Values(
        SplitCase {"Single", "SD 50", {"SD 50"}},
        SplitCase {"TwoCommands", "SD 50;AM 1,2,3", {"SD 50", "AM 1,2,3"}},
        SplitCase {"SemicolonInsideText", "PM @A;B@;SD 50", {"PM @A;B@", "SD 50"}},
        SplitCase {"Empty", "", {}}, SplitCase {"OnlySeparators", ";;", {}},
        SplitCase {"EmptyPiecesBetween", ";SD 1;;SD 2;", {"SD 1", "SD 2"}},
        SplitCase {"BlanksOnlyPiece", "SD 1;   ;SD 2", {"SD 1", "SD 2"}},
        // Without a closing "@" the rest is one command.
        SplitCase {"UnclosedText", "PM @A;B;C", {"PM @A;B;C"}},
        // A text without ";" after it ends the splitting.
        SplitCase {"TextAtTheEnd", "SD 1;PM @A;B@", {"SD 1", "PM @A;B@"}},
        // Only the first "@" pair before each ";" counts: the second pair is not protected,
        // and the lone "@" of the rest, without a partner, keeps the rest whole.
        SplitCase {"OnlyFirstPair", "PM @A@ @B;C@;SD 1", {"PM @A@ @B", "C@;SD 1"}},
        SplitCase {"AtAfterSemicolonIgnored", "SD 1;PM @x@", {"SD 1", "PM @x@"}},
        SplitCase {"BlanksKept", " SD 1 ; AM 2", {" SD 1 ", " AM 2"}},
        SplitCase {"LowerCaseKept", "sd 5;pm @Load part@", {"sd 5", "pm @Load part@"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Every command in order through QueueCommand; the pending list afterwards.
struct BlockCase
{
    const char *name;
    // Names given to EnableBlock before the commands. Such blocks run suppressed, and their names
    // match without regard to case.
    std::vector<std::string> skipBlocks;
    std::vector<std::string> commands;
    // Expected Pending() after all commands.
    std::vector<std::string> queued;
};

void PrintTo(const BlockCase &row, std::ostream *out)
{
    *out << row.name;
}

class BlockStateMachine : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(BlockStateMachine, Queues)
{
    VBBatch batch;
    for (const auto &name : GetParam().skipBlocks)
        batch.EnableBlock(name);
    // Each command goes through QueueCommand on its own, so nothing is split here. The block state
    // carries from one command to the next.
    for (const auto &command : GetParam().commands)
        batch.QueueCommand(command, false);
    EXPECT_EQ(batch.Pending(), GetParam().queued);
}

// In a block that is not enabled, BB and EB queue nothing and S0 respectively, and BQ and EQ give
// S1 and S0. In an enabled block the switches invert: BB gives S1, BQ gives S0 and EQ gives S1.
// The rows tie each code to its case. -14 is BB while a block is open. -15 is EB or BQ with no
// block. -16 is a second BQ. -17 is EQ without a BQ. -21 is a name that is missing, blank or
// longer than ten characters, or a marker with an argument.
INSTANTIATE_TEST_SUITE_P(
    VBBatch, BlockStateMachine,
    ::testing::Values(
        BlockCase {"BlockRuns",
                   {},
                   {"BB REPEAT", "AM 1", "BQ", "AM 2", "EQ", "EB"},
                   {"AM 1", "S1", "AM 2", "S0", "S0"}},
        BlockCase {"BlockSuppressed",
                   {"REPEAT"},
                   {"BB REPEAT", "AM 1", "BQ", "AM 2", "EQ", "EB"},
                   {"S1", "AM 1", "S0", "AM 2", "S1", "S0"}},
        BlockCase {"NamesIgnoreCase", {"repeat"}, {"bb Repeat", "EB"}, {"S1", "S0"}},
        BlockCase {"OtherBlockNotSuppressed", {"REPEAT"}, {"BB FIRST", "EB"}, {"S0"}},
        BlockCase {"TailTrimmed", {"REPEAT"}, {"BB   repeat  ", "EB"}, {"S1", "S0"}},
        BlockCase {"LongWords", {}, {"BB B", "BEGSSEQ", "ENDSSEQ", "ENDBLK"}, {"S1", "S0", "S0"}},
        BlockCase {"StartWithoutName", {}, {"BB"}, {"~E -21,BB"}},
        BlockCase {"StartWithBlankName", {}, {"BB   "}, {"~E -21,BB   "}},
        BlockCase {"NameOfTenCharacters", {}, {"BB ABCDEFGHIJ"}, {}},
        BlockCase {"NameOfElevenCharacters", {}, {"BB Abcdefghijk"}, {"~E -21,BB Abcdefghijk"}},
        // Names are counted in characters: six umlauts are 12 bytes of UTF-8.
        BlockCase {"NameWithUmlauts", {}, {"BB ÄÖÜäöü", "AM 1", "EB"}, {"AM 1", "S0"}},
        BlockCase {"TenCharactersWithUmlauts", {}, {"BB ÄÖÜäöüßÄÖÜ"}, {}},
        BlockCase {
            "ElevenCharactersWithUmlauts", {}, {"BB ÄÖÜäöüßÄÖÜx"}, {"~E -21,BB ÄÖÜäöüßÄÖÜx"}},
        BlockCase {"UmlautNameSuppressed",
                   {"Prüfung"},
                   {"BB Prüfung", "AM 1", "EB"},
                   {"S1", "AM 1", "S0"}},
        BlockCase {"StartWhileOpen", {}, {"BB A", "BB B"}, {"~E -14,BB B"}},
        BlockCase {"EndWithoutBlock", {}, {"EB"}, {"~E -15,EB"}},
        BlockCase {"SkipWithoutBlock", {}, {"BQ"}, {"~E -15,BQ"}},
        BlockCase {"SkipTwice", {}, {"BB A", "BQ", "bq"}, {"S1", "~E -16,bq"}},
        BlockCase {"SkipEndWithoutSkip", {}, {"BB A", "EQ"}, {"~E -17,EQ"}},
        BlockCase {"SkipEndWithoutBlock", {}, {"EQ"}, {"~E -17,EQ"}},
        BlockCase {"MarkerWithArgument",
                   {},
                   {"BB A", "BQ 1", "EQ x", "EB now"},
                   {"~E -21,BQ 1", "~E -21,EQ x", "~E -21,EB now"}},
        // An error leaves the state as it was: the block is still open afterwards.
        BlockCase {"ErrorKeepsState",
                   {},
                   {"BB A", "BB B", "EB", "EB"},
                   {"~E -14,BB B", "S0", "~E -15,EB"}},
        // A block end does not check for an open skip section; the next start resets it.
        BlockCase {"EndClosesOpenSkip", {}, {"BB A", "BQ", "EB", "BB C", "BQ"}, {"S1", "S0", "S1"}},
        BlockCase {"OtherCommandsUnchanged",
                   {},
                   {"pm @Hello World@", "bbx 1", "  "},
                   {"pm @Hello World@", "bbx 1"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Counts UTF-8 characters, not bytes. "Größen" is 8 bytes but 6 characters, and "€1" is 4 bytes
// but 2 characters.
TEST(VBBatch, CharacterCountOfUtf8Text)
{
    EXPECT_EQ(CharacterCount(""), 0u);
    EXPECT_EQ(CharacterCount("REPEAT"), 6u);
    EXPECT_EQ(CharacterCount("Größen"), 6u);
    EXPECT_EQ(CharacterCount("€1"), 2u);
    EXPECT_EQ(CharacterCount("\xF0\x9F\x94\xA7"), 1u); // one character of four bytes
}

// With nothing pending, no batch is sent. Otherwise every pending command goes into a single batch
// and the queue empties.
TEST(VBBatch, SendMovesThePendingCommandsIntoOneBatch)
{
    RecordingAgent agent;
    VBBatch batch;
    batch.SendCommands(agent);
    EXPECT_TRUE(agent.batches.empty()) << "nothing pending, nothing sent";
    batch.AddCommand("SD 1;AM 1,2,3", false);
    batch.SendCommands(agent);
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1", "AM 1,2,3"}}));
    EXPECT_TRUE(batch.Pending().empty());
}

// A taught command that is not a move, or a move that is not taught, sets no flag. Once the taught
// "am 1,2,3" is sent, MovePending is true, even in lower case. From then on each batch of one
// command gets "WM XI0" appended, while the batch of two commands gets none.
TEST(VBBatch, TaughtMoveGetsAWaitOnLoneBatchesFromThenOn)
{
    RecordingAgent agent;
    VBBatch batch;
    batch.QueueCommand("SD 1", true);
    batch.SendCommands(agent);
    batch.QueueCommand("AM 1,2,3", false);
    batch.SendCommands(agent);
    EXPECT_FALSE(batch.MovePending()) << "moves count only while teaching";
    batch.QueueCommand("am 1,2,3", true);
    batch.SendCommands(agent);
    EXPECT_TRUE(batch.MovePending());
    batch.QueueCommand("SD 2", true);
    batch.SendCommands(agent);
    batch.QueueCommand("SD 3", true);
    batch.QueueCommand("AM 4,5,6", true);
    batch.SendCommands(agent);
    EXPECT_EQ(agent.batches,
              (std::vector<Batch> {{"SD 1"},
                                   {"AM 1,2,3"},
                                   {"am 1,2,3", "WM XI0"},
                                   {"SD 2", "WM XI0"},
                                   {"SD 3", "AM 4,5,6"}}));
}

// The code is written in signed decimal form, followed by a comma and the command. -14 becomes
// "-14", and 3 becomes " 3", with a blank in the sign's place.
TEST(VBBatch, FcsErrorCodesInSignedDecimalForm)
{
    VBBatch batch;
    batch.DisplayFcsError("XX 1", -14);
    batch.DisplayFcsError("YY", 3);
    EXPECT_EQ(batch.Pending(), (std::vector<std::string> {"~E -14,XX 1", "~E  3,YY"}));
}

// Enabling "Repeat" and then "REPEAT" is matched without regard to case.
TEST(VBBatch, SkipBlockSetAndReset)
{
    VBBatch batch;
    batch.EnableBlock("Repeat");
    batch.EnableBlock("REPEAT");
    EXPECT_TRUE(batch.IsBlockEnabled("repeat"));
    EXPECT_FALSE(batch.IsBlockEnabled("other"));
    batch.QueueCommand("BB REPEAT", true);
    batch.QueueCommand("BQ", true);
    batch.QueueCommand("AM 1", true);
    EXPECT_TRUE(batch.BlockSuppressed());
    // Clears the enabled names, the open block, the skip section and the suppression. BB REPEAT
    // gave S1, BQ gave S0 and AM 1 passed through, so three commands stay pending.
    batch.ResetBlocks();
    EXPECT_FALSE(batch.IsBlockEnabled("REPEAT"));
    EXPECT_EQ(batch.OpenBlock(), "");
    EXPECT_FALSE(batch.SkipOpen());
    EXPECT_FALSE(batch.BlockSuppressed());
    EXPECT_EQ(batch.Pending().size(), 3u) << "pending commands survive";
    EXPECT_TRUE(batch.MovePending()) << "the move flag survives";
}

} // namespace
} // namespace korvel::test
