/*
 * Stands in for the host, the task agent's context, the teach window, the loop dialog, the project
 * store, common data and the part display, each recording what the controller asks into members
 * that tests read. ServerFixture wires them up: SetUp writes the registry settings, registers the
 * fake store and common data as components and installs a window factory, and a TeacherDriver then
 * creates the Teacher on the FakeHost. When the controller starts an agent, FakeHost creates it
 * from the registry and gives it a fresh FakeAgentContext. That context records posts and, by
 * default, completes acknowledged ones through the Qt event loop. Every FakeWindow shares one
 * WindowState with the test, so its records outlive the windows.
 */
#pragma once
// Fakes of the host, the agent context, the teach window and the components around the
// controller, and a fixture that starts a Teacher on them with a temporary configuration.

#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "automation/ProjectStore.h"
#include "server/FormController.h"
#include "server/LoopDialog.h"
#include "server/MainWindow.h"
#include "server/ServerComponents.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/NullPartDisplay.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TeacherDriver.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::test {

// One line posted to the host through the agent context.
struct PostedLine
{
    std::string line; // the text; a batch is joined with ";"
    // The flags as CommandPost received them; acknowledge also decides whether a queued completion
    // follows.
    bool acknowledge = false;
    bool synchronous = false;
};

// How the fake host answers the posts of the task agent.
enum class Completion {
    Queued, // CommandComplete through the event loop after the post returned
    Never, // never (the test completes by hand)
};

// Task agent's context: flattens each post to one text, numbers the posts from 1 and records them,
// and answers acknowledged posts by calling the agent's CommandComplete later.
class FakeAgentContext : public AgentContext
{
public:
    int32_t CommandPost(const Variant &line, bool acknowledge, bool synchronous) override
    {
        std::string text;
        // An array becomes its element texts joined by ";", e.g. ["A", "B"] gives "A;B"; the
        // separator goes in only once text is non-empty.
        if (line.IsArray()) {
            for (const Variant &element : line.Elements())
                text += (text.empty() ? "" : ";") + element.ToString();
        } else {
            text = line.ToString();
        }
        // A failing post is neither recorded nor given an id, but onPost runs first so a test can
        // act while the call is out.
        if (failPosts) {
            if (onPost)
                onPost(text); // what happens while the call is out, before it fails
            throw NumberedError(5000, "FakeAgentContext", "the host is gone");
        }
        // Recorded before onPost, so the callback already finds its own line in posted.
        posted.push_back({text, acknowledge, synchronous});
        // Ids start at 1: the first post returns 1, the second 2.
        const int32_t id = ++lastId;
        if (onPost)
            onPost(text);
        // The zero-delay timer defers completion until the event loop runs again, so
        // CommandComplete never reaches the agent while CommandPost is still on its stack; the
        // weak pointer skips agents already destroyed.
        if (acknowledge && completion == Completion::Queued) {
            std::weak_ptr<TeacherAgent> weak = agent;
            QTimer::singleShot(0, [weak, id] {
                if (auto live = weak.lock())
                    live->CommandComplete(id);
            });
        }
        return id;
    }
    // Records the abort flag as received on each call.
    void AgentComplete(bool &abort) override { completes.push_back(abort); }
    void StopChildren() override { ++stopChildren; }

    // Lines posted, texts only.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const PostedLine &posted : this->posted)
            lines.push_back(posted.line);
        return lines;
    }

    // Weak, so the context does not own the agent; FakeHost::agent does.
    std::weak_ptr<TeacherAgent> agent;
    std::vector<PostedLine> posted;
    std::vector<bool> completes;
    int stopChildren = 0;
    int32_t lastId = 0;
    // When set, every post throws error 5000 after onPost.
    bool failPosts = false;
    Completion completion = Completion::Queued;
    std::function<void(const std::string &)> onPost;
};

// Host: records calls by name, counts event posts and instruction reads, feeds queued instruction
// records, and starts task agents from the component registry.
class FakeHost : public HostContext
{
public:
    // Immediate creates the agent inside AgentStart, Queued on the next event-loop pass, Never not
    // at all; every mode still records and counts the start.
    enum class AgentStartMode { Immediate, Queued, Never };

