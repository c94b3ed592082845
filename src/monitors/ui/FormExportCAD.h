#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QRadioButton;

namespace korvel {

// The CAD export dialog: the operator chooses a folder, a file name and one of three formats
// into which the part display writes its content. The window calls Invoke with a default
// folder and, when ExportSelected is true afterwards, exports to ExportFile as ExportType.
// Controls: "drvDrive", "dirFolder", "txtFileName", "optFormat1" to "optFormat3" (by type),
// "cmdOK", "cmdCancel".
class FormExportCAD : public QDialog
{
    Q_OBJECT

public:
    enum ExportFormat : int16_t { kIges = 1, kDxf = 2, kSmd = 3 };

    explicit FormExportCAD(QWidget *parent = nullptr);

    // Shows the dialog modally on the folder. Returns true.
    bool Invoke(const QString &folder);
    // Sets the drive and folder boxes to the folder (what Invoke does before showing).
    void Prepare(const QString &folder);

    int16_t ExportType() const { return m_exportType; }
    const QString &ExportFile() const { return m_exportFile; }
    bool ExportSelected() const { return m_exportSelected; }

    // The folder shown in the folder box.
    QString Folder() const { return m_folder; }
    // Shows a folder in the folder box; false (nothing changed) when it is not a readable folder.
    bool SetFolder(const QString &folder);
    // Chooses a drive (a mounted volume's root) as the drive box does; a drive that cannot be
    // opened is reported in the error report box and the box returns to the root.
    void ChangeDrive(const QString &drive);

    // The full file for a folder, a file name and a type: the type's extension is appended
    // when the file name has no ".".
    static QString ExportPath(const QString &folder, const QString &fileName, int16_t type);
    static QString Extension(int16_t type);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void LayoutControls();
    void FillDriveBox();
    void FileNameChanged(const QString &text);
    void FolderActivated(QTreeWidgetItem *item);
    void OkClicked();
    void CancelClicked();
    static QString DriveOf(const QString &folder, const QStringList &drives);

    QLabel *m_prompt = nullptr;
    QComboBox *m_driveBox = nullptr;
    QTreeWidget *m_folderBox = nullptr;
    QLabel *m_fileNameLabel = nullptr;
    QLineEdit *m_fileName = nullptr;
    QGroupBox *m_formatFrame = nullptr;
    QRadioButton *m_options[3] = {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    QString m_folder;
    QString m_currentDrive = QStringLiteral("/");
    int16_t m_exportType = kSmd;
    QString m_exportFile;
    bool m_exportSelected = false;
    bool m_changingDrive = false;
};

} // namespace korvel
