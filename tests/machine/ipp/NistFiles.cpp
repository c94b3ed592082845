/*
 * Finds the conformance transcripts and reads their lines for the codec tests. NistDir takes the
 * folder set at build time by KORVEL_IPP_NIST_DIR, and NistFiles lists that folder's files by
 * extension. Both line readers go through ReadLines, which strips line ends.
 */
#include "NistFiles.h"

#include <algorithm>
#include <fstream>

namespace korvel::ipp::test {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadLines(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so getline keeps the carriage return of a CRLF
        // ending; trailing ones are removed so lines compare the same however the file was saved.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

fs::path NistDir()
{
    const fs::path dir = KORVEL_IPP_NIST_DIR;
    return fs::is_directory(dir) ? dir : fs::path();
}

std::vector<fs::path> NistFiles(const std::string &extension)
{
    std::vector<fs::path> files;
    const fs::path dir = NistDir();
    if (dir.empty())
        return files;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    // Directory iteration order is unspecified, so sorting gives every run the same file order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> TranscriptLines(const fs::path &file)
{
    std::vector<std::string> lines;
    for (std::string &line : ReadLines(file)) {
        // Drops the "\\" separators, the ":" end lines and blank lines; every other line is kept
        // whole.
        if (line == "\\\\" || line == ":" || line.empty())
            continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> LogLines(const fs::path &file, const std::string &marker)
{
    std::vector<std::string> lines;
    for (const std::string &line : ReadLines(file)) {
        const size_t at = line.find(marker);
        // Only the first occurrence of the marker counts; lines without it are skipped.
        if (at != std::string::npos)
            lines.push_back(line.substr(at + marker.size()));
    }
    return lines;
}

} // namespace korvel::ipp::test
