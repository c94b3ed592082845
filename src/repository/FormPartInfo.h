#pragma once

#include "repository/PartInfoSettings.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace korvel {

// The part-program information dialog: the report, log and CSV settings of a program and the
// serial number of the part about to be measured, on four pages. OK writes them to the
// program's information file.
class FormPartInfo : public QDialog
{
public:
    explicit FormPartInfo(QWidget *parent = nullptr);

    // Shows the dialog modally for the information file; true when the operator pressed OK
    // and the settings were written.
    bool Display(const std::string &folder, const std::string &informationFile);

    // Prepares the dialog for the information file without showing it (Display does this).
    void Load(const std::string &folder, const std::string &informationFile);
    // The settings as the controls show them.
    PartInfoSettings Settings() const;

    QTabBar *tsMain() const { return m_tabs; }
    QLabel *lblName() const { return m_name; }
    QLineEdit *txtSerialNumber() const { return m_serial; }
    QRadioButton *optReport(int status) const { return m_report[status - 1]; }
    QCheckBox *chkPrint() const { return m_print; }
    QLineEdit *txtReportFolder() const { return m_reportFolder; }
    QRadioButton *optLog(int status) const { return m_log[status]; }
    QRadioButton *optLogFull() const { return m_logFull; }
    QRadioButton *optLogPartial() const { return m_logPartial; }
    QLineEdit *txtLogFolder() const { return m_logFolder; }
    QRadioButton *optCsv(int status) const { return m_csv[status]; }
    QLineEdit *txtCsvFile() const { return m_csvFile; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdHelp() const { return m_help; }
    QWidget *Page(int index) const;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void Layout();
    void UpdateCsvState();
    void TabChanged(int index);
    void OkClicked();

    std::string m_folder;
    std::string m_file;
    int m_currentTab = 0;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_serialLabel = nullptr;
    QLineEdit *m_serial = nullptr;
    QGroupBox *m_reportFrame = nullptr;
    QRadioButton *m_report[3] {};
    QGroupBox *m_printFrame = nullptr;
    QCheckBox *m_print = nullptr;
    QLabel *m_reportFolderLabel = nullptr;
    QLineEdit *m_reportFolder = nullptr;
    QGroupBox *m_logFrame = nullptr;
    QRadioButton *m_log[3] {};
    QGroupBox *m_logModeFrame = nullptr;
    QRadioButton *m_logFull = nullptr;
    QRadioButton *m_logPartial = nullptr;
    QLabel *m_logFolderLabel = nullptr;
    QLineEdit *m_logFolder = nullptr;
    QGroupBox *m_csvFrame = nullptr;
    QRadioButton *m_csv[2] {};
    QLabel *m_csvFileLabel = nullptr;
    QLineEdit *m_csvFile = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};

} // namespace korvel
