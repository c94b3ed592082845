#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace korvel {

// The reference frame 16 dialog: no part alignment is active; the operator chooses to align
// the part (1), use the fixture's alignment (2) or continue with the machine alignment (3).
// "Align Part" answers both Enter and Escape.
class FormNoRef16 : public QDialog
{
public:
    explicit FormNoRef16(QWidget *parent = nullptr);

    // Shows the dialog modally and returns the choice 1, 2 or 3.
    int16_t DisplayForm();

    QPushButton *cmdPart() const { return m_part; }
    QPushButton *cmdFixture() const { return m_fixture; }
    QPushButton *cmdContinue() const { return m_continue; }
    const QList<QLabel *> &Lines() const { return m_lines; }
    int16_t Choice() const { return m_choice; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Choose(int16_t choice);

    QList<QLabel *> m_lines;
    QPushButton *m_part = nullptr;
    QPushButton *m_fixture = nullptr;
    QPushButton *m_continue = nullptr;
    int16_t m_choice = 1;
    bool m_closing = false;
};

} // namespace korvel
