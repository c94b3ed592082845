// A part program of 100 measured features (circles, planes, cylinders, points, lines, spheres,
// slots, ellipses, cones: their touches and MF commands as the teach tasks record them), run
// headless as `korvel run` runs it: the interpreter hands every batch to the controller, which
// measures on the virtual machine (touches found on the part's actual surfaces, features fitted
// from the points). The baseline runs the same program against the controller of before, which
// fabricated every feature from its nominal (baseline/FabricatingController). Compare the two
// times of one run (the ratio). Goal: measuring <= 1.5 x fabricating.
#include "baseline/FabricatingController.h"
#include "controller/Controller.h"
#include "language/MachineAgent.h"
#include "language/ModuleText.h"
#include "language/VBLibrary.h"
#include "language/VBMachine.h"
#include "language/VBScan.h"
#include "language/VBToken.h"
#include "machine/VirtualMachine.h"
#include "sim/ControllerSim.h"
#include "sim/SimPart.h"
#include "sim/TaskPlanner.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFeatures = 100;

// The program's module text: one procedure per feature, Main calling them in order.
std::string ProgramText()
{
    static const char *const words[]
        = {"Circle", "Plane",   "Cylinder", "Point",        "Line",       "Sphere",
           "Width",  "Ellipse", "Cone",     "StepCylinder", "OffsetPlane"};
    korvel::sim::ControllerSim teach;
    std::string procedures;
    std::string main = "Sub Main()\r\n";
    for (int i = 0; i < kFeatures; ++i) {
        korvel::sim::TaskPlanner planner(teach);
        const korvel::sim::TaskPlan plan
            = planner.Plan(std::string("MeasureTasks.Measure ") + words[i % std::size(words)]);
        const std::string name = "F" + std::to_string(i + 1);
        procedures += "Sub " + name + "()\r\n";
        for (const auto &batch : plan.batches) {
            teach.ExecuteBatch(batch);
            for (const std::string &command : batch)
                procedures += "    AddCommand \"" + command + "\"\r\n";
            procedures += "    SendCommands\r\n";
        }
        teach.TakeNotices();
        procedures += "End Sub\r\n\r\n";
        main += "    " + name + "\r\n";
    }
    main += "End Sub\r\n\r\n";
    return "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\n\r\n\r\n" + main + procedures;
}

// Hands every batch to a controller (either kind) and drops what it reports.
template<class Controller>
class ControllerAgent : public korvel::MachineAgent
{
public:
    explicit ControllerAgent(Controller &controller)
        : m_controller(controller)
    {
    }
    void AgentSendCommand(const korvel::Variant &batch) override
    {
        std::vector<std::string> commands;
        commands.reserve(batch.ArraySize());
        for (const auto &element : batch.Elements())
            commands.push_back(element.ToString());
        m_controller.ExecuteBatch(commands);
        for (const auto &notice : m_controller.TakeNotices())
            if (notice.kind == decltype(notice.kind)::Event
                && notice.event == korvel::MonitorEvent::Error)
                ++errors;
        reports += 1;
        m_controller.ClearTranscript();
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return nullptr; }
    long errors = 0;
    long reports = 0;

private:
    Controller &m_controller;
};

bool Load(benchmark::State &state, korvel::VBLibrary &library)
{
    static const std::string text = ProgramText();
    korvel::VBScan scan;
    scan.Initialize(std::make_shared<korvel::VBTokenScanner>());
    korvel::ModuleReader reader(text);
    std::string error;
    if (!library.LoadModuleText(reader, scan, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

template<class Controller>
void Run(benchmark::State &state, korvel::VBLibrary &library, Controller &controller)
{
    ControllerAgent<Controller> agent(controller);
    korvel::VBMachine machine;
    machine.Initialize(&library, &agent);
    machine.Start("MAIN");
    while (machine.IsRunning())
        machine.ClockTick();
    if (agent.errors != 0)
        state.SkipWithError("the controller reported errors");
}

void BM_MeasuredOnTheVirtualMachine(benchmark::State &state)
{
    korvel::VBLibrary library;
    if (!Load(state, library))
        return;
    for (auto _ : state) {
        korvel::machine::VirtualMachine virtualMachine;
        korvel::controller::Controller controller(virtualMachine);
        controller.SetCalibrationSphere(korvel::sim::SimPart::Sphere().position);
        Run(state, library, controller);
        benchmark::DoNotOptimize(controller.FeatureNames());
    }
    state.counters["features"] = kFeatures;
}
BENCHMARK(BM_MeasuredOnTheVirtualMachine)->Unit(benchmark::kMillisecond);

void BM_FabricatedBaseline(benchmark::State &state)
{
    korvel::VBLibrary library;
    if (!Load(state, library))
        return;
    for (auto _ : state) {
        korvel::baseline::FabricatingController controller;
        Run(state, library, controller);
        benchmark::DoNotOptimize(controller.FeatureNames());
    }
    state.counters["features"] = kFeatures;
}
BENCHMARK(BM_FabricatedBaseline)->Unit(benchmark::kMillisecond);

} // namespace
