/*
 * Builds the simulated workstation's window and keeps it in step with the host. The constructor
 * lays out five areas: the position readout with six jog buttons, the running task with Complete
 * and Cancel, the operator prompt with Continue, and two capped lists for controller commands and
 * touched points. Buttons only call the host. The host's signals drive the Show and Add slots,
 * several of which end in UpdateStatus, which re-reads tip, work plane, frame and link from the
 * controller. The read-only accessors return what the labels show at that moment.
 */
#include "sim/ui/SimWindow.h"

#include "services/StringRes.h"
#include "sim/ControllerSim.h"
#include "sim/MachineSetting.h"
#include "sim/SimHost.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvel::sim {

namespace {

// Looks the text up by resource id and falls back to the given UTF-8 text when the lookup yields
// an empty string, so every caption has some text.
QString Text(int32_t id, const char *fallback)
{
    QString text = QString::fromStdString(GetResString(id));
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QPushButton *TouchButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setMinimumSize(150, 56);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

SimWindow::SimWindow(SimHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setWindowTitle(Text(46001, "Virtual CMM"));
    auto *layout = new QVBoxLayout(this);

    auto *positionBox = new QGroupBox(Text(46031, "Position"), this);
    auto *positionLayout = new QVBoxLayout(positionBox);
    // The system fixed-pitch font keeps the right-aligned X, Y and Z values in the same columns.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(20);
    fixed.setBold(true);
    for (int axis = 0; axis < 3; ++axis) {
        m_axis[axis] = new QLabel(positionBox);
        m_axis[axis]->setFont(fixed);
        positionLayout->addWidget(m_axis[axis]);
    }
    m_status = new QLabel(positionBox);
    positionLayout->addWidget(m_status);
    // a machine behind the machine link: where, and whether the session is open
    m_link = new QLabel(positionBox);
    m_link->setWordWrap(true);
    QFont linkFont = m_link->font();
    linkFont.setBold(true);
    m_link->setFont(linkFont);
    positionLayout->addWidget(m_link);
    // Only a machine over the link gets a timer that calls UpdateStatus every second. Otherwise
    // the status line changes only through the host's signals.
    if (LinkOf(m_host.Controller().Machine()).overLink) {
        // the link may come and go while the machine stands still
        auto *linkTimer = new QTimer(this);
        linkTimer->setInterval(1000);
        connect(linkTimer, &QTimer::timeout, this, &SimWindow::UpdateStatus);
        linkTimer->start();
    }
    // the joystick: the operator moves the probe by hand, 10 mm a press
    auto *jog = new QHBoxLayout;
    static const char *const captions[] = {"X-", "X+", "Y-", "Y+", "Z-", "Z+"};
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(captions[i]), positionBox);
        button->setMinimumSize(64, 44);
        // Even indexes are the minus buttons, and index / 2 picks the axis. Index 3 (Y+) gives a
        // step of +10 and a delta of (0, 10, 0); index 4 (Z-) gives (0, 0, -10).
        double step = (i % 2 == 0 ? -kJogStep : kJogStep);
        Vec3 delta {i / 2 == 0 ? step : 0, i / 2 == 1 ? step : 0, i / 2 == 2 ? step : 0};
        connect(button, &QPushButton::clicked, this, [this, delta] { m_host.Jog(delta); });
        // Stored in caption order so JogButton(index) returns the matching button.
        m_jog[i] = button;
        jog->addWidget(button);
    }
    positionLayout->addLayout(jog);
    layout->addWidget(positionBox);

    m_taskBox = new QGroupBox(Text(46033, "Running task"), this);
    auto *taskLayout = new QVBoxLayout(m_taskBox);
    m_taskTitle = new QLabel(m_taskBox);
    QFont titleFont = m_taskTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_taskTitle->setFont(titleFont);
    m_taskPrompt = new QLabel(m_taskBox);
    m_taskPrompt->setWordWrap(true);
    taskLayout->addWidget(m_taskTitle);
    taskLayout->addWidget(m_taskPrompt);
    auto *taskButtons = new QHBoxLayout;
    m_complete = TouchButton(Text(46028, "Complete"), m_taskBox);
    m_cancel = TouchButton(Text(46029, "Cancel"), m_taskBox);
    taskButtons->addStretch();
    taskButtons->addWidget(m_complete);
    taskButtons->addWidget(m_cancel);
    taskLayout->addLayout(taskButtons);
    layout->addWidget(m_taskBox);