    void MonitorEventPost(int16_t id, const Variant &data) override
    {
        events.push_back({id, data});
    }
    void MonitorEventPost() override { ++bareEventPosts; }
    void CommandAbortCurrent() override { calls.push_back("CommandAbortCurrent"); }
    void AgentShowTop() override { calls.push_back("AgentShowTop"); }
    void AgentInterrupt(std::string &taskLine) override
    {
        calls.push_back("AgentInterrupt " + taskLine);
    }
    void AgentAbort() override
    {
        calls.push_back("AgentAbort");
        // Terminate comes from the event loop after AgentAbort has returned, never during it, and
        // only while the agent is still alive.
        if (terminateOnAbort) {
            std::weak_ptr<TeacherAgent> weak = agent;
            QTimer::singleShot(0, [weak] {
                if (auto live = weak.lock())
                    live->Terminate();
            });
        }
    }
    int32_t AgentCount() override { return otherAgents; }
    void AgentStart(const std::string &progId) override
    {
        calls.push_back("AgentStart " + progId);
        ++agentStarts;
        // Captures this, so with Queued the host must outlive the timer. Each start replaces agent
        // and agentContext, and the new context takes the host's completion mode, so settings made
        // on an earlier context do not carry over.
        auto start = [this, progId] {
            auto created = ComponentRegistry::Instance().CreateAs<TaskAgent>(progId);
            // Null when the created component is not a TeacherAgent; the component is still
            // initialised.
            agent = std::dynamic_pointer_cast<TeacherAgent>(created);
            agentContext = std::make_shared<FakeAgentContext>();
            agentContext->agent = agent;
            agentContext->completion = completion;
            created->Initialize(agentContext, "");
        };
        if (startMode == AgentStartMode::Immediate)
            start();
        else if (startMode == AgentStartMode::Queued)
            QTimer::singleShot(0, start);
    }
    // Queued records come out in order, then noMoreRecords. Once reads pass 1000 in all, the
    // answer is Null: with noMoreRecords Empty, the 1001st read gives Null. Successful reads count
    // towards the 1000 too.
    Variant InstructionAccumulator() override
    {
        ++instructionReads;
        if (instructions.empty())
            // A controller that read past the end for ever is stopped here, and the test sees it.
            return instructionReads > 1000 ? Variant::Null() : noMoreRecords;
        Variant record = instructions.front();
        instructions.pop_front();
        return record;
    }
    Variant MachineProperty(const std::string &name) override
    {
        auto found = properties.find(name);
        // An unknown property name answers an empty Variant.
        return found == properties.end() ? Variant() : found->second;
    }
    // UserKey names the key that ServerFixture::SetUp fills with the operator's units and probe
    // speed; Language 1033 matches the string tables SetUp loads.
    std::string UserKey() override { return "Users\\Operator"; }
    std::string MachineKey() override { return "Machines\\Cmm"; }
    int32_t Language() override { return 1033; }
    std::string Name() override { return "FakeHost"; }
    // If the controller passes these on, FakeCommonData::initialized shows them as (22, 11),
    // process first.
    int32_t CommonDataHandle() override { return 11; }
    int32_t CommonDataProcess() override { return 22; }
    // Every path is kept, the empty one too: a utility run leaves "" last.
    void SetProgramInformationFile(const std::string &path) override
    {
        programFiles.push_back(path);
    }
    void MonitorAttach(std::shared_ptr<MonitorObject>, const Variant &) override { }
    void MonitorDetach(std::shared_ptr<MonitorObject>) override { }
    void MonitorMessagePost(const std::string &monitorKey, int16_t id, const Variant &data) override
    {
        // Kept as "key|id|text".
        messages.push_back(monitorKey + "|" + std::to_string(id) + "|" + data.ToString());
    }
    void CommandPostPriority(const std::string &command) override
    {
        calls.push_back("CommandPostPriority " + command);
    }

    // The task agent's posts, texts only (empty before the agent started).
    std::vector<std::string> Lines() const
    {
        // Reads the current context only, so posts made through an earlier agent's context are no
        // longer seen after a restart.
        return agentContext ? agentContext->Lines() : std::vector<std::string> {};
    }

