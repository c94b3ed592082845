#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The help of the program: an HTML help file (base name + language code + ".html") opened in the
// desktop's browser, or a plain text help file (".txt") where no HTML help exists.

// Chooses the current help file: base + code + ".html" in the program folder, then in
// BinDirectory(), then the same with "ENU", then the four with ".txt". True when one exists;
// otherwise the current help file is left as it was.
bool SelectHelpFile(int32_t language, const std::string &baseName);
// The current help file ("" when none was chosen).
std::string HelpFile();
void SetHelpFile(const std::string &file);
// True when the current help file is an HTML help file.
bool IsHtmlHelp();

// Open the current help file through the operator-dialog seam; nothing without a help file.
void ShowHelpContext(int32_t contextId);
void ShowHelpContents();
void ShowHelpSearch();
void ShowHelpOnHelp();

} // namespace korvel
