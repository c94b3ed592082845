#pragma once
// The real teach window on the real teach server (Teacher, FormController) hosted by the
// simulated workstation in immediate pacing. The window records every line a button posts
// before it goes on to the controller, so a test sees exactly what the operator's tap sent.

#include "automation/ComponentRegistry.h"
#include "components/ProjectStoreComponent.h"
#include "components/TqbReportEngine.h"
#include "language/VBScanComponent.h"
#include "server/FormController.h"
#include "server/ServerComponents.h"
#include "server/TeachJournal.h"
#include "server/Teacher.h"
#include "services/RegEntry.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/ScreenResWidgets.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "support/OwnJournal.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TeachSettings.h"
#include "support/TeacherDriver.h"
#include "support/TempDir.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/CommandBar.h"
#include "teachwin/FormMain.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/ProgramEditorView.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// The teach window that keeps what its buttons post. With `forward` false the lines stop
// here (the catalogue walk), otherwise they go on through the window's own rule.
class RecordingFormMain : public FormMain
{
public:
    using FormMain::FormMain;
    void PostCommand(const std::string &command) override
    {
        posted.push_back(command);
        if (forward)
            FormMain::PostCommand(command);
    }
    std::vector<std::string> posted;
    bool forward = false;
};

class TeachWindowFixture : public ::testing::Test
{
protected:
    // Screen width in pixels the window is laid out for.
    virtual QSize ScreenSize() const { return {1024, 768}; }
    // Language of the workstation (the handlers make it the language of the texts).
    virtual int32_t Language() const { return 1033; }

    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(Language());
        auto screenRes = std::make_unique<ScreenRes>();
        screenRes->SetShellProbe([] { return false; });
        InitializeFromScreen(*screenRes, ScreenSize().width(), 15);
        screenRes->SetXAspect(1);
        screenRes->SetYAspect(1.3f);
        ScreenRes::SetShared(std::move(screenRes));

        repository = dir.Path() + "/repo";
        std::filesystem::create_directories(repository);
        WriteTeachSettings(repository, ProjectStoreComponent::kProgId);
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("InstallDirectory", dir.Path());

        RegisterServerComponents();
        RegisterReportEngine();
        RegisterScannerComponent();
        RegisterProjectStore();
        sim::SimHostOptions options;
        options.language = Language();
        host = std::make_unique<sim::SimHost>(options);
        // Tip 0 is calibrated: entering Program and Run mode asks nothing.
        host->SetMachineProperty("Tip0Calibrated", Variant(true));
        sim::RegisterSimComponents(*host);
        const QSize size = ScreenSize();
        // The program editor korvel-teacher installs, kept at hand as each window makes it.
        SetEditorViewFactory([this](FormMain &window, QWidget *editHost) {
            auto view = std::make_unique<ProgramEditorView>(window, editHost);
            editorView = view.get();
            return std::unique_ptr<EditorView>(std::move(view));
        });
        // The monitor's first events are not waited for; the beeps are counted, not sounded.
        SetMainWindowFactory([this, size] {
            FormMainOptions options;
            options.monitorSettleMs = 0;
            options.beep = [this] {
                ++beeps;
            };
            auto window = std::make_unique<RecordingFormMain>(std::move(options));
            window->SetScreenSize(size);
            return window;
        });
    }

    void TearDown() override
    {
        driver.Stop();
        SetMainWindowFactory(nullptr);
        SetEditorViewFactory(nullptr);
        sim::UnregisterSimComponents();
        host.reset();
        ScreenRes::SetShared(nullptr);
    }

    // Starts the Teacher and runs its first tick: window made, task agent started.
    void StartTeacher()
    {
        ASSERT_NO_FATAL_FAILURE(driver.Start(host->Context(), callback));
        window = static_cast<RecordingFormMain *>(controller->Window());
        ASSERT_NE(window, nullptr);
        Settle();
        controller->Commands().Clear();
    }

    // The journal of unsaved work this window keeps, as a file ("" when there is none).
    std::string WindowJournal() const
    {
        return OwnJournal(TeachJournalFolder(controller->Session().RepositoryRoot()));
    }

    // Lets the controller dispatch what is queued.
    void Drain() { driver.Drain(); }

    // Opens the scratch program for teaching: Program mode with a real program.
    void EnterProgramMode()
    {
        controller->CommandPost("NEW");
        Drain();
        Settle(50);
        ASSERT_EQ(window->Mode(), OperatingMode::Program);
        controller->Commands().Clear();
    }

    // A tap on the control, through real mouse events.
    static void TapControl(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    }

    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    korvel::test::ScriptedOperatorDialogs dialogs;
    std::string repository;
    std::unique_ptr<sim::SimHost> host;
    std::shared_ptr<sim::SimTeacherCallback> callback = std::make_shared<sim::SimTeacherCallback>();
    TeacherDriver driver;
    std::shared_ptr<Teacher> &teacher = driver.teacher;
    std::shared_ptr<FormController> &controller = driver.controller;
    RecordingFormMain *window = nullptr;
    int beeps = 0; // the window's beeps
    ProgramEditorView *editorView = nullptr; // the editor of the last window made
};

} // namespace korvel::test
