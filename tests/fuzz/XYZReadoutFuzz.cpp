// Fuzz target of the position readout: every line of the input is one position text from the
// machine, merged in turn into one handler. Nothing may fail, each axis value stays at most nine
// characters, the status at most one and the unit one of the four known texts.
#include "monitors/ui/XYZHandler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "XYZReadoutFuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using korvel::XYZHandler;
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    XYZHandler handler;
    handler.Initialize(nullptr, nullptr, nullptr);
    handler.SetDecimalSeparator(",");
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        handler.ProcessData(std::string(bytes.substr(0, end)));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        for (int axis = XYZHandler::kX; axis <= XYZHandler::kFourth; ++axis) {
            const auto a = static_cast<XYZHandler::Axis>(axis);
            Check(handler.ValueText(a).size() <= 9, "value longer than nine characters");
            Check(handler.StatusText(a).size() <= 1, "status longer than one character");
        }
        const std::string &unit = handler.UnitText();
        Check(unit.empty() || unit == "in" || unit == "mm" || unit == " ", "unknown unit");
    }
    const bool first = handler.SetZeros();
    Check(!(first && handler.SetZeros()), "zero request raised twice");
    return 0;
}
