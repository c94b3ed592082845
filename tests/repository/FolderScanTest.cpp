/*
 * Tests FolderScanner, which walks a repository folder and reports to a ScanSink. Programs
 * directly in the root come back in ScanResult, sorted by name with letter case folded. Other
 * folders go to AddFolder, each after its parent, with marks for links, repeated or outside
 * targets and unreadable folders. Pump is called during the walk, and a false answer cancels it.
 * RecordingSink keeps everything it is given, so each test can check the tree it saw, its order
 * and its marks.
 */
#include "repository/FolderScan.h"
#include "RepositoryFixture.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

// Records what a scan reports; stops after a given number of pumps.
class RecordingSink : public ScanSink
{
public:
    void AddFolder(const std::string &parentPath, const FolderNode &node) override
    {
        // A node's parent must be the root or a node already reported, so the walk reports parents
        // before children and never reports a path twice.
        EXPECT_TRUE(parentPath == root || nodes.count(parentPath))
            << node.path << " reported before its parent " << parentPath;
        EXPECT_EQ(nodes.count(node.path), 0u) << node.path << " reported twice";
        nodes[node.path] = node;
        order.push_back(node.name);
    }
    // Counts every call and answers false from call stopAfter + 1 on. With stopAfter 10, calls 1
    // to 10 answer true and call 11 answers false.
    bool Pump(size_t) override { return ++pumps <= stopAfter; }
    void AttributeError(const std::string &path, int error) override { errors.push_back(path); }

    std::string root;
    std::map<std::string, FolderNode> nodes;
    std::vector<std::string> order;
    std::vector<std::string> errors;
    size_t pumps = 0;
    size_t stopAfter = SIZE_MAX;
};

class FolderScanTest : public ::testing::Test
{
protected:
    // The sink has to know the root before the scan, since AddFolder checks parents against it. An
    // empty boundary sets no limit on where links may lead.
    ScanResult Scan(const ProgramTest &test = {}, const std::string &boundary = {})
    {
        sink.root = root;
        return FolderScanner(test, boundary).Scan(root, sink);
    }
    uint32_t Marks(const std::string &relative)
    {
        const auto found = sink.nodes.find(root + "/" + relative);
        EXPECT_NE(found, sink.nodes.end()) << relative << " not shown";
        // 0xFFFF is returned only when the node is missing, after the EXPECT_NE above has already
        // failed the test.
        return found == sink.nodes.end() ? 0xFFFF : found->second.marks;
    }
    bool Shown(const std::string &relative) { return sink.nodes.count(root + "/" + relative) > 0; }

    test::TempDir dir;
    // "repo" is not created here, so each test makes it first, except the one that checks a
    // missing root.
    std::string root = dir.File("repo");
    RecordingSink sink;
};

TEST_F(FolderScanTest, ProgramsOfTheFolderAreListedAndOtherFoldersBecomeNodes)
{
    test::MakeFolder(root);
    test::MakeProgram(dir, "repo", "Flange");
    test::MakeProgram(dir, "repo", "bracket");
    test::MakeProgram(dir, "repo/Customer A/2024", "Housing");
    dir.Write("repo/Unnamed/partinfo.ini", "[Part]\r\nLanguage=VisualBasic\r\n");
    test::MakeProgram(dir, "repo/Unnamed", "Inner");
    dir.Write("repo/notes.txt", "not a folder");

    // Housing sits below Customer A/2024, so those two folders are nodes and Housing is not.
    // Unnamed has an information file without a Name, so it is searched as a folder and its
    // program Inner is not a node. Folders scanned: root, Customer A, 2024 and Unnamed, which
    // makes 4.
    const ScanResult result = Scan();
    ASSERT_EQ(result.programs.size(), 2u);
    EXPECT_EQ(result.programs[0].name, "bracket") << "name order, letter case folded";
    EXPECT_EQ(result.programs[1].name, "Flange");
    EXPECT_EQ(result.programs[1].path, root + "/Flange");
    EXPECT_EQ(sink.order, (std::vector<std::string> {"Customer A", "2024", "Unnamed"}))
        << "programs below the folder are not nodes; a folder without a Name is searched";
    EXPECT_FALSE(Shown("Unnamed/Inner"));
    EXPECT_FALSE(Shown("notes.txt"));
    EXPECT_EQ(result.foldersScanned, 4u);
    EXPECT_FALSE(result.cancelled);
}

