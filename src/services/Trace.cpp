#include "services/Trace.h"

#include "services/Settings.h"

#include <cstdio>
#include <ctime>

namespace korvel {

std::string TraceFile()
{
    static const std::string file = TempFolder() + "/Teacher.LOG";
    return file;
}

void WriteTrace(const std::string &text)
{
    FILE *out = std::fopen(TraceFile().c_str(), "a");
    if (!out)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::fprintf(out, "%s    %02d:%02d:%02d\n", text.c_str(), local.tm_hour, local.tm_min,
                 local.tm_sec);
    std::fclose(out);
}

} // namespace korvel
