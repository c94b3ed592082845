/*
 * Builds and runs the full-screen teach window. The constructor creates the nine main buttons, the
 * tab strip with its report, editor, part display and feature hosts, the sidebar panels, the
 * status bar and the timers, then sets fonts and lays them out. Initialize must follow: it links
 * the window to a FormController, reads machine properties, creates the report, graphic, position,
 * plane, tip, reference-frame, error and feature handlers in order, and attaches a Monitor that
 * receives them. Unload runs its teardown only once, whether reached from the destructor or
 * earlier. It settles the journal, detaches the monitor and terminates the handlers, each step
 * wrapped so that one failure does not skip the rest.
 */
#include "teachwin/FormMain.h"

#include "teachwin/TransparentDraw.h"
#include "teachwin/catalogue/TeachCatalogue.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "components/ui/PartDisplayGraphics.h"
#include "language/EditorList.h"
#include "language/VBDebug.h"
#include "monitors/ActivePlaneHandler.h"
#include "monitors/ActiveRefFrameHandler.h"
#include "monitors/ErrorHandler.h"
#include "monitors/Monitor.h"
#include "monitors/ui/QtReportSurface.h"
#include "monitors/ui/ReportHandler.h"
#include "monitors/ui/ReportWriter.h"
#include "monitors/ui/TrendsView.h"
#include "server/FormController.h"
#include "server/Pump.h"
#include "server/TeachJournal.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"
#include "teachwin/CommandBar.h"
#include "teachwin/CommandBarFrame.h"
#include "teachwin/EditorView.h"
#include "teachwin/ErrorPanel.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/PaintBox.h"
#include "teachwin/ProbePanel.h"
#include "teachwin/ReportFont.h"
#include "teachwin/ReportView.h"
#include "teachwin/StatusBar.h"
#include "teachwin/TabStrip.h"
#include "teachwin/TeachImages.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

