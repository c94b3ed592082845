// The module library: the keyed collection and the module loader.
#include "LanguageTestSupport.h"

#include "language/ModuleText.h"
#include "support/Raised.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using test::CrLf;
using test::MakeScan;

VBProcedureRef Named(const std::string &name)
{
    auto procedure = std::make_shared<VBProcedure>();
    procedure->SetName(name);
    return procedure;
}

std::vector<std::string> Names(const VBLibrary &library)
{
    std::vector<std::string> names;
    for (const auto &procedure : library.Procedures())
        names.push_back(procedure->Name());
    return names;
}

// Names are matched without regard to case and kept in the case of their first Add: "foo" is
// dropped rather than replacing "FOO", and order stays the order of addition.
TEST(VBLibrary, KeyedCaseInsensitivelyInOrderOfAddition)
{
    VBLibrary library;
    auto main = Named("MAIN");
    library.Add(Named("FOO"));
    library.Add(main);
    library.Add(Named("BAR"));
    library.Add(Named("foo")); // already present: nothing happens
    EXPECT_EQ(Names(library), (std::vector<std::string> {"FOO", "MAIN", "BAR"}));
    EXPECT_EQ(library.Count(), 3);
    EXPECT_EQ(library.Item("main"), main);
    // Indexes are 1-based: MAIN, added second of the three, is Item(2).
    EXPECT_EQ(library.Item(2), main);
    // GetSub is the lookup that does not raise: an unknown name, index 4 past Count 3, and index 0
    // all give nullptr, where Item raises (see the next test).
    EXPECT_EQ(library.GetSub("Main"), main);
    EXPECT_EQ(library.GetSub("NONE"), nullptr);
    EXPECT_EQ(library.GetSub(4), nullptr);
    EXPECT_EQ(library.GetSub(0), nullptr);

    // Removal by name ignores case too ("Foo" removes "FOO"), and the rest keep their relative
    // order.
    library.Remove("Foo");
    EXPECT_EQ(Names(library), (std::vector<std::string> {"MAIN", "BAR"}));
    // After FOO went, BAR moved from index 3 to 2, so Remove(2) takes BAR and leaves MAIN.
    library.Remove(2);
    EXPECT_EQ(Names(library), (std::vector<std::string> {"MAIN"}));
    library.Add(Named("FOO")); // a removed name can come back
    EXPECT_EQ(Names(library), (std::vector<std::string> {"MAIN", "FOO"}));
    library.Clear();
    EXPECT_EQ(library.Count(), 0);
    EXPECT_EQ(library.GetSub("MAIN"), nullptr);
}