    std::vector<std::pair<int16_t, Variant>> events;
    int bareEventPosts = 0;
    std::vector<std::string> calls;
    std::vector<std::string> programFiles;
    std::vector<std::string> messages;
    std::deque<Variant> instructions;
    // What InstructionAccumulator answers when no record is left (hosts answer Null or Empty).
    Variant noMoreRecords = Variant::Null();
    int instructionReads = 0;
    std::map<std::string, Variant> properties;
    int32_t otherAgents = 0;
    int agentStarts = 0;
    bool terminateOnAbort = true;
    AgentStartMode startMode = AgentStartMode::Immediate;
    Completion completion = Completion::Queued;
    std::shared_ptr<TeacherAgent> agent;
    std::shared_ptr<FakeAgentContext> agentContext;
};

// TeacherCallback mock; the fixture wraps it in NiceMock so calls without expectations pass
// silently.
class MockCallback : public TeacherCallback
{
public:
    MOCK_METHOD(void, EditStop, (), (override));
    MOCK_METHOD(void, TeacherComplete, (), (override));
    MOCK_METHOD(void, TeacherExitRequest, (), (override));
};

// Common data with fixed answers; S6A gives linear for index 1, rotary for index 2 and 0 for any
// other index.
class FakeCommonData : public CommonData
{
public:
    // Keeps the last (process, handle) pair; unset until Initialize runs.
    void Initialize(int32_t process, int32_t handle) override { initialized = {process, handle}; }
    double s7() override { return s7Value; }
    double S8() override { return 0; }
    double S10() override { return 0; }
    int16_t S6A(int16_t index) override { return index == 1 ? linear : index == 2 ? rotary : 0; }
    bool Inches() override { return false; }
    bool MpOnLine() override { return true; }

    std::optional<std::pair<int32_t, int32_t>> initialized;
    double s7Value = 1;
    int16_t linear = 0;
    int16_t rotary = 0;
};

// The project store: makes the program folder with empty modules.
class FakeProjectStore : public ProjectStore
{
public:
    // Records "folder|name|scratch", with "none" when scratch is unset, and makes folder/name
    // holding an empty ModMain.bas; every part name is accepted.
    void CreateProject(int32_t, const std::string &folder, const std::string &name,
                       std::optional<bool> scratch) override
    {
        created.push_back(folder + "|" + name + "|"
                          + (scratch ? (*scratch ? "true" : "false") : "none"));
        std::filesystem::create_directories(folder + "/" + name);
        std::ofstream(folder + "/" + name + "/ModMain.bas") << "";
    }
    bool ValidatePartName(const std::string &) override { return true; }

    std::vector<std::string> created;
};

// Part display that logs each call as a "display:" entry; log must be set before any call, and
// FakeWindow points it at the window's calls so display and window calls interleave in one record.
class FakePartDisplay : public test::NullPartDisplay
{
public:
    void TranslateMode() override { log->push_back("display:24"); }
    void RotateMode() override { log->push_back("display:25"); }
    void AutoScale() override { log->push_back("display:27"); }
    void ZoomIn() override { log->push_back("display:28"); }
    void ZoomOut() override { log->push_back("display:29"); }
    void ZoomSlide() override { log->push_back("display:31"); }
    void SetView(int32_t view) override { log->push_back("display:35 " + std::to_string(view)); }
    void SetShade(bool shade) override
    {
        log->push_back(std::string("display:42 ") + (shade ? "true" : "false"));
    }

    std::vector<std::string> *log = nullptr;
};

// What the fake window records and answers; it outlives the window (the controller releases
// windows later).
struct WindowState
{
    std::vector<std::string> calls;
    std::vector<Variant> instructions;
    // What Initialize returns to the controller.
    bool initializeResult = true;
    int windowsCreated = 0;
    // Set by SignalPartChanged; cleared by CommandSetMeasure, CommandSetProgram, CommandSetRun,
    // PartChangedClear and a successful CommandSave.
    bool partChanged = false;
    std::string currentPif;
    bool autoDatum = false;
    bool checkAutoDatum = false;
    // One-shot: SetZeros answers it once and resets it to false.
    bool setZeros = false;
    bool saveResult = true;
    // Unset makes SelectedFeature answer false and leave its argument alone.
    std::optional<std::string> selectedFeature;
    std::string autoDatumCommand = "AlignTasks.Agent AUTODATUM";
    // Set by the window's Initialize; until then PostCommand only records.
    FormController *controller = nullptr;
    // Called by CommandSetRun with the text it got; may change it.
    std::function<void(std::string &)> onSetRun;
    // Called by CommandStep / CommandStepContinue.
    std::function<void()> onStep;
    // Held here, not in the window, so its log pointer into calls stays valid across windows.
    FakePartDisplay partDisplay;
    int loopDialogs = 0;

