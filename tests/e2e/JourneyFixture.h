#pragma once
// The program as the operator meets it, in this process: the components korvel-teacher
// registers, the settings it imports on a first start, the real dialogs, the real teach window
// (FormMain with its monitor, handlers, report engine, part display and editor) on the real
// teach server, hosted by the simulated workstation in immediate pacing. A journey drives it
// only through taps on the window's buttons and answers to the dialogs that come up.

#include "automation/ComponentRegistry.h"
#include "dialogs/FormNoRef16.h"
#include "dialogs/QtOperatorDialogs.h"
#include "dialogs/WrappedText.h"
#include "dialogs/frmMessageBox.h"
#include "dialogs/modMessageBox.h"
#include "repository/RepositoryDialogs.h"
#include "server/FormController.h"
#include "server/ProgramInformation.h"
#include "server/ServerStartup.h"
#include "server/Teacher.h"
#include "services/ConfigStore.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/ScreenResWidgets.h"
#include "sim/SimComponents.h"
#include "sim/SimTeacherCallback.h"
#include "sim/ui/SimWorkstation.h"
#include "support/OwnJournal.h"
#include "support/TeacherDriver.h"
#include "support/TempDir.h"
#include "support/qt/Child.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/CommandBar.h"
#include "teachwin/CustomCommand.h"
#include "teachwin/DefaultSettings.h"
#include "teachwin/EditorView.h"
#include "teachwin/FormMain.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/ProgramEditorView.h"
#include "teachwin/ReportView.h"
#include "teachwin/TeachComponents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::test {

// What the machine got for a run: the transcript without the tip 0 queries ("CF") the window
// makes when it enters Run mode, loads the program and returns to Run mode after it.
inline std::vector<std::string> ProgramCommands(std::vector<std::string> transcript)
{
    const auto query = [](const std::string &command) {
        return command == "CF";
    };
    transcript.erase(transcript.begin(),
                     std::find_if_not(transcript.begin(), transcript.end(), query));
    while (!transcript.empty() && query(transcript.back()))
        transcript.pop_back();
    return transcript;
}

// The commands `korvel run` prints for a program: "batch<TAB>command" lines, commands only.
inline std::vector<std::string> KorvelRunCommands(const std::string &output)
{
    std::vector<std::string> commands;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            commands.push_back(line.substr(tab + 1));
    }
    return commands;
}

// The nine main buttons of the teach window, left to right.
enum MainButton {
    kFileButton = 0,
    kMeasureButton = 1,
    kConstructButton = 2,
    kRelationsButton = 3,
    kProbeButton = 4,
    kOrientButton = 5,
    kSupplementalButton = 6,
    kUserModesButton = 7,
    kInformationButton = 8,
};

