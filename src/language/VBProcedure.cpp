#include "language/VBProcedure.h"
#include "automation/TextUtil.h"

#include "automation/NumberedError.h"
#include "automation/Printer.h"
#include "language/ModuleText.h"
#include "language/VBScan.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel {

namespace {

constexpr int16_t kStepBack = 1;
constexpr int16_t kRecordError = 2;

// A comment line has its first apostrophe in the fifth column: four characters of indentation,
// then "'".
bool IsCommentColumn(std::string_view line)
{
    return line.find('\'') == 4;
}

std::string UnableToParse(std::string_view line, VBScan &scan)
{
    std::string text = "Unable to parse the line: ";
    text.append(line);
    text.append(".  ");
    text.append(scan.ErrorMsg());
    return text;
}

// True when raw, upper-cased as the scanner upper-cases symbols, is the upper-case word.
bool IsWord(std::string_view raw, std::string_view word)
{
    if (raw.size() != word.size())
        return false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (UpperAscii(raw[i]) != word[i])
            return false;
    }
    return true;
}

// An opcode compiled by LineCompiler, its text still a view into the module text: the pushed
// value of a Push (data says how it becomes vData), the name of any other opcode (data None;
// upper-cased when the opcode is made). 24 bytes.
enum class PendingData : uint8_t { None, Text, Upper, One };
struct PendingOp
{
    int32_t line;
    VBOp op;
    int16_t count;
    PendingData data;
    uint32_t length;
    const char *text;
};

// Compiles one body line from its text as ParseEndSub and ParseRest do through the scanner, for
// the lines that compile. A line that would not compile is left to them (Fallback), so that
// they give the error exactly; nothing of it is kept here.
class LineCompiler
{
public:
    enum class Result { Compiled, EndSub, Fallback };

    LineCompiler(std::string_view line, int32_t number, std::vector<PendingOp> &ops)
        : m_line(line)
        , m_number(number)
        , m_ops(ops)
    {
    }

    Result Compile()
    {
        const size_t first = m_ops.size();
        size_t pos = 0;
        if (Read(pos).token == VBToken::End) {
            // END SUB ends the body (the rest of the line is not read); END without SUB never
            // compiles.
            if (Read(pos).token != VBToken::Sub)
                return Result::Fallback;
            Emit(VBOp::Return, PendingData::None, {}, 0);
            return Result::EndSub;
        }
        if (Statement(false) == Outcome::Malformed) {
            m_ops.resize(first);
            return Result::Fallback;
        }
        const VBToken next = Read(m_pos).token;
        if (next == VBToken::EndOfLine)
            return Result::Compiled;
        if (next == VBToken::Apostrophe && IsCommentColumn(m_line)) {
            if (Statement(true) == Outcome::Compiled)
                m_ops.back().op = VBOp::CommentedCall;
            return Result::Compiled;
        }
        m_ops.resize(first);
        return Result::Fallback;
    }

private:
    enum class Outcome { NotAStatement, Compiled, Malformed };
    struct Token
    {
        VBToken token;
        std::string_view text;
    };

    // The token at pos; pos moves past it. The parser steps back and reads a token again on
    // every line: the last token read is remembered, as the scanner component does.
    Token Read(size_t &pos)
    {
        if (pos == m_lastStart) {
            pos = m_lastEnd;
            return m_last;
        }
        m_lastStart = pos;
        const VBTokenSpan span = ScanTokenAt(m_line, pos);
        const std::string_view text = m_line.substr(span.begin, span.end - span.begin);
        m_last = {span.token == VBToken::Identifier ? VBScan::ClassifyIdentifier(text) : span.token,
                  text};
        m_lastEnd = pos;
        return m_last;
    }

    void Emit(VBOp op, PendingData data, std::string_view text, int16_t count)
    {
        m_ops.push_back(
            {m_number, op, count, data, static_cast<uint32_t>(text.size()), text.data()});
    }

