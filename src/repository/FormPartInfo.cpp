/*
 * A modal four-page dialog that edits a part program's information settings and the serial number
 * of the next part. Build creates a tab bar and a stacked widget whose pages match the tabs by
 * index, plus OK, Cancel and Help; Layout then sets fonts and places everything by hand. Load
 * copies a PartInfoSettings read from the information file into the controls, Settings reads the
 * controls back, and OkClicked writes them. While the CSV choice is incomplete, OK stays disabled
 * and the CSV tab cannot be left. On a touch screen, tapping a text box opens the on-screen
 * keyboard.
 */
#include "repository/FormPartInfo.h"

#include "dialogs/DialogScreen.h"
#include "repository/RepositoryUi.h"
#include "services/CommonTexts.h"
#include "services/Help.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korvel {

namespace {

// Help context shown by the Help button, and so also by Escape, since reject clicks Help.
constexpr int32_t kHelpId = 30034;

// Prompts of the on-screen keyboard per text box.
constexpr int32_t kSerialPrompt = 44262;
constexpr int32_t kReportFolderPrompt = 44261;
constexpr int32_t kLogFolderPrompt = 44260;
constexpr int32_t kCsvFilePrompt = 44259;

// Reparents each option into a new titled group box and stacks the options vertically, so the
// options can be created without a parent. Radio buttons sharing a parent are auto-exclusive in
// Qt, so each frame forms its own independent choice.
QGroupBox *Frame(int32_t id, QWidget *parent, std::initializer_list<QWidget *> options)
{
    auto *frame = new QGroupBox(ResText(id), parent);
    auto *layout = new QVBoxLayout(frame);
    for (QWidget *option : options) {
        option->setParent(frame);
        layout->addWidget(option);
    }
    return frame;
}

} // namespace

// The title bar gets no close button, so the dialog closes only through its own buttons. Build
// must run before Layout, because Layout measures the size hints of the widgets Build creates.
FormPartInfo::FormPartInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    SetFormFont(this);
    Build();
    Layout();
}

void FormPartInfo::Build()
{
    // The tab bar and the stacked pages are separate widgets; TabChanged keeps them in step. Tab i
    // shows page i because the pages are added in the same order.
    m_tabs = new QTabBar(this);
    for (int32_t id : {44231, 44232, 44233, 44234})
        m_tabs->addTab(ResText(id));
    m_tabs->setExpanding(true);
    m_pages = new QStackedWidget(this);

    // General
    auto *general = new QWidget;
    m_name = new QLabel(general);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setWordWrap(true);
    m_serialLabel = new QLabel(ResText(44237), general);
    m_serial = new QLineEdit(general);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_name);
    generalLayout->addSpacing(12);
    generalLayout->addWidget(m_serialLabel);
    generalLayout->addWidget(m_serial);
    generalLayout->addStretch();

    // Report
    auto *report = new QWidget;
    // m_report[i] stands for report status i + 1: Load indexes with reportStatus - 1 and Settings
    // maps back.
    for (int i = 0; i < 3; ++i)
        m_report[i] = new TouchRadioButton(ResText(44240 + i));
    // Every frame is created with its page as parent, so the three report options exclude one
    // another but not the log or CSV options.
    m_reportFrame = Frame(44238, report, {m_report[0], m_report[1], m_report[2]});
    m_print = new TouchCheckBox(ResText(44395));
    m_printFrame = Frame(44394, report, {m_print});
    m_reportFolderLabel = new QLabel(ResText(44243), report);
    m_reportFolder = new QLineEdit(report);
    auto *reportLayout = new QVBoxLayout(report);
    reportLayout->addWidget(m_reportFrame);
    reportLayout->addWidget(m_printFrame);
    reportLayout->addWidget(m_reportFolderLabel);
    reportLayout->addWidget(m_reportFolder);
    reportLayout->addStretch();

    // Log
    auto *log = new QWidget;
    // Unlike the report options, m_log is indexed directly by log status 0 to 2.
    for (int i = 0; i < 3; ++i)
        m_log[i] = new TouchRadioButton(ResText(44245 + i));
    m_logFrame = Frame(44244, log, {m_log[0], m_log[1], m_log[2]});
    m_logFull = new TouchRadioButton(ResText(44249));
    m_logPartial = new TouchRadioButton(ResText(44250));
    m_logModeFrame = Frame(44248, log, {m_logFull, m_logPartial});
    m_logFolderLabel = new QLabel(ResText(44251), log);
    m_logFolder = new QLineEdit(log);
    auto *logLayout = new QVBoxLayout(log);
    logLayout->addWidget(m_logFrame);
    logLayout->addWidget(m_logModeFrame);
    logLayout->addWidget(m_logFolderLabel);
    logLayout->addWidget(m_logFolder);
    logLayout->addStretch();

    // CSV
    auto *csv = new QWidget;
    // m_csv[i] is CSV status i; only status 1 enables the file box (see UpdateCsvState).
    m_csv[0] = new TouchRadioButton(ResText(44253));
    m_csv[1] = new TouchRadioButton(ResText(44254));
    m_csvFrame = Frame(44252, csv, {m_csv[0], m_csv[1]});
    m_csvFileLabel = new QLabel(ResText(44255), csv);
    m_csvFile = new QLineEdit(csv);
    auto *csvLayout = new QVBoxLayout(csv);
    csvLayout->addWidget(m_csvFrame);
    csvLayout->addWidget(m_csvFileLabel);
    csvLayout->addWidget(m_csvFile);
    csvLayout->addStretch();

    for (QWidget *page : {general, report, log, csv})
        m_pages->addWidget(page);

    // The buttons are direct children without a layout; Layout sets their geometry.
    m_ok = new QPushButton(ResText(40004), this);
    m_cancel = new QPushButton(ResText(40005), this);
    m_help = new QPushButton(ResText(40008), this);
    // Auto-default is turned off so that Enter always means OK, whichever button has focus.
    for (QPushButton *button : {m_ok, m_cancel, m_help})
        button->setAutoDefault(false);
    m_ok->setDefault(true);

    // Tab changes go through TabChanged, which may refuse to leave the CSV page.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    // Both CSV options and every edit of the file name re-evaluate whether OK may be pressed.
    for (QRadioButton *option : m_csv)
        connect(option, &QRadioButton::toggled, this, [this] { UpdateCsvState(); });
    connect(m_csvFile, &QLineEdit::textChanged, this, [this] { UpdateCsvState(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    // Cancel calls done directly, because reject() is redirected to Help.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpId); });
    // Mouse releases on these four boxes are caught in eventFilter to open the on-screen keyboard.
    for (QLineEdit *box : {m_serial, m_reportFolder, m_logFolder, m_csvFile})
        box->installEventFilter(this);
}

void FormPartInfo::Layout()
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    // findChildren is recursive, so every widget on every page gets the label font. Bold is
    // reapplied only to the name label, because this loop overwrites the bold font set in Build.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QFont font = labelFont;
        font.setBold(widget == m_name);
        widget->setFont(font);
    }
    QFont commandFont = labelFont;
    commandFont.setPointSize(screenRes.CmdButtonFontSize());
    // The buttons then switch to the command font size, overriding the label font set just above.
    for (QPushButton *button : {m_ok, m_cancel, m_help})
        button->setFont(commandFont);
    // Radio buttons, check boxes and text boxes get at least a finger's height, so they can be hit
    // by touch.
    const int finger = FingerSize(labelFont);
    for (QWidget *widget : widgets) {
        if (qobject_cast<QRadioButton *>(widget) || qobject_cast<QCheckBox *>(widget)
            || qobject_cast<QLineEdit *>(widget))
            widget->setMinimumHeight(finger);
    }
    // Indicators are half a finger, but never below 16 px; for example, a finger of 40 px gives 20
    // px, and one of 24 px gives 16 px.
    const int indicator = std::max(16, finger / 2);
    setStyleSheet(QStringLiteral("QRadioButton::indicator, QCheckBox::indicator"
                                 " { width: %1px; height: %1px; }"
                                 " QTabBar::tab { min-height: %2px; }")
                      .arg(indicator)
                      .arg(finger));

    const int w
        = RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()), {m_ok, m_cancel, m_help});
    const int h = DialogPixels(screenRes.CmdButtonHeight());
    const int margin = DialogPixels(120);
    const int gap = DialogPixels(120);
    // The width is the largest of a fixed minimum, the three buttons with two gaps, and the tab
    // bar or page hint, each plus both margins, and is then capped at the screen width. For
    // example, w = 100 and gap = margin = 8 give 300 + 16 + 16 = 332 px for the buttons.
    int width = std::max({DialogPixels(6615), 3 * w + 2 * gap + 2 * margin,
                          m_tabs->sizeHint().width() + 2 * margin,
                          m_pages->sizeHint().width() + 2 * margin});
    width = std::min(width, DialogScreen().widthPixels);
    const int innerWidth = width - 2 * margin;
    m_tabs->setGeometry(margin, margin, innerWidth, m_tabs->sizeHint().height());
    const int pageTop = m_tabs->geometry().bottom() + 1;
    int pageHeight = 0;
    // The pages area takes the tallest page's height, so switching tabs never changes the dialog's
    // size.
    for (int i = 0; i < m_pages->count(); ++i)
        pageHeight = std::max(pageHeight, m_pages->widget(i)->sizeHint().height());
    m_pages->setGeometry(margin, pageTop, innerWidth, pageHeight);
    const int buttonTop = pageTop + pageHeight + gap;
    const int right = margin + innerWidth;
    // The buttons are right-aligned: Help at the right edge, Cancel left of it, and OK leftmost,
    // one gap apart.
    m_help->setGeometry(right - w, buttonTop, w, h);
    m_cancel->setGeometry(right - 2 * w - gap, buttonTop, w, h);
    m_ok->setGeometry(right - 3 * w - 2 * gap, buttonTop, w, h);
    setFixedSize(width, buttonTop + h + margin);
    CenterOnDialogScreen(this);
}