    m_promptBox = new QGroupBox(Text(46034, "Operator"), this);
    auto *promptLayout = new QHBoxLayout(m_promptBox);
    m_prompt = new QLabel(m_promptBox);
    m_prompt->setWordWrap(true);
    QFont promptFont = m_prompt->font();
    promptFont.setPointSizeF(promptFont.pointSizeF() * 1.3);
    m_prompt->setFont(promptFont);
    m_continue = TouchButton(Text(46030, "Continue"), m_promptBox);
    promptLayout->addWidget(m_prompt, 1);
    promptLayout->addWidget(m_continue);
    layout->addWidget(m_promptBox);

    auto *transcriptBox = new QGroupBox(Text(46032, "Controller commands"), this);
    auto *transcriptLayout = new QVBoxLayout(transcriptBox);
    m_transcript = new QListWidget(transcriptBox);
    // Both lists use the fixed-pitch font at its default size, so the columns of numbers line up.
    QFont small = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_transcript->setFont(small);
    transcriptLayout->addWidget(m_transcript);
    layout->addWidget(transcriptBox, 1);

    // the points the probe touched, newest last: where the part really is
    auto *touchBox = new QGroupBox(Text(46051, "Touched points"), this);
    auto *touchLayout = new QVBoxLayout(touchBox);
    m_touches = new QListWidget(touchBox);
    m_touches->setFont(small);
    touchLayout->addWidget(m_touches);
    layout->addWidget(touchBox, 1);

