#pragma once

#include "automation/NumberedError.h"

#include <exception>
#include <utility>

namespace korvel {

// Errors that must not escape: a step whose failure the system deliberately ignores runs inside
// Contained, which keeps the failure from going further but writes it to the trace log
// (Teacher.LOG), so that an ignored error is never a silent one for whoever reads the log.

// Writes one trace line for a contained failure: "<where>: error <number> (<source>):
// <description>" for a NumberedError, "<where>: <text>" for another exception and "<where>: an
// unknown error" for anything else. Never throws.
void TraceContained(const char *where, const NumberedError &error) noexcept;
void TraceContained(const char *where, const std::exception &error) noexcept;
void TraceContainedUnknown(const char *where) noexcept;

// Runs f and contains whatever it throws; true when f completed.
template<class F>
bool Contained(const char *where, F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const NumberedError &error) {
        TraceContained(where, error);
    } catch (const std::exception &error) {
        TraceContained(where, error);
    } catch (...) {
        TraceContainedUnknown(where);
    }
    return false;
}

// Runs f and contains only the system's own errors (NumberedError): any other exception is a
// fault of a different kind and goes on to the caller. True when f completed.
template<class F>
bool ContainedNumbered(const char *where, F &&f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const NumberedError &error) {
        TraceContained(where, error);
    }
    return false;
}

} // namespace korvel
