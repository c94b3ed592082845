#pragma once

// The language's own scanner behind the plain component contract, so that VBScan takes its
// general path (virtual calls, every identifier classified, the grammar functions for every
// line) instead of the fast one it takes when the scanner is its own.

#include "automation/ScannerComponent.h"
#include "language/VBToken.h"

#include <cstdint>
#include <string>

namespace korvel::test {

class ForwardingScanner : public ScannerComponent
{
public:
    void SetSource(const std::string &text) override { m_inner.SetSource(text); }
    int32_t GetToken() override { return m_inner.GetToken(); }
    std::string Symbol() override { return m_inner.Symbol(); }
    std::string Literal() override { return m_inner.Literal(); }
    std::string Number() override { return m_inner.Number(); }
    int32_t Position() override { return m_inner.Position(); }
    void PositionWithError(int32_t &position, int16_t &severity, std::string &message) override
    {
        m_inner.PositionWithError(position, severity, message);
    }
    std::string ErrorMsg() override { return m_inner.ErrorMsg(); }
    void SetComplexLiterals(bool value) override { m_inner.SetComplexLiterals(value); }

private:
    VBTokenScanner m_inner;
};

} // namespace korvel::test
