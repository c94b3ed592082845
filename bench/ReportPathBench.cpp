// The report path under load: report result lines go through ReportHandler (monitor event 11,
// one queued deferred step per line, as the host delivers them) into a report engine that turns
// each into one report line, and from there into the ReportWriter, with one repaint of the
// report view (into a QImage) per drained batch. The baseline does the least any report view
// must do with the same lines: keep the text and paint the visible lines once per batch.
// Compare lines per second of the two (the ratio) and against the engine's 20,000 lines per
// second. The "rss_growth_kb" counter shows whether memory stays flat once the 32000-item cap
// is reached (growth between 100,000 and 200,000 lines).
#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "automation/ReportEngine.h"
#include "monitors/ReportSurface.h"
#include "monitors/ui/ReportHandler.h"
#include "monitors/ui/ReportWriter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 200000;
constexpr int kBatch = 100; // result lines per engine time slice

// An engine that turns every result line into one report output line at its time slice.
class EchoEngine : public korvel::ReportEngine
{
public:
    korvel::Variant Initialize(int32_t &, int32_t &) override { return korvel::Variant(true); }
    void SetLanguageResource(int32_t &) override { }
    void PostTQB(const std::string &line) override { m_in.push_back(line); }
    void PostTempComp(const std::string &) override { }
    void TimeSlice() override
    {
        for (std::string &line : m_in)
            m_out.push_back("~I" + line);
        m_in.clear();
    }
    std::string LogEvent() override { return {}; }
    std::string ReportMessage() override
    {
        if (m_out.empty())
            return {};
        std::string line = std::move(m_out.front());
        m_out.pop_front();
        return line;
    }
    std::string ErrorMessage() override { return {}; }
    void Terminate() override { }

private:
    std::vector<std::string> m_in;
    std::deque<std::string> m_out;
};

// A host context that only answers what the report handler asks at start.
class QuietHost : public korvel::HostContext
{
public:
    void MonitorEventPost(int16_t, const korvel::Variant &) override { ++posted; }
    void MonitorEventPost() override { }
    void CommandAbortCurrent() override { }
    void AgentShowTop() override { }
    void AgentInterrupt(std::string &) override { }
    void AgentAbort() override { }
    int32_t AgentCount() override { return 0; }
    void AgentStart(const std::string &) override { }
    korvel::Variant InstructionAccumulator() override { return korvel::Variant::Null(); }
    korvel::Variant MachineProperty(const std::string &) override { return {}; }
    std::string UserKey() override { return ""; }
    std::string MachineKey() override { return ""; }
    int32_t Language() override { return 1033; }
    std::string Name() override { return "Bench"; }
    int32_t CommonDataHandle() override { return 0; }
    int32_t CommonDataProcess() override { return 0; }
    void SetProgramInformationFile(const std::string &) override { }
    void MonitorAttach(std::shared_ptr<korvel::MonitorObject>, const korvel::Variant &) override { }
    void MonitorDetach(std::shared_ptr<korvel::MonitorObject>) override { }
    void MonitorMessagePost(const std::string &, int16_t, const korvel::Variant &) override { }
    void CommandPostPriority(const std::string &) override { }
    int posted = 0; // error and log events
};

// The report view: a QImage of 800 x 400 pixels painted through ReportWriter::Paint.
class ImageSurface : public korvel::ReportSurface
{
public:
    ImageSurface()
        : m_image(800, 400, QImage::Format_RGB32)
        , m_lineHeight(QFontMetricsF(QFont()).height() * 15)
    {
    }
    int Width() override { return 800 * 15; }
    int Height() override { return 400 * 15; }
    double TextHeight(const std::string &) override { return m_lineHeight; }
    double TwipsPerPixel() override { return 15; }
    void Move(int, int, int, int) override { }
    void Refresh() override
    {
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        if (writer)
            writer->Paint(painter);
        ++repaints;
    }
    void SetFocus() override { }

    korvel::ReportWriter *writer = nullptr;
    int repaints = 0;

private:
    QImage m_image;
    double m_lineHeight;
};

std::string ResultLine(int i)
{
    char text[96];
    std::snprintf(text, sizeof text, "R|CIRCLE%d|D|10.000|%.3f|-0.010|0.010", i % 500,
                  10.0 + (i % 17) * 0.001);
    return text;
}

long ResidentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ReportPath(benchmark::State &state)
{
    const std::vector<std::string> lines = [] {
        std::vector<std::string> all;
        for (int i = 0; i < kLines; ++i)
            all.push_back(ResultLine(i));
        return all;
    }();
    long growth = 0;
    int repaints = 0;
    int32_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_shared<EchoEngine>();
        korvel::ComponentRegistry::Instance().Register(korvel::ReportHandler::kEngineProgId,
                                                       [engine] { return engine; });
        ImageSurface surface;
        auto store = std::make_shared<korvel::ReportWriter>();
        store->Initialize(&surface, nullptr);
        for (int i = 0; i < 4; ++i)
            store->AddCachePicture();
        surface.writer = store.get();
        QPushButton button;
        auto handler = std::make_shared<korvel::ReportHandler>();
        QObject::connect(&button, &QPushButton::clicked, [&] { handler->ReportInterrupt(); });
        auto host = std::make_shared<QuietHost>();
        if (!handler->Initialize(host, store, &button)) {
            state.SkipWithError("the report handler did not start");
            return;
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();

        long residentAtHalf = 0;
        for (int first = 0; first < kLines; first += kBatch) {
            for (int i = first; i < first + kBatch; ++i)
                handler->ProcessReportEvent(korvel::Variant::ArrayOf({lines[i]}));
            QCoreApplication::processEvents();
            if (first + kBatch == kLines / 2)
                residentAtHalf = ResidentKilobytes();
        }
        growth = ResidentKilobytes() - residentAtHalf;
        repaints = surface.repaints;
        items = store->Count();

        state.PauseTiming();
        handler->Terminate();
        korvel::ComponentRegistry::Instance().Unregister(korvel::ReportHandler::kEngineProgId);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
    state.counters["repaints"] = repaints;
    state.counters["items_held"] = items;
}

// The same lines kept as text, with the visible lines painted once per batch.
void BM_Baseline(benchmark::State &state)
{
    const std::vector<std::string> lines = [] {
        std::vector<std::string> all;
        for (int i = 0; i < kLines; ++i)
            all.push_back(ResultLine(i));
        return all;
    }();
    QImage image(800, 400, QImage::Format_RGB32);
    const double lineHeight = QFontMetricsF(QFont()).height();
    const int visible = static_cast<int>(400 / lineHeight) + 1;
    for (auto _ : state) {
        std::deque<std::string> kept;
        for (int first = 0; first < kLines; first += kBatch) {
            for (int i = first; i < first + kBatch; ++i) {
                kept.push_back("~I" + lines[i]);
                if (kept.size() > 32000)
                    kept.pop_front();
            }
            image.fill(Qt::white);
            QPainter painter(&image);
            const size_t from = kept.size() > size_t(visible) ? kept.size() - visible : 0;
            double y = QFontMetricsF(painter.font()).ascent();
            for (size_t i = from; i < kept.size(); ++i, y += lineHeight)
                painter.drawText(QPointF(0, y), QString::fromStdString(kept[i].substr(2)));
        }
        benchmark::DoNotOptimize(kept.size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportPath)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings go to a store of our own, never the user's.
    const std::string folder = std::filesystem::temp_directory_path().string()
        + "/korvel-reportbench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    setenv("KORVEL_REGISTRY", (folder + "/registry.sqlite3").c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
