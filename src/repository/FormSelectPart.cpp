/*
 * A modal dialog for choosing a part program by name. It has a name box, the programs of the
 * current folder in the list on the left, and a folder tree on the right. ShowFolder scans the
 * chosen folder synchronously through FolderScanner; TreeScanSink hangs found subfolders into the
 * tree via m_nodes, a map from raw path bytes to tree items. The sink pumps events every 30 ms so
 * that Cancel works, and it collects attribute errors that are shown once afterwards. The first
 * scan runs on the repository root just after the first show, and Select Drive swaps the root.
 * m_scanning guards the handlers that pumped events can reach mid-scan.
 */
#include "repository/FormSelectPart.h"

#include "dialogs/DialogScreen.h"
#include "repository/FormSelectDrive.h"
#include "repository/RepositoryUi.h"
#include "services/CommonTexts.h"
#include "services/Help.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/stat.h>

namespace korvel {

namespace {

// Paths are stored as raw bytes rather than QString, so PathOf returns exactly the std::string
// given to Key.
constexpr int kPathRole = Qt::UserRole;
constexpr int kMarksRole = Qt::UserRole + 1;
// How often a scan lets the window work: often enough for Cancel and repainting, rarely
// enough to cost nothing.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

// Also used as the key of m_nodes, so lookups match byte for byte.
QByteArray Key(const std::string &path)
{
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

// For example, "/a/" and "b" give "/a/b", "/a" and "b" give "/a/b", and "" and "b" give "/b".
std::string JoinPath(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// Puts what a scan finds into the tree and lets the window work between folders.
class TreeScanSink : public ScanSink
{
public:
    // The pump timer starts at construction, so the first event pump happens at least 30 ms into
    // the scan.
    explicit TreeScanSink(FormSelectPart &form)
        : m_form(form)
        , m_lastPump(std::chrono::steady_clock::now())
    {
    }

    // A path already in the tree is skipped, and a folder whose parent was never added is dropped.
    // The tree therefore only grows below the folder being scanned.
    void AddFolder(const std::string &parentPath, const FolderNode &node) override
    {
        if (m_form.m_nodes.contains(Key(node.path)))
            return;
        QTreeWidgetItem *parent = m_form.m_nodes.value(Key(parentPath));
        if (parent)
            m_form.AddNode(parent, node);
    }

    // The count and the event loop are refreshed at most once per interval. Returning false stops
    // the scan once CancelClicked has set m_cancelRequested. Handlers reached from processEvents
    // run while ShowFolder is still on the stack.
    bool Pump(size_t foldersScanned) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPump >= kPumpInterval) {
            m_lastPump = now;
            m_form.ShowScanned(foldersScanned);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return !m_form.m_cancelRequested;
    }

    // Only recorded here; ShowAttributeErrors reports them after the scan.
    void AttributeError(const std::string &path, int error) override
    {
        m_form.m_attributeErrors.push_back({path, error});
    }

private:
    FormSelectPart &m_form;
    std::chrono::steady_clock::time_point m_lastPump;
};

// OK waits for a valid name and New Folder waits for a scanned folder. The tree stays empty until
// the first show triggers FirstActivation.
FormSelectPart::FormSelectPart(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    setWindowTitle(ResText(40102));
    m_nameLabel = new QLabel(ResText(40601), this);
    m_name = new QLineEdit(this);
    m_list = new QListWidget(this);
    m_tree = new QTreeWidget(this);
    m_scannedLabel = new QLabel(this);
    m_ok = new QPushButton(ResText(40004), this);
    m_cancel = new QPushButton(ResText(40005), this);
    m_newFolder = new QPushButton(ResText(40600), this);
    m_selectDrive = new QPushButton(ResText(40101), this);
    m_help = new QPushButton(ResText(40008), this);
    for (QPushButton *button : {m_ok, m_cancel, m_newFolder, m_selectDrive, m_help})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_newFolder->setEnabled(false);

    // Names for assistive tools: the box, the programs of the folder, the folders.
    m_name->setAccessibleName(ResText(40106));
    m_nameLabel->setBuddy(m_name);
    m_list->setAccessibleName(ResText(40096));
    m_tree->setAccessibleName(ResText(40097));
    m_tree->setHeaderLabel(ResText(40097));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_scannedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { NodeClicked(node); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ListClicked(item); });
    // A program chosen without a tap (the keyboard, assistive tools) fills the name too.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Only a single selected item fills the name; clearing the list selects nothing and leaves
        // the name alone.
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        if (selected.size() == 1)
            ListClicked(selected.front());
    });
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { NameChanged(text); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    connect(m_newFolder, &QPushButton::clicked, this, [this] { NewFolderClicked(); });
    connect(m_selectDrive, &QPushButton::clicked, this, [this] { SelectDriveClicked(); });
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpContext(m_helpId); });
    // Clicks on the name box open the on-screen keyboard (see eventFilter).
    m_name->installEventFilter(this);

    SetFormFont(this);
    Layout();
}

