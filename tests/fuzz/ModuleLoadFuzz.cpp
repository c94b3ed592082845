// Fuzz target of the module loader: any bytes are a module file. Loading never fails other than
// with an error text; what it compiles keeps the procedure invariants (opcodes in line order on
// existing lines, a FOR call after exactly four pushes of its line, no call taking more values
// than its line pushed); and a module that loads, written out again, loads to the same lines and
// opcodes.
#include "language/Disassembler.h"
#include "language/ModuleText.h"
#include "language/VBLibrary.h"
#include "language/VBScan.h"
#include "language/VBToken.h"
#include "support/ForwardingScanner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "ModuleLoadFuzz: %s\n", what);
        std::abort();
    }
}

void CheckProcedure(const korvel::VBProcedure &procedure)
{
    using korvel::VBOp;
    const auto &ops = procedure.Opcodes();
    int32_t previousLine = 0;
    int32_t pushesOfLine = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        const auto &op = ops[i];
        Check(op.nLine >= 2 && op.nLine <= procedure.LineCount(), "an opcode names no body line");
        Check(op.nLine >= previousLine, "opcodes are not in line order");
        if (op.nLine != previousLine)
            pushesOfLine = 0;
        previousLine = op.nLine;
        switch (op.nOpcode) {
        case VBOp::Push:
            ++pushesOfLine;
            break;
        case VBOp::Call:
        case VBOp::CommentedCall:
            Check(op.nCount >= 0 && op.nCount <= pushesOfLine,
                  "a call takes values it has not got");
            if (op.sName == "FOR") {
                Check(op.nCount == 4, "a FOR call without four operands");
                Check(pushesOfLine == 4, "a FOR call after other than four pushes");
            }
            pushesOfLine -= op.nCount;
            break;
        case VBOp::Return:
            Check(i + 1 == ops.size(), "a return before the end");
            break;
        default:
            Check(false, "the parser emitted an opcode it never emits");
            break;
        }
    }
}

std::string Save(const korvel::VBLibrary &library)
{
    std::string text = "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n\r\n";
    for (const auto &procedure : library.Procedures())
        procedure->Save(text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    korvel::VBScan scan;
    scan.Initialize(std::make_shared<korvel::VBTokenScanner>());

    korvel::VBLibrary library;
    korvel::ModuleReader reader(korvel::DecodeModuleText(bytes));
    std::string error;
    const bool loaded = library.LoadModuleText(reader, scan, error);
    Check(loaded == error.empty(), "the result and the error text disagree");
    for (const auto &procedure : library.Procedures()) {
        Check(!procedure->Name().empty(), "a procedure without a name");
        CheckProcedure(*procedure);
    }

    // The general path compiles exactly what the fast path compiles.
    korvel::VBScan general;
    general.Initialize(std::make_shared<korvel::test::ForwardingScanner>());
    korvel::VBLibrary viaContract;
    korvel::ModuleReader again(korvel::DecodeModuleText(bytes));
    std::string generalError;
    Check(viaContract.LoadModuleText(again, general, generalError) == loaded,
          "the general path loads differently");
    Check(generalError == error, "the general path reports differently");
    Check(korvel::Disassemble(viaContract) == korvel::Disassemble(library),
          "the general path compiles differently");
    if (!loaded)
        return 0;

    korvel::VBLibrary reloaded;
    korvel::ModuleReader saved(Save(library));
    Check(reloaded.LoadModuleText(saved, scan, error), "a saved module does not load again");
    Check(korvel::Disassemble(reloaded) == korvel::Disassemble(library),
          "a saved module compiles differently");
    Check(reloaded.Count() == library.Count(), "a saved module lost procedures");
    for (int32_t i = 1; i <= library.Count(); ++i)
        Check(reloaded.Item(i)->Lines() == library.Item(i)->Lines(), "a saved module lost lines");
    return 0;
}
