#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <string>

namespace korvel {

// The report engine ("TQBReports.TQBReport").
class ReportEngine : public virtual AutomationObject
{
public:
    // True (-1) when the engine is ready; any other result means failure.
    virtual Variant Initialize(int32_t &commonDataHandle, int32_t &commonDataProcess) = 0;
    // The handle of the loaded text library that holds text 105000.
    virtual void SetLanguageResource(int32_t &libraryHandle) = 0;
    // One report input line, queued for the next time slice.
    virtual void PostTQB(const std::string &line) = 0;
    // One temperature compensation text, queued likewise.
    virtual void PostTempComp(const std::string &text) = 0;
    // Processes queued input, making output available.
    virtual void TimeSlice() = 0;
    // The next pending log line, report output line or error message; "" when none.
    virtual std::string LogEvent() = 0;
    virtual std::string ReportMessage() = 0;
    virtual std::string ErrorMessage() = 0;
    virtual void Terminate() = 0;
};

} // namespace korvel
