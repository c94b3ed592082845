// Golden transcripts: every folder of programs/ is a part program (ModMain.bas, ModSupport.bas,
// partinfo.ini) with expected.txt, the output of `korvel run` on it. A run that fails adds
// "--- exit N" and its standard error, where the folder's path reads "$PROGRAM". An optional
// args.txt holds further arguments of `korvel run`, one per line.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace korvel::test {
namespace {

const fs::path kPrograms = fs::path(KORVEL_SOURCE_DIR) / "tests/language/programs";

std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Cases()
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kPrograms))
        if (entry.is_directory() && fs::exists(entry.path() / "expected.txt"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class GoldenProgram : public ::testing::TestWithParam<std::string>
{
};

TEST_P(GoldenProgram, RunsAsExpected)
{
    TempRegistry registry;
    const fs::path folder = kPrograms / GetParam();
    std::vector<std::string> args {"run"};
    std::ifstream argsFile(folder / "args.txt");
    for (std::string line; std::getline(argsFile, line);)
        args.push_back(line);
    args.push_back(folder.string());

    const ProgramResult result = RunKorvel(args);
    std::string actual = result.out;
    if (result.exitCode != 0)
        actual += "--- exit " + std::to_string(result.exitCode) + "\n"
            + ReplaceAll(result.err, folder.string(), "$PROGRAM");
    else
        EXPECT_EQ(result.err, "");
    EXPECT_EQ(actual, ReadText(folder / "expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenProgram, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param; });

TEST(GoldenPrograms, EnoughCasesArePresent)
{
    EXPECT_GE(Cases().size(), 10u);
}

} // namespace
} // namespace korvel::test
