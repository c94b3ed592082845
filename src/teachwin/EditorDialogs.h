#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace korvel {

class FormMain;

// One finding of the pre-run check as the editor lists it.
struct RunWarning
{
    int32_t line = 0; // line of the editor (Main); 0 when the place is in another procedure
    std::string text; // "PLACE: TEXT" as the check prints it
};

// The editor's own modal questions, replaceable so that tests answer them without a dialog.
// The modify dialog for a line of the window's program: the resulting line.
using ModifyDialogHook = std::function<std::string(FormMain &window, const std::string &line)>;
// The check list: forRun true asks Run anyway / Cancel (true = run), false only shows it.
// select(line) selects a line of the editor.
using RunCheckHook = std::function<bool(const std::vector<RunWarning> &warnings, bool forRun,
                                        const std::function<void(int32_t)> &select)>;
// nullptr restores the real dialogs.
void SetModifyDialogHook(ModifyDialogHook hook);
void SetRunCheckHook(RunCheckHook hook);
std::string ShowModifyDialog(FormMain &window, const std::string &line);
bool ShowRunCheck(QWidget *parent, const std::vector<RunWarning> &warnings, bool forRun,
                  const std::function<void(int32_t)> &select);

// The check list: each warning with its place; a tap on one selects its line in the editor.
// For a run: Run anyway (accepted) and Cancel (the default); otherwise OK only.
class RunCheckDialog : public QDialog
{
public:
    RunCheckDialog(const std::vector<RunWarning> &warnings, bool forRun,
                   std::function<void(int32_t)> select, QWidget *parent = nullptr);
    QListWidget *lstWarnings() const { return m_list; }
    QPushButton *cmdRun() const { return m_run; }
    QPushButton *cmdCancel() const { return m_cancel; }

private:
    QLabel *m_intro;
    QListWidget *m_list;
    QPushButton *m_run;
    QPushButton *m_cancel;
    std::function<void(int32_t)> m_select;
};

} // namespace korvel