namespace korvel {

namespace {

// A change is journalled this long after it, so that a burst of edits is written once.
constexpr int kJournalDelayMs = 250;

// Looks up a resource string by id and converts it to a QString.
QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

// The controller as the active tip display sees it.
class ControllerTips : public TipController
{
public:
    // Forwards the two TipController calls to the controller. It holds the controller by
    // reference, so it must not outlive the controller passed to Initialize.
    explicit ControllerTips(FormController &controller)
        : m_controller(controller)
    {
    }
    void AgentSendCommand(const Variant &line) override { m_controller.AgentSendCommand(line); }
    std::shared_ptr<korvel::CommonData> CommonData() override { return m_controller.CommonData(); }

private:
    FormController &m_controller;
};

// Captions for main buttons 0 to 8 in button order; RefreshMainButtonTexts reloads them by index.
constexpr int32_t kMainButtonCaptions[9]
    = {42063, 44016, 44017, 44018, 44019, 44020, 44021, 44022, 40008};
// Fixed accessible descriptions, used for a main button whose mode-dependent tip id is zero. They
// must stay in the same order as the captions.
constexpr const char *kMainButtonTags[9] = {
    "Exit, plus New, Open, Save As and Save a Part Program",
    "Measure a Feature; such as a Point, Line, Circle, etc.",
    "Construct a Feature; such as, a Point, Line, Circle, etc.",
    "Relations / Geometric Tolerancing; i.e., Position, Angle, etc.",
    "Select or Calibrate a Probe",
    "Orient the Part on the CMM",
    "Supplemental Commands to the CMM",
    "User Modes: Measure, Run, Program and Setup",
    "Information About Korvel Functions",
};

// Assistive tools see the teach window as the application's main window (a frame), not as a
// filler inside one.
QAccessibleInterface *MainWindowAccessible(const QString &className, QObject *object)
{
    // Every other class gets nullptr, which leaves Qt's default accessible interface in place.
    if (className == QLatin1String("korvel::FormMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

// A NumberedError is reported as it is, and any other std::exception is wrapped as number 5000
// carrying the source name and its message. Exceptions of other types pass through to the caller.
template<typename Action>
void FormMain::Guard(const char *source, Action &&action)
{
    try {
        action();
    } catch (const NumberedError &error) {
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        ShowErrorReport(NumberedError(5000, source, error.what()));
    }
}

// A null screenRes falls back to the shared instance, so m_screenRes is null only if that is null
// too.
FormMain::FormMain(FormMainOptions options, ScreenRes *screenRes, QWidget *parent)
    : QWidget(parent)
    , m_screenRes(screenRes ? screenRes : ScreenRes::Shared())
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("FormMain"));
    // Borderless and full screen, no caption buttons, not in the task bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setWindowFlag(Qt::Tool, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    // Supplies the system beep when the options carry no beep callback.
    if (!m_options.beep)
        m_options.beep = [] {
            QApplication::beep();
        };
    installEventFilter(this); // the window background: help tips and the user touch
    // The static initializer registers the accessibility factory once per process, however many
    // windows are built.
    static const bool accessible = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    (void)accessible;
    // Controls must exist before LoadForm sets their fonts and lays them out, and before the
    // images are loaded into them.
    BuildControls();
    LoadForm();
    LoadTeachImages(*this);
}

FormMain::~FormMain()
{
    // Unload returns at once when it has already run, so an earlier unload is not repeated here.
    Unload();
}

double FormMain::TwipsPerPixel() const
{
    // Falls back to 15 twips per pixel when there is no screen resolution or it reports zero or
    // less, so Px never divides by zero.
    const double tpp = m_screenRes ? m_screenRes->TwipsPerPixel() : 15;
    return tpp > 0 ? tpp : 15;
}

int FormMain::Px(int twips) const
{
    // For example, 1200 twips at 15 twips per pixel gives 80 pixels.
    return static_cast<int>(std::lround(twips / TwipsPerPixel()));
}

int FormMain::Twips(int pixels) const
{
    // The inverse of Px: 80 pixels at 15 twips per pixel gives 1200 twips.
    return static_cast<int>(std::lround(pixels * TwipsPerPixel()));
}

BarLayout FormMain::Bars() const
{
    // Uses the screen's command-button size only when its width is positive; otherwise it falls
    // back to 1200 by 360 twips.
    if (m_screenRes && m_screenRes->CmdButtonWidth() > 0)
        return BarLayout(m_screenRes->CmdButtonWidth(), m_screenRes->CmdButtonHeight());
    return BarLayout(1200, 360);
}

void FormMain::BuildControls()
{
    for (int i = 0; i < 9; ++i)
        SetupMainButton(i);

    auto *modePicture = new PaintBox(this);
    modePicture->setObjectName(QStringLiteral("picModePicture"));
    modePicture->paint = [this](QPainter &painter) {
        PaintModePicture(painter);
    };
    modePicture->installEventFilter(this);
    m_modePicture = modePicture;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setWordWrap(true);
    m_title->installEventFilter(this);

    // The tab strip with its four hosts and the tab command strip.
    m_tabStrip = new TabStrip(this);
    m_tabStrip->tabClicked = [this](int index) {
        TabClicked(index);
    };
    m_tabStrip->hovered = [this](int32_t tip) {
        HoverTip(tip);
    };
    m_tabStrip->touched = [this] {
        CheckUserTouch();
    };

    // The four hosts are children of the tab strip; LoadForm hides them all at first.
    m_reportHost = new QWidget(m_tabStrip);
    m_reportHost->setObjectName(QStringLiteral("picReportHost"));
    m_report = new ReportView(m_reportHost);
    m_report->setFont(ReportFont(8));
    m_report->installEventFilter(this);
    m_reportHost->installEventFilter(this);
    m_reportScroll = new QScrollBar(Qt::Vertical, m_reportHost);
    m_reportScroll->setObjectName(QStringLiteral("vsReport"));
    m_reportScroll->installEventFilter(this); // its focus goes on to the report writer
    // Scroll changes reach the report writer only once CreateDisplayObjects has made it.
    connect(m_reportScroll, &QScrollBar::valueChanged, this, [this] {
        if (m_reportWriter)
            Contained("vsReport.Change", [&] { m_reportWriter->ScrollChange(); });
    });
    // Stays hidden here; it is handed to the ReportHandler in CreateDisplayObjects.
    m_reportInterrupt = new QPushButton(QStringLiteral("Report Interrupt"), this);
    m_reportInterrupt->setObjectName(QStringLiteral("cmdReportInterrupt"));
    m_reportInterrupt->hide();
    connect(m_reportInterrupt, &QPushButton::clicked, this, [this] {
        if (m_reportHandler)
            Guard("cmdReportInterrupt", [&] { m_reportHandler->ReportInterrupt(); });
    });

    m_editHost = new QWidget(m_tabStrip);
    m_editHost->setObjectName(QStringLiteral("picEditHost"));
    m_editHost->installEventFilter(this);
    m_editor = CreateEditorView(*this, m_editHost);
    if (m_editor && m_editor->Widget()) {
        m_editor->Widget()->installEventFilter(this);
        // A list's presses and moves arrive at its viewport, not at the list itself.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(m_editor->Widget())) {
            area->viewport()->setMouseTracking(true);
            area->viewport()->installEventFilter(this);
        }
    }

    m_partHost = new QWidget(m_tabStrip);
    m_partHost->setObjectName(QStringLiteral("gxPartDisplayHost"));
    // The part display's widget is moved into its host. Its events come back to this window until
    // Unload clears the sink.
    m_partDisplay = std::make_shared<PartDisplayGraphics>();
    if (QWidget *display = m_partDisplay->Widget()) {
        display->setParent(m_partHost);
        display->setObjectName(QStringLiteral("gxPartDisplay"));
    }
    m_partDisplay->SetEventSink(this);

    m_featureHost = new QWidget(m_tabStrip);
    m_featureHost->setObjectName(QStringLiteral("picFeatureHost"));
    m_features = new QTreeWidget(m_featureHost);
    m_features->setObjectName(QStringLiteral("lvFeatures"));
    m_features->setColumnCount(2);
    m_features->setRootIsDecorated(false);
    m_features->setSortingEnabled(true);
    m_features->header()->setSortIndicatorShown(true);
    m_features->sortByColumn(-1, Qt::AscendingOrder);
    // A double click on a selected feature sends its first-column text to the controller as a
    // FEATUREDATA agent interrupt.
    connect(m_features, &QTreeWidget::itemDoubleClicked, this, [this] {
        std::string feature;
        if (!m_controller || !SelectedFeature(feature))
            return;
        Contained("lvFeatures.DblClick", [&] {
            m_controller->AgentInterrupt("SupportTasks.Agent FEATUREDATA " + feature);
        });
    });

    m_trends = new TrendsView(m_tabStrip);
    m_trends->hide();

    // m_tabButtons and m_sidebarBar point into bars owned by these frames, which live as long as
    // the window's child widgets.
    auto *tabCommands
        = new CommandBarFrame(QStringLiteral("picTabCommands"), this, &m_editBarImages, m_tabStrip);
    tabCommands->setMouseTracking(true);
    tabCommands->installEventFilter(this);
    m_tabCommands = tabCommands;
    m_tabButtons = &tabCommands->Bar();

    auto *sidebar = new CommandBarFrame(QStringLiteral("fraSidebar"), this, &m_sideBarImages, this);
    sidebar->setFrameStyle(QFrame::Box | QFrame::Plain);
    sidebar->setMouseTracking(true);
    sidebar->installEventFilter(this);
    m_sidebar = sidebar;
    m_sidebarBar = &sidebar->Bar();

    BuildPanels();

    m_statusBar = new StatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("pnl3dStatusBar"));
    m_statusBar->installEventFilter(this);
    m_journalTimer = new QTimer(this);
    m_journalTimer->setSingleShot(true);
    m_journalTimer->setInterval(kJournalDelayMs);
    connect(m_journalTimer, &QTimer::timeout, this, [this] { WriteJournal(); });
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("tmrClock"));
    // Every two seconds the clock is refreshed, and panel 2 is refreshed with the current units,
    // since the common data can switch between inches and millimetres.
    m_clock->setInterval(2000);
    connect(m_clock, &QTimer::timeout, this, [this] {
        m_statusBar->RefreshClock();
        m_statusBar->SetPanelText(2, QString::fromStdString(GetEngrUnits()));
    });
    // Help tips share status panel 1 with the report handler's status line.
    m_helpTimer = new HelpTipTimer(
        [this](const std::string &text) {
            m_statusBar->SetPanelText(1, QString::fromStdString(text));
        },
        this);
    m_helpTimer->setObjectName(QStringLiteral("tmrHelpTips"));
}

