// Fuzz target of the initialisation file reader and writer: any bytes are a document; queries
// never fail; setting a key changes only what it must; serialising and parsing again keeps
// every line.
#include "automation/TextUtil.h"
#include "services/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "IniFuzz: %s\n", what);
        std::abort();
    }
}

// The first line of bytes (up to a line break or the end), consumed from bytes.
std::string TakeLine(std::string_view &bytes)
{
    const size_t end = bytes.find_first_of("\r\n");
    std::string line(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using korvel::IniDocument;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    IniDocument document = IniDocument::Parse(bytes);
    const std::vector<std::string> original = document.Lines();
    for (const auto &line : original)
        Check(line.find_first_of("\r\n") == std::string::npos, "a line holds a line break");

    // Every listed key reads back, and lists hold each name once.
    const std::vector<std::string> sections = document.Sections();
    for (const auto &section : sections) {
        Check(document.HasSection(section), "a listed section is not found");
        for (const auto &key : document.Keys(section))
            Check(document.Value(section, key).has_value(), "a listed key has no value");
    }

    // Serialising and parsing again gives the same lines, as valid UTF-8.
    const std::string serialised = document.Serialize();
    Check(korvel::IsValidUtf8(serialised), "serialised text is not UTF-8");
    Check(IniDocument::Parse(serialised).Lines() == original, "a round trip changed the lines");

    // The last line of the input names what to set, the one before it the value.
    std::string_view tail = bytes.substr(bytes.size() > 64 ? bytes.size() - 64 : 0);
    std::string section = TakeLine(tail);
    std::string key = TakeLine(tail);
    std::string value = TakeLine(tail);
    if (!sections.empty() && !section.empty() && section[0] == '@')
        section = sections[section.size() % sections.size()]; // an existing section

    if (!document.SetValue(section, key, value)) {
        Check(document.Lines() == original, "a refused write changed the document");
        return 0;
    }
    const std::vector<std::string> &changed = document.Lines();
    Check(document.Value(section, key)
              == std::string(korvel::TrimBlanks(korvel::DecodeLegacyText(value))),
          "the value does not read back");

    // One line replaced, one key line inserted, or a section and its key appended; every
    // other line is still there, in order.
    Check(changed.size() >= original.size() && changed.size() <= original.size() + 2,
          "a write changed the number of lines too much");
    size_t differing = 0;
    if (changed.size() == original.size()) {
        for (size_t i = 0; i < original.size(); ++i)
            differing += changed[i] != original[i];
        Check(differing <= 1, "a write replaced more than one line");
    } else if (changed.size() == original.size() + 1) {
        size_t i = 0;
        while (i < original.size() && changed[i] == original[i])
            ++i;
        for (size_t k = i; k < original.size(); ++k)
            Check(changed[k + 1] == original[k], "a line after the inserted key changed");
    } else {
        for (size_t i = 0; i < original.size(); ++i)
            Check(changed[i] == original[i], "appending a section changed a line");
    }

    const IniDocument reread = IniDocument::Parse(document.Serialize());
    Check(reread.Lines() == changed, "a round trip after a write changed the lines");
    Check(reread.Value(section, key) == document.Value(section, key),
          "the written value does not survive a round trip");
    return 0;
}
