#pragma once

#include "monitors/GraphicHandler.h"
#include "monitors/MonitorWindow.h"
#include "monitors/ui/ActiveTipHandler.h"
#include "monitors/ui/FeatureHandler.h"
#include "monitors/ui/XYZHandler.h"
#include "server/MainWindow.h"
#include "teachwin/BarLayout.h"
#include "teachwin/ButtonPress.h"
#include "teachwin/CustomCommand.h"
#include "teachwin/ModeSettings.h"
#include "teachwin/PictureList.h"
#include "teachwin/RunStart.h"
#include "teachwin/catalogue/AutoDatumState.h"
#include "teachwin/catalogue/PartGraphicTabState.h"
#include "teachwin/catalogue/TeachCatalogue.h"
#include "teachwin/catalogue/TeachChecks.h"

#include <QPointer>
#include <QWidget>
#include <functional>

#include <array>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

namespace korvel {
class TeachJournal;
}
class QTreeWidget;

namespace korvel {

class ActivePlaneHandler;
class ActiveRefFrameHandler;
class CommandBar;
class EditorView;
class ErrorHandler;
class ErrorPanel;
class HelpTipTimer;
class Monitor;
class OwnerDrawnButton;
class PartDisplayGraphics;
class ProbePanel;
class ReportHandler;
class ReportView;
class ReportWriter;
class ScreenRes;
class SidebarPanel;
class StatusBar;
class TabStrip;
class VBDebug;

// What a teach window is made with besides its screen.
struct FormMainOptions
{
    // How long attaching the monitor lets the handlers' first events come in.
    int64_t monitorSettleMs = 1000;
    // The beep of ClearError (sounded five times); the desktop's beep when unset.
    std::function<void()> beep;
};

// The operator's teach window: nine main buttons choosing a sidebar of commands, the mode
// picture and title, the tab strip with the report, the editor, the part display and the
// feature list above a strip of tab commands, the panel under the sidebar (active probe,
// position readout or last error) and the status bar. Every button turns into a text command
// for the controller; the controller calls back through MainWindow. The window owns the
// monitor and the handlers that feed its displays. Its controls carry stable object names
// ("fraSidebar", "picTabCommands", "tsMain", "picReport", "picActiveProbe", "lblErrorNum", ...)
// by which a caller finds them, and through them the button bars, the tabs and the report.
class FormMain : public QWidget,
                 public MainWindow,
                 public CommandWindow,
                 public PositionWindow,
                 public TipWindow,
                 public GraphicWindow,
                 public FeatureListWindow,
                 public ErrorPanelWindow,
                 public AlignmentWindow,
                 public StatusPanels,
                 public PartDisplayEvents,
                 public PartGraphicStrip,
                 public TeachCheckHost
{
    Q_OBJECT
    // The help topic of the mode (30001 Measure, 30002 Program, 30003 Run), for help tools.
    Q_PROPERTY(int helpContextId READ HelpContextId)

public:
    // screenRes: the metrics the window is laid out with (the process-wide one when null).
    explicit FormMain(FormMainOptions options = {}, ScreenRes *screenRes = nullptr,
                      QWidget *parent = nullptr);
    ~FormMain() override;

    // ---- MainWindow: life time, window order
    bool Initialize(FormController &controller) override;
    void Unload() override;
    void ShowTeacher() override;
    void SendToBottom() override;
    void ActivateNextWindow() override;
    void SetWaitPointer(bool wait) override;

    // ---- Modes and the program in hand
    void CommandSetMeasure() override;
    void CommandSetProgram(const std::string &partPif) override;
    void CommandSetRun(std::string &partPif, bool repeat) override;
    void CommandReset() override;
    bool CommandSave(const std::string &partPif) override;
    bool PartChanged() override;
    void PartChangedClear() override;
    void SignalPartChanged() override;
    std::string CurrentPif() override { return m_partInformationFile; }
    std::string PartInformationFile() const { return m_partInformationFile; }
    void PostCommand(const std::string &command) override;
    void PostDisable() override { }
    void PostEnable() override { }
    bool SetZeros() override;
    void MonitorMessagePost(int16_t id, const Variant &data) override;
    int16_t ModeOfOperation() override { return static_cast<int16_t>(m_mode); }
    OperatingMode Mode() const { return m_mode; }
    // In any mode but Run, posts "USERTOUCH" when the controller says a busy task has not yet
    // asked the operator; returns whether it posted.
    bool CheckUserTouch();
    VBDebug *DebugObj() const { return m_debug.get(); }
    FormController *Controller() const { return m_controller; }
    std::shared_ptr<CommonData> TQBCommon() const;
    void CommandAgentSend(const Variant &command);
    Variant MachineProperty(const std::string &name) override;
    std::string GetEngrUnits();
    bool RunOn() const { return m_runOn; }

    // ---- Program, report and editor commands
    void StopDebugging() override;
    void CommandClearReport() override;
    void CommandPrintReport() override;
    void CommandPrintGraphic() override;
    void CommandStepContinue() override;
    void CommandStep() override;
    void CommandRun() override;
    void CommandRepeat() override;
    void CommandInstruction(const Variant &record) override;
    void CommandOfflineInstruction(const std::string &line) override;
    void CommandDebugCut() override;
    void CommandDebugCopy() override;
    void CommandDebugModify() override;
    void CommandDebugPaste() override;
    void CommandDebugPrint() override;
    void CommandClear() override;
    void RemoveDebugProcedure(const std::string &name) override;
    std::unique_ptr<LoopDialog> CreateLoopDialog() override;
    // The loop wizard's insertion of For/Next/Dim and its next free loop variable.
    void InsertForNext(int16_t l1, int16_t l2, int16_t l3, const std::string &sDimStmt,
                       const std::string &sForStmt, const std::string &sNextStmt);
    std::string NextLoopVar(int16_t &iPos);
    // The text of editor line `line` ("" when there is none).
    std::string EditorLineText(int32_t line) const;
    // Breakpoints, run to here, undo, redo, find, the check list and the editor strip's page.
    void CommandEditor(const std::string &word, const std::string &argument) override;

    // ---- Teach command catalogue
    void GetMeasureWizard();
    void CommandCheckOfflineTeach() override;
    void CommandCheckTip0() override;
    void CommandAutoDatum(bool setRefFrame16) override;
    std::string GetAutoDatumCommand() override;
    bool CheckAutoDatum() override { return m_autoDatumState.CheckAutoDatum(); }
    void SetCheckAutoDatum(bool value) override { m_autoDatumState.SetCheckAutoDatum(value); }
    bool AutoDatum() override;
    void SetAutoDatum(bool value) override { m_autoDatumState.SetAutoDatum(value); }
    void CancelActiveCommand(const std::string &commandWord) override;

    // ---- Part graphic tab
    void CommandExportCADData() override;
    void TabCommandSetPart() override;
    void TabCommandSetView() override;
    void AddRotateButton() override;
    void AddTranslateButton() override;
    void AddShadeButton() override;
    void AddWireFrameButton() override;
    void TogglePartButtons() override;
    void ToggleRotateCenterWindow() override;
    void ToggleZoomWindow() override;
    void TogglePartIcon() override;
    PartDisplay *PartDisplayControl() override;
    bool SelectedFeature(std::string &text) override;
    void PartDisplayEventRaised(PartDisplayEvent event) override;
    // PartGraphicStrip: the tab strip as the part-graphic operations see it.
    std::optional<bool> TabButtonLatched(int32_t caption) override;
    void UnlatchTabButton(int32_t caption) override;
    void UnlatchTabButtonWithCommand(const std::string &command) override;
    void ShowPartPage() override { TabCommandSetPart(); }
    // TeachCheckHost: what the tip 0 and offline teach checks ask.
    bool Tip0CalibratedByHandler() override;
    bool OnLine() override;
    std::string UserKey() override;
    void ControllerPost(const std::string &command) override;
    // A fixed screen size for the window instead of the full screen (small-screen trials,
    // tests); an empty size returns to full screen.
    void SetScreenSize(QSize size) { m_screenSize = size; }

    // ---- Tabs, main buttons and bars
    // Selects the tab of that key ("report", ...) or one-based index; runs its click handling.
    void TabSet(const std::string &key);
    void TabSet(int index);
    void TabCommandSetReport();
    void TabCommandSetEdit();
    void TabCommandSetFeature();
    // Latches main button index (0 to 8) and builds its sidebar, or closes it (-1).
    void SelectMainButton(int index);
    void AddSidebarButton(int16_t image, const std::string &caption, const std::string &command,
                          int16_t row, int16_t column, const std::string &helpTip);
    void AddTabButton(ButtonKind kind, bool state, int16_t image, const std::string &caption,
                      const std::string &command, int16_t column, const std::string &helpTip);
    void ClearSidebar();
    void ClearTabButtons();
    void LayoutSidebar();
    void LayoutTabButtons();
    CustomCommand *FindTabButton(const std::string &caption) const;
    void ResetTabButton(const std::string &command);

    // ---- Status, error and probe panels
    void ClearError(bool beep) override;
    void DisplayError(int32_t number, const std::string &source,
                      const std::string &description) override;
    void ShowErrors();
    void ShowProbe();
    void ShowXYZ() override;
    void SetHelpTips(const std::string &message) override;
    void SetAlignmentStatus(const std::string &text) override;
    void SetTipName(const Variant &name) override;
    void SetNoValidTips(const std::string &text) override;
    void SetPanelText(int16_t index, const std::string &text) override;

    // ---- Feature list
    QTreeWidget *FeatureList() override { return m_features; }
    QIcon FeatureIcon(const QString &iconKey) override;

    // ---- Pictures
    // The four image lists of the window: sidebar, tool bar (main buttons), edit bar (tab
    // strip), tab list. Replacing one repaints the buttons that use it.
    void SetImageLists(PictureList sideBar, PictureList toolBar, PictureList editBar,
                       PictureList tabList);
    QSize SidebarImageSize() const;
    QSize ToolbarImageSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Which panel shows under the sidebar.
    enum class Panel { Probe, Position, Errors };

    int HelpContextId() const { return m_helpContext; }
    // The state the catalogue builds the bars from.
    CatalogueState CurrentCatalogueState() const;
    // Shows the window: full screen, or at the size set with SetScreenSize.
    void ShowWindow();
    // Gives the button just added for entry its own accessible name where its caption repeats.
    void NameLastButton(CommandBar &bar, const CatalogueEntry &entry);
    // Lays out every control for the window's size (what a resize does).
    void LayoutWindow();
    // Runs a step of a mode switch or a command; an error is shown in the error report box, with
    // the normal pointer back.
    void Reported(const char *source, const std::function<void()> &body);
    void LoadForm();
    void BuildControls();
    void BuildPanels();
    bool CreateDisplayObjects();
    bool AttachMonitor();
    void DetachMonitor();
    void SetupMainButton(int index);
    void PaintMainButton(int index, QPainter &painter);
    void MainButtonDown(int index);
    void MainButtonMove(int index, QPointF position);
    void MainButtonUp(int index, QPointF position);
    void RefreshMainButtonTexts();
    void ApplyModeButtons();
    void SetTabs(const std::vector<std::string> &keys);
    void TabClicked(int index);
    void ShowHost(QWidget *host);
    void ShowPanel(Panel panel);
    void SetModePicture(int index);
    void PaintModePicture(QPainter &painter);
    void PaintPosition(QPainter &painter);
    // The help tip of an area of the window, by its text id (none for 0).
    void HoverTip(int32_t tip);
    void BuildSidebar(int index);
    void FillTabStrip(TabPage page, QWidget *host);
    // Shows the title (and names the mode picture after it), in a size that fits its place.
    void SetTitle(const std::string &title);
    void FitTitle();
    QFont TitleBaseFont() const;
    // The font the button captions have before a strip makes them smaller to fit.
    QFont CaptionBaseFont() const;
    // One caption size for the visible main buttons, the largest at which all fit.
    void FitMainButtonCaptions();
    // True for the editor list and its viewport (where its presses arrive).
    bool IsEditorArea(const QObject *watched) const;
    std::string RegionTip(QObject *watched, QPoint position) const;
    void ScheduleRegionTip(QObject *watched, QPoint position);
    void FinishModeSwitch(const ModeSettings &settings, const std::string &title);
    void WriteLastMode(const char *mode);
    void DropDebugger();
    // Takes "Part program saved." off the status line once it is no longer true.
    void ClearSavedNotice();
    // Closes the loop wizard, if one is open (the mode or the program in hand changed).
    void CloseLoopWizard();
    // The program has (or no longer has) changes that are not saved: a change is journalled
    // shortly after, the end of the changes removes the journal.
    void SetPartChanged(bool changed);
    void WriteJournal();
    // A new debugger for the program in hand, on the editor's list.
    void NewDebugger();
    // Runs the program under a new debugger, from its first step; false when it could not be
    // loaded.
    bool StartDebugRun(const std::string &partPif, bool repeat);
    // What a Run mode start does through the controller and this window.
    RunStart::Actions RunActions(bool repeat);
    template<typename Action>
    void Guard(const char *source, Action &&action);
    int Px(int twips) const;
    int Twips(int pixels) const;
    double TwipsPerPixel() const;
    BarLayout Bars() const;

    ScreenRes *m_screenRes;
    FormController *m_controller = nullptr;
    std::shared_ptr<CommonData> m_commonData;
    bool m_dccAvailable = false;
    bool m_probeHeadAvailable = false;
    OperatingMode m_mode = OperatingMode::None;
    bool m_partChanged = false;
    bool m_runOn = false;
    int m_editPage = 1;
    bool m_startAfterClear = false; // CommandClear was the last editor command
    std::array<bool, 9> m_latched {};
    ButtonPress m_mainPress;
    int m_pressedMain = -1;
    std::string m_partInformationFile;
    std::string m_lastRunFile;
    std::string m_lastRunName;
    std::string m_runName;
    std::string m_measureWizard;
    AutoDatumState m_autoDatumState;
    PartGraphicTabState m_partTab;
    QSize m_screenSize;
    int m_modePictureIndex = -1;
    int32_t m_helpContext = 30001;
    bool m_unloaded = false;
    bool m_initialized = false;
    FormMainOptions m_options;
    QPointer<QWidget> m_tipWidget;
    quint64 m_tipEventTime = 0;
    std::unique_ptr<TipController> m_tipController;
    std::unique_ptr<VBDebug> m_debug;

    PictureList m_sideBarImages;
    PictureList m_toolBarImages;
    PictureList m_editBarImages;
    PictureList m_tabListImages;

    std::array<OwnerDrawnButton *, 9> m_mainButtons {};
    QWidget *m_modePicture = nullptr;
    QLabel *m_title = nullptr;
    TabStrip *m_tabStrip = nullptr;
    QWidget *m_reportHost = nullptr;
    ReportView *m_report = nullptr;
    QScrollBar *m_reportScroll = nullptr;
    QPushButton *m_reportInterrupt = nullptr;
    QWidget *m_editHost = nullptr;
    QWidget *m_partHost = nullptr;
    QWidget *m_featureHost = nullptr;
    class TrendsView *m_trends = nullptr; // the Trends tab of Run mode
    QTreeWidget *m_features = nullptr;
    QWidget *m_tabCommands = nullptr;
    QWidget *m_sidebar = nullptr;
    ProbePanel *m_probePanel = nullptr;
    SidebarPanel *m_xyz = nullptr;
    ErrorPanel *m_errorPanel = nullptr;
    StatusBar *m_statusBar = nullptr;
    QTimer *m_clock = nullptr;
    QTimer *m_journalTimer = nullptr;
    std::unique_ptr<TeachJournal> m_journal;
    bool m_journalFailed = false;
    HelpTipTimer *m_helpTimer = nullptr;
    CommandBar *m_sidebarBar = nullptr; // owned by its frame, m_sidebar
    CommandBar *m_tabButtons = nullptr; // owned by its frame, m_tabCommands
    std::unique_ptr<EditorView> m_editor;
    std::array<std::string, 9> m_mainCaptions;

    // Display objects and the monitor.
    std::shared_ptr<ReportWriter> m_reportWriter;
    std::shared_ptr<ReportHandler> m_reportHandler;
    std::shared_ptr<GraphicHandler> m_graphicHandler;
    std::shared_ptr<XYZHandler> m_xyzHandler;
    std::shared_ptr<ActivePlaneHandler> m_planeHandler;
    std::shared_ptr<ActiveTipHandler> m_tipHandler;
    std::shared_ptr<ActiveRefFrameHandler> m_refFrameHandler;
    std::shared_ptr<ErrorHandler> m_errorHandler;
    std::shared_ptr<FeatureHandler> m_featureHandler;
    std::shared_ptr<Monitor> m_monitor;
    std::shared_ptr<PartDisplayGraphics> m_partDisplay;
    std::unique_ptr<class QtReportSurface> m_reportSurface;
    std::unique_ptr<class QtReportScrollBar> m_reportScrollBar;
};

// Installs the teach window as the controller's window factory.
void InstallTeachWindowFactory();

} // namespace korvel