FormSelectPart::~FormSelectPart() = default;

void FormSelectPart::SetTitle(const std::string &title)
{
    setWindowTitle(QString::fromStdString(title));
}

// In must-exist mode the name comes only from the program list, because the box is read-only and
// disabled. New Folder is hidden, and the dialog is laid out again to close the gap in the button
// row.
void FormSelectPart::SetMustExist(bool value)
{
    m_mustExist = value;
    m_name->setReadOnly(value);
    m_name->setEnabled(!value);
    m_newFolder->setVisible(!value);
    Layout();
}

void FormSelectPart::SetRepositoryOnly(bool value)
{
    m_repositoryOnly = value;
    m_selectDrive->setVisible(!value);
    Layout();
}

// The same ProgramTest is handed to FolderScanner in ShowFolder, so the validator also governs the
// scan.
void FormSelectPart::SetNameValidator(ProgramTest::NameValidator validator)
{
    m_test.validator = std::move(validator);
}

void FormSelectPart::Layout()
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    QFont commandFont = font();
    commandFont.setPointSize(screenRes.CmdButtonFontSize());
    for (QWidget *widget :
         {static_cast<QWidget *>(m_nameLabel), static_cast<QWidget *>(m_scannedLabel)})
        widget->setFont(labelFont);
    for (QWidget *widget : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_list),
                            static_cast<QWidget *>(m_tree)})
        widget->setFont(commandFont);
    MakeFingerFriendly(m_list);
    MakeFingerFriendly(m_tree);

    const int gap = DialogPixels(90);
    const int h = DialogPixels(screenRes.CmdButtonHeight());
    std::vector<QPushButton *> row;
    // Hidden buttons are left out. The rest are placed from the right in this order, so Help is
    // rightmost and OK leftmost.
    for (QPushButton *button : {m_help, m_cancel, m_selectDrive, m_newFolder, m_ok}) {
        button->setFont(commandFont);
        if (!button->isHidden())
            row.push_back(button);
    }
    int w = RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()),
                           {m_ok, m_cancel, m_newFolder, m_selectDrive, m_help});
    const int available = DialogScreen().widthPixels - 2 * gap;
    // When the row is wider than the screen allows, the buttons take the label font and w shrinks
    // to fit. For example, available = 1000 with 5 buttons and gap = 10 gives w at most 1010 / 5 -
    // 10 = 192.
    if (static_cast<int>(row.size()) * (w + gap) - gap > available) {
        // A translation too long for the row at the button font takes the label font.
        for (QPushButton *button : row)
            button->setFont(labelFont);
        w = std::min(RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()),
                                    {m_ok, m_cancel, m_newFolder, m_selectDrive, m_help}),
                     (available + gap) / static_cast<int>(row.size()) - gap);
    }
    const int rowWidth = static_cast<int>(row.size()) * (w + gap) - gap;
    // The list and the tree are square; they grow beyond 3w + 180 twips where the buttons need
    // the room, and to a third of the screen so that long folder names stay readable.
    const int side = std::max({DialogPixels(3 * screenRes.CmdButtonWidth() + 180),
                               (rowWidth - gap + 1) / 2, DialogScreen().widthPixels / 3});

    const QFontMetrics labelMetrics(labelFont);
    m_nameLabel->setGeometry(gap, gap, side, labelMetrics.height() + 4);
    const int boxTop = m_nameLabel->geometry().bottom() + 1 + gap;
    const int boxHeight = std::max(QFontMetrics(commandFont).height() + 12, h * 3 / 4);
    m_name->setGeometry(gap, boxTop, side, boxHeight);
    const int listTop = boxTop + boxHeight + gap;
    m_list->setGeometry(gap, listTop, side, side);
    const int treeLeft = gap + side + gap;
    m_tree->setGeometry(treeLeft, listTop, side, side);
    // The scan counter shares the name box's row and sits above the tree.
    m_scannedLabel->setGeometry(treeLeft, boxTop, side, boxHeight);

    const int buttonTop = listTop + side + gap;
    int right = treeLeft + side;
    for (QPushButton *button : row) {
        button->setGeometry(right - w, buttonTop, w, h);
        right -= w + gap;
    }
    setFixedSize(treeLeft + side + gap, buttonTop + h + gap);
    CenterOnDialogScreen(this);
}

