#pragma once

// The editing rules of the program editor that need no widget: which lines may be touched, how
// pasted text becomes lines, how the modify dialog splits and comments a line, which loop
// variable the loop wizard declares and where the three loop lines go.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class VBScan;

// The line with the blanks around it removed (spaces only, as the language trims).
std::string TrimLine(std::string_view line);

// Tested on the trimmed, upper-cased line, by substring: a comment that mentions STARTUP counts.
// Structural: begins with "SUB", or contains "END SUB", "STARTUP" or "SHUTDOWN".
bool IsStructuralLine(std::string_view line);
// Paste-protected: begins with "SUB", or contains "END SUB" or "STARTUP" (not "SHUTDOWN").
bool IsPasteProtectedLine(std::string_view line);
// Loop-protected: structural, or contains "DIM".
bool IsLoopProtectedLine(std::string_view line);

// The lines of pasted text: split at each line break ("\r\n", or a lone "\n" or "\r" as other
// programs put on the clipboard); every piece before a break is trimmed and taken, empty ones
// too; the rest after the last break is taken, trimmed, when it is not empty.
std::vector<std::string> SplitPastedText(std::string_view text);

// True when the line's first non-blank character is "'".
bool IsCommentedLine(std::string_view line);
// Comments ("' " + line) or uncomments (everything up to and including the character after
// the "'" removed) a line.
std::string ToggleComment(std::string_view line);

// The modify dialog's view of one line.
class ModifyLine
{
public:
    explicit ModifyLine(std::string line);

    // The line as the label shows it (commented or not).
    const std::string &Line() const { return m_line; }
    // Structure lines cannot be changed at all.
    bool Structural() const { return m_structural; }
    // False when the line is a keyword alone: the edit box then shows a notice and is locked.
    bool HasArguments() const { return m_hasArguments; }
    // The keyword part: the line up to and including the blank that ends the keyword.
    const std::string &Keyword() const { return m_keyword; }
    // The arguments the edit box starts with.
    const std::string &Arguments() const { return m_arguments; }
    bool Commented() const { return IsCommentedLine(m_line); }
    // The Comment button: comments or uncomments the line and the keyword part together.
    void ToggleComment();
    // The line OK gives with the edit box's text (the label's line without arguments).
    std::string Result(const std::string &arguments) const;

private:
    std::string m_line;
    std::string m_keyword;
    std::string m_arguments;
    bool m_structural = false;
    bool m_hasArguments = false;
};

// The loop variable the loop wizard declares for a list of editor lines (position 1 first):
// single letters from I on, after the declarations before the Startup call. startupLine
// receives the position of the line that calls Startup (0 when there is none). A letter already
// declared is never returned.
std::string NextLoopVariable(const std::vector<std::string> &lines, VBScan &scanner,
                             int32_t &startupLine);
// The same over a list read by position (1 to count), so that a long program is not copied.
std::string NextLoopVariable(int32_t count, const std::function<std::string(int32_t)> &lineAt,
                             VBScan &scanner, int32_t &startupLine);

// One insertion: the line to select and the text to insert before it.
struct LineInsertion
{
    int32_t line = 0;
    std::string text;
    bool operator==(const LineInsertion &) const = default;
};

// The three insertions of a loop from line first to line last with the declaration before
// line dimLine, in the order that keeps later targets in place: Next after the last line, For
// before the first, Dim before the Startup call. Texts are trimmed.
std::vector<LineInsertion> LoopInsertions(int32_t first, int32_t last, int32_t dimLine,
                                          const std::string &dimStatement,
                                          const std::string &forStatement,
                                          const std::string &nextStatement);

// "Dim v", "For v = 1 to count", "Next v".
struct LoopStatements
{
    std::string dim;
    std::string forLine;
    std::string next;
};
LoopStatements MakeLoopStatements(const std::string &variable, int32_t count);

} // namespace korvel
