// Loading a part program of 200,000 lines (100,000 in Main, 100,000 in 10,000 support
// procedures) with VBPartProgram::LoadProject, against reading the same two files' bytes.
// The ratio load / read is the figure to watch (goal: at most 10). BM_LoadProject also reports
// the memory the loaded program holds (heap in use after the load minus before, in MB; goal:
// under 150). BM_CopyLoaded shows what part of a load is only making the loaded form: every
// source line a std::string and every opcode a VBOpcode with its Variant and name, as the
// interpreter reads them; no loader can take less than that.
#include "automation/ComponentRegistry.h"
#include "language/VBPartProgram.h"
#include "language/VBScan.h"
#include "services/AtomicFile.h"
#include "services/OperatorDialogs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMainLines = 100000;
constexpr int kSupportProcedures = 10000;
constexpr int kLinesPerProcedure = 10; // declaration, 8 body lines, End Sub

// One taught body line; the forms the system writes.
std::string BodyLine(int i)
{
    switch (i % 8) {
    case 0:
        return "    AddCommand \"MV " + std::to_string(i % 500) + ".125,20.500,-5.000\"";
    case 1:
        return "    TQString \"TO 1," + std::to_string(i % 97) + ",0,0,1\"";
    case 2:
        return "    SPEED \"" + std::to_string(10 + i % 90) + "\"";
    case 3:
        return "    SendCommands";
    case 4:
        return "    ' AddCommand \"PM 1,2\"";
    case 5:
        return "    Circle" + std::to_string(i % kSupportProcedures);
    case 6:
        return "    SETXYZORIGIN \"1\"";
    default:
        return "";
    }
}

struct Program
{
    std::string folder;
    std::string pif;
    size_t bytes = 0;
};

Program MakeProgram()
{
    Program program;
    program.folder = std::filesystem::temp_directory_path().string() + "/korvel-loadbench-"
        + std::to_string(getpid());
    std::filesystem::create_directories(program.folder);
    std::string main = "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\n\r\n\r\n";
    main += "Sub Main()\r\n    Startup\r\n";
    for (int i = 0; i < kMainLines - 4; ++i) {
        if (i % 1000 == 10)
            main += "    For H = 1 To 3\r\n";
        else if (i % 1000 == 20)
            main += "    Next H\r\n";
        else
            main += BodyLine(i) + "\r\n";
    }
    main += "    Shutdown\r\nEnd Sub\r\n";
    std::string support = "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n\r\n";
    for (int p = 0; p < kSupportProcedures; ++p) {
        support += "\r\n\r\nSub Circle" + std::to_string(p) + "()\r\n";
        for (int k = 0; k < kLinesPerProcedure - 2; ++k)
            support += (k == 7 ? std::string("    SendCommands")
                               : "    AddCommand \"MV " + std::to_string(p) + "."
                                + std::to_string(k) + ",1.5,2.25\"")
                + "\r\n";
        support += "End Sub\r\n";
    }
    std::ofstream(program.folder + "/ModMain.bas", std::ios::binary) << main;
    std::ofstream(program.folder + "/ModSupport.bas", std::ios::binary) << support;
    program.pif = program.folder + "/partinfo.ini";
    std::ofstream(program.pif, std::ios::binary)
        << "[Part]\r\nName=Bench\r\nLanguage=VisualBasic\r\n";
    program.bytes = main.size() + support.size();
    return program;
}

const Program &TheProgram()
{
    static const Program program = MakeProgram();
    static const bool removeAtExit = [] {
        std::atexit([] { std::filesystem::remove_all(TheProgram().folder); });
        return true;
    }();
    (void)removeAtExit;
    return program;
}

void RegisterScanner()
{
    korvel::ComponentRegistry::Instance().Register(
        korvel::kScannerProgId, [] { return std::make_shared<korvel::VBTokenScanner>(); });
}

void BM_LoadProject(benchmark::State &state)
{
    RegisterScanner();
    const Program &program = TheProgram();
    double heldMb = 0;
    int32_t procedures = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto loaded = std::make_unique<korvel::VBPartProgram>();
        std::string error;
        if (!loaded->LoadProject(program.pif, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        heldMb = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        procedures = loaded->Library().Count();
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["held_MB"] = heldMb;
    state.counters["procedures"] = procedures;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * program.bytes));
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Floor: the lines and opcodes of a loaded program copied (the same strings, Variants and
// blocks a load makes, without reading or compiling anything).
void BM_CopyLoaded(benchmark::State &state)
{
    RegisterScanner();
    const Program &program = TheProgram();
    korvel::VBPartProgram loaded;
    std::string error;
    if (!loaded.LoadProject(program.pif, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto &procedures = loaded.Library().Procedures();
    for (auto _ : state) {
        auto lines = std::make_unique<std::vector<std::vector<std::string>>>();
        auto opcodes = std::make_unique<std::vector<std::vector<korvel::VBOpcode>>>();
        lines->reserve(procedures.size());
        opcodes->reserve(procedures.size());
        for (const auto &procedure : procedures) {
            lines->push_back(procedure->Lines());
            opcodes->push_back(procedure->Opcodes());
        }
        benchmark::DoNotOptimize(lines->data());
        benchmark::DoNotOptimize(opcodes->data());
        state.PauseTiming();
        lines.reset();
        opcodes.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * program.bytes));
}
BENCHMARK(BM_CopyLoaded)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the bytes of both module files read into memory.
void BM_ReadBytes(benchmark::State &state)
{
    const Program &program = TheProgram();
    for (auto _ : state) {
        std::string main, support;
        korvel::ReadFileContents(program.folder + "/ModMain.bas", main);
        korvel::ReadFileContents(program.folder + "/ModSupport.bas", support);
        benchmark::DoNotOptimize(main.data());
        benchmark::DoNotOptimize(support.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * program.bytes));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Second baseline: both files read line by line into lists of strings (what any loader that
// keeps the source lines does before it parses anything).
void BM_ReadLines(benchmark::State &state)
{
    const Program &program = TheProgram();
    for (auto _ : state) {
        for (const char *name : {"/ModMain.bas", "/ModSupport.bas"}) {
            std::ifstream in(program.folder + name, std::ios::binary);
            std::vector<std::string> lines;
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(line);
            }
            benchmark::DoNotOptimize(lines.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * program.bytes));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
