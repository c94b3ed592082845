/*
 * Checks that SplitTextCommand cuts a text command at its first blank into a word and an argument,
 * and that IsBusyRefused matches an exact, case-sensitive set of words. The split cases run as a
 * parameterised suite with one named row per case, so a failure names the row that broke.
 */
#include "server/TextCommand.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// One split case; gtest uses name as the case name, so it may hold only letters, digits and
// underscores.
struct SplitRow
{
    const char *name;
    const char *text;
    const char *word;
    const char *argument;
};

class SplitTextCommandTest : public ::testing::TestWithParam<SplitRow>
{
};

TEST_P(SplitTextCommandTest, SplitsAtTheFirstBlank)
{
    const TextCommand command = SplitTextCommand(GetParam().text);
    EXPECT_EQ(command.word, GetParam().word);
    EXPECT_EQ(command.argument, GetParam().argument);
}

// Only the first blank splits, so "TQB SD 10" gives "TQB" and "SD 10". A leading blank makes the
// whole text the word. After the first blank, all later blanks stay in the argument, so "INTERRUPT
// a  b " keeps " a  b ".
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitTextCommandTest,
    ::testing::Values(SplitRow {"WordOnly", "SAVE", "SAVE", ""},
                      SplitRow {"WordAndArgument", "TQB SD 10", "TQB", "SD 10"},
                      SplitRow {"PathWithBlanksStaysWhole", "EDIT /parts/my part/x y/partinfo.ini",
                                "EDIT", "/parts/my part/x y/partinfo.ini"},
                      SplitRow {"LeadingBlankMakesAllTheWord", " SHOWTOP", " SHOWTOP", ""},
                      SplitRow {"TrailingBlankGivesEmptyArgument", "TEACH ", "TEACH", ""},
                      SplitRow {"ArgumentKeepsItsBlanks", "INTERRUPT  a  b ", "INTERRUPT",
                                " a  b "},
                      SplitRow {"Empty", "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BusyRefusedTest, RefusesTheProgramChangingWordsExactly)
{
    for (const char *word : {"PARTEXPORT", "DEBUGSTEPNEXT", "TQB", "TEACH", "NEW", "SAVE", "SAVEAS",
                             "RUN", "TIP0", "FORNEXT", "INTERRUPT", "SAVEPROMPT"})
        EXPECT_TRUE(IsBusyRefused(word)) << word;
    // Lowercase "save" and longer words that begin with a refused word, such as "RUNCOMPLETE",
    // must not match, so the check is neither by prefix nor case-blind.
    for (const char *word : {"PRINTREPORT", "SHOWTOP", "ABORTPROGRAM", "INSTRUCTIONS", "TERMINATE",
                             "NOP", "save", "RUNCOMPLETE", "DEBUGPRINT", ""})
        EXPECT_FALSE(IsBusyRefused(word)) << word;
}

} // namespace
} // namespace korvel
