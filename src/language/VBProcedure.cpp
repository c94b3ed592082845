#include "language/VBProcedure.h"

#include "automation/NumberedError.h"
#include "automation/Printer.h"
#include "language/ModuleText.h"
#include "language/VBScan.h"

#include <algorithm>
#include <cassert>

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
    PushMark();
    int32_t n = LineCount();
    while (!fnum.AtEnd()) {
        const std::string_view line = fnum.ReadLine();
        ++n;
        m_parseLine = n;
        const std::string &stored = m_lines.emplace_back(line);
        objScan.Source(stored);
        if (ParseEndSub(objScan)) {
            CommitMark();
            // A loaded procedure rarely grows again; give back what the doubling left unused.
            m_opcodes.shrink_to_fit();
            m_lines.shrink_to_fit();
            return true;
        }
        if (!ParseRest(stored, objScan, sError)) {
            Rollback();
            return false;
        }
    }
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
