// The codec against the conformance transcripts: every response of every response file and
// every line a server of the suite sent parses; the files made of malformed responses do not.
#include "NistFiles.h"

#include "machine/ipp/IppCodec.h"

#include <gtest/gtest.h>

using namespace korvel::ipp;
using namespace korvel::ipp::test;

namespace {

// These two response files are built from malformed responses, so the parse-everything test skips
// them; numbersErrorRes is instead required to fail line by line.
bool MadeOfMalformedResponses(const std::filesystem::path &file)
{
    const std::string name = file.stem().string();
    return name == "parserResErrors" || name == "numbersErrorRes";
}

TEST(NistCodecTest, EveryResponseOfEveryResponseFileParses)
{
    const auto files = NistFiles(".res");
    // Each test skips rather than fails when NistDir finds no transcript folder, so the suite
    // passes on a checkout without the transcripts.
    if (files.empty())
        GTEST_SKIP() << "no conformance transcripts beside the repository";
    size_t lines = 0;
    for (const auto &file : files) {
        if (MadeOfMalformedResponses(file))
            continue;
        for (const std::string &line : TranscriptLines(file)) {
            std::string why;
            EXPECT_TRUE(ParseResponseLine(line, &why))
                << file.filename() << ": " << line << ": " << why;
            ++lines;
        }
    }
    // The line count keeps the test from passing with nothing checked, for example if the
    // separators or the extension stopped matching; more than 1000 lines must have been parsed.
    EXPECT_GT(lines, 1000u);
}

TEST(NistCodecTest, EveryLineAServerSentParses)
{
    const auto dir = NistDir();
    if (dir.empty())
        GTEST_SKIP() << "no conformance transcripts beside the repository";
    size_t lines = 0;
    // Only server logs are read, picked by "_Server.log" in the file name. LogLines keeps the text
    // after "Sent: ", which is the line that server sent.
    for (const auto &entry : std::filesystem::directory_iterator(dir / "ClientServerLogs")) {
        if (entry.path().filename().string().find("_Server.log") == std::string::npos)
            continue;
        for (const std::string &line : LogLines(entry.path(), "Sent: ")) {
            std::string why;
            EXPECT_TRUE(ParseResponseLine(line, &why))
                << entry.path().filename() << ": " << line << ": " << why;
            ++lines;
        }
    }
    EXPECT_GT(lines, 1000u);
}

TEST(NistCodecTest, MalformedNumbersAreRefused)
{
    if (NistDir().empty())
        GTEST_SKIP() << "no conformance transcripts beside the repository";
    const auto lines = TranscriptLines(NistDir() / "numbersErrorRes.res");
    // Requiring exactly seven lines shows the file was read as expected before each line is
    // required to be refused; the reason argument is left out here.
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string &line : lines)
        EXPECT_FALSE(ParseResponseLine(line)) << line;
}

TEST(NistCodecTest, EveryCommandOfTheCommandFilesParses)
{
    const auto files = NistFiles(".prg");
    if (files.empty())
        GTEST_SKIP() << "no conformance transcripts beside the repository";
    size_t lines = 0;
    for (const auto &file : files) {
        // Its lines are made to fail the command syntax, one way each.
        if (file.stem() == "parserCmdErrors")
            continue;
        for (const std::string &line : TranscriptLines(file)) {
            // ParseCommandLine returns its result and its reason together; a command that tests
            // false means the line was refused, with the reason in why.
            const CommandParse parse = ParseCommandLine(line);
            EXPECT_TRUE(parse.command) << file.filename() << ": " << line << ": " << parse.why;
            ++lines;
        }
    }
    EXPECT_GT(lines, 500u);
}

} // namespace
