/*
 * A modal chooser between the repository and one of a list of drives. It returns "*" for the
 * repository, a drive's path, or "" when cancelled. The drives come from a DriveSource callable,
 * by default ListDrives of the repository root. FillDrives rebuilds the list widget and m_list
 * together, so row i always means m_list[i]. The two radio buttons switch between ChooseRepository
 * and ChooseDrives, which, together with DriveChanged, keep m_result and OK's enabled state in
 * step. OkClicked confirms that a chosen path is still a directory before accepting.
 */
#include "repository/FormSelectDrive.h"

#include "dialogs/DialogScreen.h"
#include "repository/RepositoryUi.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include <sys/stat.h>

namespace korvel {

// The drives are filled before the repository option is checked, so that m_list exists when the
// state handlers run. Layout runs last, because the list's width depends on the item texts.
FormSelectDrive::FormSelectDrive(std::string repositoryRoot, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_repositoryRoot(std::move(repositoryRoot))
{
    setModal(true);
    setWindowTitle(ResText(40101));
    m_frame = new QGroupBox(this);
    // Both options are children of m_frame, which makes them mutually exclusive.
    m_repository = new TouchRadioButton(ResText(40100), m_frame);
    m_drive = new TouchRadioButton(ResText(40099), m_frame);
    m_driveLabel = new QLabel(ResText(40098), this);
    m_drives = new QListWidget(this);
    m_ok = new QPushButton(ResText(40004), this);
    m_cancel = new QPushButton(ResText(40005), this);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);
    m_drives->setSelectionMode(QAbstractItemView::SingleSelection);
    m_source = [this] {
        return ListDrives(m_repositoryRoot);
    };

    // Only the option turned on acts; checking one option unchecks the other, which fires its own
    // toggled(false) and is ignored.
    connect(m_repository, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ChooseRepository();
    });
    connect(m_drive, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ChooseDrives();
    });
    // Row changes reach DriveChanged, which ignores them while the repository is chosen.
    connect(m_drives, &QListWidget::currentRowChanged, this, [this] { DriveChanged(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result.clear();
        done(QDialog::Rejected);
    });

    SetFormFont(this);
    FillDrives();
    m_repository->setChecked(true);
    ChooseRepository();
    Layout();
}

// After a new source is set, the list is rebuilt and the current choice reapplied, so that
// m_result refers to the new list. The dialog is laid out again because its size depends on the
// item count and texts.
void FormSelectDrive::SetDriveSource(DriveSource source)
{
    m_source = std::move(source);
    FillDrives();
    if (m_repository->isChecked())
        ChooseRepository();
    else
        ChooseDrives();
    Layout();
}

// Formats an item as "label  (path)". The repository and the home folder use fixed resource texts,
// while a volume uses its own name.
QString FormSelectDrive::DriveText(const Drive &drive) const
{
    switch (drive.kind) {
    case Drive::Kind::Repository:
        return ResText(40097) + QStringLiteral("  (") + DisplayPath(drive.path) + QLatin1Char(')');
    case Drive::Kind::Home:
        return ResText(40612) + QStringLiteral("  (") + DisplayPath(drive.path) + QLatin1Char(')');
    case Drive::Kind::Volume:
        break;
    }
    return DisplayPath(drive.name) + QStringLiteral("  (") + DisplayPath(drive.path)
        + QLatin1Char(')');
}

void FormSelectDrive::FillDrives()
{
    // Signals are blocked, so clearing the list and preselecting a row do not call DriveChanged
    // against a half-built m_list. Callers run ChooseRepository, ChooseDrives or DriveChanged
    // afterwards.
    const QSignalBlocker blocker(m_drives);
    m_drives->clear();
    // Without a source, the list is empty.
    m_list = m_source ? m_source() : std::vector<Drive>();
    for (const Drive &drive : m_list) {
        auto *item = new QListWidgetItem(DriveText(drive), m_drives);
        item->setIcon(style()->standardIcon(
            drive.kind == Drive::Kind::Volume ? QStyle::SP_DriveHDIcon : QStyle::SP_DirHomeIcon));
        item->setToolTip(DisplayPath(drive.path));
    }
    // The first drive is preselected, so switching to drives enables OK at once when any drive
    // exists.
    if (!m_list.empty())
        m_drives->setCurrentRow(0);
}

void FormSelectDrive::ChooseRepository()
{
    m_driveLabel->setEnabled(false);
    m_drives->setEnabled(false);
    // "*" is the result that stands for the repository.
    m_result.assign(1, '*');
    m_ok->setEnabled(true);
}

