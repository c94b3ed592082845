// FormMain: operating modes, tabs, main buttons and the two button bars.
#include "teachwin/FormMain.h"

#include "automation/NumberedError.h"
#include "components/ui/PartDisplayGraphics.h"
#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "monitors/ui/TrendsView.h"
#include "server/FormController.h"
#include "server/LoopDialog.h"
#include "server/ProgramInformation.h"
#include "server/TeachJournal.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/Trace.h"
#include "teachwin/AccessibleNames.h"
#include "teachwin/CaptionFit.h"
#include "teachwin/CommandBar.h"
#include "teachwin/EditorView.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/StatusBar.h"

#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/RunStart.h"
#include "teachwin/TabStrip.h"
#include <QTimer>

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTreeWidget>

namespace korvel {

namespace {

// Fetches a resource string by number and converts it to a QString for the Qt widgets in this
// file.
QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

} // namespace

// Runs body and turns a NumberedError or std::exception it throws into an error report for the
// operator; exceptions of any other type are not caught here and pass on to the caller.
void FormMain::Reported(const char *source, const std::function<void()> &body)
{
    // Errors of a mode switch or a command are reported; the pointer comes back and the window
    // stays where it got to.
    try {
        body();
    } catch (const NumberedError &error) {
        // Body may have set the wait pointer and then thrown before its own reset, so the pointer
        // is cleared here before the report appears.
        SetWaitPointer(false);
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        SetWaitPointer(false);
        // A plain std::exception is reported as number 5000 under the caller's source name, so it
        // reaches ShowErrorReport in the same form as a numbered error.
        ShowErrorReport(NumberedError(5000, source, error.what()));
    }
}

// A valid, non-empty m_screenSize gives a normal window of that size; otherwise the window goes
// full screen on its own screen, or on the primary screen if it has none yet.
void FormMain::ShowWindow()
{
    if (m_screenSize.isValid() && !m_screenSize.isEmpty()) {
        resize(m_screenSize);
        show();
    } else {
        // Without a window manager a full-screen request does nothing: take the screen's
        // geometry ourselves first so that the layout is made for the whole screen either way.
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
        showFullScreen();
    }
}

// Stores the name of the mode just entered as the LastMode string under the Korvel settings key;
// FinishModeSwitch calls this as its last step.
void FormMain::WriteLastMode(const char *mode)
{
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("LastMode", mode);
}

namespace {

// A debugger whose tick is still running (the tick lets the user interface work) is released
// once the tick has ended.
void ReleaseWhenIdle(std::shared_ptr<VBDebug> debug)
{
    // The debugger is polled every 20 ms while its tick runs; once InTick is false the function
    // returns and the last shared pointer copy releases the debugger.
    if (!debug->InTick())
        return;
    // The lambda's copy of the shared pointer is what keeps the debugger alive between polls.
    QTimer::singleShot(20, [debug]() mutable { ReleaseWhenIdle(std::move(debug)); });
}

} // namespace

// Does nothing unless a controller exists and it currently has a loop form.
void FormMain::CloseLoopWizard()
{
    // The wizard's lines belong to the program in hand in Program mode; it must not outlive
    // either, or its OK would act on stale lines.
    if (!m_controller || !m_controller->LoopForm())
        return;
    // The form is terminated first, then KILLFORNEXT is posted through the controller.
    m_controller->LoopForm()->Terminate();
    m_controller->CommandPost("KILLFORNEXT");
}

// Every mode switch and each new debugger goes through here: the loop wizard is closed and the
// editor told its program is replaced even when no debugger exists.
void FormMain::DropDebugger()
{
    CloseLoopWizard();
    if (m_editor)
        m_editor->ProgramReplaced();
    if (!m_debug)
        return;
    // release() leaves m_debug null at once, so PartChanged, CommandSave and the rest see no
    // debugger while the old one may still be ending its tick.
    std::shared_ptr<VBDebug> debug(m_debug.release());
    // Terminate is called before the idle release, so a debugger still inside its tick is already
    // stopping while it waits to be freed.
    debug->Terminate();
    ReleaseWhenIdle(std::move(debug));
}

// Any previous debugger is dropped first, so at most one is owned through m_debug.
void FormMain::NewDebugger()
{
    DropDebugger();
    // A run left unfinished never makes the next single step of another program a run.
    m_runOn = false;
    // m_editPage feeds CurrentCatalogueState, so each new debugger starts the Edit tab's buttons
    // on page 1.
    m_editPage = 1;
    m_debug = std::make_unique<VBDebug>();
    // Without an editor the debugger is initialised with no list.
    m_debug->Initialize(m_editor ? &m_editor->List() : nullptr);
}

// Clears the saved notice only where it is still shown or pending; any other status text or help
// tip is left alone.
void FormMain::ClearSavedNotice()
{
    // "Part program saved." is true until the program changes or another mode begins.
    const QString saved = QString::fromStdString(GetResString(44013));
    if (m_statusBar->PanelText(1) == saved)
        m_statusBar->SetPanelText(1, QString());
    if (m_helpTimer->Pending() == saved.toStdString())
        m_helpTimer->Schedule(std::string());
}

// Shared tail of the three mode commands; m_mode must already hold the new mode because
// ApplyModeButtons and the layout read it.
void FormMain::FinishModeSwitch(const ModeSettings &settings, const std::string &title)
{
    ClearSavedNotice();
    // In Program mode the wizard stays open, since its lines belong to the program now in hand.
    if (m_mode != OperatingMode::Program)
        CloseLoopWizard();
    // SetTabs comes before TabSet, which looks the selected tab up by key among the tabs just set.
    SetTabs(settings.tabs);
    if (m_features)
        m_features->setHeaderLabels({Text(44416), Text(44417)});
    // ApplyModeButtons lays the window out with the new mode's button slots before the window is
    // shown.
    ApplyModeButtons();
    SetModePicture(settings.modePicture);
    // Latching the mode's button also builds its sidebar; a value outside 0 to 8 hides the
    // sidebar.
    SelectMainButton(settings.latchedButton);
    ShowWindow();
    // Selecting the tab fills the tab command strip and shows that tab's host.
    TabSet(settings.selectedTab);
    SetTitle(title);
    RefreshMainButtonTexts();
    WriteLastMode(settings.lastMode);
}

// Measure mode owns no debugger and no program file, so the part is marked unchanged, which also
// stops the journal timer and discards the journal.
void FormMain::CommandSetMeasure()
{
    Reported("FormMain.CommandSetMeasure", [&] {
        GetMeasureWizard();
        m_mode = OperatingMode::Measure;
        const ModeSettings &settings = SettingsOfMode(m_mode);
        m_helpContext = settings.helpContext;
        if (m_controller)
            m_controller->SignalProgramStart();
        // The edit host is hidden before the debugger is dropped, so the editor is not shown for a
        // program being replaced.
        m_editHost->hide();
        DropDebugger();
        m_partInformationFile.clear();
        SetPartChanged(false);
        FinishModeSwitch(settings, GetResString(44196));
    });
}

// Loads partPif into a new debugger; if the debugger cannot start it, the window falls back to
// Measure mode instead.
void FormMain::CommandSetProgram(const std::string &partPif)
{
    Reported("FormMain.CommandSetProgram", [&] {
        SetWaitPointer(true);
        GetMeasureWizard();
        m_mode = OperatingMode::Program;
        const ModeSettings &settings = SettingsOfMode(m_mode);
        m_helpContext = settings.helpContext;
        if (m_controller)
            m_controller->SignalProgramStart();
        m_editHost->hide();
        NewDebugger();
        // On failure the wait pointer is cleared and the debugger dropped here, because
        // CommandSetMeasure neither clears the pointer nor expects a debugger.
        if (!m_debug->DebugStart(partPif, m_controller)) {
            SetWaitPointer(false);
            DropDebugger();
            CommandSetMeasure();
            return;
        }
        // Reached only after DebugStart succeeded, so m_debug holds a started program.
        m_debug->BlockOnMove();
        m_partInformationFile = partPif;
        SetPartChanged(false);
        if (m_editor && m_editor->Widget())
            m_editor->Widget()->show();
        // A debugger without a loaded program gives an empty name in the 44191 title.
        const std::string name
            = m_debug->PartProgram() ? m_debug->PartProgram()->Name() : std::string();
        FinishModeSwitch(settings, GetResStringFormat(44191, name));
        // The mode's posted commands go to the controller only after the switch is complete, in
        // the order the settings list them.
        if (m_controller)
            for (const std::string &command : settings.postedCommands)
                m_controller->CommandPostOwn(command);
        SetWaitPointer(false);
    });
}

// partPif is both input and output: it is cleared unless RunStart says the outcome keeps the
// choice, so the caller sees what stays chosen.
void FormMain::CommandSetRun(std::string &partPif, bool repeat)
{
    Reported("FormMain.CommandSetRun", [&] {
        SetWaitPointer(true);
        m_mode = OperatingMode::Run;
        const ModeSettings &settings = SettingsOfMode(m_mode);
        m_helpContext = settings.helpContext;
        m_editHost->hide();
        DropDebugger();
        // RunStart reports its progress through the callbacks RunActions builds; a debug run comes
        // back through StartDebugRun.
        RunStart start(RunActions(repeat));
        const RunStart::Result result = start.Start(partPif);
        if (!RunStart::KeepsChoice(result.outcome))
            partPif.clear();
        m_runName = result.runName;
        // The part file is kept only when the outcome leaves a program in hand; for example, an
        // outcome that keeps the choice but holds no program still leaves m_partInformationFile
        // empty.
        m_partInformationFile = RunStart::ProgramInHand(result.outcome) ? partPif : std::string();
        // m_lastRunFile and m_lastRunName change only when a program is in hand, so a run that
        // loads nothing keeps the previous pair.
        if (!m_partInformationFile.empty()) {
            m_lastRunFile = m_partInformationFile;
            m_lastRunName = m_runName;
        }
        SetPartChanged(false);
        // With no program in hand the title is the plain 44197 text; otherwise 44198 is formatted
        // with the run name.
        const std::string title = m_partInformationFile.empty()
            ? GetResString(44197)
            : GetResStringFormat(44198, m_runName);
        FinishModeSwitch(settings, title);
        if (m_controller)
            for (const std::string &command : settings.postedCommands)
                m_controller->CommandPostOwn(command);
        SetWaitPointer(false);
    });
}

// Builds the callbacks RunStart calls; the four controller callbacks are left unset when there is
// no controller, and they capture the raw controller pointer.
RunStart::Actions FormMain::RunActions(bool repeat)
{
    RunStart::Actions actions;
    if (FormController *controller = m_controller) {
        actions.programStart = [controller] {
            controller->SignalProgramStart();
        };
        actions.programEnd = [controller] {
            controller->SignalProgramEnd();
        };
        actions.runUtility = [controller](const std::string &progId) {
            controller->RunPartUtility(progId);
        };
        actions.runAgent = [controller](const std::string &partPif) {
            controller->RunPartProgram(partPif);
        };
    }
    // Started detached with no arguments, so the process is not tied to this window's lifetime.
    actions.startExecutable = [](const std::string &executable) {
        QProcess::startDetached(QString::fromStdString(executable), {});
    };
    // Captures this, so the actions must not be used after the form is gone.
    actions.debugRun = [this, repeat](const std::string &partPif) {
        return StartDebugRun(partPif, repeat);
    };
    return actions;
}

// Runs partPif under the debugger, stepping on its own; returns false if the debugger could not
// start it, and the debugger is already dropped by then.
bool FormMain::StartDebugRun(const std::string &partPif, bool repeat)
{
    if (m_editor && m_editor->Widget())
        m_editor->Widget()->hide();
    // NewDebugger clears m_runOn, so it must come before m_runOn is set below.
    NewDebugger();
    if (!m_debug->DebugStart(partPif, m_controller)) {
        DropDebugger();
        return false;
    }
    // A repeated run has the debugger skip the REPEAT block.
    if (repeat)
        m_debug->SetSkipBlock("REPEAT");
    // m_runOn marks the debug run as running on, and DEBUGSTEPNEXT is posted to take the first
    // step.
    m_runOn = true;
    PostCommand("DEBUGSTEPNEXT");
    return true;
}

// Program mode restarts the debugger at main; Measure mode does nothing; any other mode enters Run
// mode again with no program chosen.
void FormMain::CommandReset()
{
    Reported("FormMain.CommandReset", [&] {
        if (m_mode == OperatingMode::Program) {
            if (m_debug)
                m_debug->DebugStartMain();
        } else if (m_mode != OperatingMode::Measure) {
            // CommandSetRun takes a modifiable reference, so an empty local string stands for "no
            // program".
            std::string nothing;
            CommandSetRun(nothing, false);
        }
    });
}

// Returns true when there is no debugger, since there is nothing to save; returns false when Save
// fails or an error is reported.
bool FormMain::CommandSave(const std::string &partPif)
{
    if (!m_debug)
        return true;
    bool saved = false;
    Reported("FormMain.CommandSave", [&] {
        // A failed save has told the operator why; the program stays changed and in hand as it was.
        if (!m_debug->Save(partPif))
            return;
        // After a successful save the title, the part file and the changed flag follow the saved
        // file, so a save under a new name becomes the program in hand.
        const std::string name
            = m_debug->PartProgram() ? m_debug->PartProgram()->Name() : std::string();
        SetTitle(GetResStringFormat(44191, name));
        m_partInformationFile = partPif;
        SetPartChanged(false);
        saved = true;
    });
    return saved;
}

// Without a debugger the part never counts as changed, whatever m_partChanged holds.
bool FormMain::PartChanged()
{
    return m_debug ? m_partChanged : false;
}

void FormMain::PartChangedClear()
{
    SetPartChanged(false);
}

void FormMain::SignalPartChanged()
{
    SetPartChanged(true);
}

// Every change of the changed flag goes through here, so the journal timer and the journal always
// match it.
void FormMain::SetPartChanged(bool changed)
{
    m_partChanged = changed;
    if (changed)
        ClearSavedNotice();
    if (changed) {
        // Not restarted by later changes: during a long edit the journal still follows.
        if (!m_journalTimer->isActive())
            m_journalTimer->start();
        return;
    }
    // Marking the part unchanged stops the timer and discards any journal already written.
    m_journalTimer->stop();
    if (m_journal)
        m_journal->Discard();
}

// Writes the unsaved main and support module texts to the teach journal; it does nothing unless
// the part is changed, a loaded program exists and there is a controller.
void FormMain::WriteJournal()
{
    const VBPartProgram *program = m_debug ? m_debug->PartProgram() : nullptr;
    if (!m_partChanged || !program || !program->IsLoaded() || !m_controller)
        return;
    // The journal is made on first need, in a folder derived from the session's repository root.
    if (!m_journal)
        m_journal = std::make_unique<TeachJournal>(
            TeachJournalFolder(m_controller->Session().RepositoryRoot()));
    std::string error;
    const bool written
        = m_journal->Write(program->Name(), m_partInformationFile, program->MainModuleText(),
                           program->SupportModuleText(), &error);
    // Told once in the trace log, not at every change.
    if (!written && !m_journalFailed)
        WriteTrace("The unsaved program could not be journalled: " + error);
    // A success resets the flag, so the next failure after it is traced again.
    m_journalFailed = !written;
}

// ---- Main buttons

void FormMain::ApplyModeButtons()
{
    // Shows each of the nine main buttons as the current mode's settings say, then lays out again,
    // since caption fitting counts only the visible buttons.
    const ModeSettings &settings = SettingsOfMode(m_mode);
    for (int i = 0; i < 9; ++i)
        m_mainButtons[static_cast<size_t>(i)]->setVisible(
            settings.buttonsShown[static_cast<size_t>(i)]);
    LayoutWindow();
    update();
}

// Latches at most one main button; any index outside 0 to 8, such as -1, unlatches all nine,
// clears the sidebar and hides it.
void FormMain::SelectMainButton(int index)
{
    for (int i = 0; i < 9; ++i) {
        m_latched[static_cast<size_t>(i)] = i == index;
        m_mainButtons[static_cast<size_t>(i)]->update();
    }
    if (index < 0 || index > 8) {
        ClearSidebar();
        m_sidebar->hide();
        return;
    }
    BuildSidebar(index);
}

// Each handler captures the button's index, so the paint, press and checked callbacks all go to
// this form's state for that slot.
void FormMain::SetupMainButton(int index)
{
    auto *button = new OwnerDrawnButton(index, this);
    button->setObjectName(QStringLiteral("picButtons%1").arg(index));
    OwnerDrawnButton::Handlers handlers;
    handlers.paint = [this, index](QPainter &painter) {
        PaintMainButton(index, painter);
    };
    handlers.down = [this, index](Qt::MouseButton, Qt::KeyboardModifiers, QPointF) {
        MainButtonDown(index);
    };
    handlers.move = [this, index](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF p) {
        MainButtonMove(index, p);
    };
    handlers.up = [this, index](Qt::MouseButton, Qt::KeyboardModifiers, QPointF p) {
        MainButtonUp(index, p);
    };
    handlers.checked = [this, index] {
        return m_latched[static_cast<size_t>(index)];
    };
    button->SetHandlers(std::move(handlers));
    m_mainButtons[static_cast<size_t>(index)] = button;
}

// While the button is held, the face follows the press's drawn state for a toggle; otherwise it
// shows the latched flag.
void FormMain::PaintMainButton(int index, QPainter &painter)
{
    OwnerDrawnButton *button = m_mainButtons[static_cast<size_t>(index)];
    const bool pressed = m_pressedMain == index
        ? m_mainPress.DrawnState(ButtonKind::Toggle, m_latched[static_cast<size_t>(index)])
        : m_latched[static_cast<size_t>(index)];
    // Tool bar pictures are numbered from 1, so button 0 draws picture 1.
    PaintCommandFace(painter, *button, pressed, m_toolBarImages.Picture(index + 1),
                     DrawnCaption(m_mainCaptions[static_cast<size_t>(index)]));
}

// Records which button is held and starts the toggle press from its current latched state.
void FormMain::MainButtonDown(int index)
{
    m_pressedMain = index;
    m_mainPress.Down(ButtonKind::Toggle, m_latched[static_cast<size_t>(index)]);
    m_mainButtons[static_cast<size_t>(index)]->update();
}

void FormMain::MainButtonMove(int index, QPointF position)
{
    // A zero tip number leaves the current help tip as it was.
    if (const int32_t tip = MainButtonTip(m_mode, index))
        SetHelpTips(GetResString(tip));
    // Moves over a button other than the one held only update the tip.
    if (m_pressedMain != index)
        return;
    OwnerDrawnButton *button = m_mainButtons[static_cast<size_t>(index)];
    // Repaints only when Move reports a change, such as the pointer crossing the button's edge.
    if (m_mainPress.Move(
            ButtonPress::Inside(position.x(), position.y(), button->width(), button->height())))
        button->update();
}

void FormMain::MainButtonUp(int index, QPointF position)
{
    if (m_pressedMain != index)
        return;
    OwnerDrawnButton *button = m_mainButtons[static_cast<size_t>(index)];
    // The release point is passed to Move first, so Up judges the press by where the pointer was
    // let go.
    m_mainPress.Move(
        ButtonPress::Inside(position.x(), position.y(), button->width(), button->height()));
    const std::optional<bool> released = m_mainPress.Up();
    // The press ends here whatever its result, so the button paints from its latched flag again.
    m_pressedMain = -1;
    button->update();
    if (!released)
        return; // released outside: nothing changes
    // A true result latches this button and builds its sidebar; false selects -1, which unlatches
    // every button and hides the sidebar.
    Reported("FormMain.SelectMainButton", [&] { SelectMainButton(*released ? index : -1); });
}

// ---- Bars

CatalogueState FormMain::CurrentCatalogueState() const
{
    // Gathers the mode, measure wizard, connection, devices and edit page that choose which
    // catalogue entries the sidebar and tab strip show.
    CatalogueState state;
    state.mode = static_cast<int>(m_mode);
    // An empty wizard name is replaced by kDefaultMeasureWizard.
    state.measureWizard = m_measureWizard.empty() ? kDefaultMeasureWizard : m_measureWizard;
    bool onLine = false;
    // onLine stays false unless there is common data and the read inside Contained returns true.
    Contained("FormMain.CurrentCatalogueState",
              [&] { onLine = m_commonData && m_commonData->MpOnLine(); });
    state.onLine = onLine;
    state.dcc = m_dccAvailable;
    state.probeHead = m_probeHeadAvailable;
    state.startupDalvino = ReadStartupDalvino();
    state.editPage = m_editPage;
    // m_partTab adds its own part tab state last.
    m_partTab.Apply(state);
    return state;
}

void FormMain::BuildSidebar(int index)
{
    // The measure wizard is fetched first so the catalogue state carries the current one.
    GetMeasureWizard();
    const CatalogueState state = CurrentCatalogueState();
    ClearSidebar();
    for (const CatalogueEntry &entry : SidebarEntries(index, state)) {
        AddSidebarButton(entry.image, GetResString(entry.caption), entry.command, entry.row,
                         entry.column, GetResString(entry.tip));
        // Called right after each Add, since NameLastButton works on the button added last.
        NameLastButton(*m_sidebarBar, entry);
    }
    m_sidebar->show();
    LayoutSidebar();
}

void FormMain::FillTabStrip(TabPage page, QWidget *host)
{
    const CatalogueState state = CurrentCatalogueState();
    ClearTabButtons();
    for (const CatalogueEntry &entry : TabStripEntries(page, state)) {
        // The catalogue's toggle kind maps to a toggle button; every other kind becomes a push
        // button.
        AddTabButton(entry.kind == CommandKind::Toggle ? ButtonKind::Toggle : ButtonKind::Push,
                     entry.initialState, entry.image, GetResString(entry.caption), entry.command,
                     entry.column, GetResString(entry.tip));
        NameLastButton(*m_tabButtons, entry);
    }
    LayoutTabButtons();
    // The host is shown only after the buttons are laid out.
    ShowHost(host);
}

// Gives the last added button its own accessible name when AccessibleNameText maps the caption to
// a different number; if the numbers are the same, nothing changes.
void FormMain::NameLastButton(CommandBar &bar, const CatalogueEntry &entry)
{
    // A caption another button in sight shares gets a name of its own for assistive tools.
    const int32_t name = AccessibleNameText(entry.caption);
    if (name == entry.caption || bar.Count() == 0)
        return;
    const CustomCommand *button = bar.Button(bar.Count() - 1);
    // The command check makes sure the last button really is this entry's, for example if Add did
    // not append one.
    if (button->sCommand == entry.command)
        bar.Control(bar.Count() - 1)
            ->SetAccessibleTexts(QString::fromStdString(GetResString(name)),
                                 QString::fromStdString(GetResString(entry.tip)));
}

void FormMain::AddSidebarButton(int16_t image, const std::string &caption,
                                const std::string &command, int16_t row, int16_t column,
                                const std::string &helpTip)
{
    // Sidebar buttons are always push buttons whose state is true.
    m_sidebarBar->Add(image, caption, command, row, column, helpTip, ButtonKind::Push, true);
}

void FormMain::AddTabButton(ButtonKind kind, bool state, int16_t image, const std::string &caption,
                            const std::string &command, int16_t column, const std::string &helpTip)
{
    // Tab strip buttons all sit in row 0; only the column places them.
    m_tabButtons->Add(image, caption, command, 0, column, helpTip, kind, state);
}

void FormMain::ClearSidebar()
{
    m_sidebarBar->Clear();
}

void FormMain::ClearTabButtons()
{
    m_tabButtons->Clear();
}

// Places each sidebar button from its row and column in twips, then gives the whole sidebar one
// caption font fitted to every button's caption and size.
void FormMain::LayoutSidebar()
{
    const BarLayout bars = Bars();
    std::vector<CaptionFace> faces;
    for (int i = 0; i < m_sidebarBar->Count(); ++i) {
        const CustomCommand *button = m_sidebarBar->Button(i);
        const TwipRect r = bars.SidebarButton(button->nTop, button->nLeft);
        m_sidebarBar->Control(i)->setGeometry(Px(r.left), Px(r.top), Px(r.width), Px(r.height));
        m_sidebarBar->Control(i)->show();
        faces.push_back({DrawnCaption(button->sCaption), m_sidebarBar->Control(i)->size()});
    }
    m_sidebar->setFont(StripCaptionFont(CaptionBaseFont(), faces));
}

void FormMain::LayoutTabButtons()
{
    const BarLayout bars = Bars();
    const int hostWidth = Twips(m_reportHost->width());
    // At least nine slots are used, more only if a column goes past 8; for example, columns 0 to
    // 10 give 11 slots, each narrower.
    int slotCount = 9;
    for (int i = 0; i < m_tabButtons->Count(); ++i)
        slotCount = std::max(slotCount, m_tabButtons->Button(i)->nLeft + 1);
    std::vector<CaptionFace> faces;
    for (int i = 0; i < m_tabButtons->Count(); ++i) {
        const CustomCommand *button = m_tabButtons->Button(i);
        const TwipRect r = bars.TabButton(button->nLeft, hostWidth, slotCount);
        m_tabButtons->Control(i)->setGeometry(Px(r.left), Px(r.top), Px(r.width),
                                              std::min(Px(r.height), m_tabCommands->height()));
        m_tabButtons->Control(i)->show();
        faces.push_back({DrawnCaption(button->sCaption), m_tabButtons->Control(i)->size()});
    }
    // One font is chosen for all tab buttons, fitted across their captions and sizes.
    m_tabCommands->setFont(StripCaptionFont(CaptionBaseFont(), faces));
}

void FormMain::SetTitle(const std::string &title)
{
    // The title and the mode picture share the title text as their accessible name.
    m_title->setText(QString::fromStdString(title));
    // Assistive tools read the title and the mode picture beside it by the same name.
    m_title->setAccessibleName(m_title->text());
    m_modePicture->setAccessibleName(m_title->text());
    FitTitle();
}

void FormMain::FitTitle()
{
    bool wrap = false;
    // FitTextFont chooses both the font size and, through wrap, whether the title has to break
    // into lines.
    m_title->setFont(
        FitTextFont(TitleBaseFont(), m_title->text(), m_title->contentsRect().size(), wrap));
    m_title->setWordWrap(wrap);
}

QFont FormMain::TitleBaseFont() const
{
    QFont title = font();
    // The title is bold and never smaller than 10 points; without screen resolution settings it is
    // 10 points.
    title.setPointSize(std::max<int>(10, m_screenRes ? m_screenRes->TitleFontSize() : 10));
    title.setBold(true);
    return title;
}

QFont FormMain::CaptionBaseFont() const
{
    QFont base = font();
    // Button captions start from at least 8 points before StripCaptionFont fits them.
    base.setPointSize(std::max<int>(8, m_screenRes ? m_screenRes->LabelFontSize() : 8));
    return base;
}

void FormMain::FitMainButtonCaptions()
{
    std::vector<CaptionFace> faces;
    // Only buttons visible in this window are measured, but the fitted font goes to all nine, so a
    // button that later appears already has it.
    for (int i = 0; i < 9; ++i)
        if (m_mainButtons[static_cast<size_t>(i)]->isVisibleTo(this))
            faces.push_back({DrawnCaption(m_mainCaptions[static_cast<size_t>(i)]),
                             m_mainButtons[static_cast<size_t>(i)]->size()});
    const QFont font = StripCaptionFont(CaptionBaseFont(), faces);
    for (OwnerDrawnButton *button : m_mainButtons)
        button->setFont(font);
}

CustomCommand *FormMain::FindTabButton(const std::string &caption) const
{
    return m_tabButtons->FindByCaption(caption);
}

// Unlatches the tab button with this command, if there is one, and cancels the part display's
// current mode in either case.
void FormMain::ResetTabButton(const std::string &command)
{
    if (CustomCommand *button = m_tabButtons->FindByCommand(command))
        button->SetButtonState(false);
    if (m_partDisplay)
        m_partDisplay->CancelMode();
}

// std::nullopt means no tab button has this caption; otherwise the result is its latched state.
std::optional<bool> FormMain::TabButtonLatched(int32_t caption)
{
    const CustomCommand *button = FindTabButton(GetResString(caption));
    if (!button)
        return std::nullopt;
    return button->bButtonState;
}

void FormMain::UnlatchTabButton(int32_t caption)
{
    if (CustomCommand *button = FindTabButton(GetResString(caption)))
        button->SetButtonState(false);
}

// Unlike ResetTabButton, this leaves the part display's mode untouched.
void FormMain::UnlatchTabButtonWithCommand(const std::string &command)
{
    if (CustomCommand *button = m_tabButtons->FindByCommand(command))
        button->SetButtonState(false);
}

// ---- Tabs

void FormMain::SetTabs(const std::vector<std::string> &keys)
{
    m_tabStrip->SetTabs(keys, m_tabListImages);
}

void FormMain::TabSet(const std::string &key)
{
    // The strip's index is 0-based and TabSet takes 1-based numbers, hence the + 1.
    TabSet(m_tabStrip->IndexOfKey(key) + 1);
}

void FormMain::TabSet(int index)
{
    // Numbers outside 1 to Count are ignored, leaving the selection as it was.
    if (index < 1 || index > m_tabStrip->Count())
        return;
    m_tabStrip->Select(index - 1);
    // The tab is selected and then handled as if clicked, so its command strip and host follow.
    TabClicked(index - 1);
}

void FormMain::TabClicked(int index)
{
    // The key is read outside Reported; a key none of the branches name does nothing.
    const std::string key = m_tabStrip->KeyAt(index);
    Reported("FormMain.TabClick", [&] {
        if (key == "report") {
            TabCommandSetReport();
        } else if (key == "part") {
            // The part tab is told about the display before its button set is built, since
            // m_partTab.Apply feeds the catalogue state.
            m_partTab.PartTabSelected(m_partDisplay ? PartDisplayControl() : nullptr);
            TabCommandSetPart();
        } else if (key == "edit") {
            TabCommandSetEdit();
        } else if (key == "feature") {
            TabCommandSetFeature();
        } else if (key == "trends") {
            // The trends tab has no command buttons, so the strip is emptied before the trends
            // view is shown and refreshed.
            ClearTabButtons();
            ShowHost(m_trends);
            m_trends->Refresh();
        }
    });
}

// Makes only the given host visible among the five; the part display follows the part host, and
// the editor is sized to the edit host when that host is shown.
void FormMain::ShowHost(QWidget *host)
{
    for (QWidget *candidate :
         {m_reportHost, m_editHost, m_partHost, m_featureHost, static_cast<QWidget *>(m_trends)})
        candidate->setVisible(candidate == host);
    if (m_partDisplay)
        m_partDisplay->SetVisible(host == m_partHost);
    if (host == m_editHost && m_editor && m_editor->Widget())
        m_editor->Widget()->setGeometry(m_editHost->rect());
}

void FormMain::TabCommandSetReport()
{
    FillTabStrip(TabPage::Report, m_reportHost);
}

void FormMain::TabCommandSetEdit()
{
    FillTabStrip(TabPage::Edit, m_editHost);
}

void FormMain::TabCommandSetFeature()
{
    FillTabStrip(TabPage::Features, m_featureHost);
}

void FormMain::TabCommandSetPart()
{
    FillTabStrip(TabPage::PartPage, m_partHost);
}

// The View page uses the part host with the ViewPage button set.
void FormMain::TabCommandSetView()
{
    FillTabStrip(TabPage::ViewPage, m_partHost);
}

} // namespace korvel
