#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// Localised operator texts, looked up by id in string tables named like "ENU44000.txt" (language
// code + block base), found in the program's folder or in InstallDirectory/Bin.

// Three-letter code of a Windows language id; "ENU" for every id not in the table.
std::string LanguageCode(int32_t language);

// Makes the language current (0 means 1033); releases the loaded tables when the code changes.
bool SetResLanguage(int32_t language);
// Releases every table and disables lookups until a language is set again.
void CloseResStrings();
// The start-up step: the language set, the table cache emptied and lookups enabled.
void ApplyStartupLanguage(int32_t language);

// The text of an id; "" before a language is set; "Error: Resource File Not Found" when neither
// the id nor its block's base text exists.
std::string GetResString(int32_t id, std::optional<int32_t> language = std::nullopt);

// The text with "%i%" replaced by argument i (i = 0 to 9) where argument i is given.
std::string GetResStringFormat(int32_t id, const std::vector<std::optional<Variant>> &arguments);
template<typename... Args>
std::string GetResStringFormat(int32_t id, const Args &...arguments)
{
    return GetResStringFormat(id, std::vector<std::optional<Variant>> {Variant(arguments)...});
}

// A text from the settings: "@id" is looked up, one character is kept, anything else is shown
// in square brackets.
std::string GetDisplayText(const std::string &text);

// Handle (> 0) of the loaded table of the id's block, 0 when none is found.
int32_t FindResLibrary(int32_t id, std::optional<int32_t> language = std::nullopt);

// The text of an id in the table of a handle from FindResLibrary; false when it has none.
bool LookupResLibrary(int32_t handle, int32_t id, std::string &text);

// File name of the table of an id's block: code + block base ("%05d") + ".txt".
std::string ResLibraryName(int32_t id, const std::string &languageCode);

// Folder of the running program (the table search looks there first); SetProgramFolder
// replaces it ("" restores the real one).
std::string ProgramFolder();
void SetProgramFolder(const std::string &folder);

// The configured language: "DefaultLanguage" of "Korvel\Settings"; 1033 when it is empty, not a
// number or cannot be read.
int32_t ConfiguredLanguage();

// Parses one string table file's text into (id, text) pairs; lines that are not "id<TAB>text"
// are skipped. Escapes \n, \t and \\ are decoded.
std::vector<std::pair<int32_t, std::string>> ParseStringTable(const std::string &contents);

} // namespace korvel
