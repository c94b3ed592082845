#pragma once

#include "language/VBLibrary.h"
#include "teachwin/EditorRules.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace korvel {

class FormMain;
class VBDebug;

// The line modification dialog: the line in a label, its arguments in an edit box, Comment,
// and for a call of a support procedure an advanced view that edits the procedure's lines.
class FormModify : public QDialog
{
public:
    // debug: the debugger of the window's program (its library); partChanged: what Edit and
    // Insert in the advanced view call.
    FormModify(VBDebug *debug, std::function<void()> partChanged, QWidget *parent = nullptr);
    ~FormModify() override;

    // Shows the dialog modally for the line and returns the resulting line (unchanged when
    // cancelled).
    std::string ShowModify(const std::string &sCommand);
    // Fills the dialog for the line without showing it (what ShowModify does first).
    void Load(const std::string &sCommand);
    // The resulting line for the way the dialog closed (OK: the advanced list goes back into
    // the library first).
    std::string Finish(bool ok);

    // Takes a support procedure of that name into the dialog's list; false when there is none.
    bool ReadModSupportSub(const std::string &sInputCommand);
    // Compiles the dialog's list back into the library through a scratch file; on failure the
    // procedure taken out is put back.
    void AddModSupportSub();
    void RestoreSupportSub();

    QLabel *lblLine() const { return m_label; }
    QTextEdit *txtArguments() const { return m_edit; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdAdvanced() const { return m_advanced; }
    QPushButton *cmdComment() const { return m_comment; }
    QPushButton *cmdEdit() const { return m_editLine; }
    QPushButton *cmdInsert() const { return m_insertLine; }
    QListWidget *lstProcedure() const { return m_list; }
    bool AdvancedView() const { return m_advancedView; }
    const std::optional<ModifyLine> &Line() const { return m_line; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void ShowNotice(int32_t id);
    void ToggleComment();
    void ToggleAdvanced();
    void EditListLine();
    void InsertListLine();
    void OpenKeyboard();

    VBDebug *m_debug;
    std::function<void()> m_partChanged;
    std::string m_input;
    std::optional<ModifyLine> m_line;
    bool m_notice = false;
    bool m_advancedView = false;
    VBProcedureRef m_procedure; // the support procedure being edited
    int m_simpleHeight = 0;
    QLabel *m_label;
    QTextEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_advanced;
    QPushButton *m_comment;
    QPushButton *m_editLine;
    QPushButton *m_insertLine;
    QListWidget *m_list;
};

} // namespace korvel
