/*
 * Tests the INI reader and writer. The checks cover lookups by section and key, listing of
 * sections and keys, in-place edits by WriteIniString, refusal of names and values a file cannot
 * hold, the handling of encodings, failure paths, merging with CopyIniFile, line-preserving parse
 * and serialise, and two concurrent writers. Each test writes exact bytes into its own TempDir and
 * compares the file's bytes afterwards, so the expected strings spell out the CR LF layout the
 * writer produces. IniDocument::Parse and the file-level functions are run against the same lookup
 * rows so that both lookup paths are held to one set of rules.
 */
#include "services/IniFile.h"

#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using korvel::IniDocument;
using korvel::test::TempDir;

namespace {

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Binary mode writes the bytes unchanged, and ASSERT_TRUE in this helper ends only the helper,
    // not the calling test.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file raw, and gives the empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the comparison independent of the order in which the directory is listed.
    std::sort(names.begin(), names.end());
    return names;
}

// A string literal with its embedded NUL bytes.
template<size_t N>
std::string Bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 drops only that NUL and keeps any embedded
    // ones.
    return std::string(literal, N - 1);
}

// A file with every kind of line a hand-edited or foreign file may hold.
const char kMixedFile[] = "; leading comment\r\n"
                          "orphan=before any section\r\n"
                          "[Part]\r\n"
                          "Name = Bracket Gauge  \r\n"
                          "  language=VisualBasic\r\n"
                          "Empty=\r\n"
                          "Spaced Key = a = b\r\n"
                          "name=second Name key\r\n"
                          "[ report ]\r\n"
                          "PrintMode=1|print\r\n"
                          "[PART]\r\n"
                          "Name=duplicate section\r\n"
                          "Extra=only in the duplicate\r\n"
                          "[Tabs]\n"
                          "\tKey\t=\tvalue\t\n"
                          "garbage line without equals\n"
                          "[Unclosed\n"
                          "; comment=not a key\n"
                          "# hash=not a key\n"
                          "=no name\n"
                          "[Other] text after the bracket\r\n"
                          "K=v";

struct LookupRow
{
    const char *section;
    const char *key;
    // nullopt means the key is absent, which is different from a key that is present with an empty
    // value.
    std::optional<std::string> expected;
};

// Section and key names match without regard to letter case or surrounding blanks, while values
// are trimmed only at their ends. Lines that begin with ";" or "#", lines without "=", and lines
// before the first section give no addressable key.
const LookupRow kLookups[] = {
    {"Part", "Name", "Bracket Gauge"},
    {"part", "NAME", "Bracket Gauge"}, // letter case of names does not count
    {" Part ", " Name ", "Bracket Gauge"}, // nor blanks around the asked names
    {"Part", "Language", "VisualBasic"}, // indented key
    {"Part", "Empty", ""}, // present but empty
    {"Part", "Spaced Key", "a = b"}, // the first "=" separates
    {"Report", "PrintMode", "1|print"}, // blanks inside the brackets do not count
    {"Part", "Extra", std::nullopt}, // the first matching section wins
    {"", "orphan", std::nullopt}, // entries before any section cannot be addressed
    {"Tabs", "Key", "value"}, // tabs count as blanks
    {"Tabs", "; comment", std::nullopt},
    {"Tabs", "# hash", std::nullopt},
    {"Tabs", "garbage line without equals", std::nullopt},
    {"Other", "K", "v"}, // last line without a line break
    {"Missing", "Name", std::nullopt},
    {"Part", "Missing", std::nullopt},
};

TEST(IniFile, LookupsFollowTheMatchingRules)
{
    TempDir dir;
    const std::string file = dir.File("mixed.ini");
    WriteBytes(file, kMixedFile);
    const IniDocument document = IniDocument::Parse(kMixedFile);
    for (const auto &row : kLookups) {
        SCOPED_TRACE(std::string("[") + row.section + "] " + row.key);
        // The document and the one-pass lookup of ReadIniString must agree.
        EXPECT_EQ(document.Value(row.section, row.key), row.expected);
        // ReadIniString reports a missing key as the empty string, so nullopt rows are compared
        // with "".
        EXPECT_EQ(korvel::ReadIniString(file, row.section, row.key), row.expected.value_or(""));
    }
}

