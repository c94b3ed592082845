/*
 * Asks the installed pdfinfo tool about a PDF through RunProgram and reads the page count from its
 * report.
 */
#include "support/PdfInfo.h"

#include "support/RunProgram.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace korvel::test {

namespace {

const char *const kPdfInfo = "/usr/bin/pdfinfo";

} // namespace

bool HavePdfInfo()
{
    return std::filesystem::exists(kPdfInfo);
}

int PdfPages(const std::string &file)
{
    const ProgramResult result = RunProgram(kPdfInfo, {file});
    if (result.exitCode != 0)
        return -1;
    std::istringstream lines(result.out);
    std::string line;
    int pages = -1;
    while (std::getline(lines, line)) {
        // Matches only a line that starts with "Pages:"; for example "Pages:           3" gives 3,
        // and no such line leaves -1.
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1)
            break;
    }
    return pages;
}

} // namespace korvel::test
