// The scanner component as the registry creates it, checked against the contract VBScan relies
// on: codes, texts, positions and the error message.
#include "language/VBScanComponent.h"
#include "automation/ComponentRegistry.h"
#include "language/VBScan.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

// Calls RegisterScannerComponent on every creation, so no test depends on another having
// registered the scanner first.
std::shared_ptr<ScannerComponent> Create()
{
    RegisterScannerComponent();
    return ComponentRegistry::Instance().CreateAs<ScannerComponent>("didizi.scanner");
}

TEST(VBScanComponent, IsRegisteredUnderItsProgId)
{
    const auto component = Create();
    ASSERT_NE(component, nullptr);
    // The registry hands out the ScannerComponent interface; the cast checks that the object
    // behind it is a VBScanComponent.
    EXPECT_NE(std::dynamic_pointer_cast<VBScanComponent>(component), nullptr);
    // Each creation is a new scanner with its own state.
    const auto other = ComponentRegistry::Instance().CreateAs<ScannerComponent>(kScannerProgId);
    // Comparing shared_ptrs compares the addresses of the objects they hold, so this passes only
    // if the second creation is a distinct object.
    EXPECT_NE(component, other);
}

TEST(VBScanComponent, ScansOneLineWithoutTheKeywordLayer)
{
    const auto scanner = Create();
    scanner->SetSource("  Sub Foo(\"a b\", 2.5) ' x");
    EXPECT_EQ(scanner->GetToken(), 8) << "the component knows no keywords";
    EXPECT_EQ(scanner->Symbol(), "SUB");
    EXPECT_EQ(scanner->GetToken(), 8);
    EXPECT_EQ(scanner->Symbol(), "FOO");
    EXPECT_EQ(scanner->GetToken(), 0);
    EXPECT_EQ(scanner->GetToken(), 7);
    EXPECT_EQ(scanner->Literal(), "a b");
    EXPECT_EQ(scanner->GetToken(), 4);
    EXPECT_EQ(scanner->GetToken(), 9);
    EXPECT_EQ(scanner->Number(), "2.5");
    EXPECT_EQ(scanner->GetToken(), 2);
    EXPECT_EQ(scanner->GetToken(), 37);
    EXPECT_EQ(scanner->GetToken(), 8);
    EXPECT_EQ(scanner->Symbol(), "X");
    // End of line repeats once the text is used up, so reading past it is harmless.
    EXPECT_EQ(scanner->GetToken(), 6);
    EXPECT_EQ(scanner->GetToken(), 6);
}

// PositionWithError takes all three arguments by non-const reference, which is why they are held
// in named variables.
TEST(VBScanComponent, PositionWithErrorMovesBackAndRecordsOnlySeverityTwo)
{
    const auto scanner = Create();
    scanner->SetSource("A B C");
    scanner->GetToken();
    // This is the offset just past "A", so moving back to it makes the next token "B" again.
    int32_t afterA = scanner->Position();
    scanner->GetToken();
    scanner->GetToken();
    int16_t severity = 1;
    std::string message = "ignored";
    scanner->PositionWithError(afterA, severity, message);
    // A severity 1 move records no message, even though a message was passed.
    EXPECT_EQ(scanner->ErrorMsg(), "");
    EXPECT_EQ(scanner->GetToken(), 8);
    EXPECT_EQ(scanner->Symbol(), "B");
    severity = 2;
    message = "Literal Expected";
    scanner->PositionWithError(afterA, severity, message);
    // Severity 2 stores the message, and the move back still takes place.
    EXPECT_EQ(scanner->ErrorMsg(), "Literal Expected");
    EXPECT_EQ(scanner->GetToken(), 8);
    EXPECT_EQ(scanner->Symbol(), "B");
    // Positions outside the text are clamped instead of reading outside it.
    int32_t far = 1000;
    severity = 1;
    // 1000 lies far past the end of "A B C", so the position is clamped to the end and the next
    // token is end of line.
    scanner->PositionWithError(far, severity, message);
    EXPECT_EQ(scanner->GetToken(), 6);
    int32_t negative = -4;
    // A negative position is clamped to the start, so "A" is read again.
    scanner->PositionWithError(negative, severity, message);
    EXPECT_EQ(scanner->GetToken(), 8);
    EXPECT_EQ(scanner->Symbol(), "A");
    scanner->SetSource("next");
    // Setting a new source clears the stored message.
    EXPECT_EQ(scanner->ErrorMsg(), "");
    scanner->SetComplexLiterals(false); // accepted; literals stay plain double-quoted texts
    scanner->SetSource("\"x\"");
    EXPECT_EQ(scanner->GetToken(), 7);
    EXPECT_EQ(scanner->Literal(), "x");
}

// VBScan looks up the component in the registry during Initialize, so registration has to come
// first; its keyword layer then turns the raw identifier code 8 for END and SUB into the End and
// Sub tokens.
TEST(VBScanComponent, VBScanCreatesItByProgId)
{
    RegisterScannerComponent();
    VBScan scan;
    scan.Initialize();
    scan.Source("End Sub");
    EXPECT_EQ(scan.GetToken(), VBToken::End);
    EXPECT_EQ(scan.GetToken(), VBToken::Sub);
    EXPECT_EQ(scan.GetToken(), VBToken::EndOfLine);
}

} // namespace
} // namespace korvel
