/*
 * Builds a modal dialog in which the operator picks a folder on the root or a mounted volume,
 * types a file name and chooses one of three export formats. It then records the resulting path
 * for the caller. The drive box and the folder tree both lead to SetFolder, which rebuilds the
 * tree and is the only place m_folder changes. m_changingDrive is raised around every change the
 * code makes to the drive box, so those changes do not re-enter ChangeDrive. Prepare, or Invoke
 * which calls it, sets drive and folder before the dialog is shown. OkClicked then composes
 * ExportFile from m_folder, the typed name and m_exportType.
 */
#include "monitors/ui/FormExportCAD.h"

#include "automation/NumberedError.h"
#include "services/ErrorReport.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"
#include "services/ui/ScreenResWidgets.h"
#include "services/ui/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace korvel {

namespace {

constexpr int kGap = 120; // twips between controls
// Item data role that holds each tree row's absolute folder path, which FolderActivated reads
// back; it is placed above Qt::UserRole so it stays clear of Qt's own roles.
constexpr int kFolderPathRole = Qt::UserRole + 2;

// Looks up the resource string with the given id and converts the std::string to a QString.
QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

} // namespace

// Order matters: the controls must exist before the font and screen-resource settings are applied
// to them. Layout comes last because it measures size hints and font metrics that depend on those
// settings.
FormExportCAD::FormExportCAD(QWidget *parent)
    : QDialog(parent)
{
    BuildControls();
    SetFormFont(this);
    // Without a shared ScreenRes, the labels and commands keep the texts set in BuildControls, and
    // LayoutControls falls back to its built-in twip sizes.
    if (ScreenRes *screenRes = ScreenRes::Shared()) {
        SetAllLabels(*screenRes, this);
        SetAllCommands(*screenRes, this);
    }
    LayoutControls();
}

