// Runs the built korvel tool: korvel ini.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using korvel::test::ProgramResult;

namespace {

// Binary mode keeps CR LF, so tests can compare exact bytes.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test works in its own temporary folder.
class KorvelIni : public ::testing::Test
{
protected:
    // A file in the test's folder; names hold blanks and quotes, as arguments go to the
    // program without a shell.
    std::string File(const std::string &name) const { return m_dir.File(name); }

    // korvel ini ARGS...
    static ProgramResult Run(std::vector<std::string> args)
    {
        // Prepends the subcommand, so rows pass only ini's own arguments.
        args.insert(args.begin(), "ini");
        return korvel::test::RunKorvel(args);
    }

    korvel::test::TempDir m_dir;
};

TEST_F(KorvelIni, SetThenGetSectionsAndKeys)
{
    const std::string file = File("part 'info'.ini");
    const std::string umlaut = "Flansch Prüfung";
    EXPECT_EQ(Run({"set", file, "Part", "Name", umlaut}).exitCode, 0);
    EXPECT_EQ(Run({"set", file, "Part", "Language", "VisualBasic"}).exitCode, 0);
    EXPECT_EQ(Run({"set", file, "Report", "PrintMode", "1"}).exitCode, 0);
    // The file is written with CR LF, sections in the order first set and keys in the order added.
    EXPECT_EQ(ReadBytes(file),
              "[Part]\r\nName=Flansch Prüfung\r\nLanguage=VisualBasic\r\n"
              "[Report]\r\nPrintMode=1\r\n");

    // Section and key lookups ignore case.
    ProgramResult got = Run({"get", file, "PART", "name"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, umlaut + "\n");
    EXPECT_EQ(got.err, "");

    ProgramResult sections = Run({"sections", file});
    EXPECT_EQ(sections.exitCode, 0);
    // Names are printed as they were stored, not as they were asked for.
    EXPECT_EQ(sections.out, "Part\nReport\n");
    ProgramResult keys = Run({"keys", file, "part"});
    EXPECT_EQ(keys.exitCode, 0);
    EXPECT_EQ(keys.out, "Name\nLanguage\n");

    // An empty value is a value.
    WriteBytes(file, "[Part]\r\nEmpty=\r\n");
    // An empty value exits with 0 and prints an empty line, unlike a missing key, which exits with
    // 1.
    got = Run({"get", file, "Part", "Empty"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, "\n");
}

TEST_F(KorvelIni, WhatIsMissingIsNamedAndExitsWithOne)
{
    const std::string file = File("partinfo.ini");
    WriteBytes(file, "[Part]\r\nName=Gauge\r\n");
    const std::string absent = File("absent.ini");
    struct Row
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row lacks one thing: key, section or file. The message goes to standard error, the exit
    // code is 1 and standard output stays empty.
    const Row rows[] = {
        {{"get", file, "Part", "X"}, "korvel ini: no key 'X' in section [Part] of " + file + "\n"},
        {{"get", file, "S", "Name"}, "korvel ini: no section [S] in " + file + "\n"},
        {{"get", absent, "Part", "Name"}, "korvel ini: no file '" + absent + "'\n"},
        {{"keys", file, "S"}, "korvel ini: no section [S] in " + file + "\n"},
        {{"sections", absent}, "korvel ini: no file '" + absent + "'\n"},
        {{"copy", absent, file}, "korvel ini: no file '" + absent + "'\n"},
    };
    for (const auto &row : rows) {
        const ProgramResult outcome = Run(row.args);
        EXPECT_EQ(outcome.exitCode, 1) << row.args[0];
        EXPECT_EQ(outcome.err, row.message);
        EXPECT_EQ(outcome.out, "");
    }
    // The failed commands left the existing file unchanged and did not create the absent one.
    EXPECT_EQ(ReadBytes(file), "[Part]\r\nName=Gauge\r\n");
    EXPECT_FALSE(fs::exists(absent));

    // The folder does not exist, so the write fails.
    const ProgramResult failed
        = Run({"set", File("no \"folder\"/partinfo.ini"), "Part", "Name", "x"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("korvel ini: cannot write"), std::string::npos) << failed.err;
    // A key name holding '=' is refused, and the message quotes the '='.
    const ProgramResult refused = Run({"set", file, "Part", "a=b", "x"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("'='"), std::string::npos) << refused.err;
}

TEST_F(KorvelIni, CopyMergesIntoTheTarget)
{
    const std::string source = File("source.ini");
    const std::string target = File("target.ini");
    // The source is in code page 1252 (see the trailing comment); the merged target must end up
    // with the same text in UTF-8.
    WriteBytes(source, "[Report]\r\nPrintMode=1\r\n[Part]\r\nName=Pr\374fung\r\n"); // 1252
    WriteBytes(target, "[Report]\r\nPrintMode=0\r\nCSVFile=keep.csv\r\n");
    const ProgramResult outcome = Run({"copy", source, target});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // PrintMode takes the source's value, CSVFile stays, and the new section is appended after the
    // existing one.
    EXPECT_EQ(ReadBytes(target),
              "[Report]\r\nPrintMode=1\r\nCSVFile=keep.csv\r\n"
              "[Part]\r\nName=Prüfung\r\n");
}

TEST_F(KorvelIni, UsageErrorsAndHelp)
{
    // Each entry is a missing or unknown command or a wrong argument count for its command. All of
    // them exit with 2, print the usage text on standard error and write nothing to standard
    // output.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"bogus"},
        {"get", "f", "s"},
        {"get", "f", "s", "k", "extra"},
        {"set", "f", "s", "k"},
        {"sections"},
        {"keys", "f"},
        {"copy", "a"},
    };
    for (const auto &args : wrong) {
        const ProgramResult outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(outcome.err.find("usage: korvel ini get FILE SECTION KEY"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
    }
    const ProgramResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind at position 0 checks that the help begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: korvel ini get FILE SECTION KEY", 0), 0u);
    EXPECT_EQ(help.err, "");
}

} // namespace

namespace {

// A new file takes the user's umask (a private umask keeps it private); a file that exists
// keeps its own permissions.
TEST_F(KorvelIni, NewFilesFollowTheUmask)
{
    const std::string file = File("partinfo.ini");
    // With umask 077 a new file gets 0666 minus 077, which is 0600. The old mask is restored at
    // once so later steps are not affected.
    const mode_t previous = umask(077);
    const ProgramResult set = Run({"set", file, "Part", "Name", "Flange"});
    umask(previous);
    ASSERT_EQ(set.exitCode, 0) << set.err;
    struct stat info = {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An existing file set to 0640 must keep that mode after it is rewritten.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(Run({"set", file, "Part", "Name", "Housing"}).exitCode, 0);
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace
