/*
 * Two modal list dialogs that pick something to start: FormCMMUtilities picks a utility from
 * configuration entries and FormRunApplications picks an application and reads its run command.
 * Both share LauncherDialog, which creates the list and the OK, Cancel and Help buttons, wires
 * Cancel and Help, and places them with Layout. Each subclass fills the list, connects OK and
 * calls Layout once its items are in, since the list width depends on them. The chosen text comes
 * back from the Select method after exec.
 */
#include "repository/FormLaunchers.h"

#include "automation/NumberedError.h"
#include "dialogs/DialogScreen.h"
#include "repository/RepositoryUi.h"
#include "services/CommonTexts.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace korvel {

namespace {

// Key under which each application's settings sit; the entry's own key is appended after a
// backslash.
constexpr const char *kApplicationsKey = "Korvel\\Applications";

} // namespace

LauncherDialog::LauncherDialog(int32_t captionId, int32_t helpId, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    setWindowTitle(ResText(captionId));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ok = new QPushButton(ResText(40004), this);
    m_cancel = new QPushButton(ResText(40005), this);
    m_help = new QPushButton(ResText(40008), this);
    // No button takes the default on focus, so Enter goes to OK rather than to the focused button.
    for (QPushButton *button : {m_ok, m_cancel, m_help})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Help opens the topic given by helpId; each dialog passes its own.
    connect(m_help, &QPushButton::clicked, this, [helpId] { ShowHelpContext(helpId); });
    SetFormFont(this);
}

void LauncherDialog::Layout(bool fromBottom)
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    QFont commandFont = font();
    commandFont.setPointSize(screenRes.CmdButtonFontSize());
    m_list->setFont(commandFont);
    MakeFingerFriendly(m_list);
    for (QPushButton *button : {m_ok, m_cancel, m_help})
        button->setFont(commandFont);
    const int w
        = RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()), {m_ok, m_cancel, m_help});
    const int h = DialogPixels(screenRes.CmdButtonHeight());
    const int margin = DialogPixels(120);
    const int finger = FingerSize(commandFont);
    const QFontMetrics metrics(commandFont);
    // The list is at least two fifths of the screen wide, grows to the widest item plus two finger
    // sizes, and stops at three quarters of the screen.
    int listWidth = DialogScreen().widthPixels * 2 / 5;
    for (int row = 0; row < m_list->count(); ++row)
        listWidth = std::max(listWidth,
                             metrics.horizontalAdvance(m_list->item(row)->text()) + 2 * finger);
    listWidth = std::min(listWidth, DialogScreen().widthPixels * 3 / 4);
    // Tall enough for the three stacked buttons with their gaps and for 5 to 8 finger-sized rows:
    // 3 items still get 5 rows, 20 items get 8 and scroll.
    const int listHeight
        = std::max(3 * h + 2 * DialogPixels(120), std::clamp(m_list->count(), 5, 8) * finger + 4);
    m_list->setGeometry(margin, margin, listWidth, listHeight);
    const int left = margin + listWidth + DialogPixels(140);
    if (fromBottom) {
        // Help on the list's bottom line, Cancel and OK above it, 90 twips apart.
        const int step = h + DialogPixels(90);
        const int helpTop = margin + listHeight - h;
        m_help->setGeometry(left, helpTop, w, h);
        m_cancel->setGeometry(left, helpTop - step, w, h);
        m_ok->setGeometry(left, helpTop - 2 * step, w, h);
        // The window's own frame and caption are not part of its client area here.
        setFixedSize(left + w + DialogPixels(240), margin + listHeight + margin);
    } else {
        const int step = h + DialogPixels(120);
        m_ok->setGeometry(left, margin, w, h);
        m_cancel->setGeometry(left, margin + step, w, h);
        m_help->setGeometry(left, margin + 2 * step, w, h);
        setFixedSize(left + w + margin, margin + listHeight + margin);
    }
    CenterOnDialogScreen(this);
}

FormCMMUtilities::FormCMMUtilities(const ConfigReader &read, QWidget *parent)
    : LauncherDialog(44001, 30032, parent)
{
    m_entries = ReadUtilityEntries(read);
    for (const UtilityEntry &entry : m_entries)
        m_list->addItem(QString::fromStdString(entry.listText));
    connect(m_ok, &QPushButton::clicked, this, [this] { Choose(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
    Layout(true);
}

void FormCMMUtilities::Choose()
{
    const int row = m_list->currentRow();
    // Refuses no current row, a current row that is not selected, and a row past the entries.
    if (row < 0 || !m_list->currentItem()->isSelected()
        || row >= static_cast<int>(m_entries.size())) {
        Dialogs().MessageBox(GetResString(44002), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        return;
    }
    m_result = UtilityResult(m_entries[row]);
    done(QDialog::Accepted);
}

std::string FormCMMUtilities::SelectUtility()
{
    // Cleared first so a dialog shown again returns nothing from an earlier choice.
    m_result.clear();
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

FormRunApplications::FormRunApplications(QWidget *parent)
    : LauncherDialog(44218, 30045, parent)
    , m_read(StoreReader())
{
    // A store that cannot be read is reported, and the dialog opens with the list as it stands.
    try {
        m_applications = ReadApplicationsFromStore();
    } catch (const NumberedError &error) {
        ShowErrorReport(error);
    }
    Fill();
}

FormRunApplications::FormRunApplications(ApplicationList list, ConfigReader read, QWidget *parent)
    : LauncherDialog(44218, 30045, parent)
    , m_applications(std::move(list))
    , m_read(std::move(read))
{
    Fill();
}

void FormRunApplications::Fill()
{
    for (const ApplicationEntry &entry : m_applications.entries)
        m_list->addItem(QString::fromStdString(entry.name));
    // OK stays off until an entry is clicked.
    m_ok->setEnabled(false);
    connect(m_list, &QListWidget::itemClicked, this, [this] { EntryClicked(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    Layout(false);
    // A duplicate application name is reported after the dialog is laid out, without stopping it.
    if (!m_applications.duplicateName.empty()) {
        ShowErrorReport(
            NumberedError::Vb(VbError::KeyAlreadyAssociated, "FormRunApplications.Form_Load"));
    }
}

void FormRunApplications::EntryClicked()
{
    QListWidgetItem *item = m_list->currentItem();
    // The entry is found by its displayed name; no match clears the result and disables OK.
    const auto entry
        = item ? FindApplication(m_applications, item->text().toStdString()) : std::nullopt;
    if (!entry) {
        m_result.clear();
        m_ok->setEnabled(false);
        return;
    }
    try {
        m_result = m_read(std::string(kApplicationsKey) + "\\" + entry->key, "RunCommand");
    } catch (const std::exception &) {
        // An unreadable command: OK stays enabled and does nothing.
        m_result.clear();
    }
    m_ok->setEnabled(true);
}

void FormRunApplications::OkClicked()
{
    if (m_result.empty())
        return;
    // A command starting with "@" skips this check.
    if (m_result.front() != '@') {
        // Started without a shell: a line that cannot be split into a program and its
        // arguments is refused here rather than started wrongly.
        const auto arguments = SplitCommandLine(m_result);
        // A line that cannot be split, or has no program, shows message 40620 with the command and
        // keeps the dialog open.
        if (!arguments || arguments->empty()) {
            Dialogs().MessageBox(GetResStringFormat(40620, m_result), kOkOnly | kExclamation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
    }
    done(QDialog::Accepted);
}

std::string FormRunApplications::SelectApplication()
{
    // The command read for the clicked entry, or "" when the dialog was cancelled.
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

} // namespace korvel
