#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialogs/DialogScreen.h"

#include <QDialog>
#include <QFont>

class QLabel;
class QListWidget;
class QPushButton;

namespace korvel {

class FormMain;

// The touch sizes the editor's dialogs lay out with (pixels), from the screen metrics.
struct EditorDialogMetrics
{
    QFont labelFont; // the form font at the metrics' label size
    DialogScreenSize screen;
    int margin = 0; // 240 twips
    int gap = 0; // 120 twips
    int buttonHeight = 0; // the command button height
    int buttonWidth = 0; // the command button width, widened to the longest caption
};
// Gives the form its font and the buttons the label font, and returns the sizes to lay out with.
EditorDialogMetrics LayOutEditorDialog(QWidget *form, std::initializer_list<QPushButton *> buttons);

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
