/*
 * Editing rules as plain string functions. Keyword tests work by substring on the trimmed,
 * upper-cased line. Pasted text is split at line breaks into trimmed lines, and comment toggling
 * adds or strips a leading "' ". ModifyLine splits a line at the first blank after its indentation
 * into keyword and arguments. The loop variable comes from scanning DIM lines before the Startup
 * call with a VBScan, and LoopInsertions and MakeLoopStatements build the wizard's three lines and
 * their targets.
 */
#include "teachwin/EditorRules.h"

#include "automation/TextUtil.h"
#include "language/VBScan.h"

#include <set>

namespace korvel {

namespace {

std::string Folded(std::string_view line)
{
    // Trimmed and upper-cased, so that tests ignore case and surrounding blanks.
    return UpperAscii(TrimSpaces(line));
}

bool Contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

std::string TrimLine(std::string_view line)
{
    return std::string(TrimSpaces(line));
}

bool IsStructuralLine(std::string_view line)
{
    const std::string text = Folded(line);
    return text.starts_with("SUB") || Contains(text, "END SUB") || Contains(text, "STARTUP")
        || Contains(text, "SHUTDOWN");
}

bool IsPasteProtectedLine(std::string_view line)
{
    const std::string text = Folded(line);
    return text.starts_with("SUB") || Contains(text, "END SUB") || Contains(text, "STARTUP");
}

bool IsLoopProtectedLine(std::string_view line)
{
    return IsStructuralLine(line) || Contains(Folded(line), "DIM");
}

std::vector<std::string> SplitPastedText(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(TrimLine(text.substr(start, i - start)));
        // A "\r\n" pair is one break: the "\n" is skipped, so "a\r\nb" gives "a", "b", while
        // "a\n\nb" gives "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A trailing break adds nothing: "a\n" gives just "a".
    if (start < text.size())
        lines.push_back(TrimLine(text.substr(start)));
    return lines;
}

bool IsCommentedLine(std::string_view line)
{
    const size_t first = line.find_first_not_of(' ');
    // Only spaces are passed over; a blank or empty line is not commented.
    return first != std::string_view::npos && line[first] == '\'';
}

std::string ToggleComment(std::string_view line)
{
    if (!IsCommentedLine(line))
        return "' " + std::string(line);
    // The first quote and one character after it are cut, with any leading blanks: "    ' Move"
    // gives quote 4, cut 6, "Move". A lone "'" gives an empty string, because cut is clamped to
    // the length.
    const size_t quote = line.find('\'');
    const size_t cut = std::min(line.size(), quote + 2);
    return std::string(line.substr(cut));
}

ModifyLine::ModifyLine(std::string line)
    : m_line(std::move(line))
    , m_structural(IsStructuralLine(m_line))
{
    // Structural lines keep no keyword or arguments, and Result gives them back unchanged.
    if (m_structural)
        return;
    // Program lines carry four blanks of indentation, a commented line a further "' ".
    const size_t from = TrimSpaces(m_line).starts_with('\'') ? 10 : 4;
    // A line no longer than the start column, or with no blank after it, is a keyword alone.
    const size_t blank = from < m_line.size() ? m_line.find(' ', from) : std::string::npos;
    if (blank == std::string::npos)
        return;
    m_hasArguments = true;
    m_keyword = m_line.substr(0, blank + 1);
    m_arguments = m_line.substr(blank + 1);
}

void ModifyLine::ToggleComment()
{
    m_line = korvel::ToggleComment(m_line);
    // The keyword is toggled with the line, so that Result keeps the comment state the label
    // shows.
    if (m_hasArguments)
        m_keyword = korvel::ToggleComment(m_keyword);
}

std::string ModifyLine::Result(const std::string &arguments) const
{
    if (m_structural || !m_hasArguments)
        return m_line;
    return m_keyword + arguments;
}

std::string NextLoopVariable(const std::vector<std::string> &lines, VBScan &scanner,
                             int32_t &startupLine)
{
    // Positions are 1-based; the vector is read at position - 1.
    return NextLoopVariable(
        static_cast<int32_t>(lines.size()),
        [&](int32_t position) { return lines[static_cast<size_t>(position - 1)]; }, scanner,
        startupLine);
}

std::string NextLoopVariable(int32_t count, const std::function<std::string(int32_t)> &lineAt,
                             VBScan &scanner, int32_t &startupLine)
{
    // Starting at H makes the returned letter at least I.
    char candidate = 'H';
    std::set<std::string> declared;
    startupLine = 0;
    for (int32_t position = 1; position <= count; ++position) {
        scanner.Source(Folded(lineAt(position)));
        scanner.GetToken();
        const std::string first = UpperAscii(scanner.Symbol());
        if (first == "DIM") {
            scanner.GetToken();
            const std::string name = UpperAscii(scanner.Symbol());
            declared.insert(name);
            if (name >= std::string(1, candidate) && candidate < 'Z')
                ++candidate;
        } else if (first == "STARTUP") {
            startupLine = position;
            // Declarations after the Startup line are not counted.
            break;
        }
    }
    // The letter after the candidate, passing over one already declared (a declaration of J
    // after one of a name below I would otherwise give J again).
    char letter = static_cast<char>(candidate + 1);
    // Skipping stops at Z.
    while (letter < 'Z' && declared.count(std::string(1, letter)))
        ++letter;
    return std::string(1, letter);
}

std::vector<LineInsertion> LoopInsertions(int32_t first, int32_t last, int32_t dimLine,
                                          const std::string &dimStatement,
                                          const std::string &forStatement,
                                          const std::string &nextStatement)
{
    // With first 10, last 12 and dimLine 3: Next goes before 13, For before 10, Dim before 3. Each
    // insertion shifts only lines at or after its target.
    return {{last + 1, TrimLine(nextStatement)},
            {first, TrimLine(forStatement)},
            {dimLine, TrimLine(dimStatement)}};
}

LoopStatements MakeLoopStatements(const std::string &variable, int32_t count)
{
    // "J" and 5 give "Dim J", "For J = 1 to 5", "Next J".
    return {"Dim " + variable, "For " + variable + " = 1 to " + std::to_string(count),
            "Next " + variable};
}

} // namespace korvel
