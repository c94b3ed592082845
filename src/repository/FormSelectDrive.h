#pragma once

#include "repository/DriveList.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korvel {

// Switches the part selection tree between the repository and another drive: the repository
// root, the user's home and the mounted, writable volumes, each with a readable label.
class FormSelectDrive : public QDialog
{
public:
    using DriveSource = std::function<std::vector<Drive>()>;

    explicit FormSelectDrive(std::string repositoryRoot, QWidget *parent = nullptr);

    void SetDriveSource(DriveSource source);
    // Shows the dialog modally: "*" for the repository, the path of a drive, "" when cancelled.
    std::string SelectDrive();

    QRadioButton *optRepository() const { return m_repository; }
    QRadioButton *optDrive() const { return m_drive; }
    QListWidget *lstDrives() const { return m_drives; }
    QLabel *lblDrive() const { return m_driveLabel; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    const std::string &Result() const { return m_result; }

private:
    void FillDrives();
    void ChooseRepository();
    void ChooseDrives();
    void DriveChanged();
    void OkClicked();
    void Layout();
    QString DriveText(const Drive &drive) const;

    std::string m_repositoryRoot;
    DriveSource m_source;
    std::vector<Drive> m_list;
    std::string m_result = "*";
    QGroupBox *m_frame = nullptr;
    QRadioButton *m_repository = nullptr;
    QRadioButton *m_drive = nullptr;
    QLabel *m_driveLabel = nullptr;
    QListWidget *m_drives = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace korvel