// The three sidebar panels cycle on click: probe shows the position, position shows the errors,
// and errors show the probe again. Only the probe panel starts visible.
void FormMain::BuildPanels()
{
    m_probePanel = new ProbePanel(this);
    m_probePanel->touched = [this] {
        CheckUserTouch();
    };
    m_probePanel->clicked = [this] {
        ShowXYZ();
    };
    m_probePanel->hovered = [this](int32_t tip) {
        HoverTip(tip);
    };

    m_xyz = new SidebarPanel(QStringLiteral("picXYZ"), 44208, this);
    m_xyz->paint = [this](QPainter &painter) {
        PaintPosition(painter);
    };
    m_xyz->resized = [this] {
        if (m_xyzHandler)
            Contained("picXYZ.Resize", [&] { m_xyzHandler->Resize(); });
    };
    m_xyz->touched = [this] {
        CheckUserTouch();
    };
    m_xyz->clicked = [this] {
        ShowErrors();
    };
    m_xyz->hovered = [this](int32_t tip) {
        HoverTip(tip);
    };

    m_errorPanel = new ErrorPanel(this);
    m_errorPanel->touched = [this] {
        CheckUserTouch();
    };
    m_errorPanel->clicked = [this] {
        ShowProbe();
    };
    m_errorPanel->hovered = [this](int32_t tip) {
        HoverTip(tip);
    };

    m_xyz->hide();
    m_errorPanel->hide();
    m_probePanel->setAccessibleName(Text(44278));
    m_xyz->setAccessibleName(Text(44208));
    m_errorPanel->setAccessibleName(Text(44205));
}