    // statement -> name [argument {"," argument}]  |  FOR for-clause
    Outcome Statement(bool comment)
    {
        size_t pos = m_pos;
        const Token name = Read(pos);
        if (name.token != VBToken::Identifier && name.token != VBToken::Reserved)
            return Outcome::NotAStatement;
        m_pos = pos;
        const size_t mark = m_ops.size();
        int16_t count = 0;
        if (IsWord(name.text, "FOR")) {
            if (!For(comment)) {
                m_ops.resize(mark);
                return Outcome::Malformed;
            }
            count = 4;
        } else if (Argument()) {
            count = 1;
            while (NextArgument())
                ++count;
        }
        Emit(VBOp::Call, PendingData::None, name.text, count);
        return Outcome::Compiled;
    }

    // argument -> literal | ident | number
    bool Argument()
    {
        size_t pos = m_pos;
        const Token token = Read(pos);
        switch (token.token) {
        case VBToken::Literal:
        case VBToken::Number:
            Emit(VBOp::Push, PendingData::Text, token.text, 0);
            break;
        case VBToken::Identifier:
            Emit(VBOp::Push, PendingData::Upper, token.text, 0);
            break;
        default:
            return false;
        }
        m_pos = pos;
        return true;
    }

    // next-argument -> "," argument
    bool NextArgument()
    {
        size_t pos = m_pos;
        if (Read(pos).token != VBToken::Comma)
            return false;
        const size_t before = m_pos;
        m_pos = pos;
        if (Argument())
            return true;
        m_pos = before;
        return false;
    }

    // for-clause -> ident "=" number TO number [STEP number]
    bool For(bool comment)
    {
        const Token variable = Read(m_pos);
        if (variable.token != VBToken::Identifier || IsWord(variable.text, "TO")
            || IsWord(variable.text, "STEP"))
            return false;
        if (Read(m_pos).token != VBToken::Equals)
            return false;
        const Token start = Read(m_pos);
        if (start.token != VBToken::Number)
            return false;
        const Token to = Read(m_pos);
        if (to.token != VBToken::Identifier || !IsWord(to.text, "TO"))
            return false;
        const Token end = Read(m_pos);
        if (end.token != VBToken::Number)
            return false;
        size_t position = m_pos;
        size_t pos = m_pos;
        const Token next = Read(pos);
        std::string_view step;
        bool hasStep = false;
        if (next.token == VBToken::Identifier && IsWord(next.text, "STEP")) {
            const Token value = Read(pos);
            if (value.token != VBToken::Number)
                return false;
            step = value.text;
            hasStep = true;
            position = pos;
            if (Read(pos).token != VBToken::EndOfLine && !comment)
                return false;
        } else if (next.token != VBToken::EndOfLine && !comment) {
            return false;
        }
        m_pos = position;
        Emit(VBOp::Push, PendingData::Upper, variable.text, 0);
        Emit(VBOp::Push, PendingData::Text, start.text, 0);
        Emit(VBOp::Push, PendingData::Text, end.text, 0);
        if (hasStep)
            Emit(VBOp::Push, PendingData::Text, step, 0);
        else
            Emit(VBOp::Push, PendingData::One, {}, 0);
        return true;
    }

    std::string_view m_line;
    int32_t m_number;
    std::vector<PendingOp> &m_ops;
    size_t m_pos = 0;
    Token m_last {VBToken::EndOfLine, {}};
    size_t m_lastStart = std::string_view::npos;
    size_t m_lastEnd = 0;
};

// The value a Push of the line compiler pushes.
Variant PushedValue(const PendingOp &pending)
{
    switch (pending.data) {
    case PendingData::Text:
        return Variant(std::string(pending.text, pending.length));
    case PendingData::Upper: {
        std::string text(pending.text, pending.length);
        MakeUpperAscii(text);
        return Variant(std::move(text));
    }
    case PendingData::One:
        return Variant(static_cast<int16_t>(1));
    case PendingData::None:
        break;
    }
    return Variant();
}

// Working lists of ParseBodyFast keep this many elements between bodies.
constexpr size_t kWorkingBlock = 4096;

// Room for needed elements: exactly that many the first time, so that a loaded procedure holds
// its lines and opcodes in one block each; by doubling when a body is appended in parts.
template<typename T>
void Reserve(std::vector<T> &list, size_t needed)
{
    if (list.capacity() < needed)
        list.reserve(std::max(needed, list.empty() ? 0 : list.capacity() * 2));
}

} // namespace

const std::string &VBProcedure::LineSource(int32_t nLine) const
{
    if (nLine < 1 || nLine > LineCount())
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBProcedure.LineSource");
    return m_lines[static_cast<size_t>(nLine - 1)];
}

