#pragma once

#include "repository/DriveList.h"
#include "repository/FolderScan.h"

#include <QDialog>
#include <QHash>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel {

// The part selection dialog: the folder tree of the repository (or of a drive) on the right,
// the programs of the selected folder on the left, a name box above them. The tree is filled
// while the window stays responsive; Cancel stops a long scan.
class FormSelectPart : public QDialog
{
    Q_OBJECT

public:
    using DriveSource = std::function<std::vector<Drive>()>;

    explicit FormSelectPart(QWidget *parent = nullptr);
    ~FormSelectPart() override;

    void SetTitle(const std::string &title);
    void SetHelpId(int32_t helpId) { m_helpId = helpId; }
    int32_t HelpId() const { return m_helpId; }
    void SetMustExist(bool value);
    void SetExeRequired(bool value) { m_test.exeRequired = value; }
    void SetSourceRequired(bool value) { m_test.sourceRequired = value; }
    void SetRepositoryOnly(bool value);
    void SetValidateName(bool value) { m_test.validateName = value; }
    // The project store's ValidatePartName.
    void SetNameValidator(ProgramTest::NameValidator validator);
    // Where Select Drive finds its drives (the machine's drives by default).
    void SetDriveSource(DriveSource source) { m_driveSource = std::move(source); }

    // Shows the dialog modally; the chosen name, "" when cancelled.
    std::string SelectPart();
    // The folder of the selected tree node.
    const std::string &Folder() const { return m_folder; }

    bool Scanning() const { return m_scanning; }
    bool Activated() const { return !m_firstActivation; }
    // Folders listed by the last scan.
    size_t FoldersScanned() const { return m_foldersScanned; }
    // The tree node of a folder, nullptr when it is not shown.
    QTreeWidgetItem *NodeOf(const std::string &path) const;
    // The path of a tree node.
    static std::string PathOf(const QTreeWidgetItem *node);
    static uint32_t MarksOf(const QTreeWidgetItem *node);

    QTreeWidget *tvMain() const { return m_tree; }
    QListWidget *lvParts() const { return m_list; }
    QLineEdit *txtName() const { return m_name; }
    QLabel *lblName() const { return m_nameLabel; }
    QLabel *lblScanned() const { return m_scannedLabel; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdNewFolder() const { return m_newFolder; }
    QPushButton *cmdSelectDrive() const { return m_selectDrive; }
    QPushButton *cmdHelp() const { return m_help; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TreeScanSink;

    void Layout();
    void FirstActivation();
    void SetRoot(const std::string &path, const QString &text);
    void ShowFolder(QTreeWidgetItem *node);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const FolderNode &folder);
    void ShowScanned(size_t count);
    bool IsValidName(const std::string &name) const;
    void NameChanged(const QString &text);
    void OpenKeyboardOnName();
    void NodeClicked(QTreeWidgetItem *node);
    void ListClicked(QListWidgetItem *item);
    void OkClicked();
    void CancelClicked();
    void NewFolderClicked();
    void SelectDriveClicked();
    void UpdateNewFolder();
    void ShowAttributeErrors();

    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QListWidget *m_list = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_scannedLabel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_newFolder = nullptr;
    QPushButton *m_selectDrive = nullptr;
    QPushButton *m_help = nullptr;

    ProgramTest m_test;
    DriveSource m_driveSource;
    int32_t m_helpId = 30033;
    bool m_mustExist = false;
    bool m_repositoryOnly = false;
    std::string m_repositoryRoot;
    std::string m_treeRoot; // the folder at the root of the tree
    bool m_treeIsRepository = true;
    std::string m_folder;
    std::string m_chosenName;
    bool m_scanning = false;
    bool m_cancelRequested = false;
    bool m_firstActivation = true;
    size_t m_foldersScanned = 0;
    QHash<QByteArray, QTreeWidgetItem *> m_nodes;
    struct AttributeFailure
    {
        std::string path;
        int error;
    };
    std::vector<AttributeFailure> m_attributeErrors;
};

} // namespace korvel