    // The buttons change nothing in the window themselves. The host decides and answers through
    // TaskChanged, PromptShown or PromptCleared, which the slots connected below turn into text
    // and enabled buttons.
    connect(m_complete, &QPushButton::clicked, this, [this] { m_host.CompleteTask(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_host.CancelTask(); });
    connect(m_continue, &QPushButton::clicked, this, [this] { m_host.ConfirmOperator(); });
    connect(&m_host, &SimHost::PositionChanged, this, &SimWindow::ShowPosition);
    connect(&m_host, &SimHost::TaskChanged, this, &SimWindow::ShowTask);
    connect(&m_host, &SimHost::PromptShown, this, &SimWindow::ShowPrompt);
    connect(&m_host, &SimHost::PromptCleared, this, &SimWindow::ClearPrompt);
    connect(&m_host, &SimHost::TranscriptLine, this, &SimWindow::AddTranscript);
    connect(&m_host, &SimHost::Touched, this, &SimWindow::AddTouch);
    connect(&m_host, &SimHost::ShowRequested, this, &SimWindow::BringUp);

    // Fills the labels once from the controller's current state, because the signals report only
    // later changes. ShowTask with running false shows the idle title and disables Complete and
    // Cancel.
    Vec3 p = m_host.Controller().Position();
    ShowPosition(p.x, p.y, p.z, m_host.Controller().Inches());
    ShowTask({}, {}, false);
    ClearPrompt();
    resize(560, 720);
}

void SimWindow::ShowPosition(double x, double y, double z, bool inches)
{
    static const char names[3] = {'X', 'Y', 'Z'};
    double values[3] = {x, y, z};
    // Inches show four decimals and millimetres three, each right-aligned in ten characters; 12.5
    // mm shows as "    12.500". Until the controller reports its zeros set, each axis shows SET
    // instead of a number.
    int decimals = inches ? 4 : 3;
    QString unit = inches ? QStringLiteral("in") : QStringLiteral("mm");
    bool set = m_host.Controller().ZerosSet();
    for (int axis = 0; axis < 3; ++axis) {
        QString value = set ? QStringLiteral("%1").arg(values[axis], 10, 'f', decimals)
                            : QStringLiteral("%1").arg(QStringLiteral("SET"), 10);
        m_axis[axis]->setText(
            QStringLiteral("%1 %2 %3").arg(QChar(names[axis])).arg(value).arg(unit));
    }
    // Refreshes the status line as well, so it follows every position update.
    UpdateStatus();
}

void SimWindow::UpdateStatus()
{
    ControllerSim &controller = m_host.Controller();
    static const char *const planes[] = {"XY", "YZ", "ZX"};
    // WorkPlane 2 maps to XY, 3 to YZ and 4 to ZX. Any other value falls back to XY, so the index
    // never goes outside the array.
    int plane = controller.WorkPlane() - 2;
    QString frame = QString::fromStdString(GetResStringFormat(46038, controller.ActiveFrame()));
    QString text = QStringLiteral("%1 %2   |   %3   |   %4")
                       .arg(Text(44376, "Tip: ").trimmed())
                       .arg(QString::fromStdString(controller.ActiveTip()))
                       .arg(QString::fromLatin1(planes[plane >= 0 && plane < 3 ? plane : 0]))
                       .arg(frame);
    m_status->setText(text);

    // The link label is visible only over the link. When online it shows the host text, plus a
    // second line when the class or version is known; when offline it shows a different text with
    // the host. Otherwise the text is empty and the label hidden.
    const MachineLink link = LinkOf(controller.Machine());
    m_link->setVisible(link.overLink);
    QString linkText;
    if (link.overLink && link.online) {
        linkText = QString::fromStdString(GetResStringFormat(46052, link.host));
        if (!link.machineClass.empty() || !link.version.empty())
            linkText += QLatin1Char('\n')
                + QString::fromStdString(
                            GetResStringFormat(46053, link.machineClass, link.version));
    } else if (link.overLink) {
        linkText = QString::fromStdString(GetResStringFormat(46054, link.host));
    }
    m_link->setText(linkText);
}

QString SimWindow::LinkText() const
{
    // Uses isHidden rather than isVisible, so the answer does not depend on whether the window
    // itself is shown.
    return m_link->isHidden() ? QString() : m_link->text();
}

void SimWindow::ShowTask(const QString &title, const QString &prompt, bool running)
{
    // Complete and Cancel are enabled only while a task runs and the host's TaskWaiting holds.
    // Otherwise either button stays disabled.
    bool waiting = m_host.TaskWaiting();
    if (!running) {
        m_taskTitle->setText(Text(46035, "No task running"));
        m_taskPrompt->clear();
    } else {
        // An empty title keeps the title already shown, so an update that carries only a new
        // prompt does not blank it.
        if (!title.isEmpty())
            m_taskTitle->setText(title);
        m_taskPrompt->setText(prompt);
    }
    m_complete->setEnabled(running && waiting);
    m_cancel->setEnabled(running && waiting);
    UpdateStatus();
}

void SimWindow::ShowPrompt(const QString &text, bool wait)
{
    // A wait with no text shows the stock waiting text. Only a wait enables Continue and brings
    // the window forward; a plain message just replaces the text.
    m_prompt->setText(text.isEmpty() && wait ? Text(46036, "Waiting for the operator") : text);
    m_continue->setEnabled(wait);
    if (wait)
        BringUp();
}

void SimWindow::ClearPrompt()
{
    m_continue->setEnabled(false);
    // Continue is always disabled, but the text stays while the host still waits for the operator,
    // so a clear does not wipe the message of a pending wait.
    if (!m_host.WaitingForOperator())
        m_prompt->setText(QString());
}

void SimWindow::AddTranscript(const QString &command)
{
    m_transcript->addItem(command);
    // Drops the oldest items until at most kTranscriptLines (500) remain. takeItem hands the item
    // over, so it must be deleted here.
    while (m_transcript->count() > kTranscriptLines)
        delete m_transcript->takeItem(0);
    m_transcript->scrollToBottom();
    // Refreshes the status line so it reflects the controller state after every command line.
    UpdateStatus();
}

void SimWindow::AddTouch(double x, double y, double z, bool inches)
{
    // Touched points get one decimal more than the position readout: five for inches, four for
    // millimetres. This list shares the 500-item cap with the transcript.
    const int decimals = inches ? 5 : 4;
    m_touches->addItem(QStringLiteral("X %1  Y %2  Z %3")
                           .arg(x, 10, 'f', decimals)
                           .arg(y, 10, 'f', decimals)
                           .arg(z, 10, 'f', decimals));
    while (m_touches->count() > kTranscriptLines)
        delete m_touches->takeItem(0);
    m_touches->scrollToBottom();
}

void SimWindow::BringUp()
{
    // Order matters: show makes a hidden window visible, raise stacks it on top and activateWindow
    // gives it focus; raise alone would not display a hidden window.
    show();
    raise();
    activateWindow();
}

QString SimWindow::PositionText() const
{
    // Joins the three axis lines with newlines, X first, exactly as shown, including SET before
    // the zeros are set.
    return m_axis[0]->text() + '\n' + m_axis[1]->text() + '\n' + m_axis[2]->text();
}

QString SimWindow::TaskTitle() const
{
    return m_taskTitle->text();
}

QString SimWindow::TaskPrompt() const
{
    return m_taskPrompt->text();
}

QString SimWindow::PromptText() const
{
    return m_prompt->text();
}

} // namespace korvel::sim