const VBOpcode &VBProcedure::Opcode(int32_t lPos) const
{
    if (lPos < 1 || lPos > OpcodeCount())
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBProcedure.Opcode");
    return m_opcodes[static_cast<size_t>(lPos - 1)];
}

void VBProcedure::LineAdd(const std::string &sLine)
{
    m_lines.push_back(sLine);
}

void VBProcedure::LineRemove(int32_t nLine, std::string &sSource, int32_t &nStart, int32_t &nEnd)
{
    nStart = -1;
    nEnd = -1;
    if (nLine <= 0 || nLine > LineCount())
        return;
    sSource = std::move(m_lines[static_cast<size_t>(nLine - 1)]);
    m_lines.erase(m_lines.begin() + (nLine - 1));

    auto first = std::lower_bound(m_opcodes.begin(), m_opcodes.end(), nLine,
                                  [](const VBOpcode &op, int32_t line) { return op.nLine < line; });
    auto last = first;
    while (last != m_opcodes.end() && last->nLine == nLine)
        ++last;
    if (last != first) {
        nStart = static_cast<int32_t>(first - m_opcodes.begin()) + 1;
        nEnd = static_cast<int32_t>(last - m_opcodes.begin());
        first = m_opcodes.erase(first, last);
    }
    // Every later line moves up one, also when the removed line had no opcodes.
    for (auto it = first; it != m_opcodes.end(); ++it)
        --it->nLine;
}

void VBProcedure::Save(std::string &out) const
{
    AppendModuleLine(out, "");
    AppendModuleLine(out, "");
    for (const std::string &line : m_lines)
        AppendModuleLine(out, line);
}

int32_t VBProcedure::FindFirstOpcode(int32_t nLine) const
{
    if (m_opcodes.empty())
        return 0;
    const auto it
        = std::lower_bound(m_opcodes.begin(), m_opcodes.end(), nLine,
                           [](const VBOpcode &op, int32_t line) { return op.nLine < line; });
    return static_cast<int32_t>(it - m_opcodes.begin()) + 1;
}

void VBProcedure::Merge(const VBProcedure &objProc, int32_t nPos)
{
    if (nPos <= 0)
        nPos = 1;
    if (nPos > OpcodeCount()) {
        const int32_t lineOffset = LineCount();
        m_lines.insert(m_lines.end(), objProc.m_lines.begin(), objProc.m_lines.end());
        m_opcodes.reserve(m_opcodes.size() + objProc.m_opcodes.size());
        for (const VBOpcode &source : objProc.m_opcodes) {
            VBOpcode copy;
            copy.Copy(source);
            copy.nLine += lineOffset;
            m_opcodes.push_back(std::move(copy));
        }
        return;
    }
    const size_t position = static_cast<size_t>(nPos - 1);
    const int32_t n = m_opcodes[position].nLine;
    m_lines.insert(m_lines.begin() + (n - 1), objProc.m_lines.begin(), objProc.m_lines.end());

    std::vector<VBOpcode> inserted;
    inserted.reserve(objProc.m_opcodes.size());
    for (const VBOpcode &source : objProc.m_opcodes) {
        VBOpcode copy;
        copy.Copy(source);
        copy.nLine += n - 1;
        inserted.push_back(std::move(copy));
    }
    const size_t after = position + inserted.size();
    m_opcodes.insert(m_opcodes.begin() + static_cast<ptrdiff_t>(position),
                     std::make_move_iterator(inserted.begin()),
                     std::make_move_iterator(inserted.end()));
    const int32_t added = objProc.LineCount();
    for (size_t i = after; i < m_opcodes.size(); ++i)
        m_opcodes[i].nLine += added;
}

void VBProcedure::PrintListing(PrinterObject &objPrint) const
{
    for (const std::string &line : m_lines)
        objPrint.PrintLine("    " + line);
}

void VBProcedure::PushMark()
{
    m_marks.push_back(m_opcodes.size());
}

void VBProcedure::CommitMark()
{
    assert(!m_marks.empty());
    m_marks.pop_back();
}

void VBProcedure::Rollback()
{
    assert(!m_marks.empty());
    m_opcodes.resize(std::min(m_opcodes.size(), m_marks.back()));
    m_marks.pop_back();
}

