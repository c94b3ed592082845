// The project store: names it refuses, the new program it makes, and that nothing is made or
// touched outside the folder it is given.
#include "automation/ComponentRegistry.h"
#include "components/ProjectStoreComponent.h"
#include "language/VBPartProgram.h"
#include "language/VBScanComponent.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "services/StringRes.h"
#include "support/Raised.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Every path below root, links not followed.
std::set<std::string> Tree(const std::string &root)
{
    std::set<std::string> paths;
    // Errors are ignored, so a missing root yields an empty set instead of an exception. Paths are
    // relative to root, for example repo/Bracket/ModMain.bas.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        paths.insert(fs::relative(it->path(), root).string());
    return paths;
}

// On a read failure, records a test failure naming the path but still returns. The caller's own
// comparison then fails as well.
std::string Contents(const std::string &path)
{
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
}

class ProjectStoreTest : public testing::Test
{
protected:
    // Loads the string resources from the source tree in language 1033; the error descriptions
    // checked below come from them. Writes outside.txt beside the repo folder as a sentinel that
    // every test expects to still hold "keep".
    void SetUp() override
    {
        SetProgramFolder(std::string(KORVEL_SOURCE_DIR) + "/resources/strings");
        ApplyStartupLanguage(1033);
        root.Write("outside.txt", "keep");
        // root/repo is the only folder handed to CreateProject.
        folder = root.File("repo");
        fs::create_directories(folder);
    }
    // Closes the string resources and clears the program folder, so that later tests start without
    // them.
    void TearDown() override
    {
        CloseResStrings();
        SetProgramFolder("");
    }

    test::TempRegistry registry;
    test::TempDir root;
    std::string folder;
    ProjectStoreComponent store;
};

struct PartNameRow
{
    const char *name;
    std::string text;
    bool valid;
};

class ProjectStoreNameTest : public ProjectStoreTest,
                             public testing::WithParamInterface<PartNameRow>
{
};

TEST_P(ProjectStoreNameTest, ValidatesAndNeverLeavesTheFolder)
{
    const PartNameRow &row = GetParam();
    EXPECT_EQ(store.ValidatePartName(row.text), row.valid);
    const auto before = Tree(root.Path());
    // RaisedBy runs the call and captures the error it raised. The number is 0 when nothing was
    // raised, which is what a valid name expects.
    const auto raised = test::RaisedBy([&] { store.CreateProject(0, folder, row.text, {}); });
    if (row.valid) {
        EXPECT_EQ(raised.number, 0) << raised.description;
        EXPECT_TRUE(fs::is_directory(folder + "/" + row.text));
        // Everything new lies inside the program's own folder.
        for (const auto &path : Tree(root.Path())) {
            if (!before.count(path)) {
                // rfind with position 0 checks that the path starts with repo/ followed by the
                // name. Only the new program folder and its contents may be new.
                EXPECT_EQ(path.rfind("repo/" + row.text, 0), 0u) << path;
            }
        }
    } else {
        EXPECT_EQ(raised.number, kGeneralError);
        EXPECT_EQ(raised.source, "ProjectStore.CreateProject");
        EXPECT_NE(raised.description.find("is not a valid part program name"), std::string::npos)
            << raised.description;
        EXPECT_EQ(Tree(root.Path()), before) << "nothing is created for an invalid name";
    }
    // Whatever the name, the sentinel beside the folder must be untouched.
    EXPECT_EQ(Contents(root.File("outside.txt")), "keep");
}

