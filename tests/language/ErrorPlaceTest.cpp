/*
 * Checks that a run-time error records where it happened: the module file, that file's line, the
 * procedure, the statement text and the name that failed. It also checks how FormatErrorPlace
 * joins these fields into one text. The first test loads a project from disk and runs it. The
 * second builds an ErrorPlace by hand, with no file.
 */
#include "language/ErrorPlace.h"
#include "MachineTestSupport.h"
#include "language/VBMachine.h"
#include "language/VBPartProgram.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

TEST(ErrorPlace, NamesTheModuleLineTheStatementAndTheFailingName)
{
    RegisterTestScanner();
    TempDir dir;
    // ModSupport.bas: the header's lines, two blank lines, "Sub Outer()" and its body.
    const std::string support = kSupportHeader + SupportSub("Outer", {"Inch", "Nowhere 1"});
    // Main sets Speed and then calls Outer. Outer's second body line calls Nowhere, which no
    // module defines.
    const std::string pif = WriteProgram(dir, MainModule({"Speed 1", "Outer"}), support);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    RecordingAgent agent;
    VBMachine machine;
    machine.Initialize(&program.Library(), &agent);
    machine.Start("MAIN");
    ErrorPlace place;
    EXPECT_FALSE(LastErrorPlace(machine, place)) << "no error yet";
    Raised raised;
    // Ticks until a tick gives a nonzero error number. The guard of 20 ticks ends the loop if no
    // error ever comes.
    for (int guard = 0; guard < 20 && raised.number == 0; ++guard)
        raised = RaisedBy([&] { machine.ClockTick(); });
    // 5 is the number the program check names for a call of a procedure that does not exist.
    ASSERT_EQ(raised.number, 5);
    ASSERT_TRUE(LastErrorPlace(machine, place));
    const auto outer = program.Library().Item("OUTER");
    EXPECT_EQ(place.file, program.SupportPath());
    // The declaration's line in the file, then two body lines on.
    int32_t declaration = 0;
    // Reads the same text the project was written from. The line count after "Sub Outer()" is the
    // declaration's line in the file.
    ModuleReader reader(support);
    while (!reader.AtEnd())
        if (reader.ReadLine() == "Sub Outer()")
            declaration = static_cast<int32_t>(reader.LinesRead());
    EXPECT_EQ(outer->ModuleLine(), declaration);
    // Inch is one line below the declaration and "Nowhere 1" is two lines below.
    EXPECT_EQ(place.line, declaration + 2);
    EXPECT_EQ(place.procedure, "OUTER");
    EXPECT_EQ(place.statement, "Nowhere 1");
    EXPECT_EQ(place.name, "NOWHERE");
    EXPECT_EQ(FormatErrorPlace(place),
              program.SupportPath() + ":" + std::to_string(declaration + 2)
                  + ": in OUTER: Nowhere 1 (failing name: NOWHERE)");
}

// With no file set, the procedure name stands where the path would go. With no failing name, the
// parenthesised part is left off.
TEST(ErrorPlace, ProcedureMadeInMemoryIsNamedByItsOwnLine)
{
    ErrorPlace place;
    place.line = 3;
    place.procedure = "CIRCLE1";
    place.statement = "AddCommand \"MF\"";
    EXPECT_EQ(FormatErrorPlace(place), "CIRCLE1:3: in CIRCLE1: AddCommand \"MF\"");
}

} // namespace
} // namespace korvel::test