// Returns the empty name after Cancel, Escape or a cancelled scan, since each of these clears
// m_chosenName.
std::string FormSelectPart::SelectPart()
{
    exec();
    return m_chosenName;
}

void FormSelectPart::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first scan is deferred by a zero timer so that the window is shown before the scan
    // blocks.
    if (m_firstActivation)
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void FormSelectPart::FirstActivation()
{
    // Guards against a second queued call, which could come from another show before the first one
    // ran.
    if (!m_firstActivation)
        return;
    m_repositoryRoot = ConfiguredRepositoryRoot();
    SetRoot(m_repositoryRoot, ResText(40097));
    m_treeIsRepository = true;
    m_firstActivation = false;
}

// The map is cleared together with the tree, because clearing the tree deletes the items it points
// to. The root is registered so that AddFolder can hang subfolders below it, and it is scanned at
// once.
void FormSelectPart::SetRoot(const std::string &path, const QString &text)
{
    m_tree->clear();
    m_nodes.clear();
    m_treeRoot = path;
    auto *root = new QTreeWidgetItem(m_tree);
    root->setText(0, text);
    root->setToolTip(0, DisplayPath(path));
    root->setData(0, kPathRole, Key(path));
    root->setData(0, kMarksRole, 0u);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    m_nodes.insert(Key(path), root);
    m_tree->setCurrentItem(root);
    ShowFolder(root);
}

QTreeWidgetItem *FormSelectPart::AddNode(QTreeWidgetItem *parent, const FolderNode &folder)
{
    auto *node = new QTreeWidgetItem(parent);
    QString text = DisplayPath(folder.name);
    // Unreadable takes precedence over outside for the label suffix, and both are greyed and
    // italic, like repeated folders.
    if (folder.marks & kFolderUnreadable)
        text += QLatin1Char(' ') + ResText(40604);
    else if (folder.marks & kFolderOutside)
        text += QLatin1Char(' ') + ResText(40605);
    node->setText(0, text);
    node->setToolTip(0, DisplayPath(folder.path));
    node->setData(0, kPathRole, Key(folder.path));
    node->setData(0, kMarksRole, folder.marks);
    node->setIcon(0,
                  style()->standardIcon((folder.marks & kFolderLink) ? QStyle::SP_DirLinkIcon
                                                                     : QStyle::SP_DirIcon));
    if (folder.marks & (kFolderUnreadable | kFolderOutside | kFolderRepeated)) {
        node->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        QFont italic = m_tree->font();
        italic.setItalic(true);
        node->setFont(0, italic);
    }
    m_nodes.insert(Key(folder.path), node);
    return node;
}

QTreeWidgetItem *FormSelectPart::NodeOf(const std::string &path) const
{
    return m_nodes.value(Key(path));
}

std::string FormSelectPart::PathOf(const QTreeWidgetItem *node)
{
    // A null node gives "" and MarksOf gives 0, so these work on an empty selection.
    const QByteArray path = node ? node->data(0, kPathRole).toByteArray() : QByteArray();
    return std::string(path.constData(), static_cast<size_t>(path.size()));
}

uint32_t FormSelectPart::MarksOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kMarksRole).toUInt() : 0;
}

void FormSelectPart::ShowScanned(size_t count)
{
    m_foldersScanned = count;
    m_scannedLabel->setText(ResText(40602, std::to_string(count)));
}