    // Calls whose text begins with prefix.
    std::vector<std::string> CallsStartingWith(const std::string &prefix) const
    {
        std::vector<std::string> found;
        for (const std::string &call : calls) {
            // rfind from position 0 only matches at the start, which makes this a prefix test.
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    bool Called(const std::string &call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Program lines inserted through CommandInstruction as kind-1 records.
    std::vector<std::string> ProgramLines() const
    {
        std::vector<std::string> lines;
        for (const Variant &record : instructions) {
            // Element 0 is the record kind, element 1 the program line.
            if (record.At(0).ToLong() == 1)
                lines.push_back(record.At(1).ToString());
        }
        return lines;
    }
};

// Loop dialog recording into the WindowState it references; the state must outlive the dialog, and
// the fixture's shared pointer keeps it for the whole test.
class FakeLoopDialog : public LoopDialog
{
public:
    explicit FakeLoopDialog(WindowState &state)
        : m_state(state)
    {
    }
    void Initialize(MainWindow &, FormController &) override
    {
        m_state.calls.push_back("Loop.Initialize");
    }
    void Show() override { m_state.calls.push_back("Loop.Show"); }
    void Terminate() override { m_state.calls.push_back("Loop.Terminate"); }

private:
    WindowState &m_state;
};

class FakeWindow : public MainWindow
{
public:
    // Shares the state with the fixture and points the part display's log at calls.
    explicit FakeWindow(std::shared_ptr<WindowState> state)
        : m_state(std::move(state))
    {
        m_state->partDisplay.log = &m_state->calls;
    }

    bool Initialize(FormController &controller) override
    {
        Record("Initialize");
        // Stored so PostCommand can pass commands back to the controller.
        m_state->controller = &controller;
        return m_state->initializeResult;
    }
    void Unload() override { Record("Unload"); }
    void ShowTeacher() override { Record("ShowTeacher"); }
    void SendToBottom() override { Record("SendToBottom"); }
    void ActivateNextWindow() override { Record("ActivateNextWindow"); }
    void SetWaitPointer(bool wait) override { Record(wait ? "Pointer wait" : "Pointer normal"); }
    void CommandSetMeasure() override
    {
        Record("CommandSetMeasure");
        m_state->currentPif.clear();
        m_state->partChanged = false;
    }
    void CommandSetProgram(const std::string &partPif) override
    {
        Record("CommandSetProgram " + partPif);
        m_state->currentPif = partPif;
        m_state->partChanged = false;
    }
    void CommandSetRun(std::string &partPif, bool repeat) override
    {
        // Recorded with the text as received, before onSetRun may change it; currentPif then takes
        // the changed text. RunTest's utility helper, for example, keeps
        // "!UtilityTasks.Calibrate[Calibration]" as the run text.
        Record("CommandSetRun " + partPif + (repeat ? " repeat" : ""));
        if (m_state->onSetRun)
            m_state->onSetRun(partPif);
        m_state->currentPif = partPif;
        m_state->partChanged = false;
    }
    void CommandReset() override { Record("CommandReset"); }
    bool CommandSave(const std::string &partPif) override
    {
        Record("CommandSave " + partPif);
        // A failed save leaves currentPif and partChanged as they were.
        if (m_state->saveResult) {
            m_state->currentPif = partPif;
            m_state->partChanged = false;
        }
        return m_state->saveResult;
    }
    bool PartChanged() override { return m_state->partChanged; }
    void SignalPartChanged() override
    {
        m_state->partChanged = true;
        Record("SignalPartChanged");
    }
    void PartChangedClear() override
    {
        Record("PartChangedClear");
        m_state->partChanged = false;
    }
    std::string CurrentPif() override { return m_state->currentPif; }
    void PostCommand(const std::string &command) override
    {
        Record("PostCommand " + command);
        // The command re-enters the controller's CommandPost at once, inside the caller's call.
        if (m_state->controller)
            m_state->controller->CommandPost(command);
    }
    void PostDisable() override { Record("PostDisable"); }
    void PostEnable() override { Record("PostEnable"); }
    bool SetZeros() override
    {
        const bool value = m_state->setZeros;
        m_state->setZeros = false;
        return value;
    }
    void MonitorMessagePost(int16_t id, const Variant &) override
    {
        Record("MonitorMessagePost " + std::to_string(id));
    }
    void StopDebugging() override { Record("StopDebugging"); }
    void CommandClearReport() override { Record("CommandClearReport"); }
    void CommandPrintReport() override { Record("CommandPrintReport"); }
    void CommandPrintGraphic() override { Record("CommandPrintGraphic"); }
    void CommandStepContinue() override
    {
        Record("CommandStepContinue");
        // CommandStep and CommandStepContinue both record their own name and then run the same
        // onStep hook.
        if (m_state->onStep)
            m_state->onStep();
    }
    void CommandStep() override
    {
        Record("CommandStep");
        if (m_state->onStep)
            m_state->onStep();
    }
    void CommandRun() override { Record("CommandRun"); }
    void CommandRepeat() override { Record("CommandRepeat"); }
    void CommandInstruction(const Variant &record) override
    {
        Record("CommandInstruction");
        m_state->instructions.push_back(record);
    }
    void CommandOfflineInstruction(const std::string &line) override
    {
        Record("CommandOfflineInstruction " + line);
    }
    void CommandDebugCut() override { Record("CommandDebugCut"); }
    void CommandDebugCopy() override { Record("CommandDebugCopy"); }
    void CommandDebugModify() override { Record("CommandDebugModify"); }
    void CommandDebugPaste() override { Record("CommandDebugPaste"); }
    void CommandDebugPrint() override { Record("CommandDebugPrint"); }
    void CommandClear() override { Record("CommandClear"); }
    void RemoveDebugProcedure(const std::string &name) override
    {
        Record("RemoveDebugProcedure " + name);
    }
    std::unique_ptr<LoopDialog> CreateLoopDialog() override
    {
        ++m_state->loopDialogs;
        // Each call counts and returns a new dialog on the same state.
        return std::make_unique<FakeLoopDialog>(*m_state);
    }
    void CommandCheckOfflineTeach() override { Record("CommandCheckOfflineTeach"); }
    void CommandCheckTip0() override { Record("CommandCheckTip0"); }
    void CommandAutoDatum(bool setRefFrame16) override
    {
        Record(std::string("CommandAutoDatum ") + (setRefFrame16 ? "true" : "false"));
    }
    std::string GetAutoDatumCommand() override { return m_state->autoDatumCommand; }
    bool CheckAutoDatum() override { return m_state->checkAutoDatum; }
    void SetCheckAutoDatum(bool value) override
    {
        Record(std::string("SetCheckAutoDatum ") + (value ? "true" : "false"));
        m_state->checkAutoDatum = value;
    }
    bool AutoDatum() override { return m_state->autoDatum; }
    void SetAutoDatum(bool value) override
    {
        Record(std::string("SetAutoDatum ") + (value ? "true" : "false"));
        m_state->autoDatum = value;
    }
    // Not recorded.
    void CancelActiveCommand(const std::string &) override { }
    void CommandExportCADData() override { Record("CommandExportCADData"); }
    void TabCommandSetPart() override { Record("TabCommandSetPart"); }
    void TabCommandSetView() override { Record("TabCommandSetView"); }
    void AddRotateButton() override { Record("AddRotateButton"); }
    void AddTranslateButton() override { Record("AddTranslateButton"); }
    void AddShadeButton() override { Record("AddShadeButton"); }
    void AddWireFrameButton() override { Record("AddWireFrameButton"); }
    void TogglePartButtons() override { Record("TogglePartButtons"); }
    void ToggleRotateCenterWindow() override { Record("ToggleRotateCenterWindow"); }
    void ToggleZoomWindow() override { Record("ToggleZoomWindow"); }
    void TogglePartIcon() override { Record("TogglePartIcon"); }
    PartDisplay *PartDisplayControl() override { return &m_state->partDisplay; }
    bool SelectedFeature(std::string &text) override
    {
        if (!m_state->selectedFeature)
            return false;
        text = *m_state->selectedFeature;
        return true;
    }
    void ClearError(bool beep) override
    {
        Record(std::string("ClearError ") + (beep ? "true" : "false"));
    }
    void SetHelpTips(const std::string &message) override { Record("HelpTips " + message); }

private:
    void Record(const std::string &call) { m_state->calls.push_back(call); }
    std::shared_ptr<WindowState> m_state;
};

// A Teacher on the fakes with a temporary configuration: repository, scratch folder, teach
// settings of the operator, string tables of the source tree. The controller's timer is
// stopped; tests drive Tick themselves. Its clock advances one second per reading, so the
// waits of the agent hosting pass without real waiting.
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // String tables come from the source tree, in language 1033 as FakeHost::Language answers.
        SetProgramFolder(std::string(KORVEL_SOURCE_DIR) + "/resources/strings");
        SetResLanguage(1033);
        repository = dir.Path() + "/repo";
        std::filesystem::create_directories(repository);
        scratchFolder = repository + "/QuickTeach";
        scratchInfo = scratchFolder + "/partinfo.ini";

        // Teach settings name the scratch folder and "Test.ProjectStore", which is registered just
        // below; the operator key matches FakeHost::UserKey.
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("QuickTeach", scratchFolder);
        settings.SetString("PartProjectManagerProgID", "Test.ProjectStore");
        RegEntry common;
        common.CreateKey("Common");
        common.SetString("RepositoryRoot", repository);
        RegEntry user;
        user.CreateKey("Users\\Operator");
        user.SetString("Units", "Metric");
        user.SetString("ProbeSpeed", "10");

        projectStore = std::make_shared<FakeProjectStore>();
        commonData = std::make_shared<FakeCommonData>();
        auto store = projectStore;
        auto data = commonData;
        // Both factories hand out the same shared instance every time, so a test sees what the
        // Teacher did to it.
        ComponentRegistry::Instance().Register("Test.ProjectStore", [store] { return store; });
        ComponentRegistry::Instance().Register(Teacher::kCommonDataProgId, [data] { return data; });
        RegisterServerComponents();
        window = std::make_shared<WindowState>();
        auto state = window;
        // Every window created gets the same WindowState and is counted, so what a released window
        // recorded stays readable.
        SetMainWindowFactory([state] {
            ++state->windowsCreated;
            return std::make_unique<FakeWindow>(state);
        });
        host = std::make_shared<FakeHost>();
        callback = std::make_shared<::testing::NiceMock<MockCallback>>();
    }

    void TearDown() override
    {
        // The driver stops first, while the window factory and the registered components are still
        // in place.
        driver.Stop();
        SetMainWindowFactory(nullptr);
        ComponentRegistry::Instance().Unregister("Test.ProjectStore");
        ComponentRegistry::Instance().Unregister(Teacher::kCommonDataProgId);
        SetProgramFolder("");
    }

    // Creates and initialises the Teacher; true when Initialize succeeded.
    bool CreateTeacher() { return driver.Create(host, callback, Clock()); }

    // Creates the Teacher and runs the first tick (window, task agent, state Ready).
    void StartTeacher()
    {
        ASSERT_NO_FATAL_FAILURE(driver.Start(host, callback, Clock()));
        // Fails when no TeacherAgent exists after Start, e.g. with AgentStartMode::Never.
        ASSERT_TRUE(host->agent);
    }

    // Posts the commands and runs one tick.
    void Run(std::initializer_list<std::string> commands) { driver.Run(commands); }

    // The message-box texts asked so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &question : dialogs.Questions()) {
            if (question.kind == ScriptedOperatorDialogs::Kind::MessageBox)
                texts.push_back(question.text);
        }
        return texts;
    }

    // Declared before driver, so the registry and the folder are destroyed after it.
    TempRegistry registry;
    TempDir dir;
    ScriptedOperatorDialogs dialogs;
    std::string repository;
    std::string scratchFolder;
    std::string scratchInfo;
    std::shared_ptr<FakeProjectStore> projectStore;
    std::shared_ptr<FakeCommonData> commonData;
    std::shared_ptr<WindowState> window;
    std::shared_ptr<FakeHost> host;
    std::shared_ptr<::testing::NiceMock<MockCallback>> callback;
    TeacherDriver driver;
    // References into driver, valid for the fixture's life because driver is declared above them.
    std::shared_ptr<Teacher> &teacher = driver.teacher;
    std::shared_ptr<FormController> &controller = driver.controller;
    // Read and advanced only through Clock; the first reading gives 1000.
    int64_t now = 0;

private:
    // Advances one second per reading.
    MillisecondClock Clock()
    {
        // Captures this, so every clock handed out shares now: ten readings move it by 10000 ms.
        return [this] {
            return now += 1000;
        };
    }
};

} // namespace korvel::test
