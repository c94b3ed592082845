#pragma once

#include "automation/Variant.h"
#include "language/VBOpcode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ModuleReader;
class PrinterObject;
class VBScan;

// One procedure of a part program (a Sub without parameters): its upper-case name, its source
// lines exactly as written (line 1 is the declaration, the last the "End Sub"), and the opcodes
// compiled from them. Line numbers and opcode positions are 1-based. Opcodes are kept in
// ascending nLine order, the opcodes of one line are contiguous, and the declaration line and
// blank lines have none.
//
// A procedure is an automation object so that the interpreter can keep it in a call frame.
class VBProcedure : public AutomationObject
{
public:
    VBProcedure() = default;

    const std::string &Name() const { return m_name; }
    void SetName(const std::string &name) { m_name = name; }
    // Always 0: procedures take no parameters.
    int16_t ArgCount() const { return 0; }

    // The module file the procedure was loaded from ("" when it was made in memory) and the
    // line of that file holding its declaration (0 then). Line n of the procedure is line
    // ModuleLine() + n - 1 of the file as loaded.
    const std::string &ModuleFile() const;
    int32_t ModuleLine() const { return m_moduleLine; }
    void SetModule(std::shared_ptr<const std::string> file, int32_t line);

    int32_t LineCount() const { return static_cast<int32_t>(m_lines.size()); }
    // Text of a line; error 9 (source "VBProcedure.LineSource") out of range.
    const std::string &LineSource(int32_t nLine) const;
    // Removes a line and its opcodes. sSource receives its text; nStart and nEnd the positions
    // its opcodes had (both -1 when it had none or nLine is out of range, which changes nothing).
    // Later opcodes move up one line.
    void LineRemove(int32_t nLine, std::string &sSource, int32_t &nStart, int32_t &nEnd);
    // Appends a line without compiling it (the declaration of a generated procedure).
    void LineAdd(const std::string &sLine);
    // Appends two empty lines, then every source line, each ending in CR LF, to a module text.
    void Save(std::string &out) const;

    int32_t OpcodeCount() const { return static_cast<int32_t>(m_opcodes.size()); }
    // The opcode at a position; error 9 (source "VBProcedure.Opcode") out of range.
    const VBOpcode &Opcode(int32_t lPos) const;
    // Position of the first opcode whose nLine is at least nLine; 0 when there are no opcodes;
    // OpcodeCount() + 1 when none qualifies.
    int32_t FindFirstOpcode(int32_t nLine) const;

    // Inserts the lines and opcodes of objProc (built with ParseLine, lines numbered from 1)
    // before the line of the opcode at nPos (nPos <= 0 counts as 1); appends them when nPos is
    // beyond the last opcode. Callers pass the first opcode of a line.
    void Merge(const VBProcedure &objProc, int32_t nPos);

    // declaration -> SUB ident "(" ")"
    // On success sets the name and appends sLine as line 1; otherwise changes nothing.
    bool ParseDeclaration(const std::string &sLine, VBScan &objScan);
    // Reads and compiles body lines up to and including "End Sub". False with sError on a line
    // that does not compile ("Unable to parse the line: ...") or at the end of the input before
    // "End Sub" ("Unexpected end-of-file"); the opcodes of this body are then removed again.
    bool ParseBody(ModuleReader &fnum, VBScan &objScan, std::string &sError);
    // Compiles one line and appends it. False with sError (the line is then not appended).
    bool ParseLine(const std::string &sLine, VBScan &objScan, std::string &sError);

    // Prints every source line preceded by four blanks, one print line each.
    void PrintListing(PrinterObject &objPrint) const;

    // Read access for tools and tests.
    const std::vector<std::string> &Lines() const { return m_lines; }
    const std::vector<VBOpcode> &Opcodes() const { return m_opcodes; }

private:
    // ParseBody on the language's own scanner: lines are compiled from the module text without
    // copies, and the lines and opcodes of the body are appended in one block each. A line it
    // does not compile goes through ParseEndSub/ParseRest, which then give the error.
    bool ParseBodyFast(ModuleReader &fnum, VBScan &objScan, std::string &sError);

    // Compiles the last stored line as line n of a body being loaded. EndSub commits the body,
    // Failed rolls it back (sError says why), More asks for the next line.
    enum class BodyLine { More, EndSub, Failed };
    BodyLine ParseLastLine(int32_t n, VBScan &objScan, std::string &sError);

    void PushMark();
    void CommitMark();
    void Rollback();

    // Compiles the line L (already the scanner's source) as line n: steps shared by ParseBody
    // and ParseLine after the end test. False with sError when the line does not compile.
    bool ParseRest(std::string_view line, VBScan &objScan, std::string &sError);
    enum class StatementResult { NotAStatement, Compiled, Malformed };
    bool ParseEndSub(VBScan &objScan);
    StatementResult ParseStatement(VBScan &objScan);
    bool ParseArgument(VBScan &objScan);
    bool ParseNextArgument(VBScan &objScan);
    bool ParseFor(VBScan &objScan);
    void Emit(VBOp op, Variant data, std::string name, int16_t count);

    std::string m_name;
    std::shared_ptr<const std::string> m_moduleFile; // shared by the procedures of one file
    int32_t m_moduleLine = 0;
    std::vector<std::string> m_lines;
    std::vector<VBOpcode> m_opcodes;
    std::vector<size_t> m_marks;
    int32_t m_parseLine = 0; // line number given to the opcodes being compiled
    bool m_commentContext = false; // compiling the statement of a comment line
};

} // namespace korvel