void FormSelectPart::ShowFolder(QTreeWidgetItem *node)
{
    const std::string folder = PathOf(node);
    m_scanning = true;
    m_attributeErrors.clear();
    m_tree->setCursor(Qt::WaitCursor);
    node->setExpanded(true);
    {
        // Signals are blocked, so NameChanged does not run for this programmatic clear.
        const QSignalBlocker blocker(m_name);
        m_name->clear();
    }
    m_chosenName.clear();
    m_list->clear();
    m_newFolder->setEnabled(false);
    m_ok->setEnabled(false);
    // Select Drive is disabled during the scan so that the root cannot change under the running
    // scanner.
    if (!m_repositoryOnly)
        m_selectDrive->setEnabled(false);
    ShowScanned(0);

    TreeScanSink sink(*this);
    // In repository-only mode the scanner is given the repository root; otherwise it gets an empty
    // string.
    const FolderScanner scanner(m_test, m_repositoryOnly ? m_repositoryRoot : std::string());
    const ScanResult result = scanner.Scan(folder, sink);
    ShowScanned(result.foldersScanned);
    // A cancelled scan closes the whole dialog as rejected, not just the folder view.
    if (result.cancelled) {
        m_scanning = false;
        m_chosenName.clear();
        done(QDialog::Rejected);
        return;
    }
    for (const ListedProgram &program : result.programs) {
        auto *item = new QListWidgetItem(m_list);
        item->setText(QString::fromStdString(program.name));
        item->setData(kPathRole, Key(program.path));
        item->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    }
    // m_folder changes only after a completed scan; OkClicked's existence check is relative to it.
    m_folder = folder;
    m_tree->unsetCursor();
    m_tree->setFocus(Qt::OtherFocusReason);
    m_scanning = false;
    if (!m_repositoryOnly)
        m_selectDrive->setEnabled(true);
    UpdateNewFolder();
    // Reported after the cursor and buttons are restored, so the message box does not appear over
    // a busy dialog.
    if (result.rootUnreadable) {
        Dialogs().MessageBox(GetResStringFormat(40606, folder) + "\n"
                                 + std::strerror(result.rootError),
                             kOkOnly | kExclamation, GetResString(kTextNoticeTitle));
    }
    ShowAttributeErrors();
}

void FormSelectPart::ShowAttributeErrors()
{
    if (m_attributeErrors.empty())
        return;
    const AttributeFailure &first = m_attributeErrors.front();
    // One box for the whole scan: a folder of a thousand unreadable entries must not ask a
    // thousand times.
    std::string text = "Error " + std::to_string(first.error) + " " + std::strerror(first.error)
        + ": GetAttrib(" + first.path + ")";
    // For example, five failures show the first in full plus a line for the other 4. The list is
    // emptied before the box appears.
    if (m_attributeErrors.size() > 1)
        text += "\n" + GetResStringFormat(40611, std::to_string(m_attributeErrors.size() - 1));
    m_attributeErrors.clear();
    Dialogs().MessageBox(text, kOkOnly, "");
}

void FormSelectPart::UpdateNewFolder()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    // A folder marked unreadable or outside cannot take a new folder, and neither can any folder
    // while a scan runs or in must-exist mode.
    const bool usable = node && !(MarksOf(node) & (kFolderUnreadable | kFolderOutside));
    m_newFolder->setEnabled(!m_mustExist && usable && !m_scanning);
}

bool FormSelectPart::IsValidName(const std::string &name) const
{
    return m_test.IsValidName(name);
}

void FormSelectPart::NameChanged(const QString &text)
{
    const std::string name = text.toStdString();
    if (IsValidName(name)) {
        m_chosenName = name;
        m_ok->setEnabled(true);
        return;
    }
    m_chosenName.clear();
    m_ok->setEnabled(false);
    // A first character that fails the test is erased at once; longer invalid text stays for
    // editing with OK disabled.
    if (text.size() == 1)
        m_name->clear();
}