void FormMain::LoadForm()
{
    SetFormFont(this);
    // Fonts are changed only when a screen resolution exists, and their point size never goes
    // below 8.
    if (m_screenRes) {
        QFont buttons = font();
        buttons.setPointSize(std::max<int>(8, m_screenRes->LabelFontSize()));
        for (OwnerDrawnButton *button : m_mainButtons)
            button->setFont(buttons);
        m_sidebar->setFont(buttons);
        m_tabCommands->setFont(buttons);
        m_title->setFont(TitleBaseFont());
        QFont labels = font();
        labels.setPointSize(std::max<int>(8, m_screenRes->LabelFontSize()));
        m_tabStrip->SetHeaderFont(labels);
        m_features->setFont(labels);
        m_statusBar->setFont(labels);
        m_statusBar->FitPanels();
        m_errorPanel->SetLabelFont(labels);
        QFont noTips = labels;
        noTips.setBold(true);
        m_probePanel->SetNoticeFont(noTips);
    }
    // The "report" and "part" tabs.
    SetTabs({"report", "part"});
    m_reportHost->hide();
    m_editHost->hide();
    m_partHost->hide();
    m_featureHost->hide();
    // Clears the status bar panels' tooltips.
    for (int i = 1; i <= StatusBar::kPanels; ++i)
        m_statusBar->Panel(i)->setToolTip(QString());
    m_helpContext = 30001;
    // The part display starts outside its edit mode.
    Contained("gxPartDisplay", [&] { m_partDisplay->SetEditMode(false); });
    m_partDisplay->SetVisible(false);
    // Layout runs after every font is set.
    LayoutWindow();
}

