// Fuzz target of the crash journal reader: any bytes either are a complete journal or are
// refused; a journal read back holds exactly the bytes after its header, split at the sizes it
// gives, and never more than the input.
#include "server/TeachJournal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "TeachJournalFuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    korvel::TeachJournalEntry entry;
    if (!korvel::ParseTeachJournal(bytes, entry))
        return 0;
    const std::string texts = entry.mainText + entry.supportText;
    Check(texts.size() <= bytes.size(), "the texts are larger than the file");
    Check(bytes.compare(bytes.size() - texts.size(), texts.size(), texts) == 0,
          "the texts are not the end of the file");
    Check(entry.program.find('\n') == std::string::npos, "a header value holds a line break");
    Check(entry.pid >= 0, "a negative process number was taken");
    return 0;
}