// Valid rows: blanks, an inner dot, the UTF-8 row and 64 bytes. Invalid rows: empty, dot names,
// either separator, NUL and other control bytes including the C1Control row, leading or trailing
// blanks or dots, 65 bytes or more, and bytes that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Names, ProjectStoreNameTest,
    testing::Values(
        PartNameRow {"Plain", "Bracket", true}, PartNameRow {"Blanks", "Bracket 12-A", true},
        PartNameRow {"Umlaut", "Geh\xC3\xA4use", true}, PartNameRow {"InnerDot", "Part.v2", true},
        PartNameRow {"SixtyFour", std::string(64, 'p'), true}, PartNameRow {"Empty", "", false},
        PartNameRow {"Dot", ".", false}, PartNameRow {"DotDot", "..", false},
        PartNameRow {"Parent", "../x", false}, PartNameRow {"Absolute", "/abs", false},
        PartNameRow {"Slash", "a/b", false}, PartNameRow {"Backslash", "a\\b", false},
        PartNameRow {"Nul", std::string("a\0b", 3), false}, PartNameRow {"Newline", "a\nb", false},
        PartNameRow {"Tab", "a\tb", false}, PartNameRow {"Delete", "a\x7F", false},
        PartNameRow {"C1Control", "a\xC2\x85", false}, PartNameRow {"LeadingBlank", " a", false},
        PartNameRow {"TrailingBlank", "a ", false}, PartNameRow {"LeadingDot", ".hidden", false},
        PartNameRow {"TrailingDot", "name.", false},
        PartNameRow {"SixtyFive", std::string(65, 'p'), false},
        PartNameRow {"FourKiB", std::string(4096, 'x'), false},
        PartNameRow {"NotUtf8", "Geh\xE4use", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectStoreTest, NewProgramHasTheFilesOfAnEmptyProgram)
{
    store.CreateProject(0, folder, "Bracket", {});
    const std::string program = folder + "/Bracket";
    EXPECT_EQ(
        Tree(program),
        (std::set<std::string> {"Bracket.vbp", "ModMain.bas", "ModSupport.bas", "partinfo.ini"}));
    // The module texts use CRLF line ends, and Main calls Startup, then Shutdown.
    EXPECT_EQ(Contents(program + "/ModMain.bas"),
              "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\n\r\n\r\n"
              "Sub Main()\r\n    Startup\r\n    Shutdown\r\nEnd Sub\r\n");
    EXPECT_EQ(Contents(program + "/ModSupport.bas"),
              "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n\r\n");
    // partinfo.ini records the program's name and VisualBasic as its language.
    EXPECT_EQ(ReadIniString(program + "/partinfo.ini", "Part", "Name"), "Bracket");
    EXPECT_EQ(ReadIniString(program + "/partinfo.ini", "Part", "Language"), "VisualBasic");
    EXPECT_NE(Contents(program + "/Bracket.vbp").find("Name=Bracket\r\n"), std::string::npos);
}

TEST_F(ProjectStoreTest, CreatedProgramLoadsAndSavesTheSameText)
{
    RegisterScannerComponent();
    test::ScriptedOperatorDialogs dialogs; // any question would fail the test
    store.CreateProject(0, folder, "Bracket", {});
    VBPartProgram program;
    std::string error;
    // Loading starts from partinfo.ini. Both module texts must equal NewMainModule and
    // NewSupportModule exactly, so what is created and what is loaded agree.
    ASSERT_TRUE(program.LoadProject(folder + "/Bracket/partinfo.ini", error)) << error;
    EXPECT_EQ(program.Name(), "Bracket");
    EXPECT_EQ(program.Library().Count(), 1);
    EXPECT_EQ(program.MainModuleText(), ProjectStoreComponent::NewMainModule());
    EXPECT_EQ(program.SupportModuleText(), ProjectStoreComponent::NewSupportModule());
    EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(ProjectStoreTest, MissingFoldersAreMadeAndAnEmptyFolderIsRefused)
{
    // Two levels that don't exist yet, given with a trailing slash.
    const std::string nested = folder + "/a/b/";
    store.CreateProject(0, nested, "P", true);
    EXPECT_TRUE(fs::is_regular_file(folder + "/a/b/P/ModMain.bas"));
    // An empty folder string is refused with kGeneralError.
    EXPECT_EQ(test::ErrorNumberOf([&] { store.CreateProject(0, "", "P", {}); }), kGeneralError);
}

TEST_F(ProjectStoreTest, AnExistingProgramIsKeptUnlessItIsTheScratchProgram)
{
    store.CreateProject(0, folder, "Bracket", {});
    const std::string main = folder + "/Bracket/ModMain.bas";
    ASSERT_TRUE(WriteFileAtomically(main, "taught work\r\n"));
    // With false as the last argument, an existing program is refused and its taught ModMain.bas
    // keeps its text.
    const auto raised = test::RaisedBy([&] { store.CreateProject(0, folder, "Bracket", false); });
    EXPECT_EQ(raised.number, kGeneralError);
    EXPECT_NE(raised.description.find("already holds a part program"), std::string::npos);
    EXPECT_EQ(Contents(main), "taught work\r\n");

    // The scratch program always starts empty; its other information stays.
    ASSERT_TRUE(WriteIniString(folder + "/Bracket/partinfo.ini", "Report", "PrintMode", "1"));
    // With true, the modules are reset, but other keys already in partinfo.ini, such as
    // Report/PrintMode, survive.
    store.CreateProject(0, folder, "Bracket", true);
    EXPECT_EQ(Contents(main), ProjectStoreComponent::NewMainModule());
    EXPECT_EQ(ReadIniString(folder + "/Bracket/partinfo.ini", "Report", "PrintMode"), "1");
}

TEST_F(ProjectStoreTest, LinksAreNeverFollowedOutOfTheFolder)
{
    const std::string outside = root.File("elsewhere");
    fs::create_directories(outside);
    // Linked is a directory link inside repo that points outside. Creating a program of that name
    // must fail, and nothing may appear in the link's target.
    fs::create_directory_symlink(outside, folder + "/Linked");
    EXPECT_EQ(test::ErrorNumberOf([&] { store.CreateProject(0, folder, "Linked", true); }),
              kGeneralError);
    EXPECT_TRUE(Tree(outside).empty());

    // A module file that is a link to a file elsewhere is not written through.
    store.CreateProject(0, folder, "Scratch", true);
    const std::string target = root.File("outside.txt");
    fs::remove(folder + "/Scratch/ModMain.bas");
    // ModMain.bas is replaced by a link to outside.txt. Recreating the program fails, and
    // ModSupport.bas keeps its old text, so the link is caught before any module is written.
    fs::create_symlink(target, folder + "/Scratch/ModMain.bas");
    const std::string support = folder + "/Scratch/ModSupport.bas";
    ASSERT_TRUE(WriteFileAtomically(support, "old support\r\n"));
    EXPECT_EQ(test::ErrorNumberOf([&] { store.CreateProject(0, folder, "Scratch", true); }),
              kGeneralError);
    EXPECT_EQ(Contents(target), "keep");
    EXPECT_EQ(Contents(support), "old support\r\n") << "a refused program is not half made";

    // Nor is an information file that links elsewhere.
    store.CreateProject(0, folder, "Info", true);
    fs::remove(folder + "/Info/partinfo.ini");
    // The same check for partinfo.ini: a link in its place makes creation fail, and the target
    // keeps "keep".
    fs::create_symlink(target, folder + "/Info/partinfo.ini");
    EXPECT_EQ(test::ErrorNumberOf([&] { store.CreateProject(0, folder, "Info", true); }),
              kGeneralError);
    EXPECT_EQ(Contents(target), "keep");
}

TEST_F(ProjectStoreTest, RegisteredUnderTheDefaultProgId)
{
    // After registration, the component can be created through ComponentRegistry under kProgId and
    // used through the ProjectStore interface.
    RegisterProjectStore();
    auto created
        = ComponentRegistry::Instance().CreateAs<ProjectStore>(ProjectStoreComponent::kProgId);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->ValidatePartName("Bracket"));
    created->CreateProject(0, folder, "ViaRegistry", true);
    EXPECT_TRUE(fs::is_directory(folder + "/ViaRegistry"));
}

} // namespace
} // namespace korvel