TEST_F(FolderScanTest, RequiredSourceTurnsAProgramWithoutItIntoAFolder)
{
    test::MakeFolder(root);
    test::MakeProgram(dir, "repo", "WithSource", {"WithSource.vbp"});
    test::MakeProgram(dir, "repo", "Compiled", {"Compiled.exe"});
    ProgramTest test;
    test.sourceRequired = true;
    // With source required, Compiled has only an .exe, so it is shown as a plain folder, not as a
    // program.
    const ScanResult result = Scan(test);
    ASSERT_EQ(result.programs.size(), 1u);
    EXPECT_EQ(result.programs[0].name, "WithSource");
    EXPECT_EQ(Marks("Compiled"), kFolderPlain);
}

TEST_F(FolderScanTest, HostileNamesAreShownAsTheyAreAndHiddenFoldersPassedOver)
{
    test::MakeFolder(root);
    // Trailing blanks, non-ASCII letters, a 255-character name, bytes that are not valid UTF-8, a
    // leading dash and shell characters must all come through unchanged as plain folders.
    const std::string names[] = {"with blanks  ",    "Gehäuse Ø40", std::string(255, 'L'),
                                 "bad\xff\xfe name", "-dash",       "semi;colon|pipe$(x)"};
    for (const std::string &name : names)
        test::MakeFolder(root + "/" + name);
    test::MakeFolder(root + "/.git");
    test::MakeFolder(root + "/.hidden");
    const ScanResult result = Scan();
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Marks(name), kFolderPlain);
        EXPECT_EQ(sink.nodes[root + "/" + name].name, name);
    }
    EXPECT_FALSE(Shown(".git"));
    EXPECT_FALSE(Shown(".hidden"));
    // The two dot folders are skipped, so only the six names count.
    EXPECT_EQ(sink.nodes.size(), std::size(names));
}

TEST_F(FolderScanTest, LinkLoopsAreShownButNeverWalkedTwice)
{
    test::MakeFolder(root);
    test::MakeFolder(root + "/a");
    test::MakeFolder(root + "/a/b");
    // "up" leads to a and "top" to the root, both already walked. They are shown, marked as
    // repeated links, and not entered. A link to itself and a dangling link are not shown and
    // raise no attribute error. That leaves four nodes: a, a/b, up and top.
    ASSERT_EQ(symlink("..", (root + "/a/b/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/a/b/top").c_str()), 0);
    ASSERT_EQ(symlink("self", (root + "/self").c_str()), 0); // points at itself
    ASSERT_EQ(symlink("missing", (root + "/dangling").c_str()), 0);
    const ScanResult result = Scan();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(Marks("a/b/up"), kFolderLink | kFolderRepeated);
    EXPECT_EQ(Marks("a/b/top"), kFolderLink | kFolderRepeated);
    EXPECT_FALSE(Shown("self"));
    EXPECT_FALSE(Shown("dangling"));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.nodes.size(), 4u);
}

TEST_F(FolderScanTest, ALinkOutOfTheRepositoryIsWalkedOnlyWithoutABoundary)
{
    test::MakeFolder(root);
    test::MakeFolder(dir.File("elsewhere"));
    test::MakeFolder(dir.File("elsewhere/deep"));
    test::MakeFolder(root + "/inside");
    ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), (root + "/out").c_str()), 0);
    ASSERT_EQ(symlink("inside", (root + "/alias").c_str()), 0);

    // With the root as boundary, "out" leads outside, so it is marked and not entered. "alias"
    // stays inside, so it is walked as an ordinary link.
    Scan(ProgramTest {}, root);
    EXPECT_EQ(Marks("out"), kFolderLink | kFolderOutside);
    EXPECT_FALSE(Shown("out/deep"));
    EXPECT_EQ(Marks("alias"), kFolderLink) << "a link inside the repository is walked";

    // The sink is reset so the second scan, without a boundary, starts from an empty record. This
    // time "out" is entered.
    sink = RecordingSink {};
    Scan();
    EXPECT_EQ(Marks("out"), kFolderLink);
    EXPECT_EQ(Marks("out/deep"), kFolderPlain);
}