TEST(IniFile, SectionsAndKeysInFileOrderEachOnce)
{
    TempDir dir;
    const std::string file = dir.File("mixed.ini");
    WriteBytes(file, kMixedFile);

    // The "stale" entry shows that the output vector is replaced, not appended to. Sections are
    // listed in file order, each once, with the spelling of their first occurrence and without
    // their inner blanks. "[Unclosed" gives no section, while "[Other]" followed by text does.
    std::vector<std::string> sections = {"stale"};
    EXPECT_EQ(korvel::ReadIniSections(file, sections), 4);
    EXPECT_EQ(sections, (std::vector<std::string> {"Part", "report", "Tabs", "Other"}));

    std::vector<std::string> keys = {"stale"};
    // Only the first matching section is read, and the repeated "name" is listed once, in its
    // first spelling, so "Extra" from the duplicate "[PART]" never appears.
    EXPECT_EQ(korvel::ReadIniKeys(file, "PART", keys), 4);
    EXPECT_EQ(keys, (std::vector<std::string> {"Name", "language", "Empty", "Spaced Key"}));
    // "[Unclosed" does not start a section, so its lines stay in Tabs, yet the comments, the
    // garbage line and "=no name" add no key there.
    EXPECT_EQ(korvel::ReadIniKeys(file, "tabs", keys), 1);
    EXPECT_EQ(keys, (std::vector<std::string> {"Key"}));

    // A missing section or a missing file gives a count of 0 and an empty list.
    EXPECT_EQ(korvel::ReadIniKeys(file, "Missing", keys), 0);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(korvel::ReadIniSections(dir.File("absent.ini"), sections), 0);
    EXPECT_TRUE(sections.empty());
    EXPECT_EQ(korvel::ReadIniString(dir.File("absent.ini"), "Part", "Name"), "");
}

struct WriteRow
{
    const char *name;
    // Besides a missing file, this case covers an empty or unreadable one.
    std::optional<std::string> before; // nullopt: no file yet
    const char *section;
    const char *key;
    const char *value;
    std::string after;
};

