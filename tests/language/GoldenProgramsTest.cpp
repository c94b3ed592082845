// Golden transcripts: every folder of programs/ is a part program (ModMain.bas, ModSupport.bas,
// partinfo.ini) with expected.txt, the output of `korvel run` on it. A run that fails adds
// "--- exit N" and its standard error, where the folder's path reads "$PROGRAM". An optional
// args.txt holds further arguments of `korvel run`, one per line. Each module of the programs
// also compiles the same on every parser path.
#include "language/Disassembler.h"
#include "language/ModuleText.h"
#include "language/VBLibrary.h"
#include "language/VBScan.h"
#include "language/VBToken.h"
#include "support/ForwardingScanner.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

// A module loaded as the program loader loads it: true, or false with the error text.
bool LoadModule(const fs::path &file, const std::shared_ptr<ScannerComponent> &scanner,
                VBLibrary &library, std::string &error)
{
    VBScan scan;
    scan.Initialize(scanner);
    ModuleReader reader;
    if (!reader.Open(file.string(), &error))
        return false;
    return library.LoadModuleText(reader, scan, error);
}

// The module loader compiles a body line by line with its own line compiler, and goes through
// the grammar functions when the scanner is not its own; the debugger compiles taught lines one
// at a time with ParseLine. All three compile each module of the program alike.
TEST_P(GoldenProgram, CompilesTheSameOnEveryParserPath)
{
    const fs::path folder = kPrograms / GetParam();
    for (const char *module : {"ModSupport.bas", "ModMain.bas"}) {
        SCOPED_TRACE(module);
        VBLibrary fast, general;
        std::string fastError, generalError;
        const bool loaded
            = LoadModule(folder / module, std::make_shared<VBTokenScanner>(), fast, fastError);
        EXPECT_EQ(LoadModule(folder / module, std::make_shared<ForwardingScanner>(), general,
                             generalError),
                  loaded);
        EXPECT_EQ(generalError, fastError);
        EXPECT_EQ(Disassemble(general), Disassemble(fast));
        if (!loaded)
            continue;
        if (std::string(module) == "ModMain.bas") {
            EXPECT_TRUE(fast.GetSub("MAIN")) << "a main module without Main";
        }

        VBScan scan;
        scan.Initialize(std::make_shared<VBTokenScanner>());
        for (const VBProcedureRef &procedure : fast.Procedures()) {
            SCOPED_TRACE(procedure->Name());
            VBProcedure lineByLine;
            ASSERT_TRUE(lineByLine.ParseDeclaration(procedure->Lines().front(), scan));
            for (size_t n = 1; n < procedure->Lines().size(); ++n) {
                std::string error;
                ASSERT_TRUE(lineByLine.ParseLine(procedure->Lines()[n], scan, error)) << error;
            }
            EXPECT_EQ(Disassemble(lineByLine), Disassemble(*procedure));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenProgram, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param; });

TEST(GoldenPrograms, EnoughCasesArePresent)
{
    EXPECT_GE(Cases().size(), 10u);
}

} // namespace
} // namespace korvel::test
