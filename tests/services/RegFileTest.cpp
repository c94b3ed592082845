/*
 * Tests import and export of registry-editor text files. ParseRegText turns text into RegOperation
 * records or a line-numbered error, ApplyRegOperations writes those records into a ConfigStore,
 * and ExportRegText writes a key tree back as text. The fixture opens its own store in a temporary
 * folder and reads results back through RegEntry, so parsing, applying and reading are checked
 * together. The last test runs an export on a thread with a small stack in a forked child, to show
 * that very deep trees export without exhausting the stack.
 */
#include "services/RegFile.h"
#include "DeepStore.h"
#include "services/RegEntry.h"
#include "support/TempDir.h"

#include <functional>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace korvel {
namespace {

class RegFileTest : public testing::Test
{
protected:
    // Parses and applies in one step; the apply step runs only if the whole text parsed, and both
    // steps report through the same error string.
    bool Import(const std::string &text, std::string &error)
    {
        std::vector<RegOperation> operations;
        return ParseRegText(text, operations, error)
            && ApplyRegOperations(*store, operations, error);
    }
    // Returns the marker <no key> when the key is absent, so tests can tell a missing key from a
    // missing value; otherwise it returns the value text, which is empty when the value is absent.
    std::string Value(const std::string &key, const std::string &name)
    {
        // Bound to the fixture's store rather than the default registry.
        RegEntry entry(store);
        if (!entry.TestKey(key))
            return "<no key>";
        entry.OpenKey(key);
        return entry.GetString(name);
    }

    test::TempDir dir;
    // Declared after dir, so the folder exists when the store opens; members are initialized in
    // declaration order.
    std::shared_ptr<ConfigStore> store = ConfigStore::Open(dir.File("registry.sqlite3"));
};

TEST_F(RegFileTest, ImportsEveryKindOfValue)
{
    std::string error;
    // One key holds a plain text, a text with escaped quotes and a backslash, the unnamed @ value,
    // a dword, a hex(1) string continued over two lines by a trailing backslash, and plain hex
    // bytes; a second key uses the short HKCR hive name.
    const std::string text = "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "; settings of the teach server\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\Korvel\\Settings]\r\n"
                             "\"InstallDirectory\"=\"/opt/korvel\"\r\n"
                             "\"Quoted\"=\"say \\\"hi\\\" C:\\\\dir\"\r\n"
                             "@=\"unnamed\"\r\n"
                             "\"Number\"=dword:0000000a\r\n"
                             "\"Wide\"=hex(1):50,00,72,00,fc,00,66,00,\\\r\n"
                             "  75,00,6e,00,67,00,00,00\r\n"
                             "\"Bytes\"=hex:41,42\r\n"
                             "\r\n"
                             "[HKCR\\Korvel.Part\\Clsid]\r\n"
                             "@=\"{1}\"\r\n";
    ASSERT_TRUE(Import(text, error)) << error;
    EXPECT_EQ(Value("Korvel\\Settings", "InstallDirectory"), "/opt/korvel");
    EXPECT_EQ(Value("Korvel\\Settings", "Quoted"), "say \"hi\" C:\\dir");
    EXPECT_EQ(Value("Korvel\\Settings", ""), "unnamed");
    // The dword digits are hexadecimal, so 0000000a is stored as the decimal text 10.
    EXPECT_EQ(Value("Korvel\\Settings", "Number"), "10");
    EXPECT_EQ(Value("Korvel\\Settings", "Wide"), "Prüfung");
    // Plain hex bytes are stored as the raw characters they hold.
    EXPECT_EQ(Value("Korvel\\Settings", "Bytes"), "AB");
    // The Classes hive is opened with an empty prefix, and the key names match ignoring case.
    RegEntry classes(store, ConfigStore::Hive::Classes, "");
    classes.OpenKey("korvel.part\\CLSID");
    EXPECT_EQ(classes.GetString(""), "{1}");
}

TEST_F(RegFileTest, DeletionsAndAllOrNothing)
{
    std::string error;
    // REGEDIT4 is accepted as a header too, and plain LF line ends work as well as CR LF.
    ASSERT_TRUE(Import("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\A\\B]\n\"x\"=\"1\"\n"
                       "\"y\"=\"2\"\n",
                       error))
        << error;
    // A value set to - is deleted, while the key's other value stays.
    ASSERT_TRUE(
        Import("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\A\\B]\n\"x\"=-\n", error));
    EXPECT_EQ(Value("A\\B", "x"), "");
    EXPECT_EQ(Value("A\\B", "y"), "2");

    // A bad line anywhere rejects the whole file: nothing before it is applied.
    EXPECT_FALSE(Import("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\A\\B]\n"
                        "\"y\"=\"3\"\n\"z\"=dword:xyz\n",
                        error));
    EXPECT_EQ(error, "line 4: malformed dword value");
    EXPECT_EQ(Value("A\\B", "y"), "2");

    // A key line starting with - deletes that key with its whole tree; the value line under it
    // does not create the key again.
    ASSERT_TRUE(Import(
        "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\A]\n\"v\"=\"ignored\"\n", error));
    EXPECT_EQ(Value("A\\B", "y"), "<no key>");
    EXPECT_EQ(Value("A", "v"), "<no key>");
}