void FormExportCAD::BuildControls()
{
    setWindowTitle(Text(44324));
    m_prompt = new QLabel(Text(44325), this);
    m_prompt->setWordWrap(true);
    m_driveBox = new QComboBox(this);
    m_driveBox->setObjectName(QStringLiteral("drvDrive"));
    m_folderBox = new QTreeWidget(this);
    m_folderBox->setObjectName(QStringLiteral("dirFolder"));
    m_folderBox->setHeaderHidden(true);
    m_folderBox->setColumnCount(1);
    m_folderBox->setRootIsDecorated(false);
    m_folderBox->setIndentation(20);
    m_fileNameLabel = new QLabel(Text(44255), this);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("txtFileName"));
    m_fileNameLabel->setBuddy(m_fileName);
    m_formatFrame = new QGroupBox(Text(44367), this);
    // Captions in option order. Option i gets type i + 1, so m_options[kIges - 1], m_options[kDxf
    // - 1] and m_options[kSmd - 1] line up with the enum.
    const int32_t optionTexts[3] = {44368, 44369, 44370};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(Text(optionTexts[i]), m_formatFrame);
        const int16_t type = static_cast<int16_t>(i + 1);
        m_options[i]->setObjectName(QStringLiteral("optFormat%1").arg(type));
        // Each button records its own type only when it becomes checked, so the unchecking signal
        // of the previously checked button leaves m_exportType on the new choice.
        connect(m_options[i], &QRadioButton::toggled, this, [this, type](bool on) {
            if (on)
                m_exportType = type;
        });
    }
    // The array index is the type minus one; checking this button also runs its toggled handler.
    m_options[kSmd - 1]->setChecked(true);
    m_exportType = kSmd;
    m_ok = new QPushButton(Text(40004), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_cancel = new QPushButton(Text(40005), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    // The list is filled before the currentTextChanged connection exists, so filling it cannot
    // call ChangeDrive.
    FillDriveBox();
    // Only selections made by the user reach ChangeDrive; code that sets the box itself raises
    // m_changingDrive first.
    connect(m_driveBox, &QComboBox::currentTextChanged, this, [this](const QString &drive) {
        if (!m_changingDrive)
            ChangeDrive(drive);
    });
    // A tap opens a folder, as a finger cannot double-click reliably; Enter does the same.
    connect(m_folderBox, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { FolderActivated(item); });
    connect(m_folderBox, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { FolderActivated(item); });
    connect(m_fileName, &QLineEdit::textChanged, this, &FormExportCAD::FileNameChanged);
    connect(m_ok, &QPushButton::clicked, this, &FormExportCAD::OkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &FormExportCAD::CancelClicked);
    // Runs the handler once for the empty starting text, so OK starts disabled and Cancel takes
    // Enter.
    FileNameChanged(m_fileName->text());
}

void FormExportCAD::LayoutControls()
{
    // Sizes are designed in twips and converted to pixels for the dialog's screen. Controls are
    // stacked top to bottom with one gap between them, and top tracks the running y position.
    const double tpp = TwipsPerPixel(screen());
    auto px = [tpp](int twips) {
        return TwipsToPixels(twips, tpp);
    };
    const ScreenRes *screenRes = ScreenRes::Shared();
    // Fallback button sizes, in twips, for when no ScreenRes is shared.
    const int buttonWidth = screenRes ? px(screenRes->CmdButtonWidth()) : px(1215);
    const int buttonHeight = screenRes ? px(screenRes->CmdButtonHeight()) : px(495);
    m_ok->setFixedSize(buttonWidth, buttonHeight);
    m_cancel->setFixedSize(buttonWidth, buttonHeight);

    const int gap = px(kGap);
    // Rows and options a gloved finger can hit: two thirds of a command button at least.
    const int touchRow = screenRes ? px(screenRes->CmdButtonHeight() * 2 / 3) : px(375);
    // A row is the tallest of the line edit's natural height, 375 twips and the touch row. For
    // example, a command button 600 twips high gives a touch row of 400 twips, which beats 375.
    const int lineHeight = std::max({m_fileName->sizeHint().height(), px(375), touchRow});
    // Radio indicators grow with the font and are never below 16 pixels; the style sheet gives
    // width and height that same size.
    const int indicator = std::max(16, m_formatFrame->fontMetrics().height());
    m_formatFrame->setStyleSheet(
        QStringLiteral("QRadioButton::indicator { width: %1px; height: %1px; }").arg(indicator));
    // The content width fits four buttons and three gaps, or 5400 twips if that is wider. For
    // example, buttons of 81 px and gaps of 8 px need 348 px.
    const int width = std::max(4 * buttonWidth + 3 * gap, px(5400));
    int top = gap;
    // heightForWidth gives the wrapped prompt's height at this width, so a long prompt pushes
    // every row below it down.
    m_prompt->setGeometry(gap, top, width, m_prompt->heightForWidth(width));
    top += m_prompt->height() + gap;
    m_driveBox->setGeometry(gap, top, width, std::max(m_driveBox->sizeHint().height(), lineHeight));
    top += m_driveBox->height() + gap;
    // The folder tree is six row heights tall; its own rows get their height in SetFolder.
    m_folderBox->setGeometry(gap, top, width, 6 * lineHeight);
    top += m_folderBox->height() + gap;
    m_fileNameLabel->setGeometry(gap, top, width, m_fileNameLabel->sizeHint().height());
    top += m_fileNameLabel->height() + gap;
    m_fileName->setGeometry(gap, top, width, lineHeight);
    top += m_fileName->height() + gap;

    // The format frame on the left, the buttons at the bottom right of its row.
    const int frameWidth = width - 2 * buttonWidth - 2 * gap;
    // Options start below the group box title, taken as one font line. Each option is at least 300
    // twips and the touch row tall.
    int optionTop = m_formatFrame->fontMetrics().height() + gap / 2;
    for (QRadioButton *option : m_options) {
        const int optionHeight = std::max({option->sizeHint().height(), px(300), touchRow});
        option->setGeometry(gap, optionTop, frameWidth - 2 * gap, optionHeight);
        optionTop += optionHeight;
    }
    // The frame is at least one button tall, so the buttons aligned to its bottom edge never start
    // above its top.
    m_formatFrame->setGeometry(gap, top, frameWidth, std::max(optionTop + gap / 2, buttonHeight));
    // QRect::bottom() lies one pixel above the true bottom edge, hence the + 1.
    const int buttonTop = m_formatFrame->geometry().bottom() + 1 - buttonHeight;
    // Cancel is flush with the right edge of the content width, and OK sits one gap to its left.
    m_cancel->move(gap + width - buttonWidth, buttonTop);
    m_ok->move(m_cancel->x() - gap - buttonWidth, buttonTop);
    // The dialog cannot be resized: its width is the content width plus both margins, and its
    // height runs to the buttons plus one gap.
    setFixedSize(width + 2 * gap, buttonTop + buttonHeight + gap);
}

// "/" is always listed. Other volumes are added only when they are valid, ready, writable, an
// existing directory and not listed yet, and then the list is sorted.
void FormExportCAD::FillDriveBox()
{
    QStringList drives {QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly()
            && QFileInfo(volume.rootPath()).isDir() && !drives.contains(volume.rootPath()))
            drives << volume.rootPath();
    }
    std::sort(drives.begin(), drives.end());
    // Clearing and refilling changes the current text, so the guard keeps these changes from
    // calling ChangeDrive. setCurrentText reselects the previous drive if it is still listed.
    m_changingDrive = true;
    m_driveBox->clear();
    m_driveBox->addItems(drives);
    m_driveBox->setCurrentText(m_currentDrive);
    m_changingDrive = false;
}