void FormMain::RefreshMainButtonTexts()
{
    for (int i = 0; i < 9; ++i) {
        // Captions are reread from resources each time, so a change of language shows here. A
        // non-zero tip for the current mode replaces the fixed description.
        m_mainCaptions[static_cast<size_t>(i)] = GetResString(kMainButtonCaptions[i]);
        const int32_t tip = MainButtonTip(m_mode, i);
        m_mainButtons[static_cast<size_t>(i)]->SetAccessibleTexts(
            DrawnCaption(m_mainCaptions[static_cast<size_t>(i)]),
            tip ? Text(tip) : QString::fromLatin1(kMainButtonTags[i]));
        m_mainButtons[static_cast<size_t>(i)]->update();
    }
    FitMainButtonCaptions();
}

bool FormMain::Initialize(FormController &controller)
{
    m_controller = &controller;
    m_commonData = controller.CommonData();
    m_tipController = std::make_unique<ControllerTips>(controller);
    m_dccAvailable = false;
    m_probeHeadAvailable = false;
    // Each property defaults to false and stays false if reading it throws.
    Contained("FormMain.Initialize",
              [&] { m_dccAvailable = MachineProperty("DCCAvailable").ToBoolean(); });
    Contained("FormMain.Initialize",
              [&] { m_probeHeadAvailable = MachineProperty("PH10Available").ToBoolean(); });
    // Clears state left from an earlier part before the handlers are built.
    m_autoDatumState.Reset();
    ClearSidebar();
    ClearTabButtons();
    m_partTab.Reset();

    // On failure m_initialized stays false, and Initialize returns before the clock is started.
    if (!CreateDisplayObjects())
        return false;

    setWindowTitle(Text(44014));
    RefreshMainButtonTexts();
    SelectMainButton(-1);
    m_clock->start();
    // The design-time texts of the status bar are replaced now.
    for (int panel = 1; panel <= 5; ++panel)
        m_statusBar->SetPanelText(panel, QString());
    m_statusBar->SetPanelText(2, QString::fromStdString(GetEngrUnits()));
    m_statusBar->RefreshClock();
    m_initialized = true;
    return true;
}