// Item and Remove both raise 5 for a name not in the collection and 9 for an index outside
// 1..Count, index 0 included.
TEST(VBLibrary, MissingNamesAndIndexesRaiseTheCollectionErrors)
{
    VBLibrary library;
    library.Add(Named("MAIN"));
    EXPECT_EQ(test::ErrorNumberOf([&] { library.Item("FOO"); }), 5);
    EXPECT_EQ(test::ErrorNumberOf([&] { library.Item(2); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([&] { library.Item(0); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([&] { library.Remove("FOO"); }), 5);
    EXPECT_EQ(test::ErrorNumberOf([&] { library.Remove(3); }), 9);
    // The failed Remove calls leave the collection as it was.
    EXPECT_EQ(library.Count(), 1);
}

// One row of the table-driven load test; name becomes the gtest instance name.
struct LoadRow
{
    const char *name;
    const char *text; // module text
    const char *error; // "" for success
    const char *procedures; // names after the load, "|"-separated
};

class LoadModuleRows : public ::testing::TestWithParam<LoadRow>
{
};

// Writes the row's text to a temporary module file, loads it into an empty library and checks the
// error text, the result and the procedure names left behind.
TEST_P(LoadModuleRows, LoadsOrReports)
{
    const LoadRow &row = GetParam();
    test::TempDir dir;
    const std::string file = dir.Write("ModSupport.bas", row.text);
    VBLibrary library;
    auto scan = MakeScan();
    // A non-empty start value proves LoadModule writes the error string on success as well,
    // setting it empty rather than leaving it alone.
    std::string error = "stale";
    const bool loaded = library.LoadModule(file, *scan, error);
    EXPECT_EQ(error, row.error);
    // Success is reported twice over: the result is true exactly when the error text is empty.
    EXPECT_EQ(loaded, std::string(row.error).empty());
    std::string names;
    // Joins names with "|", e.g. FOO then BAR gives "FOO|BAR", the row's procedures column.
    for (const auto &name : Names(library))
        names += (names.empty() ? "" : "|") + name;
    EXPECT_EQ(names, row.procedures);
}

// Most texts start with the shared support header; those without it (indented, LF, CR, Private)
// show a load succeeds or fails on its own lines, not on the header.
const std::string kHeader = test::kSupportHeader;
const std::string kHeaderOnly = kHeader + "\r\n\r\n";
const std::string kTwo = kHeader
    + CrLf({"", "", "Sub Foo()", "    A", "End Sub", "", "", "Sub Bar()", "    B 1", "End Sub"});
const std::string kComment
    = kHeader + CrLf({"' a remark", "   ' indented remark", "Sub Foo()", "End Sub"});
const std::string kPublic = kHeader + CrLf({"Public X", "Sub Foo()", "End Sub"});
const std::string kBodyError
    = kHeader + CrLf({"Sub Ok()", "End Sub", "Sub Foo()", "    Bad \"a\" \"b\"", "End Sub"});
const std::string kNoEnd = kHeader + CrLf({"Sub Foo()", "    A"});
const std::string kDuplicate = kHeader + CrLf({"Sub Foo()", "End Sub", "Sub FOO()", "End Sub"});
const std::string kIndentedDeclaration = CrLf({"   Sub Foo()   ", "End Sub"});
// Bare LF and bare CR line ends are expected to load just like CRLF text.
const std::string kLfOnly = "Option Explicit\nSub Foo()\n    A\nEnd Sub\n";
const std::string kCrOnly = "Option Explicit\rSub Foo()\r    A\rEnd Sub";
const std::string kPrivate = CrLf({"Private Sub Foo()", "End Sub"});

// A failed load stops at the failing line, but procedures completed before it stay (BodyError
// keeps OK, DuplicateName keeps the first FOO); the failing procedure itself is not added. Names
// are stored upper-cased, Foo becoming FOO.
const LoadRow kLoadRows[] = {
    {"HeaderOnly", kHeaderOnly.c_str(), "", ""},
    {"Empty", "", "", ""},
    {"TwoProcedures", kTwo.c_str(), "", "FOO|BAR"},
    {"CommentsOutside", kComment.c_str(), "", "FOO"},
    {"PublicVariable", kPublic.c_str(), "Unable to parse the line: Public X", ""},
    {"BodyError", kBodyError.c_str(),
     "Error in 'FOO'.  Unable to parse the line:     Bad \"a\" \"b\".  Expected Delimiter", "OK"},
    {"MissingEndSub", kNoEnd.c_str(), "Error in 'FOO'.  Unexpected end-of-file", ""},
    {"DuplicateName", kDuplicate.c_str(),
     "Error at VBLibrary.LoadModule,  This key is already associated with an element of this "
     "collection",
     "FOO"},
    {"IndentedDeclaration", kIndentedDeclaration.c_str(), "", "FOO"},
    {"LfLineEnds", kLfOnly.c_str(), "", "FOO"},
    {"CrLineEnds", kCrOnly.c_str(), "", "FOO"},
    {"PrivateSub", kPrivate.c_str(), "Unable to parse the line: Private Sub Foo()", ""},
};
// Names each instance after the row, so a failure reads as .../BodyError and the like.
INSTANTIATE_TEST_SUITE_P(Rows, LoadModuleRows, ::testing::ValuesIn(kLoadRows),
                         [](const auto &info) { return std::string(info.param.name); });

// CRLF, LF alone and CR alone each end one line; a final line end opens no extra empty line
// ("a\r\n" gives one line), but "\n\r" is two ends, giving "a" and "". LinesRead counts the lines
// returned.
TEST(ModuleReader, LinesEndAtCrLfLfOrCr)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
        {"a\r\rb", {"a", "", "b"}},
    };
    for (const auto &[text, expected] : rows) {
        ModuleReader reader(text);
        std::vector<std::string> lines;
        while (!reader.AtEnd())
            lines.emplace_back(reader.ReadLine());
        EXPECT_EQ(lines, expected) << testing::PrintToString(text);
        EXPECT_EQ(reader.LinesRead(), expected.size());
    }
}

// A leading UTF-8 byte order mark is dropped; valid UTF-8 passes unchanged with converted false,
// while text that is not valid UTF-8 is read as Windows-1252 and re-encoded as UTF-8 with
// converted set true.
TEST(ModuleReader, DecodesUtf8AndWindows1252AndDropsTheByteOrderMark)
{
    bool converted = true;
    EXPECT_EQ(DecodeModuleText("\xEF\xBB\xBFSub A()", &converted), "Sub A()");
    EXPECT_FALSE(converted);
    EXPECT_EQ(DecodeModuleText("H\xC3\xB6he", &converted), "H\xC3\xB6he");
    EXPECT_FALSE(converted);
    EXPECT_EQ(DecodeModuleText("H\xF6he \x80", &converted), "H\xC3\xB6he \xE2\x82\xAC");
    EXPECT_TRUE(converted);
}

// Both a missing file and a folder fail with the "Error at VBLibrary.LoadModule,  " prefix (two
// spaces); only the missing file's full message is pinned.
TEST(VBLibrary, MissingFileIsARunTimeError)
{
    test::TempDir dir;
    VBLibrary library;
    auto scan = MakeScan();
    std::string error;
    EXPECT_FALSE(library.LoadModule(dir.File("ModMain.bas"), *scan, error));
    EXPECT_EQ(error, "Error at VBLibrary.LoadModule,  File not found");
    EXPECT_FALSE(library.LoadModule(dir.Path(), *scan, error)) << "a folder is no module";
    EXPECT_EQ(error.rfind("Error at VBLibrary.LoadModule,  ", 0), 0u) << error;
}

TEST(VBLibrary, Windows1252TextIsConvertedAndKeptInTheLines)
{
    test::TempDir dir;
    // "Höhe" and "µm" in Windows-1252, a file written on the original platform.
    const std::string file = dir.Write(
        "ModSupport.bas", "Sub Foo()\r\n    TQString \"H\xF6he 5 \xB5m\"\r\nEnd Sub\r\n");
    VBLibrary library;
    auto scan = MakeScan();
    std::string error;
    ASSERT_TRUE(library.LoadModule(file, *scan, error)) << error;
    const auto foo = library.Item("FOO");
    EXPECT_EQ(foo->LineSource(2), "    TQString \"H\xC3\xB6he 5 \xC2\xB5m\"");
    EXPECT_EQ(foo->Opcode(1).vData.ToString(), "H\xC3\xB6he 5 \xC2\xB5m");
}

// The same keep-what-loaded rule as the load rows: A and B, complete before the junk line, stay
// after LoadModule returns false.
TEST(VBLibrary, ProceduresOfAFailedLoadStay)
{
    test::TempDir dir;
    const std::string file = dir.Write(
        "ModSupport.bas", CrLf({"Sub A()", "End Sub", "Sub B()", "End Sub", "Junk here"}));
    VBLibrary library;
    auto scan = MakeScan();
    std::string error;
    EXPECT_FALSE(library.LoadModule(file, *scan, error));
    EXPECT_EQ(error, "Unable to parse the line: Junk here");
    EXPECT_EQ(Names(library), (std::vector<std::string> {"A", "B"}));
}

} // namespace
} // namespace korvel
