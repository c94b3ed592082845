#pragma once
// The recording teach window of the two-process tests, with a program memory: CommandSave keeps
// the taught records, CommandSetRun loads them, CommandRun (in Run mode) executes every procedure
// through the controller. The two-process tests cannot tap through the real window (its Measure
// mode opens the alignment question in the teacher process); the real window's journeys are in
// tests/e2e.
#include "server/FormController.h"
#include "server/ServerTestFakes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvel::dbus::test {

using korvel::test::FakeWindow;
using korvel::test::WindowState;

// Programs saved by the teach window, by information file: the records it held.
struct SavedPrograms
{
    std::map<std::string, std::vector<Variant>> byFile;
    std::vector<Variant> loaded; // the program of Run mode
    bool runMode = false;
    int runs = 0;
    bool stopped = false; // the operator stopped the run (StopDebugging)
};

// The fake window with a program memory: CommandSave keeps the taught records, CommandSetRun
// loads them, CommandRun (in Run mode) executes every procedure through the controller.
class RunningWindow : public FakeWindow
{
public:
    RunningWindow(std::shared_ptr<WindowState> state, std::shared_ptr<SavedPrograms> programs)
        : FakeWindow(state)
        , m_state(std::move(state))
        , m_programs(std::move(programs))
    {
    }

    bool CommandSave(const std::string &partPif) override
    {
        const bool saved = FakeWindow::CommandSave(partPif);
        if (saved)
            m_programs->byFile[partPif] = m_state->instructions;
        return saved;
    }
    void CommandSetMeasure() override
    {
        FakeWindow::CommandSetMeasure();
        m_programs->runMode = false;
    }
    void CommandSetRun(std::string &partPif, bool repeat) override
    {
        FakeWindow::CommandSetRun(partPif, repeat);
        auto found = m_programs->byFile.find(partPif);
        m_programs->loaded
            = found == m_programs->byFile.end() ? std::vector<Variant> {} : found->second;
        m_programs->runMode = true;
    }
    void CommandRun() override
    {
        FakeWindow::CommandRun();
        FormController *controller = m_state->controller;
        if (!m_programs->runMode || !controller)
            return;
        ++m_programs->runs;
        m_programs->stopped = false;
        controller->SignalProgramStart();
        for (const Variant &record : m_programs->loaded) {
            if (m_programs->stopped)
                return; // the interpreter stops where it is; the abort ends the run
            if (record.At(0).ToLong() != 3)
                continue;
            VariantArray batch;
            for (size_t i = 2; i < record.ArraySize(); ++i)
                batch.push_back(record.At(i));
            controller->AgentSendCommand(Variant(std::move(batch)));
        }
        controller->SignalProgramEnd();
    }

    void StopDebugging() override
    {
        FakeWindow::StopDebugging();
        m_programs->stopped = true;
    }

private:
    std::shared_ptr<WindowState> m_state;
    std::shared_ptr<SavedPrograms> m_programs;
};

} // namespace korvel::dbus::test