bool FormMain::CreateDisplayObjects()
{
    std::shared_ptr<HostContext> context = m_controller->Context();
    // Each step reports its own error and drops its object; a failed step ends here.
    auto step = [this](const char *source, auto &&make) {
        bool made = false;
        Guard(source, [&] { made = make(); });
        return made;
    };

    // Each handler is stored in its member only after its Initialize succeeds, so a failed step
    // leaves that member empty while the handlers made earlier stay for Unload to terminate.
    if (!step("FormMain.ReportWriter", [&] {
            m_reportSurface = std::make_unique<QtReportSurface>(m_report);
            m_reportScrollBar = std::make_unique<QtReportScrollBar>(m_reportScroll);
            m_reportWriter = std::make_shared<ReportWriter>();
            m_reportWriter->Initialize(m_reportSurface.get(), m_reportScrollBar.get());
            for (int i = 0; i < 4; ++i)
                m_reportWriter->AddCachePicture();
            m_report->SetWriter(m_reportWriter);
            auto handler = std::make_shared<ReportHandler>();
            handler->SetStatusLine([this](const std::string &text) {
                m_statusBar->SetPanelText(1, QString::fromStdString(text));
            });
            if (!handler->Initialize(context, m_reportWriter, m_reportInterrupt))
                return false;
            m_reportHandler = handler;
            return true;
        })) {
        // Only the report step also drops its writer and detaches the report view from it.
        m_reportWriter.reset();
        m_report->SetWriter(nullptr);
        return false;
    }
    if (!step("FormMain.GraphicHandler", [&] {
            auto handler = std::make_shared<GraphicHandler>();
            if (!handler->Initialize(this))
                return false;
            m_graphicHandler = handler;
            const int32_t language = context ? context->Language() : 1033;
            m_partDisplay->SetResourceLibrary(LanguageCode(language) + "169000.dll");
            m_statusBar->SetLocale(LocaleOfLanguage(language));
            handler->RegistryRefresh();
            handler->SetGraphicsOCXProp();
            return true;
        }))
        return false;
    if (!step("FormMain.XYZHandler", [&] {
            auto handler = std::make_shared<XYZHandler>();
            if (!handler->Initialize(context, this, m_xyz))
                return false;
            m_xyzHandler = handler;
            return true;
        }))
        return false;
    if (!step("FormMain.ActivePlaneHandler", [&] {
            auto handler = std::make_shared<ActivePlaneHandler>();
            if (!handler->Initialize(context, this))
                return false;
            m_planeHandler = handler;
            return true;
        }))
        return false;
    if (!step("FormMain.ActiveTipHandler", [&] {
            auto handler = std::make_shared<ActiveTipHandler>();
            if (!handler->Initialize(m_tipController.get(), this, m_probePanel))
                return false;
            m_tipHandler = handler;
            m_probePanel->SetHandler(handler);
            return true;
        }))
        return false;
    if (!step("FormMain.ActiveRefFrameHandler", [&] {
            auto handler = std::make_shared<ActiveRefFrameHandler>();
            if (!handler->Initialize(this))
                return false;
            m_refFrameHandler = handler;
            return true;
        }))
        return false;
    if (!step("FormMain.ErrorHandler", [&] {
            auto handler = std::make_shared<ErrorHandler>();
            if (!handler->Initialize(this))
                return false;
            m_errorHandler = handler;
            return true;
        }))
        return false;
    if (!step("FormMain.FeatureHandler", [&] {
            auto handler = std::make_shared<FeatureHandler>();
            if (!handler->Initialize(this))
                return false;
            m_featureHandler = handler;
            return true;
        }))
        return false;
    // A monitor that cannot be attached is dropped without a report.
    bool attached = false;
    Contained("FormMain.AttachMonitor", [&] { attached = AttachMonitor(); });
    // A failed attach also leaves m_monitor empty, so MonitorMessagePost ignores messages.
    if (!attached) {
        m_monitor.reset();
        return false;
    }
    return true;
}

bool FormMain::AttachMonitor()
{
    std::shared_ptr<HostContext> context = m_controller->Context();
    // Without a host context there is nothing to attach to, and the attach fails.
    if (!context)
        return false;
    auto monitor = std::make_shared<Monitor>();
    monitor->Initialize(context);
    // The monitor is attached to the context first and given the handlers afterwards. The handlers
    // are those CreateDisplayObjects has just made.
    context->MonitorAttach(monitor, Monitor::AttachmentList());
    m_monitor = monitor;
    monitor->SetReportHandler(m_reportHandler);
    monitor->SetGraphicsHandler(m_graphicHandler);
    monitor->SetXYZHandler(m_xyzHandler);
    monitor->SetActivePlaneHandler(m_planeHandler);
    monitor->SetActiveTipHandler(m_tipHandler);
    monitor->SetErrorHandler(m_errorHandler);
    monitor->SetActiveRefFrameHandler(m_refFrameHandler);
    monitor->SetFeatureHandler(m_featureHandler);
    // Let the first events of the handlers just attached come in.
    PumpUntil([] { return false; }, m_options.monitorSettleMs, SteadyMillisecondClock());
    return true;
}

void FormMain::DetachMonitor()
{
    // Moving the pointer out first empties m_monitor even if detaching throws, and makes a second
    // call return at once.
    std::shared_ptr<Monitor> monitor = std::move(m_monitor);
    if (!monitor)
        return;
    Contained("FormMain.DetachMonitor", [&] {
        if (m_controller)
            if (std::shared_ptr<HostContext> context = m_controller->Context())
                context->MonitorDetach(monitor);
    });
    Contained("FormMain.DetachMonitor", [&] { monitor->Terminate(); });
}

