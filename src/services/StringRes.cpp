/*
 * Looks up localised texts by id in string table files, loading them lazily into a process-wide
 * cache and handing out integer handles. A language must be set first through SetResLanguage or
 * ApplyStartupLanguage. Until then the ready flag stays false and lookups return "" or 0.
 * GetResString builds the file name from the language code and the id's block of 1000, reuses a
 * cached table or reads the file, then looks the id up. A missing id falls back to its block's
 * base text. Tables stay cached until the language code changes, ApplyStartupLanguage runs or
 * CloseResStrings is called.
 */
#include "services/StringRes.h"

#include "automation/NumberedError.h"
#include "services/AtomicFile.h"
#include "services/FileUtil.h"
#include "services/RegEntry.h"

#include <climits>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <unordered_map>

namespace korvel {

namespace {

// Returned when no table for the block can be loaded, or when neither the id nor the block base
// has text.
constexpr const char *kNotFound = "Error: Resource File Not Found";

struct LoadedTable
{
    int32_t handle;
    std::string name;
    std::unordered_map<int32_t, std::string> texts;
};

// Module state, one per process.
struct ResState
{
    bool ready = false;
    std::string code;
    std::vector<LoadedTable> cache; // in load order
    // Handles start at 1 and only grow, so 0 can mean "none" and a released table's handle is
    // never given out again.
    int32_t nextHandle = 1;
    std::string programFolder;
};

ResState &State()
{
    static ResState state;
    return state;
}

void ReleaseTables()
{
    State().cache.clear();
}

bool LoadTable(const std::string &path, LoadedTable &table)
{
    std::string contents;
    if (!ReadWholeFile(path, contents))
        return false;
    // For an id listed twice, emplace keeps the first text.
    for (auto &[id, text] : ParseStringTable(contents))
        table.texts.emplace(id, std::move(text));
    return true;
}

// Integer division truncates, so 44123 gives 44000 and -1234 gives -1000.
int32_t BlockBase(int32_t id)
{
    return id / 1000 * 1000;
}

} // namespace

std::string LanguageCode(int32_t language)
{
    static const std::map<int32_t, const char *> codes = {
        {1028, "CHT"}, {1030, "DAN"}, {1031, "DEU"}, {1034, "ESP"}, {1036, "FRA"}, {1040, "ITA"},
        {1041, "JPN"}, {1042, "KOR"}, {1043, "NLD"}, {1044, "NOR"}, {1046, "PTB"}, {1053, "SVE"},
        {2052, "CHS"}, {2055, "DES"}, {2057, "ENG"}, {2058, "ESM"}, {2060, "FRB"}, {2064, "ITS"},
        {2067, "NLB"}, {2068, "NON"}, {2070, "PTG"}, {3079, "DEA"}, {3081, "ENA"}, {3082, "ESN"},
        {3084, "FRC"}, {4105, "ENC"}, {4108, "FRS"}, {5129, "ENZ"}, {6153, "ENI"}, {-1, "PIG"},
    };
    auto found = codes.find(language);
    return found == codes.end() ? "ENU" : found->second;
}

bool SetResLanguage(int32_t language)
{
    // 1033 is not in the table, so it and every unknown id give "ENU". Switching between two such
    // ids therefore keeps the cache.
    const std::string code = LanguageCode(language == 0 ? 1033 : language);
    ResState &state = State();
    if (code != state.code) {
        ReleaseTables();
        state.code = code;
        state.ready = true;
    }
    return true;
}

void CloseResStrings()
{
    ReleaseTables();
    State().code.clear();
    State().ready = false;
}

void ApplyStartupLanguage(int32_t language)
{
    SetResLanguage(language);
    // Releases the tables even when the code did not change, so they are read again from disk.
    ReleaseTables();
    State().ready = true;
}

std::string ResLibraryName(int32_t id, const std::string &languageCode)
{
    char block[16];
    // Zero-padded to five digits: id 2500 with "ENU" gives "ENU02000.txt", and 44123 gives
    // "ENU44000.txt".
    std::snprintf(block, sizeof block, "%05d", BlockBase(id));
    return languageCode + block + ".txt";
}

std::string ProgramFolder()
{
    ResState &state = State();
    if (!state.programFolder.empty())
        return state.programFolder;
    char path[PATH_MAX];
    // readlink does not add a terminator, so the string is built from the returned length. The
    // result is not cached: only a folder set through SetProgramFolder is stored.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.find_last_of('/');
    // An executable directly under the root gives "/" rather than an empty folder.
    return slash == std::string::npos ? "." : exe.substr(0, slash == 0 ? 1 : slash);
}

void SetProgramFolder(const std::string &folder)
{
    State().programFolder = folder;
}

int32_t FindResLibrary(int32_t id, std::optional<int32_t> language)
{
    ResState &state = State();
    if (!state.ready)
        return 0;
    // A given language is used for this lookup only; the current code is left unchanged, and its
    // table joins the same cache.
    const std::string code = language ? LanguageCode(*language) : state.code;
    const std::string name = ResLibraryName(id, code);
    for (const auto &table : state.cache)
        if (table.name == name)
            return table.handle;

    LoadedTable table;
    bool loaded = LoadTable(ProgramFolder() + "/" + name, table);
    // "InstallDirectory" of "Common" is tried only when the program folder has no such file, and
    // only when the value is not empty.
    if (!loaded) {
        RegEntry entry;
        entry.CreateKey("Common");
        const std::string install = entry.GetString("InstallDirectory");
        if (!install.empty())
            loaded = LoadTable(CombinePath(CombinePath(install, "Bin"), name), table);
    }
    // Failed loads are not cached, so each later lookup of the block reads the disk again.
    if (!loaded)
        return 0;
    table.handle = state.nextHandle++;
    table.name = name;
    state.cache.push_back(std::move(table));
    return state.cache.back().handle;
}

bool LookupResLibrary(int32_t handle, int32_t id, std::string &text)
{
    for (const auto &table : State().cache) {
        if (table.handle != handle)
            continue;
        auto found = table.texts.find(id);
        // An empty text counts as missing, so GetResString falls back to the block base.
        if (found == table.texts.end() || found->second.empty())
            return false;
        text = found->second;
        return true;
    }
    return false;
}

std::string GetResString(int32_t id, std::optional<int32_t> language)
{
    if (!State().ready)
        return {};
    const int32_t handle = FindResLibrary(id, language);
    if (!handle)
        return kNotFound;
    std::string text;
    if (LookupResLibrary(handle, id, text))
        return text;
    // Example: if 44123 is missing, the text of 44000 is returned with "%0%" replaced by "44123".
    // The base id is a multiple of 1000, so this recursion stops after one level.
    if (id % 1000 != 0)
        return GetResStringFormat(
            BlockBase(id), std::vector<std::optional<Variant>> {Variant(std::to_string(id))});
    return kNotFound;
}

std::string GetResStringFormat(int32_t id, const std::vector<std::optional<Variant>> &arguments)
{
    if (!State().ready)
        return {};
    std::string text = GetResString(id);
    // Arguments past the tenth are ignored. A missing argument, or one whose conversion throws
    // NumberedError, leaves its placeholder in the text.
    for (size_t i = 0; i < arguments.size() && i < 10; ++i) {
        if (!arguments[i])
            continue;
        std::string value;
        try {
            value = arguments[i]->ToString();
        } catch (const NumberedError &) {
            continue;
        }
        const std::string placeholder = "%" + std::to_string(i) + "%";
        // The search resumes after the inserted value, so a value that contains its own
        // placeholder is not replaced again.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

std::string GetDisplayText(const std::string &text)
{
    if (!State().ready)
        return {};
    if (!text.empty() && text[0] == '@') {
        try {
            return GetResString(Variant(text.substr(1)).ToLong());
        } catch (const NumberedError &error) {
            // Only type-mismatch and overflow errors fall through to the bracketed form, so "@abc"
            // shows as "[@abc]". Other errors propagate to the caller.
            if (error.Number() != static_cast<int32_t>(VbError::TypeMismatch)
                && error.Number() != static_cast<int32_t>(VbError::Overflow))
                throw;
        }
    }
    // An empty text becomes "[]".
    if (text.size() == 1)
        return text;
    return "[" + text + "]";
}

int32_t ConfiguredLanguage()
{
    try {
        RegEntry entry;
        entry.OpenKey("Korvel\\Settings");
        const std::string text = entry.GetString("DefaultLanguage");
        if (text.empty())
            return 1033;
        return Variant(text).ToLong();
    } catch (const NumberedError &) {
        return 1033;
    }
}

std::vector<std::pair<int32_t, std::string>> ParseStringTable(const std::string &contents)
{
    std::vector<std::pair<int32_t, std::string>> rows;
    size_t start = 0;
    // A UTF-8 byte-order mark at the start is skipped.
    if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        // The id must be 1 to 9 digits, which keeps it at or below 999999999 and so within
        // int32_t. A line with no tab, or one starting with a tab, is skipped.
        if (tab == std::string::npos || tab == 0 || tab > 9)
            continue;
        int32_t id = 0;
        bool digits = true;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') {
                digits = false;
                break;
            }
            id = id * 10 + (line[i] - '0');
        }
        if (!digits)
            continue;
        std::string text;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            // Other backslash pairs, and a backslash at the end of the line, are kept as they are.
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char next = line[i + 1];
                if (next == 'n' || next == 't' || next == '\\') {
                    text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                    ++i;
                    continue;
                }
            }
            text += line[i];
        }
        rows.emplace_back(id, std::move(text));
    }
    return rows;
}

} // namespace korvel
