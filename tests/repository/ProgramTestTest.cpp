/*
 * Tests the checks the repository makes on programs. IsSafeFolderName accepts only one plain path
 * component, and ProgramTest decides which names are valid with an optional store validator. The
 * required .exe or .vbp files decide which folders count as programs, and IsInsideFolder resolves
 * links before it tells whether a path lies under a folder.
 */
#include "repository/ProgramTest.h"
#include "RepositoryFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvel {
namespace {

TEST(IsSafeFolderNameTest, OneFolderInsideAnotherOnly)
{
    struct Row
    {
        std::string name;
        bool safe;
    };
    // Names of up to 255 bytes pass, and 256 bytes fail. A leading dot and non-ASCII UTF-8 are
    // fine. The empty name, "." and "..", any slash, control characters, a lone 0xff byte and an
    // embedded NUL are refused. The NUL case is built with an explicit length so the string keeps
    // the byte after it.
    const Row rows[] = {
        {"Flange 12", true},
        {"Gehäuse Ø40", true},
        {".hidden", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../etc", false},
        {"a/b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"bad\xff", false},
        {std::string("nul\0x", 5), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsSafeFolderName(row.name), row.safe);
    }
}

TEST(ProgramTestTest, NameCheckUsesTheStoreOnlyWhenAsked)
{
    ProgramTest test;
    // The validator throws for "boom" and refuses names with a space. IsValidName turns a thrown
    // error into "invalid" instead of passing it on.
    test.validator = [](const std::string &name) {
        if (name == "boom")
            throw std::runtime_error("store failed");
        return name.find(' ') == std::string::npos;
    };
    EXPECT_TRUE(test.IsValidName("Flange"));
    EXPECT_FALSE(test.IsValidName("two words"));
    EXPECT_FALSE(test.IsValidName("boom")) << "an error of the store counts as invalid";
    EXPECT_FALSE(test.IsValidName(""));
    // With validateName off, the validator is never asked, so "two words" and "boom" pass. "../up"
    // still fails, so a path check runs whether or not the store is used.
    test.validateName = false;
    EXPECT_TRUE(test.IsValidName("two words"));
    EXPECT_TRUE(test.IsValidName("boom"));
    EXPECT_FALSE(test.IsValidName("../up")) << "no store check lets a path through";
}

TEST(ProgramTestTest, RequiredFilesDecideWhatIsAProgram)
{
    test::TempDir dir;
    const std::string both = test::MakeProgram(dir, "", "Both", {"Both.exe", "Both.vbp"});
    const std::string source = test::MakeProgram(dir, "", "Source", {"Source.vbp"});
    const std::string bare = test::MakeProgram(dir, "", "Bare");
    test::MakeFolder(bare + "/Bare.exe"); // a folder of that name is no executable
    struct Row
    {
        bool exe, vbp;
        std::string folder, name;
        bool listed;
    };
    // Rows pair each required-file setting with a folder. A required exe is not met by a folder
    // named Bare.exe, and a required vbp needs Source.vbp. With nothing required, the bare program
    // is listed, but an empty name is never listed.
    const Row rows[] = {
        {false, false, bare, "Bare", true},     {true, false, bare, "Bare", false},
        {false, true, bare, "Bare", false},     {false, true, source, "Source", true},
        {true, false, source, "Source", false}, {true, true, both, "Both", true},
        {false, false, bare, "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name + (row.exe ? " exe" : "") + (row.vbp ? " vbp" : ""));
        ProgramTest test;
        test.exeRequired = row.exe;
        test.sourceRequired = row.vbp;
        EXPECT_EQ(test.IsListedProgram(row.folder, row.name), row.listed);
    }
}

// The links repo/in and repo/out point inside and outside repo. A path that does not exist yet
// counts as inside when its existing part resolves inside. "repository2" fails because a folder
// only contains paths below it as whole components, not paths that merely share its prefix. A
// route that climbs out through a missing folder is refused, and "/" contains everything.
TEST(IsInsideFolderTest, LinksAreResolvedBeforeComparing)
{
    test::TempDir dir;
    test::MakeFolder(dir.File("repo"));
    test::MakeFolder(dir.File("repo/a"));
    test::MakeFolder(dir.File("repository2"));
    test::MakeFolder(dir.File("outside"));
    ASSERT_EQ(symlink(dir.File("outside").c_str(), dir.File("repo/out").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("repo/a").c_str(), dir.File("repo/in").c_str()), 0);
    const std::string repo = dir.File("repo");
    EXPECT_TRUE(IsInsideFolder(repo, repo));
    EXPECT_TRUE(IsInsideFolder(repo + "/a/new", repo));
    EXPECT_TRUE(IsInsideFolder(repo + "/in/new", repo));
    EXPECT_FALSE(IsInsideFolder(repo + "/out/new", repo));
    EXPECT_FALSE(IsInsideFolder(repo + "/out", repo));
    EXPECT_FALSE(IsInsideFolder(dir.File("repository2"), repo)) << "a common prefix is no parent";
    EXPECT_FALSE(IsInsideFolder(repo + "/missing/../../outside", repo));
    EXPECT_TRUE(IsInsideFolder("/anything", "/"));
}

} // namespace
} // namespace korvel