TEST_F(FolderScanTest, UnreadableFoldersAreShownMarkedAndNotEntered)
{
    // Permissions do not bind root: the body runs as an unprivileged user.
    EXPECT_TRUE(test::RunUnprivileged([] {
        test::TempDir own;
        const std::string top = own.File("mine");
        ::mkdir(top.c_str(), 0755);
        ::mkdir((top + "/closed").c_str(), 0755);
        ::mkdir((top + "/closed/secret").c_str(), 0755);
        ::mkdir((top + "/listonly").c_str(), 0755);
        ::mkdir((top + "/listonly/child").c_str(), 0755);
        ::mkdir((top + "/open").c_str(), 0755);
        ::chmod((top + "/closed").c_str(), 0);
        ::chmod((top + "/listonly").c_str(), 0444); // may be listed, not entered
        RecordingSink sink;
        sink.root = top;
        const ScanResult result = FolderScanner(ProgramTest {}).Scan(top, sink);
        EXPECT_FALSE(result.rootUnreadable);
        EXPECT_EQ(sink.nodes[top + "/closed"].marks, kFolderUnreadable);
        EXPECT_EQ(sink.nodes.count(top + "/closed/secret"), 0u);
        EXPECT_EQ(sink.nodes[top + "/open"].marks, kFolderPlain);
        EXPECT_EQ(sink.nodes[top + "/listonly"].marks, kFolderPlain);
        EXPECT_EQ(sink.nodes[top + "/listonly/child"].marks, kFolderUnreadable);
        ::chmod((top + "/closed").c_str(), 0755);
        ::chmod((top + "/listonly").c_str(), 0755);
    }));
}

TEST_F(FolderScanTest, AMissingFolderIsReportedNotThrown)
{
    // The root was never created: the error goes into the result as ENOENT rather than being
    // thrown, and no node is reported.
    const ScanResult result = Scan();
    EXPECT_TRUE(result.rootUnreadable);
    EXPECT_EQ(result.rootError, ENOENT);
    EXPECT_TRUE(sink.nodes.empty());
}

TEST_F(FolderScanTest, APumpAnsweringFalseStopsTheScanAtOnce)
{
    test::MakeFolder(root);
    for (int i = 0; i < 50; ++i) {
        test::MakeFolder(root + "/f" + std::to_string(i));
        test::MakeFolder(root + "/f" + std::to_string(i) + "/g");
    }
    // 50 top folders, each with one child. Pump answers true ten times, and the eleventh call must
    // be the last. By then nine nodes have been reported.
    sink.stopAfter = 10;
    const ScanResult result = Scan();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(sink.pumps, 11u) << "not one pump after the refusal";
    EXPECT_EQ(sink.nodes.size(), 9u);
}

TEST_F(FolderScanTest, ADeepTreeNeedsNoStack)
{
    test::MakeFolder(root);
    std::string path = root;
    // The walk keeps its own stack; depth costs nothing but path length.
    for (int depth = 0; depth < 400; ++depth) {
        path += "/d";
        test::MakeFolder(path);
    }
    const ScanResult result = Scan();
    EXPECT_EQ(sink.nodes.size(), 400u);
    EXPECT_EQ(result.foldersScanned, 401u);
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// An information file that is no regular file: a FIFO (its open would wait for a writer for
// ever), a link to an endless device. The scan treats each folder as a
// plain folder and returns; it runs in a child so that a hang fails the test instead of
// stopping it.
TEST_F(FolderScanTest, InformationFilesThatAreNoRegularFilesNeverHangTheScan)
{
    test::MakeFolder(root);
    test::MakeProgram(dir, "repo", "Flange");
    std::filesystem::create_directories(root + "/Fifo");
    ASSERT_EQ(mkfifo((root + "/Fifo/partinfo.ini").c_str(), 0600), 0);
    std::filesystem::create_directories(root + "/Zero");
    std::filesystem::create_symlink("/dev/zero", root + "/Zero/partinfo.ini");

    // The scan runs in a forked child, which answers through its exit code. _exit ends it without
    // running the parent's gtest state or static destructors.
    const pid_t child = fork();
    if (child == 0) {
        RecordingSink quiet;
        quiet.root = root;
        const ScanResult result = FolderScanner({}, {}).Scan(root, quiet);
        // Only the real program is one; the others are plain folders.
        _exit(result.programs.size() == 1 && result.programs[0].name == "Flange"
                      && FolderScanner::ProgramName(root + "/Fifo").empty()
                      && FolderScanner::ProgramName(root + "/Zero").empty()
                  ? 0
                  : 1);
    }
    int status = 0;
    bool ended = false;
    // Polls up to 200 times, 50 ms apart, about ten seconds in all. A child still running then is
    // killed and reaped, so no zombie is left.
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            usleep(50 * 1000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the scan hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the scan crashed or took a file that is no regular file for a program";
}

} // namespace
} // namespace korvel
