#pragma once

#include "repository/LauncherLists.h"

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace korvel {

// The common frame of the two launcher lists: a list with OK, Cancel and Help beside it.
class LauncherDialog : public QDialog
{
public:
    QListWidget *lstEntries() const { return m_list; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdHelp() const { return m_help; }

protected:
    LauncherDialog(int32_t captionId, int32_t helpId, QWidget *parent);
    // Buttons in a column right of the list: from the bottom (utilities) or from the top.
    void Layout(bool fromBottom);

    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};

// The machine utilities of "Common\Tools".
class FormCMMUtilities : public LauncherDialog
{
public:
    explicit FormCMMUtilities(const ConfigReader &read = StoreReader(), QWidget *parent = nullptr);

    // Shows the list modally: "" when cancelled, else the ProgID + "[" + list text, or a part
    // program's "@" + information file + "@".
    std::string SelectUtility();
    const std::vector<UtilityEntry> &Entries() const { return m_entries; }

private:
    void Choose();

    std::vector<UtilityEntry> m_entries;
    std::string m_result;
};

// The applications of "Korvel\Applications".
class FormRunApplications : public LauncherDialog
{
public:
    // Reads the store's list; a second application of the same name stops the list there and
    // shows the error report box.
    explicit FormRunApplications(QWidget *parent = nullptr);
    FormRunApplications(ApplicationList list, ConfigReader read, QWidget *parent = nullptr);

    // Shows the list modally: the chosen application's RunCommand, "" when cancelled.
    std::string SelectApplication();
    const std::string &Result() const { return m_result; }

private:
    void Fill();
    void EntryClicked();
    void OkClicked();

    ApplicationList m_applications;
    ConfigReader m_read;
    std::string m_result;
};

} // namespace korvel
