// Reading one value of a program information file with ReadIniString against a plain
// std::getline loop with a naive search over the same file: the price of our reader (UTF-8
// check, line-end handling, matching rules). Compare the times of one run (the ratio), not
// their size.
#include "services/IniFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

// A partinfo.ini as the system and its users write it: four sections, 40 keys.
std::string WriteFile()
{
    const std::string file = std::filesystem::temp_directory_path().string() + "/korvel-bench-"
        + std::to_string(getpid()) + ".ini";
    std::ofstream out(file, std::ios::binary);
    out << "[Part]\r\nName=Bracket 4711\r\nLanguage=VisualBasic\r\nLibraryName=\r\n"
           "SerialNumber=SN-000042\r\nDrawing=ZN 4711-03 rev C\r\nMaterial=AlMgSi1\r\n"
           "Customer=Werk 2\r\nCreated=1999-04-12\r\n\r\n";
    out << "[Report]\r\nGraphics=true\r\nPrintMode=1\r\nDefaultPrinter=Laser 3\r\n"
           "ReportStatus=2\r\nReportFile=/srv/reports/bracket\r\nLogStatus=1\r\n"
           "LogMode=false\r\nLogFile=/srv/logs/bracket\r\nCSVStatus=1\r\nCSVMaxRecord=500\r\n"
           "LatestLog=bracket_0042.log\r\nOperator=Inspector\r\nShift=2\r\n\r\n";
    out << "[Fixture]\r\n";
    for (int i = 0; i < 12; ++i)
        out << "Clamp" << i << "=" << 10 * i << "|" << 5 * i << "|0\r\n";
    out << "\r\n[Report Options]\r\n";
    for (int i = 0; i < 5; ++i)
        out << "Column" << i << "=true|" << i << "\r\n";
    out << "CSVFile=bracket.csv\r\n";
    return file;
}

std::string FilePath()
{
    static const std::string path = WriteFile();
    // Registered after path is made, so it runs while path still exists.
    static const bool removeAtExit = [] {
        std::atexit([] { std::filesystem::remove(FilePath()); });
        return true;
    }();
    (void)removeAtExit;
    return path;
}

// The last key of the file: both readers scan every line.
void BM_ReadIniString(benchmark::State &state)
{
    const std::string file = FilePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvel::ReadIniString(file, "report options", "csvfile"));
}
BENCHMARK(BM_ReadIniString);

// Baseline: std::getline, a case-insensitive compare of "[section]" and of "key=" at the start
// of a line, no trimming, no encoding check, LF line ends with a CR dropped.
std::string NaiveRead(const std::string &file, const std::string &section, const std::string &key)
{
    std::ifstream in(file, std::ios::binary);
    const std::string header = "[" + section + "]";
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            if (inSection)
                break;
            inSection = line.size() == header.size()
                && strncasecmp(line.c_str(), header.c_str(), header.size()) == 0;
        } else if (inSection && line.size() > key.size() && line[key.size()] == '='
                   && strncasecmp(line.c_str(), key.c_str(), key.size()) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

void BM_GetlineBaseline(benchmark::State &state)
{
    const std::string file = FilePath();
    if (NaiveRead(file, "report options", "csvfile") != "bracket.csv"
        || korvel::ReadIniString(file, "report options", "csvfile") != "bracket.csv")
        state.SkipWithError("the readers do not find the value");
    for (auto _ : state)
        benchmark::DoNotOptimize(NaiveRead(file, "report options", "csvfile"));
}
BENCHMARK(BM_GetlineBaseline);

} // namespace