inline std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text of a button without its mnemonic ampersand.
inline QString ButtonText(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

class JourneyFixture : public ::testing::Test
{
protected:
    virtual QSize ScreenSize() const { return {1024, 768}; }
    // The machine the workstation drives (by default its virtual machine).
    virtual void ChooseMachine(sim::SimHostOptions &options) { (void)options; }

    // The folder of a customer's programs inside the repository, as the operator keeps them,
    // and the program the journeys teach and run there.
    std::string CustomerFolder() const { return repository + "/Customers/ACME"; }
    std::string BracketA() const { return InformationFileOf(CustomerFolder(), "bracket-a"); }

    static void TapNode(QTreeWidget *tree, QTreeWidgetItem *node)
    {
        ASSERT_NE(node, nullptr);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(node).center());
    }

    void SetUp() override
    {
        home = dir.Path() + "/home";
        dataFolder = home + "/.local/share/korvel";
        std::filesystem::create_directories(dataFolder + "/Parts");
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);

        // The first start: the shipped defaults into the empty store, as korvel-teacher does.
        auto store = ConfigStore::Default();
        ASSERT_TRUE(store && store->IsUsable());
        std::string error;
        ASSERT_TRUE(ImportMissingValues(*store,
                                        ReadFile(std::string(KORVEL_BIN_DIR) + "/defaults.reg"),
                                        {{"DATA", dataFolder}}, imported, error))
            << error;
        repository = dataFolder + "/Parts";

        // The process start-up of the server, for a 1024-pixel touch screen.
        auto screenRes = std::make_unique<ScreenRes>();
        screenRes->SetShellProbe([] { return false; });
        InitializeFromScreen(*screenRes, ScreenSize().width(), 15);
        screenRes->SetXAspect(1);
        screenRes->SetYAspect(1.3f);
        ScreenRes::SetShared(std::move(screenRes));
        SetMessageBoxTouch(true);
        SetInputBoxTouch(true);
        InstallQtOperatorDialogs();
        InstallRepositoryDialogs();

        // What korvel-teacher registers.
        RegisterTeachComponents();
        sim::SimHostOptions options;
        options.pacing = sim::SimPacing::Immediate;
        ChooseMachine(options);
        workstation = std::make_unique<sim::SimWorkstation>(options);
        // The program editor korvel-teacher installs, kept at hand as each window makes it.
        SetEditorViewFactory([this](FormMain &window, QWidget *editHost) {
            auto view = std::make_unique<ProgramEditorView>(window, editHost);
            editorView = view.get();
            return std::unique_ptr<EditorView>(std::move(view));
        });
        const QSize size = ScreenSize();
        // A dialog nobody answers would stop the journey for good: after a while it is named
        // as a failure and closed.
        watchdog.setInterval(250);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                modalSince.invalidate();
                return;
            }
            if (modal != lastModal) {
                lastModal = modal;
                modalSince.start();
                return;
            }
            if (modalSince.isValid() && modalSince.elapsed() > 15000) {
                ADD_FAILURE()
                    << "a dialog nobody answered: " << modal->metaObject()->className() << " \""
                    << modal->windowTitle().toStdString() << "\" "
                    << (dynamic_cast<frmMessageBox *>(modal)
                            ? static_cast<frmMessageBox *>(modal)->Label()->Text().toStdString()
                            : std::string());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->done(0);
                else
                    modal->close();
                modalSince.invalidate();
                lastModal = nullptr;
            }
        });
        watchdog.start();
        // The window as korvel-teacher makes it; only the second it lets the monitor settle
        // after attaching is not waited, and its beeps are silent.
        SetMainWindowFactory([size] {
            FormMainOptions options;
            options.monitorSettleMs = 0;
            options.beep = [] {
            };
            auto window = std::make_unique<FormMain>(std::move(options));
            window->SetScreenSize(size);
            return window;
        });
    }

    void TearDown() override
    {
        watchdog.stop();
        driver.Stop(!completed);
        SetMainWindowFactory(nullptr);
        SetEditorViewFactory(nullptr);
        workstation.reset();
        sim::UnregisterSimComponents();
        SetRepositoryDialogs(nullptr);
        InstallOperatorDialogs(nullptr);
        SetMessageBoxTouch(false);
        SetInputBoxTouch(false);
        ScreenRes::SetShared(nullptr);
    }

    sim::SimHost &Host() { return workstation->Host(); }
    sim::ControllerSim &Machine() { return workstation->Host().Controller(); }

    // Starts the teacher as korvel-teacher does, with the host's first request: the mode the
    // operator left last time.
    void StartTeacher()
    {
        teacher = std::make_shared<Teacher>();
        workstation->Callback()->onTeacherComplete = [this] {
            completed = true;
        };
        std::weak_ptr<Teacher> weak = teacher;
        workstation->Callback()->onTeacherExitRequest = [weak] {
            if (auto t = weak.lock())
                t->CloseTeacher();
        };
        // The controller's timer drains its queue; the journey turns it by hand instead, so
        // that every step waits exactly as long as the work takes.
        ASSERT_NO_FATAL_FAILURE(
            driver.Start(workstation->Context(), workstation->Callback(), {}, teacher));
        window = static_cast<FormMain *>(controller->Window());
        ASSERT_NE(window, nullptr);
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        if (settings.GetString("LastMode") == "Run")
            teacher->RunMode();
        else
            teacher->Measure();
    }

    // The start of most days: the teacher started in Measure mode, where the operator answers
    // the reference frame question with the machine's alignment.
    void StartInMeasureMode()
    {
        StartTeacher();
        WhenModal([this](QWidget *dialog) {
            auto *form = dynamic_cast<FormNoRef16 *>(dialog);
            ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
            WhenMessageBox("Yes"); // "Tip 0 is not calibrated. Calibrate tip 0 now?"
            Tap(form->cmdContinue());
        });
        ASSERT_TRUE(Idle());
        ASSERT_EQ(window->Mode(), OperatingMode::Measure);
    }

    // Everything the tap started has been done: the queue drained, the machine idle.
    bool Quiet() const
    {
        return completed
            || (controller->Commands().Pending().empty() && controller->Commands().BusyCount() == 0
                && workstation->Host().Idle());
    }

    // Lets the program work until `done` holds (by default: until all is quiet); false when it
    // does not within a generous bound (a hang, not a speed limit).
    bool Until(const std::function<bool()> &done = {}, int seconds = 60)
    {
        int quietRounds = 0;
        return PumpUntil(
            [&] {
                if (!completed && controller)
                    controller->Tick();
                Settle(5);
                if (done)
                    return done();
                quietRounds = Quiet() ? quietRounds + 1 : 0;
                return quietRounds >= 3;
            },
            seconds * 1000);
    }
    bool Idle() { return Until(); }

    // A tap on a control, through real mouse events.
    static void TapControl(QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    }

    // Opens the sidebar of a main button (unless it is open) and taps its button of that
    // caption (a text id), as the operator reads it.
    void TapSidebar(int mainButton, int32_t caption)
    {
        if (LatchedMainButton(window) != mainButton)
            TapControl(MainButtonOf(window, mainButton));
        ASSERT_EQ(LatchedMainButton(window), mainButton);
        CustomCommand *button = SidebarOf(window).FindByCaption(GetResString(caption));
        ASSERT_NE(button, nullptr) << GetResString(caption);
        TapControl(button->pic);
    }

    // Taps the button of that caption on the strip under the tabs of the tab `key`.
    void TapStrip(const std::string &key, int32_t caption)
    {
        if (SelectedTab(window) != key)
            TapTab(key);
        CustomCommand *button = window->FindTabButton(GetResString(caption));
        ASSERT_NE(button, nullptr) << GetResString(caption);
        TapControl(button->pic);
    }

    void TapTab(const std::string &key)
    {
        const std::vector<std::string> keys = TabKeys(window);
        const auto found = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(found, keys.end()) << key;
        QTabBar *tabs = Child<QTabBar>(window, "tsMainTabs");
        const QRect rect = tabs->tabRect(static_cast<int>(found - keys.begin()));
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_EQ(SelectedTab(window), key);
    }

    // Answers the next message box with the button of that caption; its text is kept in
    // `asked`.
    void WhenMessageBox(const QString &caption, std::function<void()> then = {})
    {
        WhenModal([this, caption, then](QWidget *dialog) {
            auto *box = dynamic_cast<frmMessageBox *>(dialog);
            ASSERT_NE(box, nullptr) << dialog->metaObject()->className();
            asked.push_back(box->Label()->Text().toStdString());
            if (then)
                then();
            for (QPushButton *button : box->Buttons())
                if (button->isVisible() && ButtonText(button) == caption) {
                    Tap(button);
                    return;
                }
            ADD_FAILURE() << "no button " << caption.toStdString() << " on " << asked.back();
        });
    }

    // A picture of the window with the dialog in front of it, as the operator sees it.
    QString ShotOverWindow(QWidget *dialog, const QString &name)
    {
        QImage image = window->grab().toImage();
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 70));
        const QPixmap front = dialog->grab();
        const QPoint at((image.width() - front.width()) / 2, (image.height() - front.height()) / 2);
        painter.drawPixmap(at, front);
        painter.setPen(QColor(60, 60, 60));
        painter.drawRect(QRect(at, front.size()).adjusted(-1, -1, 0, 0));
        painter.end();
        return SaveShot(image, name);
    }

    // The names in the feature list, top to bottom.
    std::vector<std::string> FeatureNames() const
    {
        std::vector<std::string> names;
        QTreeWidget *list = window->FeatureList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names.push_back(list->topLevelItem(i)->text(0).toStdString());
        return names;
    }

    // The journal of unsaved work this window keeps, as a file ("" when there is none).
    std::string WindowJournal() const
    {
        return OwnJournal(TeachJournalFolder(controller->Session().RepositoryRoot()));
    }

    // The editor's program lines, as the operator reads them.
    std::vector<std::string> EditorLines() const
    {
        std::vector<std::string> lines;
        const int32_t count = editorView->List().Count();
        for (int32_t line = 1; line <= count; ++line)
            lines.push_back(window->EditorLineText(line));
        return lines;
    }

    TempRegistry registry;
    TempDir dir;
    std::string home;
    std::string dataFolder;
    std::string repository;
    std::vector<std::string> imported;
    std::vector<std::string> asked; // texts of the message boxes answered
    std::unique_ptr<sim::SimWorkstation> workstation;
    TeacherDriver driver;
    std::shared_ptr<Teacher> &teacher = driver.teacher;
    std::shared_ptr<FormController> &controller = driver.controller;
    FormMain *window = nullptr;
    ProgramEditorView *editorView = nullptr; // the editor of the last window made
    bool completed = false;
    QTimer watchdog;
    QPointer<QWidget> lastModal;
    QElapsedTimer modalSince;
};

} // namespace korvel::test
