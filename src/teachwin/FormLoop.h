#pragma once

#include "server/LoopDialog.h"
#include "teachwin/LoopWizard.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

class FormMain;

// The loop wizard: the operator picks the first and the last line of the loop in the editor
// (the wizard stays open beside it), enters the count, and OK wraps the lines in a For ... Next
// with a new loop variable declared before the Startup call.
class FormLoop : public QDialog, public LoopDialog
{
public:
    explicit FormLoop(FormMain *window);

    // LoopDialog
    void Initialize(MainWindow &window, FormController &controller) override;
    void Show() override;
    void Terminate() override;

    // A line picked in the editor while the wizard is open.
    void LineSelected(int16_t iLineNumber, const std::string &sLineText);

    const LoopWizard &Wizard() const { return m_wizard; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdBack() const { return m_back; }
    QLineEdit *txtCount() const { return m_count; }
    QLabel *lblFirst() const { return m_first; }
    QLabel *lblLast() const { return m_last; }
    QLabel *lblInstruction() const { return m_instruction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void Layout();
    void Back();
    void Ok();
    void CountChanged();
    void Post(const std::string &command);

    FormMain *m_window;
    FormController *m_controller = nullptr;
    LoopWizard m_wizard;
    QLabel *m_first;
    QLabel *m_last;
    QLabel *m_instruction;
    QLineEdit *m_count;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_back;
    QPushButton *m_next;
    bool m_terminated = false;
};

} // namespace korvel