// Each row holds exact bytes before and after a write. An existing key is replaced in its own line
// but keeps the file's spelling of its name. A new key goes after the section's last non-blank
// line, and a new section goes at the end. Every line is written back with CR LF, and any line
// that is not understood is kept unchanged.
const WriteRow kWrites[] = {
    {"replaces in place keeping the file's spelling", "[Part]\r\nNAME = old \r\nLanguage=VB\r\n",
     "part", "name", "New", "[Part]\r\nNAME=New\r\nLanguage=VB\r\n"},
    {"adds a key after the section's last line, before blank lines",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"adds a key to an empty section", "[A]\r\n[B]\r\n", "a", "k", "1", "[A]\r\nk=1\r\n[B]\r\n"},
    {"adds a section at the end", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"creates a missing file", std::nullopt, "Part", "Name", "Gauge", "[Part]\r\nName=Gauge\r\n"},
    {"ends the last line before adding to it", "[A]\r\nx=1", "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n"},
    {"ends the last line before adding a section", "[A]\r\nx=1", "B", "k", "v",
     "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
    {"writes LF and CR files back with CR LF", "[A]\nx=1\r; note\n", "A", "x", "2",
     "[A]\r\nx=2\r\n; note\r\n"},
    {"writes the first of duplicate sections", "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "A", "y", "3",
     "[A]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
    {"leaves entries before the first section alone", "k=0\r\n[A]\r\n", "A", "k", "1",
     "k=0\r\n[A]\r\nk=1\r\n"},
    {"keeps the byte order mark", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2",
     "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
    {"keeps lines it does not understand",
     "garbage\r\n[A]\r\n\x01\x02 junk ]]\r\n;x=comment\r\n[[[\r\nx=1\r\n  \t\r\n", "A", "x", "2",
     "garbage\r\n[A]\r\n\x01\x02 junk ]]\r\n;x=comment\r\n[[[\r\nx=2\r\n  \t\r\n"},
    {"keeps blanks inside a value", "[A]\r\n", "A", "k", "a  b", "[A]\r\nk=a  b\r\n"},
};

TEST(IniFile, WriteIniStringEditsTheFileAsExpected)
{
    for (const auto &row : kWrites) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row keeps one row's file from leaking into the next.
        TempDir dir;
        const std::string file = dir.File("partinfo.ini");
        if (row.before)
            WriteBytes(file, *row.before);
        ASSERT_TRUE(korvel::WriteIniString(file, row.section, row.key, row.value));
        EXPECT_EQ(ReadBytes(file), row.after);
        EXPECT_EQ(korvel::ReadIniString(file, row.section, row.key), row.value);
        // Only the file itself is left in the folder: no temporary files.
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string> {"partinfo.ini"});
    }
}

TEST(IniFile, NamesAndValuesAFileCannotHoldAreRefused)
{
    struct Row
    {
        std::string section, key, value;
    };
    // Refused cases: an empty or blank section, a section holding "]" or a line break, an empty
    // key, a key holding "=" or CR, a key beginning with ";", "#" or "[", and a value holding a
    // line break. Each refusal must fill the error text and leave the file's bytes untouched.
    const Row rows[] = {
        {"", "k", "v"},   {"  ", "k", "v"},  {"A]", "k", "v"},   {"A\n", "k", "v"},
        {"A", "", "v"},   {"A", "k=x", "v"}, {"A", ";k", "v"},   {"A", "#k", "v"},
        {"A", "[k", "v"}, {"A", "k\r", "v"}, {"A", "k", "a\nb"}, {"A", "k", "a\rb"},
    };
    TempDir dir;
    const std::string file = dir.File("partinfo.ini");
    const std::string before = "[A]\r\nk=old\r\n";
    WriteBytes(file, before);
    for (const auto &row : rows) {
        SCOPED_TRACE("[" + row.section + "] " + row.key + " = " + row.value);
        std::string error;
        EXPECT_FALSE(korvel::WriteIniString(file, row.section, row.key, row.value, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadBytes(file), before);
    }
}

TEST(IniFile, TenMegabyteValueIsReadWholeAndSurvivesOtherWrites)
{
    TempDir dir;
    const std::string file = dir.File("big.ini");
    // Every 4096th byte is set to a letter, so a chunk that is lost or shifted makes the value
    // differ.
    std::string big(10 * 1024 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + (i / 4096) % 26);
    ASSERT_TRUE(korvel::WriteIniString(file, "Data", "Big", big));
    ASSERT_TRUE(korvel::WriteIniString(file, "Data", "After", "1"));
    ASSERT_TRUE(korvel::WriteIniString(file, "Other", "Key", "2"));

    // The value is compared with ==, because EXPECT_EQ would print both 10 MiB strings on failure.
    EXPECT_TRUE(korvel::ReadIniString(file, "Data", "Big") == big); // not EQ: no 10 MB dumps
    EXPECT_EQ(korvel::ReadIniString(file, "Data", "After"), "1");
    EXPECT_EQ(korvel::ReadIniString(file, "Other", "Key"), "2");
    // The file must be exactly the value plus these lines, so the large value is stored once with
    // no extra bytes around it.
    const std::string rest = "[Data]\r\nBig=\r\nAfter=1\r\n[Other]\r\nKey=2\r\n";
    EXPECT_EQ(fs::file_size(file), big.size() + rest.size());
}

TEST(IniFile, BinaryBytesSurviveAReadModifyWrite)
{
    TempDir dir;
    const std::string file = dir.File("binary.ini");
    // NUL and control bytes are valid UTF-8: they are kept byte for byte.
    WriteBytes(file, Bytes("[A]\r\nbin=a\0b\x01\x7F\r\nk=1\r\n\0\0junk\r\n"));
    EXPECT_EQ(korvel::ReadIniString(file, "A", "bin"), Bytes("a\0b\x01\x7F"));
    ASSERT_TRUE(korvel::WriteIniString(file, "A", "k", "2"));
    EXPECT_EQ(ReadBytes(file), Bytes("[A]\r\nbin=a\0b\x01\x7F\r\nk=2\r\n\0\0junk\r\n"));
    EXPECT_EQ(korvel::ReadIniString(file, "A", "bin"), Bytes("a\0b\x01\x7F"));

    // 0xFF and 0xFE are no UTF-8: the file is read as Windows-1252 and written back as UTF-8.
    WriteBytes(file, "[A]\r\nv=\xFF\xFE\r\nk=1\r\n");
    EXPECT_EQ(korvel::ReadIniString(file, "A", "v"), "\xC3\xBF\xC3\xBE");
    ASSERT_TRUE(korvel::WriteIniString(file, "A", "k", "2"));
    EXPECT_EQ(ReadBytes(file), "[A]\r\nv=\xC3\xBF\xC3\xBE\r\nk=2\r\n");
}

TEST(IniFile, Windows1252FileReadsAsUtf8AndIsWrittenBackAsUtf8)
{
    TempDir dir;
    const std::string file = dir.File("partinfo.ini");
    fs::copy_file(std::string(KORVEL_SOURCE_DIR) + "/tests/services/fixtures/ini/legacy1252.ini",
                  file);
    // The assertion makes sure the fixture really is not UTF-8, since otherwise no conversion
    // would be tested.
    ASSERT_FALSE(korvel::IsValidUtf8(ReadBytes(file)));

    const std::pair<const char *, std::string> expected[] = {
        {"Name", "Flansch Prüfung"}, {"SerialNumber", "Nr. 4711 “A”"}, // curly quotes 0x93, 0x94
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(korvel::ReadIniString(file, "Part", key), value) << key;
    EXPECT_EQ(korvel::ReadIniString(file, "Report", "Operator"), "Jürgen Weiß");
    EXPECT_EQ(korvel::ReadIniString(file, "Report", "Cost"), "12 €");

    // Changing a single key rewrites every line of the file as UTF-8, including the leading
    // comment.
    ASSERT_TRUE(korvel::WriteIniString(file, "Part", "SerialNumber", "Nr. 4712"));
    const std::string after = ReadBytes(file);
    EXPECT_TRUE(korvel::IsValidUtf8(after));
    EXPECT_EQ(after.substr(0, after.find("\r\n")), "; Prüfprogramm für Flansch – erstellt 1999");
    EXPECT_EQ(korvel::ReadIniString(file, "Part", "Name"), "Flansch Prüfung");
    EXPECT_EQ(korvel::ReadIniString(file, "Report", "ReportFile"), "C:\\Berichte\\Prüfstand");
    EXPECT_EQ(korvel::ReadIniString(file, "Part", "SerialNumber"), "Nr. 4712");
}

TEST(IniFile, TextThatIsNotUtf8IsConvertedFromWindows1252)
{
    struct Row
    {
        std::string bytes;
        std::string text;
    };
    // Valid UTF-8, including four-byte sequences, comes back unchanged, with converted left false.
    // An overlong, surrogate, out-of-range or cut-short sequence makes the text be treated as
    // Windows-1252. converted must be true exactly when the result differs from the input.
    const Row rows[] = {
        {"Pr\374fung", "Prüfung"}, // 0xFC
        {"\x80\x9F", "\xE2\x82\xAC\xC5\xB8"}, // euro sign, Y with diaeresis
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined
        {"\xC3\xBC", "\xC3\xBC"}, // valid UTF-8 stays
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"}, // overlong NUL
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}, // past U+10FFFF
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"}, // cut short
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // four-byte UTF-8 stays
    };
    for (const auto &row : rows) {
        bool converted = false;
        EXPECT_EQ(korvel::DecodeLegacyText(row.bytes, &converted), row.text) << row.bytes;
        EXPECT_EQ(converted, row.bytes != row.text) << row.bytes;
    }

    // What a caller hands in is kept valid UTF-8 in the file as well.
    TempDir dir;
    const std::string file = dir.File("partinfo.ini");
    // The value handed in is converted in the same way before it is written.
    ASSERT_TRUE(korvel::WriteIniString(file, "Part", "Name", "Pr\374fung"));
    EXPECT_EQ(ReadBytes(file), "[Part]\r\nName=Prüfung\r\n");
}

TEST(IniFile, FailedWriteReturnsFalseAndLeavesNothingBehind)
{
    TempDir dir;
    const std::string before = "[Part]\r\nName=Old\r\n";

    // A long name (up to the file system's limit) is written like any other.
    const std::string longName = dir.File(std::string(250, 'n'));
    WriteBytes(longName, before);
    EXPECT_TRUE(korvel::WriteIniString(longName, "Part", "Name", "New"));
    EXPECT_EQ(ReadBytes(longName), "[Part]\r\nName=New\r\n");

    // A folder where the file should be, and a folder that does not exist.
    fs::create_directory(dir.File("folder.ini"));
    // A write fails when a folder stands at the file's path, and the folder is left in place.
    EXPECT_FALSE(korvel::WriteIniString(dir.File("folder.ini"), "Part", "Name", "New"));
    EXPECT_TRUE(fs::is_directory(dir.File("folder.ini")));
    // A write fails when the parent folder is missing, and the missing folder is not created.
    EXPECT_FALSE(korvel::WriteIniString(dir.File("absent/partinfo.ini"), "Part", "Name", "New"));
    EXPECT_FALSE(fs::exists(dir.File("absent")));
}

TEST(IniFile, FailedWriteInReadOnlyFolderLeavesTheOldFile)
{
    // RunUnprivileged is needed because root ignores permission bits. In a folder set to 0555 no
    // new file can be created there, so the write must fail, keep the old bytes and leave no
    // temporary file behind.
    EXPECT_TRUE(korvel::test::RunUnprivileged([] {
        TempDir dir;
        const std::string folder = dir.File("locked");
        fs::create_directory(folder);
        const std::string file = folder + "/partinfo.ini";
        const std::string before = "[Part]\r\nName=Old\r\n";
        WriteBytes(file, before);

        ::chmod(folder.c_str(), 0555);
        EXPECT_FALSE(korvel::WriteIniString(file, "Part", "Name", "New"));
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string> {"partinfo.ini"});

        // A file that cannot be read is not replaced by one holding only the new key.
        ::chmod(file.c_str(), 0);
        // With the file at mode 0, the old content cannot be read, so the write must fail rather
        // than replace it with a file holding only the new key.
        EXPECT_FALSE(korvel::WriteIniString(file, "Part", "Serial", "1"));
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(ReadBytes(file), before);
    }));
}

TEST(IniFile, CopyIniFileMergesEveryKeyOfTheSource)
{
    TempDir dir;
    const std::string source = dir.File("source.ini");
    const std::string target = dir.File("target.ini");
    WriteBytes(source,
               "; source comment\r\n"
               "[Part]\r\nName=Flange\r\nLanguage=VisualBasic\r\n"
               "[Report]\r\nPrintMode=1\r\n"
               "[part]\r\nName=ignored duplicate\r\nHidden=ignored\r\n"
               "[Legacy]\r\nText=Pr\374fung\r\n");
    WriteBytes(target,
               "[Report]\r\n; keep me\r\nPrintMode=0\r\nCSVFile=keep.csv\r\n"
               "[Mine]\r\nX=1\r\n");

    // Every key of the first matching source section is written into the target. PrintMode is
    // replaced in its own line, while the comment, CSVFile and [Mine] are kept, and new sections
    // are appended in source order. The duplicate [part] is ignored, and the Windows-1252 text
    // arrives as UTF-8.
    EXPECT_TRUE(korvel::CopyIniFile(source, target));
    EXPECT_EQ(ReadBytes(target),
              "[Report]\r\n; keep me\r\nPrintMode=1\r\nCSVFile=keep.csv\r\n"
              "[Mine]\r\nX=1\r\n"
              "[Part]\r\nName=Flange\r\nLanguage=VisualBasic\r\n"
              "[Legacy]\r\nText=Prüfung\r\n");

    // A missing source does nothing, not even create the target.
    const std::string untouched = ReadBytes(target);
    // A missing source, or a source without any key, reports success and leaves the target
    // untouched or not created.
    EXPECT_TRUE(korvel::CopyIniFile(dir.File("absent.ini"), target));
    EXPECT_EQ(ReadBytes(target), untouched);
    EXPECT_TRUE(korvel::CopyIniFile(dir.File("absent.ini"), dir.File("new.ini")));
    EXPECT_FALSE(fs::exists(dir.File("new.ini")));
    WriteBytes(dir.File("empty.ini"), "; no keys\r\n[Empty]\r\n");
    EXPECT_TRUE(korvel::CopyIniFile(dir.File("empty.ini"), dir.File("new.ini")));
    EXPECT_FALSE(fs::exists(dir.File("new.ini")));

    // A missing target is created.
    EXPECT_TRUE(korvel::CopyIniFile(source, dir.File("new.ini")));
    EXPECT_EQ(korvel::ReadIniString(dir.File("new.ini"), "Legacy", "Text"), "Prüfung");
}

TEST(IniFile, ParseAndSerialiseKeepEveryLine)
{
    // Line ends: CR LF, LF and a lone CR each end one line; one at the very end starts none.
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBF[A]", {"[A]"}},
    };
    for (const auto &[bytes, lines] : rows) {
        // Serialising and parsing again must give the same lines and the same bytes as the first
        // serialisation.
        const IniDocument document = IniDocument::Parse(bytes);
        EXPECT_EQ(document.Lines(), lines) << bytes;
        const IniDocument again = IniDocument::Parse(document.Serialize());
        EXPECT_EQ(again.Lines(), lines) << bytes;
        EXPECT_EQ(again.Serialize(), document.Serialize()) << bytes;
    }
}

} // namespace

namespace {

TEST(IniFile, TwoProcessesWritingOneFileLoseNoKey)
{
    TempDir dir;
    const std::string file = dir.File("partinfo.ini");
    constexpr int kKeys = 60;
    // Each process writes 60 keys of its own, one WriteIniString call per key.
    auto writeKeys = [&](const char *prefix) {
        for (int i = 0; i < kKeys; ++i)
            if (!korvel::WriteIniString(file, "Report", prefix + std::to_string(i), "1"))
                return 1;
        return 0;
    };
    const pid_t child = fork();
    if (child == 0)
        _exit(writeKeys("Child"));
    EXPECT_EQ(writeKeys("Parent"), 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> keys;
    // 120 keys mean that each read-modify-write saw the other process's latest file and dropped
    // none of its keys.
    EXPECT_EQ(korvel::ReadIniKeys(file, "Report", keys), 2 * kKeys);
}

} // namespace
