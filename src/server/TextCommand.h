#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A text command split into its command word and its argument text.
struct TextCommand
{
    std::string word; // the text before the first blank (the whole text when it has none)
    std::string argument; // everything after the first blank, unchanged
};

// Splits a text command. Without a blank, or with a blank as first character, the whole text
// is the command word. Words are compared exactly, letter case included.
TextCommand SplitTextCommand(std::string_view text);

// True for the program editor's words beyond the list's own commands (DEBUGBREAK, DEBUGRUNTO,
// DEBUGUNDO, DEBUGREDO, DEBUGFIND, DEBUGFINDPREV, DEBUGCHECK, DEBUGMORE); the window handles them.
bool IsEditorCommand(std::string_view word);
// Those words, in table order.
std::vector<std::string_view> EditorCommandWords();

// True for the words the controller refuses while a task is running (busy count above 0).
bool IsBusyRefused(std::string_view word);

} // namespace korvel