QWidget *FormPartInfo::Page(int index) const
{
    return m_pages->widget(index);
}

// Any std::exception thrown while loading reaches Display, which then returns false without
// showing the dialog.
void FormPartInfo::Load(const std::string &folder, const std::string &informationFile)
{
    m_folder = folder;
    m_file = informationFile;
    const PartInfoSettings settings = PartInfoSettings::Read(informationFile);
    setWindowTitle(ResText(44230, settings.name));
    m_name->setText(QString::fromStdString(settings.name));
    m_serial->clear();
    // The report status is 1-based, while the log and CSV statuses index their arrays from 0.
    m_report[settings.reportStatus - 1]->setChecked(true);
    m_print->setChecked(settings.printMode == 1);
    m_reportFolder->setText(QString::fromStdString(settings.reportFile));
    m_log[settings.logStatus]->setChecked(true);
    (settings.logMode ? m_logFull : m_logPartial)->setChecked(true);
    m_logFolder->setText(QString::fromStdString(settings.logFile));
    m_csv[settings.csvStatus]->setChecked(true);
    m_csvFile->setText(QString::fromStdString(settings.csvFile));
    {
        // Signals are blocked here because TabChanged would otherwise check the previous program's
        // CSV state and could refuse the switch. The current tab and page are therefore set
        // directly below.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    m_currentTab = 0;
    m_pages->setCurrentIndex(0);
    // Sets the file box and OK for the CSV values just loaded.
    UpdateCsvState();
}

// Reverses the mapping used in Load. When no option of a group is checked, the defaults are report
// 1, log 2 and CSV 0; for example, with only m_report[2] checked, reportStatus becomes 3.
PartInfoSettings FormPartInfo::Settings() const
{
    PartInfoSettings settings;
    settings.name = m_name->text().toStdString();
    settings.serialNumber = m_serial->text().toStdString();
    settings.reportStatus = m_report[1]->isChecked() ? 2 : m_report[2]->isChecked() ? 3 : 1;
    settings.printMode = m_print->isChecked() ? 1 : 0;
    settings.reportFile = m_reportFolder->text().toStdString();
    settings.logStatus = m_log[0]->isChecked() ? 0 : m_log[1]->isChecked() ? 1 : 2;
    settings.logMode = m_logFull->isChecked();
    settings.logFile = m_logFolder->text().toStdString();
    settings.csvStatus = m_csv[1]->isChecked() ? 1 : 0;
    settings.csvFile = m_csvFile->text().toStdString();
    return settings;
}

// OK's enabled state follows CsvComplete for the chosen CSV status and the current file text. The
// file box is enabled only for status 1.
void FormPartInfo::UpdateCsvState()
{
    const bool normal = m_csv[1]->isChecked();
    EnableTextBox(m_csvFile, normal);
    m_ok->setEnabled(CsvComplete(normal ? 1 : 0, m_csvFile->text().toStdString()));
}

void FormPartInfo::TabChanged(int index)
{
    // Only leaving page 3, the CSV page, is checked. When that page is incomplete, the tab bar is
    // put back with signals blocked, so this handler does not run again. m_pages was never
    // switched, so it still shows the CSV page.
    if (m_currentTab == 3 && index != 3
        && !CsvComplete(m_csv[1]->isChecked() ? 1 : 0, m_csvFile->text().toStdString())) {
        {
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setCurrentIndex(3);
        }
        Dialogs().MessageBox(GetResString(44257), kOkOnly, GetResString(44258));
        return;
    }
    m_currentTab = index;
    m_pages->setCurrentIndex(index);
}

bool FormPartInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        // A watched object that is not one of the four boxes yields prompt 0, so box is
        // dereferenced only when it matched.
        const int32_t prompt = box == m_serial ? kSerialPrompt
            : box == m_reportFolder            ? kReportFolderPrompt
            : box == m_logFolder               ? kLogFolderPrompt
            : box == m_csvFile                 ? kCsvFilePrompt
                                               : 0;
        // Disabled boxes (the CSV file box without status 1) and non-touch setups keep normal
        // mouse handling. Otherwise the keyboard's text replaces the box's text and the release is
        // consumed.
        if (prompt != 0 && box->isEnabled() && TouchScreenConfigured()) {
            const std::string text = Dialogs().Keyboard(
                GetResString(prompt), box->text().toStdString(), -1, ConfiguredLanguage());
            box->setText(QString::fromStdString(text));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// CsvComplete is checked again here, so a click arriving while OK's state is stale still cannot
// accept an incomplete CSV setting.
void FormPartInfo::OkClicked()
{
    const PartInfoSettings settings = Settings();
    if (!CsvComplete(settings.csvStatus, settings.csvFile))
        return;
    std::string error;
    if (!settings.Write(m_file, &error)) {
        // A program on read-only storage must still run: the operator is told once that the
        // settings were not kept, and OK goes ahead.
        Dialogs().MessageBox(GetResStringFormat(40622, m_file, error), kOkOnly | kExclamation,
                             GetResString(kTextNoticeTitle));
    }
    done(QDialog::Accepted);
}

// Since Escape no longer closes the dialog, only OK and Cancel end it, both through done().
void FormPartInfo::reject()
{
    // Help is the dialog's cancel button: Escape opens the help.
    m_help->click();
}

// Returns true whenever the dialog was accepted, which includes the case where writing failed and
// the operator was told so.
bool FormPartInfo::Display(const std::string &folder, const std::string &informationFile)
{
    try {
        Load(folder, informationFile);
        return exec() == QDialog::Accepted;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace korvel
