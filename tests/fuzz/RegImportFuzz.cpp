// Fuzz target of the .reg importer: parse, apply to an in-memory store, export, parse again.
#include "services/ConfigStore.h"
#include "services/RegFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<korvel::RegOperation> operations;
    std::string error;
    if (!korvel::ParseRegText(text, operations, error)) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    auto store = korvel::ConfigStore::Open(":memory:");
    if (!korvel::ApplyRegOperations(*store, operations, error))
        return 0;
    for (auto hive : {korvel::ConfigStore::Hive::Machine, korvel::ConfigStore::Hive::Classes}) {
        std::string exported;
        if (!korvel::ExportRegText(*store, hive, "", exported))
            std::abort(); // the hive always exists
        std::vector<korvel::RegOperation> again;
        if (!korvel::ParseRegText(exported, again, error))
            std::abort(); // what we write, we must read
        auto copy = korvel::ConfigStore::Open(":memory:");
        if (!korvel::ApplyRegOperations(*copy, again, error))
            std::abort();
        std::string second;
        korvel::ExportRegText(*copy, hive, "", second);
        if (second != exported)
            std::abort(); // export is stable
    }
    return 0;
}