void FormSelectDrive::ChooseDrives()
{
    m_driveLabel->setEnabled(true);
    m_drives->setEnabled(true);
    DriveChanged();
}

void FormSelectDrive::DriveChanged()
{
    if (!m_drive->isChecked())
        return;
    const int row = m_drives->currentRow();
    // A row of -1 (empty list) or any other out-of-range row gives an empty result, which disables
    // OK.
    m_result = row >= 0 && row < static_cast<int>(m_list.size()) ? m_list[row].path : std::string();
    m_ok->setEnabled(!m_result.empty());
}

void FormSelectDrive::OkClicked()
{
    if (m_result.empty())
        return;
    // The repository result "*" is accepted without a check. A path that no longer exists or is
    // not a directory is reported; the list is then rebuilt and DriveChanged recomputes the
    // result, since FillDrives blocked its signals, and the dialog stays open.
    if (m_result != "*") {
        // A volume can be pulled out while the list is open.
        struct stat info
        {
        };
        if (stat(m_result.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            Dialogs().MessageBox(GetResStringFormat(40613, m_result), kOkOnly | kExclamation,
                                 GetResString(kTextNoticeTitle));
            FillDrives();
            DriveChanged();
            return;
        }
    }
    done(QDialog::Accepted);
}

// m_result is returned only on acceptance, so every other way out gives "".
std::string FormSelectDrive::SelectDrive()
{
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

void FormSelectDrive::Layout()
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    QFont commandFont = font();
    commandFont.setPointSize(screenRes.CmdButtonFontSize());
    for (QWidget *widget :
         std::initializer_list<QWidget *> {m_frame, m_repository, m_drive, m_driveLabel})
        widget->setFont(labelFont);
    m_ok->setFont(commandFont);
    m_cancel->setFont(commandFont);
    m_drives->setFont(commandFont);
    MakeFingerFriendly(m_drives);

    const int gap = DialogPixels(120);
    const int h = DialogPixels(screenRes.CmdButtonHeight());
    const int w = RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()), {m_ok, m_cancel});
    const int finger = FingerSize(labelFont);
    const QFontMetrics commandMetrics(commandFont);
    // The list is at least as wide as the two buttons with their gap, and at least 2/5 of the
    // screen. It widens to the longest item plus two finger widths and is capped at the screen
    // width minus four gaps; for example, a 1000 px screen gives at least 400 px.
    int listWidth = std::max(2 * w + gap, DialogScreen().widthPixels * 2 / 5);
    for (int row = 0; row < m_drives->count(); ++row)
        listWidth = std::max(listWidth,
                             commandMetrics.horizontalAdvance(m_drives->item(row)->text())
                                 + FingerSize(commandFont) * 2);
    listWidth = std::min(listWidth, DialogScreen().widthPixels - 4 * gap);
    const int optionHeight = finger;
    m_frame->setGeometry(gap, gap, listWidth, 2 * optionHeight + 2 * gap);
    // The options are children of the frame, so their coordinates are relative to it.
    m_repository->setGeometry(gap, gap / 2, listWidth - 2 * gap, optionHeight);
    m_drive->setGeometry(gap, gap / 2 + optionHeight + gap / 2, listWidth - 2 * gap, optionHeight);
    const int labelTop = m_frame->geometry().bottom() + 1 + gap;
    m_driveLabel->setGeometry(gap, labelTop, listWidth, QFontMetrics(labelFont).height() + 4);
    const int listTop = m_driveLabel->geometry().bottom() + 1 + gap / 2;
    // Every drive in sight without scrolling up to six; long paths are shortened in the middle.
    const int rows = std::clamp(m_drives->count(), 3, 6);
    const int listHeight = rows * FingerSize(commandFont) + 2 * m_drives->frameWidth() + 2;
    m_drives->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_drives->setTextElideMode(Qt::ElideMiddle);
    m_drives->setGeometry(gap, listTop, listWidth, listHeight);
    const int buttonTop = listTop + listHeight + gap;
    // Cancel sits at the list's right edge, with OK one gap to its left.
    m_cancel->setGeometry(gap + listWidth - w, buttonTop, w, h);
    m_ok->setGeometry(gap + listWidth - 2 * w - gap, buttonTop, w, h);
    setFixedSize(listWidth + 2 * gap, buttonTop + h + gap);
    CenterOnDialogScreen(this);
}

} // namespace korvel