const std::string &VBProcedure::ModuleFile() const
{
    static const std::string none;
    return m_moduleFile ? *m_moduleFile : none;
}

void VBProcedure::SetModule(std::shared_ptr<const std::string> file, int32_t line)
{
    m_moduleFile = std::move(file);
    m_moduleLine = line;
}

void VBProcedure::Emit(VBOp op, Variant data, std::string name, int16_t count)
{
    VBOpcode &opcode = m_opcodes.emplace_back();
    opcode.nLine = m_parseLine;
    opcode.nOpcode = op;
    opcode.vData = std::move(data);
    opcode.sName = std::move(name);
    opcode.nCount = count;
}

// declaration -> SUB ident "(" ")"
bool VBProcedure::ParseDeclaration(const std::string &sLine, VBScan &objScan)
{
    if (VBTokenScanner *scanner = objScan.BuiltIn()) {
        // The same reading straight from the line.
        size_t pos = 0;
        VBTokenSpan span = ScanTokenAt(sLine, pos);
        auto text = [&] {
            return std::string_view(sLine).substr(span.begin, span.end - span.begin);
        };
        if (span.token != VBToken::Identifier || VBScan::ClassifyIdentifier(text()) != VBToken::Sub)
            return false;
        span = ScanTokenAt(sLine, pos);
        if (span.token != VBToken::Identifier
            || VBScan::ClassifyIdentifier(text()) != VBToken::Identifier)
            return false;
        std::string name(text());
        MakeUpperAscii(name);
        scanner->SetComplexLiterals(false); // as reading the symbol through VBScan does
        if (ScanTokenAt(sLine, pos).token != VBToken::LeftParen
            || ScanTokenAt(sLine, pos).token != VBToken::RightParen)
            return false;
        m_name = std::move(name);
        m_lines.push_back(sLine);
        return true;
    }
    objScan.Source(sLine);
    if (objScan.GetToken() != VBToken::Sub)
        return false;
    if (objScan.GetToken() != VBToken::Identifier)
        return false;
    std::string name = objScan.Symbol();
    if (objScan.GetToken() != VBToken::LeftParen || objScan.GetToken() != VBToken::RightParen)
        return false;
    m_name = std::move(name);
    m_lines.push_back(sLine);
    return true;
}

// body -> { statement-line } end-line
bool VBProcedure::ParseBody(ModuleReader &fnum, VBScan &objScan, std::string &sError)
{
    if (objScan.BuiltIn())
        return ParseBodyFast(fnum, objScan, sError);
    PushMark();
    int32_t n = LineCount();
    while (!fnum.AtEnd()) {
        const std::string_view line = fnum.ReadLine();
        ++n;
        m_lines.emplace_back(line);
        if (const auto end = ParseLastLine(n, objScan, sError); end != BodyLine::More)
            return end == BodyLine::EndSub;
    }
    sError = "Unexpected end-of-file";
    Rollback();
    return false;
}

VBProcedure::BodyLine VBProcedure::ParseLastLine(int32_t n, VBScan &objScan, std::string &sError)
{
    m_parseLine = n;
    const std::string &stored = m_lines.back();
    objScan.Source(stored);
    if (ParseEndSub(objScan)) {
        CommitMark();
        // A loaded procedure rarely grows again; give back what the doubling left unused.
        m_opcodes.shrink_to_fit();
        m_lines.shrink_to_fit();
        return BodyLine::EndSub;
    }
    if (!ParseRest(stored, objScan, sError)) {
        Rollback();
        return BodyLine::Failed;
    }
    return BodyLine::More;
}

