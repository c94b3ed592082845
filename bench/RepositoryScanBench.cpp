// Scanning a repository of 20,000 folders as the part selection dialog does (listing in name
// order, the information file of every folder read, the program test, link and loop checks,
// the tree's nodes collected) against a bare std::filesystem walk of the same tree. Compare
// the two times of one run (the ratio), not their size.
#include "repository/FolderScan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 20 customers × 20 orders × 49 lots (20,020 folders); one lot in twenty holds a program.
// Built in memory where the machine has a memory file system (removing it from a disk takes
// longer than the benchmark), removed at exit.
class BenchTree
{
public:
    BenchTree()
    {
        const fs::path base
            = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        m_root = (base / ("korvel-scan-bench-" + std::to_string(getpid()))).string();
        int lot = 0;
        for (int c = 0; c < 20; ++c) {
            for (int o = 0; o < 20; ++o) {
                for (int l = 0; l < 49; ++l, ++lot) {
                    const fs::path folder = fs::path(m_root) / ("Customer " + std::to_string(c))
                        / ("Order " + std::to_string(o)) / ("Lot " + std::to_string(l));
                    fs::create_directories(folder);
                    if (lot % 20 == 0) {
                        const std::string name = "Part" + std::to_string(lot);
                        fs::create_directories(folder / name);
                        std::ofstream(folder / name / "partinfo.ini", std::ios::binary)
                            << "[Part]\r\nName=" << name << "\r\nLanguage=VisualBasic\r\n";
                    }
                }
            }
        }
    }
    ~BenchTree()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string &Root() const { return m_root; }

private:
    std::string m_root;
};

const std::string &Root()
{
    static const BenchTree tree;
    return tree.Root();
}

// Collects the nodes as the tree does and asks the clock at every folder as the pump does.
class CollectingSink : public korvel::ScanSink
{
public:
    void AddFolder(const std::string &, const korvel::FolderNode &node) override
    {
        nodes.push_back(node);
    }
    bool Pump(size_t) override
    {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
        return true;
    }
    std::vector<korvel::FolderNode> nodes;
};

void BM_RepositoryScan(benchmark::State &state)
{
    korvel::ProgramTest test;
    test.validator = [](const std::string &name) {
        return !name.empty();
    };
    const korvel::FolderScanner scanner(test, Root());
    size_t folders = 0;
    for (auto _ : state) {
        CollectingSink sink;
        const korvel::ScanResult result = scanner.Scan(Root(), sink);
        folders = result.foldersScanned;
        benchmark::DoNotOptimize(sink.nodes.data());
    }
    state.counters["folders"] = static_cast<double>(folders);
}
BENCHMARK(BM_RepositoryScan)->Unit(benchmark::kMillisecond);

// Baseline: every folder of the tree visited once, nothing else.
void BM_BareFilesystemWalk(benchmark::State &state)
{
    size_t folders = 0;
    for (auto _ : state) {
        folders = 0;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Root())) {
            if (entry.is_directory())
                ++folders;
        }
        benchmark::DoNotOptimize(folders);
    }
    state.counters["folders"] = static_cast<double>(folders);
}
BENCHMARK(BM_BareFilesystemWalk)->Unit(benchmark::kMillisecond);

} // namespace