QString FormExportCAD::DriveOf(const QString &folder, const QStringList &drives)
{
    // The mounted volume whose root is the longest beginning of the folder.
    QString best = QStringLiteral("/");
    for (const QString &drive : drives) {
        // The trailing slash stops a drive from matching a sibling that only shares its prefix.
        // With drives "/" and "/media/usb", "/media/usb/x" gives "/media/usb", but "/media/usb2/x"
        // gives "/".
        const QString prefix = drive.endsWith('/') ? drive : drive + '/';
        if ((folder == drive || folder.startsWith(prefix)) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

// An empty, missing or unreadable path is rejected before the tree is touched, so a failed call
// leaves m_folder and the tree as they were.
bool FormExportCAD::SetFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    // The stored folder is absolute and cleaned, so it has no trailing slash unless it is "/". The
    // path building below relies on this.
    m_folder = QDir::cleanPath(info.absoluteFilePath());

    // Like a folder tree opened down to the folder: its ancestors, the folder, its subfolders.
    m_folderBox->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const ScreenRes *screenRes = ScreenRes::Shared();
    // Tree rows use the same touch height as LayoutControls, or 28 pixels without ScreenRes. They
    // are never shorter than two text lines.
    const int touchRow = screenRes
        ? TwipsToPixels(screenRes->CmdButtonHeight() * 2 / 3, TwipsPerPixel(screen()))
        : 28;
    const int rowHeight = std::max({m_folderBox->fontMetrics().height() * 2, 28, touchRow});
    auto addItem = [&](QTreeWidgetItem *parent, const QString &caption, const QString &itemPath) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_folderBox);
        item->setIcon(0, folderIcon);
        item->setText(0, caption);
        item->setData(0, kFolderPathRole, itemPath);
        item->setSizeHint(0, QSize(0, rowHeight)); // rows a finger can hit
        return item;
    };
    // Builds one expanded chain from "/" down to the folder, then lists the folder's subfolders
    // under it. For /home/op this gives "/", then "home" with path "/home", then "op" with path
    // "/home/op".
    QString path = QStringLiteral("/");
    QTreeWidgetItem *current = addItem(nullptr, path, path);
    for (const QString &part : m_folder.split('/', Qt::SkipEmptyParts)) {
        // Avoids a double slash after the root.
        path = path == QStringLiteral("/") ? path + part : path + '/' + part;
        current->setExpanded(true);
        current = addItem(current, part, path);
    }
    // Lists subfolders only, without "." and "..", sorted by name ignoring case. A folder that
    // cannot be listed simply shows no children.
    const QStringList children = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    for (const QString &child : children)
        addItem(current, child, QDir(m_folder).filePath(child));
    current->setExpanded(true);
    // The opened folder becomes the current item and is scrolled into view, so a long ancestor
    // chain does not push it out of sight.
    m_folderBox->setCurrentItem(current);
    m_folderBox->scrollToItem(current);
    return true;
}