bool VBProcedure::ParseBodyFast(ModuleReader &fnum, VBScan &objScan, std::string &sError)
{
    PushMark();
    // Working lists kept between bodies (a module has thousands), unless a long body made them
    // large.
    thread_local std::vector<std::string_view> lines;
    thread_local std::vector<PendingOp> ops;
    struct Release
    {
        ~Release()
        {
            lines.clear();
            ops.clear();
            if (lines.capacity() > kWorkingBlock)
                std::vector<std::string_view>().swap(lines);
            if (ops.capacity() > kWorkingBlock)
                std::vector<PendingOp>().swap(ops);
        }
    } release;
    lines.reserve(kWorkingBlock);
    ops.reserve(kWorkingBlock);
    // Moves what has been compiled into the procedure.
    auto flush = [&] {
        Reserve(m_lines, m_lines.size() + lines.size());
        for (const std::string_view line : lines)
            m_lines.emplace_back(line);
        Reserve(m_opcodes, m_opcodes.size() + ops.size());
        for (const PendingOp &pending : ops) {
            if (pending.data == PendingData::None) {
                VBOpcode &opcode = m_opcodes.emplace_back();
                opcode.nLine = pending.line;
                opcode.nOpcode = pending.op;
                opcode.nCount = pending.count;
                opcode.sName.assign(pending.text, pending.length);
                MakeUpperAscii(opcode.sName);
            } else {
                // Braces: an aggregate, which not every compiler builds from parentheses.
                m_opcodes.push_back(VBOpcode {pending.line, pending.op, pending.count,
                                              PushedValue(pending), std::string()});
            }
        }
        lines.clear();
        ops.clear();
    };

    int32_t n = LineCount();
    while (!fnum.AtEnd()) {
        const std::string_view line = fnum.ReadLine();
        ++n;
        lines.push_back(line);
        const LineCompiler::Result result = LineCompiler(line, n, ops).Compile();
        if (result == LineCompiler::Result::Compiled)
            continue;
        flush();
        if (result == LineCompiler::Result::EndSub) {
            CommitMark();
            m_opcodes.shrink_to_fit();
            m_lines.shrink_to_fit();
            return true;
        }
        // A line the compiler above leaves to the scanner: it gives the error.
        if (const auto end = ParseLastLine(n, objScan, sError); end != BodyLine::More)
            return end == BodyLine::EndSub;
    }
    flush();
    sError = "Unexpected end-of-file";
    Rollback();
    return false;
}

bool VBProcedure::ParseLine(const std::string &sLine, VBScan &objScan, std::string &sError)
{
    PushMark();
    m_parseLine = LineCount() + 1;
    objScan.Source(sLine);
    bool compiled = true;
    if (!ParseEndSub(objScan))
        compiled = ParseRest(sLine, objScan, sError);
    else if (objScan.GetToken() != VBToken::EndOfLine) {
        sError = UnableToParse(sLine, objScan);
        compiled = false;
    }
    if (!compiled) {
        Rollback();
        return false;
    }
    m_lines.push_back(sLine);
    CommitMark();
    return true;
}

// line -> [statement] ( EOL | "'" statement ... )
// The statement has been tried when this returns; the token after it decides.
bool VBProcedure::ParseRest(std::string_view line, VBScan &objScan, std::string &sError)
{
    if (ParseStatement(objScan) == StatementResult::Malformed) {
        sError = UnableToParse(line, objScan);
        return false;
    }
    const VBToken token = objScan.GetToken();
    if (token == VBToken::EndOfLine)
        return true;
    if (token == VBToken::Apostrophe && IsCommentColumn(line)) {
        // A commented-out statement: compiled so that its arguments are pushed and dropped
        // again, but the call is not made. A comment whose text is not a statement compiles
        // to nothing at all.
        m_commentContext = true;
        const StatementResult result = ParseStatement(objScan);
        m_commentContext = false;
        if (result == StatementResult::Compiled)
            m_opcodes.back().nOpcode = VBOp::CommentedCall;
        return true;
    }
    sError = UnableToParse(line, objScan);
    return false;
}

// end-line -> END SUB
bool VBProcedure::ParseEndSub(VBScan &objScan)
{
    const int32_t position = objScan.Position();
    if (objScan.GetToken() != VBToken::End) {
        objScan.PositionWithError(position, kStepBack, "");
        return false;
    }
    if (objScan.GetToken() == VBToken::Sub) {
        Emit(VBOp::Return, Variant(), std::string(), 0);
        return true;
    }
    objScan.PositionWithError(position, kRecordError, "Missing SUB after END.");
    return false;
}