TEST_F(RegFileTest, RejectsWhatIsNotARegistryFile)
{
    // Each text comes with the exact error ParseRegText must report, numbered by the line where
    // parsing stopped.
    const struct
    {
        const char *text;
        const char *error;
    } cases[] = {
        {"", "line 1: not a registry file (no header line)"},
        {"[HKEY_LOCAL_MACHINE\\X]\n", "line 1: not a registry file (no header line)"},
        {"REGEDIT4\n\"a\"=\"b\"\n", "line 2: value outside a key"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\X]\n", "line 2: unknown hive 'HKEY_CURRENT_USER'"},
        {"REGEDIT4\n[HKLM\\X\n", "line 2: key line without closing ']'"},
        {"REGEDIT4\n[HKLM\\X]\n\"a\"=\"open\n", "line 3: unterminated or malformed text value"},
        {"REGEDIT4\n[HKLM\\X]\nname=\"v\"\n", "line 3: expected a key, a value or a comment"},
        {"REGEDIT4\n[-HKLM]\n", "line 2: a whole hive cannot be deleted"},
    };
    // Parsing must fail for every case, and the message must match word for word.
    for (const auto &c : cases) {
        std::vector<RegOperation> operations;
        std::string error;
        EXPECT_FALSE(ParseRegText(c.text, operations, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(RegFileTest, ExportRoundTrips)
{
    // The texts need quote and backslash escapes, hold a CR LF pair, a byte that is not valid
    // UTF-8, and the unnamed value, plus a subkey, so the export must encode each of them and the
    // reimport must restore them.
    RegEntry entry(store);
    entry.CreateKey("Korvel\\Settings");
    entry.SetString("InstallDirectory", "/opt/korvel");
    entry.SetString("Quote", "a \"b\" \\c");
    entry.SetString("Lines", "one\r\ntwo");
    entry.SetString("Latin1", "caf\xE9");
    entry.SetString("", "default");
    entry.CreateKey("Korvel\\Settings\\Sub");
    entry.SetString("Deep", "x");

    std::string text;
    ASSERT_TRUE(
        ExportRegText(*store, ConfigStore::Hive::Machine, "software\\wendlemark\\korvel", text));
    // rfind from position 0 only tests whether the text begins with the header, a blank line and
    // the root key line.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\Korvel]\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\"InstallDirectory\"=\"/opt/korvel\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"default\"\r\n"), std::string::npos);

    // The reimport goes into a second, empty store in another folder, so nothing is shared with
    // the first.
    test::TempDir other;
    auto copy = ConfigStore::Open(other.File("copy.sqlite3"));
    std::vector<RegOperation> operations;
    std::string error;
    ASSERT_TRUE(ParseRegText(text, operations, error)) << error;
    ASSERT_TRUE(ApplyRegOperations(*copy, operations, error)) << error;
    RegEntry check(copy);
    check.OpenKey("Korvel\\Settings");
    std::vector<std::pair<std::string, std::string>> original, copied;
    entry.OpenKey("Korvel\\Settings");
    entry.QueryValues(original);
    check.QueryValues(copied);
    // The values are compared as ordered lists, so names, texts and their order must all survive
    // the round trip.
    EXPECT_EQ(original, copied);
    check.OpenKey("Korvel\\Settings\\Sub");
    EXPECT_EQ(check.GetString("Deep"), "x");
    // A root key that does not exist makes the export report failure.
    EXPECT_FALSE(ExportRegText(*store, ConfigStore::Hive::Machine, "Missing", text));
}

// Runs work on a thread with a small stack in a child process: 0 when work returned true, 1
// when it returned false, anything else when the child died (a stack overflow kills it).
int InSmallStack(const std::function<bool()> &work, size_t stackBytes)
{
    // Forking keeps a crash in the child from ending the test run; the parent only reads the exit
    // status.
    const pid_t child = fork();
    if (child == 0) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackBytes);
        pthread_t thread;
        // Static because the thread function is a capture-less lambda turned into a plain function
        // pointer, so it cannot capture work or result; after the fork these statics belong to the
        // child alone.
        static const std::function<bool()> *job;
        static bool result;
        job = &work;
        pthread_create(
            &thread, &attributes,
            [](void *) -> void * {
                result = (*job)();
                return nullptr;
            },
            nullptr);
        pthread_join(thread, nullptr);
        // _exit ends the child at once, without running at-exit handlers or flushing stdio buffers
        // copied from the parent.
        _exit(result ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal maps to 128 plus the signal number, so it can never be mistaken for 0 or
    // 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RegFileTest, ExportOfAnyDepthNeedsNoDeepStack)
{
    // Stores from before the depth limit may hold keys thousands of levels deep.
    constexpr int kLevels = 3000;
    // Writes 3000 nested keys under Deep straight into the store file, bypassing RegEntry.
    ASSERT_TRUE(test::AddDeepChain(dir.File("registry.sqlite3"), "Deep", kLevels));
    const int status = InSmallStack(
        [&] {
            // The child opens its own connection instead of using the fixture's store inherited
            // across the fork.
            auto own = ConfigStore::Open(dir.File("registry.sqlite3"));
            std::string text;
            if (!ExportRegText(*own, ConfigStore::Hive::Machine, "SOFTWARE\\Wendlemark\\Deep",
                               text))
                return false;
            // The deepest key with its value must be the last block of the export, so the export
            // reached the bottom of the chain.
            const std::string last = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\Deep\\"
                + test::DeepPath(kLevels) + "]\r\n\"V\"=\"deep\"\r\n\r\n";
            return text.size() > last.size()
                && text.compare(text.size() - last.size(), last.size(), last) == 0;
        },
        256 * 1024);
    // 0 means the export succeeded and ended with the deepest key, 1 means a wrong result, and any
    // other value means the child crashed.
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace korvel