void FormMain::Unload()
{
    // The flag makes Unload run once, whether it is called by the controller or by the destructor.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Timers are stopped first, so no clock tick or delayed journal write fires during teardown.
    m_clock->stop();
    // A clean end: changes still unsaved here were neither saved nor thrown away by the
    // operator, so their journal stays for the next start to offer.
    m_journalTimer->stop();
    Contained("FormMain.Unload", [&] {
        // With the journal timer stopped, a pending change is written now. When nothing changed,
        // the journal is discarded.
        if (m_partChanged)
            WriteJournal();
        else if (m_journal)
            m_journal->Discard();
    });
    Contained("FormMain.Unload", [&] { ClearSidebar(); });
    Contained("FormMain.Unload", [&] { ClearTabButtons(); });
    // The monitor is detached before the handlers it was given are terminated.
    DetachMonitor();
    Contained("FormMain.Unload", [&] {
        if (m_reportHandler)
            m_reportHandler->Terminate();
    });
    Contained("FormMain.Unload", [&] {
        if (m_graphicHandler)
            m_graphicHandler->Terminate();
    });
    Contained("FormMain.Unload", [&] {
        if (m_xyzHandler)
            m_xyzHandler->Terminate();
    });
    Contained("FormMain.Unload", [&] {
        if (m_tipHandler)
            m_tipHandler->Terminate();
        if (m_planeHandler)
            m_planeHandler->Terminate();
        if (m_refFrameHandler)
            m_refFrameHandler->Terminate();
        if (m_errorHandler)
            m_errorHandler->Terminate();
        if (m_featureHandler)
            m_featureHandler->Terminate();
    });
    // The debugger may be inside its tick (the unload came while a run waited for the
    // machine): it is released once that tick has ended, never under it.
    Contained("FormMain.Unload", [&] { DropDebugger(); });
    // Clearing the sink stops part display events from reaching this window after unload.
    if (m_partDisplay)
        m_partDisplay->SetEventSink(nullptr);
    m_commonData.reset();
    // With no controller, closeEvent lets the close through, and CheckUserTouch, Post and
    // MachineProperty do nothing.
    m_controller = nullptr;
    hide();
}

void FormMain::closeEvent(QCloseEvent *event)
{
    // The operator's close (window manager, Alt+F4) asks the controller to close the part;
    // the window goes when the controller unloads it (Unload comes first then).
    if (m_controller && !m_unloaded) {
        // The close is refused here and becomes a request to the controller. The window actually
        // closes only after Unload.
        event->ignore();
        Contained("FormMain.Close", [&] { m_controller->RequestClosePart(true); });
        return;
    }
    QWidget::closeEvent(event);
}

void FormMain::ShowTeacher()
{
    showFullScreen();
    raise();
    activateWindow();
}

void FormMain::SendToBottom()
{
    // Falls back to Qt's lower when the platform call fails.
    if (!SendWindowToBottom(this))
        lower();
}

void FormMain::ActivateNextWindow()
{
    korvel::ActivateNextWindow(this);
}