void FormExportCAD::FolderActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The tree is rebuilt after the click has been handled, not under the view's feet.
    const QString path = item->data(0, kFolderPathRole).toString();
    // The path is copied out first because the rebuild deletes the item. If the folder cannot be
    // opened, SetFolder returns false and the tree stays as it is.
    QMetaObject::invokeMethod(
        this, [this, path] { SetFolder(path); }, Qt::QueuedConnection);
}

// On success the drive becomes current. Otherwise a numbered error is reported, the box returns to
// "/" under the guard, and the tree reopens at the root.
void FormExportCAD::ChangeDrive(const QString &drive)
{
    if (SetFolder(drive)) {
        m_currentDrive = drive;
        return;
    }
    ShowErrorReport(
        NumberedError(68, "FormExportCAD", "Device unavailable: " + drive.toStdString()));
    m_currentDrive = QStringLiteral("/");
    m_changingDrive = true;
    // Adds "/" if it is missing, so that setCurrentText has an item to select.
    if (m_driveBox->findText(m_currentDrive) < 0)
        m_driveBox->addItem(m_currentDrive);
    m_driveBox->setCurrentText(m_currentDrive);
    m_changingDrive = false;
    SetFolder(m_currentDrive);
}

// Collects the listed drives and picks the one that contains the folder, selecting it without
// calling ChangeDrive. It then opens the folder, or that drive's root if the folder cannot be
// opened.
void FormExportCAD::Prepare(const QString &folder)
{
    QStringList drives;
    for (int i = 0; i < m_driveBox->count(); ++i)
        drives << m_driveBox->itemText(i);
    // Cleaning removes trailing slashes and "." or ".." segments, so DriveOf compares the same
    // form as the listed roots.
    m_currentDrive = DriveOf(QDir::cleanPath(folder), drives);
    m_changingDrive = true;
    m_driveBox->setCurrentText(m_currentDrive);
    m_changingDrive = false;
    if (!SetFolder(folder))
        SetFolder(m_currentDrive);
}

// Blocks in exec until the dialog closes, and always returns true. The outcome is read afterwards
// through ExportSelected, ExportFile and ExportType.
bool FormExportCAD::Invoke(const QString &folder)
{
    Prepare(folder);
    exec();
    return true;
}

// Focus is set on the next event loop pass, after the dialog's own show handling. With m_fileName
// as the timer context, the call is dropped if the line edit no longer exists.
void FormExportCAD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, m_fileName,
                       [this] { m_fileName->setFocus(Qt::ActiveWindowFocusReason); });
}

// A file name is required. With text, OK is enabled and takes Enter; without text, Cancel takes
// Enter.
void FormExportCAD::FileNameChanged(const QString &text)
{
    const bool hasName = !text.isEmpty();
    m_ok->setEnabled(hasName);
    m_ok->setDefault(hasName);
    m_cancel->setDefault(!hasName);
}

// Any type outside the enum gets ".txt".
QString FormExportCAD::Extension(int16_t type)
{
    switch (type) {
    case kIges:
        return QStringLiteral(".igs");
    case kDxf:
        return QStringLiteral(".dxf");
    case kSmd:
        return QStringLiteral(".smd");
    default:
        return QStringLiteral(".txt");
    }
}

// Joins folder and name with exactly one slash, and adds the type's extension only when the name
// has no dot. For example, "/x", "part" and kDxf give "/x/part.dxf", while "part.v2" is kept as
// typed.
QString FormExportCAD::ExportPath(const QString &folder, const QString &fileName, int16_t type)
{
    QString path = folder.endsWith('/') ? folder + fileName : folder + '/' + fileName;
    // Only the file name decides: a dot in a folder name is no extension.
    if (!fileName.contains('.'))
        path += Extension(type);
    return path;
}

// Repeats the empty-name check that FileNameChanged applies by disabling the button. The path is
// fixed from the folder that is shown when OK is pressed.
void FormExportCAD::OkClicked()
{
    if (m_fileName->text().isEmpty())
        return;
    m_exportSelected = true;
    m_exportFile = ExportPath(m_folder, m_fileName->text(), m_exportType);
    accept();
}

void FormExportCAD::CancelClicked()
{
    m_exportSelected = false;
    reject();
}

} // namespace korvel
