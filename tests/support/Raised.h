#pragma once

#include "automation/NumberedError.h"

#include <cstdint>
#include <string>

namespace korvel::test {

// What work raised: the numbered error's number, source and description; number 0 when it
// raised nothing.
struct Raised
{
    int32_t number = 0;
    std::string source;
    std::string description;
};

template<typename Work>
Raised RaisedBy(Work &&work)
{
    try {
        work();
    } catch (const NumberedError &error) {
        return {error.Number(), error.Source(), error.Description()};
    }
    return {};
}

template<typename Work>
int32_t ErrorNumberOf(Work &&work)
{
    return RaisedBy(work).number;
}

} // namespace korvel::test
