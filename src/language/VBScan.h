#pragma once

#include "language/VBToken.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class VBTokenScanner;

// ProgID of the token scanner component.
inline constexpr const char *kScannerProgId = "DIDizi.Scanner";

// The token scanner the parser, the module loader, the debugger and the editor use: the scanner
// component created from "DIDizi.Scanner", with the structural keywords (ATTRIBUTE, OPTION, SUB,
// END) and the reserved words of the language classified on top of its identifiers.
class VBScan
{
public:
    VBScan();
    ~VBScan();
    VBScan(const VBScan &) = delete;
    VBScan &operator=(const VBScan &) = delete;

    // Creates the component from the component registry; raises the creation error (429) when
    // "DIDizi.Scanner" is not registered, as Initialize on the original component would.
    void Initialize();
    // Uses the given component (tests, tools that hold one already).
    void Initialize(std::shared_ptr<ScannerComponent> component);
    // Releases the component.
    void Terminate();
    bool IsInitialized() const { return m_component != nullptr; }

    // The next token: the component's code, with identifiers classified as keyword (51-54),
    // reserved word (50) or plain identifier (8).
    VBToken GetToken();
    // One line of program text, without its line terminator.
    void Source(const std::string &text);
    // The last identifier, upper case. Afterwards ComplexLiterals of the component is false.
    std::string Symbol();
    std::string Literal();
    // The last number's text, as written.
    std::string Number();
    int32_t Position();
    // Moves back to position; severity 2 also records message as the error message.
    void PositionWithError(int32_t position, int16_t severity, std::string_view message);
    // The latest severity-2 message since Source was set; "" if there was none.
    std::string ErrorMsg();

    // The component when it is the language's own scanner (the module loader then compiles
    // lines without going through the component), else nullptr.
    VBTokenScanner *BuiltIn() const { return m_builtIn; }
    // The code GetToken gives an identifier whose upper-case symbol this is: 51 to 54, 50 or 8.
    static VBToken ClassifySymbol(std::string_view symbol);
    // The same for an identifier as written (any case).
    static VBToken ClassifyIdentifier(std::string_view text);

    // True when the word is one of the language's reserved words (upper case, whole word).
    static bool IsReservedWord(std::string_view word);
    // The keyword code (51 to 54) of a symbol, or Identifier (8); case-insensitive.
    static VBToken KeywordCode(const std::string &symbol);

private:
    std::shared_ptr<ScannerComponent> m_component;
    VBTokenScanner *m_builtIn = nullptr; // m_component when it is ours: calls without copies
    VBToken m_lastClass = VBToken::Identifier; // class of the last identifier read from m_builtIn
};

} // namespace korvel