// statement -> name [argument {"," argument}]  |  FOR for-clause
VBProcedure::StatementResult VBProcedure::ParseStatement(VBScan &objScan)
{
    const int32_t position = objScan.Position();
    const VBToken token = objScan.GetToken();
    if (token != VBToken::Identifier && token != VBToken::Reserved) {
        objScan.PositionWithError(position, kStepBack, "");
        return StatementResult::NotAStatement;
    }
    std::string name = objScan.Symbol();
    PushMark();
    int16_t count = 0;
    if (name == "FOR") {
        if (!ParseFor(objScan)) {
            // Nothing of a FOR that lacks its documented form is kept: a FOR call always has
            // exactly its four operands.
            Rollback();
            return StatementResult::Malformed;
        }
        count = 4;
    } else if (ParseArgument(objScan)) {
        count = 1;
        while (ParseNextArgument(objScan))
            ++count;
    }
    Emit(VBOp::Call, Variant(), std::move(name), count);
    CommitMark();
    return StatementResult::Compiled;
}

// argument -> literal | ident | number
bool VBProcedure::ParseArgument(VBScan &objScan)
{
    const int32_t position = objScan.Position();
    switch (objScan.GetToken()) {
    case VBToken::Literal:
        Emit(VBOp::Push, Variant(objScan.Literal()), std::string(), 0);
        return true;
    case VBToken::Identifier:
        Emit(VBOp::Push, Variant(objScan.Symbol()), std::string(), 0);
        return true;
    case VBToken::Number:
        Emit(VBOp::Push, Variant(objScan.Number()), std::string(), 0);
        return true;
    default:
        objScan.PositionWithError(position, kRecordError, "Literal Expected");
        return false;
    }
}

// next-argument -> "," argument
bool VBProcedure::ParseNextArgument(VBScan &objScan)
{
    const int32_t position = objScan.Position();
    if (objScan.GetToken() == VBToken::Comma) {
        if (ParseArgument(objScan))
            return true;
        objScan.PositionWithError(position, kStepBack, "");
        return false;
    }
    objScan.PositionWithError(position, kRecordError, "Expected Delimiter");
    return false;
}

// for-clause -> ident "=" number TO number [STEP number]
// Pushes the variable's name, the start, the end and the step (1 when no STEP is written).
// A line that does not have this form records the reason and fails.
bool VBProcedure::ParseFor(VBScan &objScan)
{
    constexpr const char *form = " (For Variable = Number To Number [Step Number])";
    auto fail = [&](int32_t position, const std::string &reason) {
        objScan.PositionWithError(position, kRecordError, reason + form);
        return false;
    };
    int32_t position = objScan.Position();
    if (objScan.GetToken() != VBToken::Identifier)
        return fail(position, "Loop variable expected after FOR");
    std::string variable = objScan.Symbol();
    if (variable == "TO" || variable == "STEP")
        return fail(position, "Loop variable expected after FOR");

    position = objScan.Position();
    if (objScan.GetToken() != VBToken::Equals)
        return fail(position, "Expected '=' after the loop variable");
    position = objScan.Position();
    if (objScan.GetToken() != VBToken::Number)
        return fail(position, "Start value expected");
    std::string start = objScan.Number();

    position = objScan.Position();
    if (objScan.GetToken() != VBToken::Identifier || objScan.Symbol() != "TO")
        return fail(position, "Expected TO after the start value");
    position = objScan.Position();
    if (objScan.GetToken() != VBToken::Number)
        return fail(position, "End value expected");
    std::string end = objScan.Number();

    Variant step(static_cast<int16_t>(1));
    position = objScan.Position();
    const VBToken next = objScan.GetToken();
    if (next == VBToken::Identifier && objScan.Symbol() == "STEP") {
        const int32_t stepPosition = objScan.Position();
        if (objScan.GetToken() != VBToken::Number)
            return fail(stepPosition, "Step value expected after STEP");
        step = Variant(objScan.Number());
        position = objScan.Position();
        if (objScan.GetToken() != VBToken::EndOfLine && !m_commentContext)
            return fail(position, "Expected the end of the line after the step value");
    } else if (next != VBToken::EndOfLine && !m_commentContext) {
        return fail(position, "Expected STEP or the end of the line after the end value");
    }
    objScan.PositionWithError(position, kStepBack, "");

    Emit(VBOp::Push, Variant(std::move(variable)), std::string(), 0);
    Emit(VBOp::Push, Variant(std::move(start)), std::string(), 0);
    Emit(VBOp::Push, Variant(std::move(end)), std::string(), 0);
    Emit(VBOp::Push, std::move(step), std::string(), 0);
    return true;
}

} // namespace korvel