bool FormSelectPart::eventFilter(QObject *watched, QEvent *event)
{
    // A double click always opens the keyboard, a single release only on a touch screen. In
    // must-exist mode the box is left to normal handling.
    if (watched == m_name && !m_mustExist) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            OpenKeyboardOnName();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && TouchScreenConfigured()) {
            OpenKeyboardOnName();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormSelectPart::OpenKeyboardOnName()
{
    const std::string text = Dialogs().Keyboard(GetResString(40106), m_name->text().toStdString(),
                                                -1, ConfiguredLanguage());
    // setText runs NameChanged, which already sets m_chosenName and OK for the new text.
    m_name->setText(QString::fromStdString(text));
    if (!m_name->text().isEmpty() && IsValidName(text))
        m_ok->setEnabled(true);
}

void FormSelectPart::NodeClicked(QTreeWidgetItem *node)
{
    // Clicks that arrive through the scan's event pumping are ignored. Folders outside the tree
    // are explained, not scanned.
    if (m_scanning || !node)
        return;
    const uint32_t marks = MarksOf(node);
    if (marks & kFolderOutside) {
        Dialogs().MessageBox(GetResStringFormat(40607, PathOf(node)), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        return;
    }
    ShowFolder(node);
}

void FormSelectPart::ListClicked(QListWidgetItem *item)
{
    if (item)
        m_name->setText(item->text());
}

void FormSelectPart::OkClicked()
{
    if (m_scanning)
        return;
    // The name is read and tested again here, because OK could be enabled by an earlier text. In
    // must-exist mode, for example, m_folder "/r/parts" and name "P1" require the regular file
    // "/r/parts/P1/partinfo.ini".
    m_chosenName = m_name->text().toStdString();
    if (!IsValidName(m_chosenName))
        return;
    if (m_mustExist) {
        struct stat info
        {
        };
        const std::string file = JoinPath(JoinPath(m_folder, m_chosenName), "partinfo.ini");
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            Dialogs().MessageBox(GetResString(40119), kOkOnly | kInformation, GetResString(40096));
            return;
        }
    }
    done(QDialog::Accepted);
}

void FormSelectPart::CancelClicked()
{
    m_chosenName.clear();
    // During a scan this only raises the flag. The next Pump returns false, and ShowFolder then
    // closes the dialog as rejected. Disabling Cancel keeps a second press from arriving in the
    // meantime.
    if (m_scanning) {
        m_cancelRequested = true;
        m_cancel->setEnabled(false);
        return;
    }
    done(QDialog::Rejected);
}

// While a requested cancel is pending, Cancel is disabled, so Escape does nothing more.
void FormSelectPart::reject()
{
    // Escape and closing the window act as Cancel: a running scan is stopped first.
    if (m_cancel->isEnabled())
        CancelClicked();
}

// Checks are made in this order: entered name, validity, nonexistence, containment, and only then
// mkdir. A successful folder is added under the current node and scanned straight away, which
// empties the name and the program list.
void FormSelectPart::NewFolderClicked()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || m_scanning || m_mustExist)
        return;
    const std::string name = Dialogs().Keyboard(GetResString(40104), "", -1, ConfiguredLanguage());
    if (name.empty())
        return;
    const std::string parent = PathOf(node);
    if (!IsValidName(name)) {
        Dialogs().MessageBox(GetResStringFormat(40608, name), kOkOnly | kExclamation,
                             GetResString(kTextNoticeTitle));
        return;
    }
    const std::string path = JoinPath(parent, name);
    struct stat info
    {
    };
    // lstat counts even a dangling link as existing, so one can never be replaced by the new
    // folder.
    if (lstat(path.c_str(), &info) == 0) {
        Dialogs().MessageBox(GetResStringFormat(40105, path), kOkOnly,
                             GetResString(kTextNoticeTitle));
        return;
    }
    // Never outside the tree shown, whatever links lie on the way.
    if ((MarksOf(node) & (kFolderOutside | kFolderUnreadable)) || !IsInsideFolder(path, m_treeRoot)
        || (m_treeIsRepository && !IsInsideFolder(path, m_repositoryRoot))) {
        Dialogs().MessageBox(GetResString(40610), kOkOnly | kExclamation,
                             GetResString(kTextNoticeTitle));
        return;
    }
    // The mode 0777 is further limited by the process umask.
    if (mkdir(path.c_str(), 0777) != 0) {
        Dialogs().MessageBox(GetResStringFormat(40609, path, std::string(std::strerror(errno))),
                             kOkOnly | kExclamation, GetResString(kTextNoticeTitle));
        return;
    }
    QTreeWidgetItem *child = AddNode(node, FolderNode {path, name, kFolderPlain});
    m_tree->setCurrentItem(child);
    ShowFolder(child);
}

void FormSelectPart::SelectDriveClicked()
{
    if (m_scanning)
        return;
    // A drive source set on this dialog is passed on; otherwise the drive dialog keeps its default
    // list.
    FormSelectDrive drive(m_repositoryRoot, this);
    if (m_driveSource)
        drive.SetDriveSource(m_driveSource);
    const std::string answer = drive.SelectDrive();
    if (answer.empty())
        return;
    // "*" returns to the repository under its resource label; any other path becomes a root
    // labelled by its own path. m_treeIsRepository decides whether New Folder must also stay
    // inside the repository.
    if (answer == "*") {
        m_treeIsRepository = true;
        SetRoot(m_repositoryRoot, ResText(40097));
    } else {
        m_treeIsRepository = false;
        SetRoot(answer, DisplayPath(answer));
    }
    UpdateNewFolder();
}

} // namespace korvel
