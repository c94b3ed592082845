/*
 * Splits a text command at its first blank and answers which words belong to the program editor
 * and which are refused while a task runs. The editor's words sit in one table whose flag says
 * whether busy refuses each, and IsBusyRefused consults that table first and a fixed list for
 * every other word. Every lookup is a linear scan with exact, case-sensitive comparison.
 */
#include "server/TextCommand.h"

#include <array>

namespace korvel {

TextCommand SplitTextCommand(std::string_view text)
{
    const size_t blank = text.find(' ');
    // A leading blank keeps the whole text as the word: " RUN" gives word " RUN" and no argument,
    // while "OPEN a b" gives "OPEN" and "a b".
    if (blank == std::string_view::npos || blank == 0)
        return {std::string(text), {}};
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

namespace {

// The editor's words; those that change the program or run it are refused while busy.
struct EditorWord
{
    std::string_view word;
    bool busyRefused;
};
constexpr EditorWord kEditorWords[] = {
    {"DEBUGBREAK", false}, {"DEBUGRUNTO", true},     {"DEBUGUNDO", true},   {"DEBUGREDO", true},
    {"DEBUGFIND", false},  {"DEBUGFINDPREV", false}, {"DEBUGCHECK", false}, {"DEBUGMORE", false},
};

} // namespace

bool IsEditorCommand(std::string_view word)
{
    for (const EditorWord &entry : kEditorWords)
        if (entry.word == word)
            return true;
    return false;
}

std::vector<std::string_view> EditorCommandWords()
{
    std::vector<std::string_view> words;
    for (const EditorWord &entry : kEditorWords)
        words.push_back(entry.word);
    return words;
}

bool IsBusyRefused(std::string_view word)
{
    // An editor word returns its own flag without reaching the list below: DEBUGRUNTO is refused,
    // DEBUGFIND is not.
    for (const EditorWord &entry : kEditorWords)
        if (entry.word == word)
            return entry.busyRefused;
    // Everything that changes the program, the mode or the machine's task would collide with
    // the task that is running.
    static constexpr std::array<std::string_view, 30> kRefused = {
        "PARTEXPORT",
        "DEBUGCUT",
        "DEBUGCOPY",
        "DEBUGPASTE",
        "DEBUGMODIFY",
        "DEBUGSTEP",
        "DEBUGSTEPNEXT",
        "DEBUGRUN",
        "AUTODATUM",
        "RESETMEASURE",
        "TQB",
        "OFFLINEINSTRUCT",
        "TEACH",
        "TEACHAUTODATUM",
        "SETWORKPLANE",
        "NEW",
        "EDIT",
        "MEASURE",
        "SAVEPROMPT",
        "RUN",
        "REPEAT",
        "RUNMODE",
        "RUNAPPLICATIONS",
        "RUNUTILITIES",
        "OPEN",
        "SAVEAS",
        "SAVE",
        "INTERRUPT",
        "TIP0",
        "FORNEXT",
    };
    for (std::string_view refused : kRefused) {
        if (refused == word)
            return true;
    }
    // Any unlisted word, the empty word included, is allowed.
    return false;
}

} // namespace korvel