void FormMain::SetWaitPointer(bool wait)
{
    if (wait)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

std::shared_ptr<CommonData> FormMain::TQBCommon() const
{
    return m_commonData;
}

void FormMain::CommandAgentSend(const Variant &command)
{
    if (m_controller)
        m_controller->AgentSendCommand(command);
}

Variant FormMain::MachineProperty(const std::string &name)
{
    // Returns a Null variant when there is no controller or context, or when the read throws.
    Variant value = Variant::Null();
    Contained("FormMain.MachineProperty", [&] {
        if (m_controller)
            if (std::shared_ptr<HostContext> context = m_controller->Context())
                value = context->MachineProperty(name);
    });
    return value;
}

std::string FormMain::GetEngrUnits()
{
    bool inches = false;
    Contained("FormMain.GetEngrUnits", [&] {
        if (m_commonData)
            inches = m_commonData->Inches();
    });
    // Defaults to "MM" when there is no common data or reading it throws.
    return inches ? "IN" : "MM";
}

bool FormMain::SetZeros()
{
    return m_xyzHandler ? m_xyzHandler->SetZeros() : false;
}

void FormMain::MonitorMessagePost(int16_t id, const Variant &data)
{
    if (m_monitor)
        m_monitor->ProcessMessage(id, data);
}

bool FormMain::CheckUserTouch()
{
    // Run mode never reports a touch. Otherwise it returns true only when the controller saw a
    // touch and USERTOUCH was posted.
    if (m_mode == OperatingMode::Run || !m_controller)
        return false;
    if (!m_controller->TestUserTouch())
        return false;
    m_controller->CommandPost("USERTOUCH");
    return true;
}

void FormMain::PostCommand(const std::string &command)
{
    // In Program mode, a command can be refused against the editor's current selection and line
    // count. A refused command shows a notice and is not posted.
    if (m_mode == OperatingMode::Program && m_editor) {
        EditorList &list = m_editor->List();
        if (TeachCommandRefused(m_mode, command, list.SelectedIndex(), list.Count())) {
            Dialogs().MessageBox(GetResString(44190), kOkOnly | kInformation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
    }
    if (m_controller)
        m_controller->CommandPost(std::string(command));
}

PartDisplay *FormMain::PartDisplayControl()
{
    return m_partDisplay.get();
}

bool FormMain::SelectedFeature(std::string &text)
{
    QTreeWidgetItem *item = m_features ? m_features->currentItem() : nullptr;
    // A current item that is not also selected counts as no selection.
    if (!item || !item->isSelected())
        return false;
    text = item->text(0).toStdString();
    return true;
}

QIcon FormMain::FeatureIcon(const QString &iconKey)
{
    // The feature list shows the sidebar's picture of the same geometry; "blank" shows none.
    static const std::pair<const char *, int16_t> pictures[] = {
        {"point", SidebarImage::Point},       {"plane", SidebarImage::Plane},
        {"line", SidebarImage::Line},         {"circle", SidebarImage::Circle},
        {"sphere", SidebarImage::Sphere},     {"cylinder", SidebarImage::Cylinder},
        {"cone", SidebarImage::Cone},         {"ellipse", SidebarImage::Ellipse},
        {"distance", SidebarImage::Distance}, {"web", SidebarImage::Width},
        {"slot", SidebarImage::Width},        {"cparlnfo", SidebarImage::Width},
        {"cparlnfi", SidebarImage::Width},    {"cparlnro", SidebarImage::Width},
        {"cparlnri", SidebarImage::Width},
    };
    for (const auto &[key, image] : pictures) {
        // Several width-type keys share the Width picture. The picture is read at the enum value
        // plus one, and an unknown key, or a missing picture, gives an empty icon.
        if (iconKey == QLatin1String(key)) {
            const QImage picture = MaskTransparent(m_sideBarImages.Picture(image + 1));
            return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        }
    }
    return {};
}

void FormMain::SetImageLists(PictureList sideBar, PictureList toolBar, PictureList editBar,
                             PictureList tabList)
{
    m_sideBarImages = std::move(sideBar);
    m_toolBarImages = std::move(toolBar);
    m_editBarImages = std::move(editBar);
    m_tabListImages = std::move(tabList);
    // The bars keep pointers to these members, which stay valid as long as the window.
    m_sidebarBar->SetImages(&m_sideBarImages);
    m_tabButtons->SetImages(&m_editBarImages);
    m_tabStrip->SetPictures(m_tabListImages);
    update();
    // The owner-drawn buttons are repainted so they pick up the new pictures.
    for (QWidget *child : findChildren<OwnerDrawnButton *>())
        child->update();
}

QSize FormMain::SidebarImageSize() const
{
    const int h = Px(Bars().ButtonHeight());
    // Takes nine twentieths of the button height, at least 16 pixels. For example, 360 twips at 15
    // twips per pixel is 24 pixels, 24 * 9 / 20 = 10, so the side is 16; at 720 twips it is 21.
    const int side = std::max(16, h * 9 / 20);
    return {side, side};
}

QSize FormMain::ToolbarImageSize() const
{
    return SidebarImageSize();
}

void InstallTeachWindowFactory()
{
    // Registers a factory that builds a FormMain with its default arguments.
    SetMainWindowFactory([] { return std::make_unique<FormMain>(); });
}

} // namespace korvel
