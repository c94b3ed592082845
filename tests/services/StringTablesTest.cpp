// The shipped string tables: every text id the code uses exists in every language, and the
// languages agree on ids and placeholders.
#include "services/AtomicFile.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Root of the source tree, taken from the KORVEL_SOURCE_DIR macro; the tests read the shipped
// tables and the code under it.
const fs::path kSource = KORVEL_SOURCE_DIR;
const char *const kLanguages[] = {"ENU", "DEU"};
// Each of these blocks must have a table in every language listed above.
const int32_t kBlocks[] = {11000, 40000, 42000, 44000, 46000, 47000, 49000, 105000, 169000};

// Collects the single-digit placeholders %0% to %9% of a text; as a set, it ignores repeats and
// order.
std::set<std::string> Placeholders(const std::string &text)
{
    std::set<std::string> found;
    static const std::regex placeholder("%[0-9]%");
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.insert(it->str());
    return found;
}

// language -> id -> text
std::map<std::string, std::map<int32_t, std::string>> LoadTables()
{
    // For each language and block, reads the file, checks that every id lies in the block and
    // appears once per language, and requires a base text holding %0%.
    std::map<std::string, std::map<int32_t, std::string>> tables;
    for (const char *language : kLanguages) {
        for (int32_t block : kBlocks) {
            const fs::path file = kSource / "resources/strings" / ResLibraryName(block, language);
            std::string contents;
            EXPECT_TRUE(ReadWholeFile(file.string(), contents)) << file;
            for (auto &[id, text] : ParseStringTable(contents)) {
                // Integer division rounds down to the block: 44196 / 1000 * 1000 is 44000.
                EXPECT_EQ(id / 1000 * 1000, block) << file << ": id " << id;
                EXPECT_TRUE(tables[language].emplace(id, text).second) << "duplicate id " << id;
            }
            EXPECT_TRUE(tables[language].count(block)) << file << " has no base text";
            // The operator[] here inserts an empty text when the base is absent; the check above
            // already reports that case.
            EXPECT_NE(tables[language][block].find("%0%"), std::string::npos) << block;
        }
    }
    return tables;
}

// Text ids written in the code: literal ids handed to the lookup functions, and "@id" texts.
std::set<int32_t> IdsUsedIn(const std::string &code)
{
    // Catches five- or six-digit literal ids passed as the first argument to a lookup call; ids
    // held in variables are not seen.
    static const std::regex call(
        R"((?:GetResString|GetResStringFormat|FindResLibrary|ResText)\s*\(\s*(\d{5,6})\b)");
    // Catches quoted @ texts with five or six digits, such as "@40117".
    static const std::regex at(R"re("@(\d{5,6})")re");
    std::set<int32_t> ids;
    for (const auto *pattern : {&call, &at})
        for (std::sregex_iterator it(code.begin(), code.end(), *pattern), end; it != end; ++it)
            ids.insert(std::stoi((*it)[1].str()));
    return ids;
}

TEST(StringTablesTest, LanguagesAgreeOnIdsAndPlaceholders)
{
    auto tables = LoadTables();
    const auto &english = tables["ENU"];
    const auto &german = tables["DEU"];
    // A lower bound on the table size catches tables that loaded nearly empty.
    EXPECT_GT(english.size(), 400u);
    for (const auto &[id, text] : english) {
        auto other = german.find(id);
        if (other == german.end()) {
            ADD_FAILURE() << "id " << id << " is missing in German";
            continue;
        }
        // Each id must use the same placeholders in both languages, and no English text may be
        // empty.
        EXPECT_EQ(Placeholders(text), Placeholders(other->second)) << "id " << id;
        EXPECT_FALSE(text.empty()) << "id " << id;
    }
    // The reverse check catches ids that exist only in German.
    for (const auto &[id, text] : german)
        EXPECT_TRUE(english.count(id)) << "id " << id << " is missing in English";
}

TEST(StringTablesTest, EveryIdTheCodeUsesExists)
{
    auto tables = LoadTables();
    std::set<int32_t> used;
    // Scans every .cpp and .h file under src and apps.
    for (const char *folder : {"src", "apps"}) {
        for (const auto &entry : fs::recursive_directory_iterator(kSource / folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h")
                continue;
            std::string code;
            ReadWholeFile(entry.path().string(), code);
            for (int32_t id : IdsUsedIn(code))
                used.insert(id);
        }
    }
    // Each id found in the code must exist in both languages.
    for (int32_t id : used)
        for (const char *language : kLanguages)
            EXPECT_TRUE(tables[language].count(id)) << "text " << id << " missing in " << language;
}

TEST(StringTablesTest, UsedIdsAreFoundInCode)
{
    // The id passed through a variable and the bare number are not collected; only literal call
    // arguments and @ texts are.
    EXPECT_EQ(IdsUsedIn("x = GetResString(44196); y = GetResStringFormat( 44008, n);\n"
                        "Caption(\"@40117\"); z = GetResString(id); w = 44197;"),
              (std::set<int32_t> {40117, 44008, 44196}));
}

} // namespace
} // namespace korvel
