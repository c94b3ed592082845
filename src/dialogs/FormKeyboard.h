#pragma once

#include "dialogs/KeyboardState.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

// The on-screen keyboard: a prompt, an edit field and large keys laid out from the screen
// metrics. Returns the edited text, or the caller's text when cancelled.
class FormKeyboard : public QDialog
{
public:
    explicit FormKeyboard(QWidget *parent = nullptr);

    void SetLanguage(int32_t language) { m_language = language; }
    int32_t Language() const { return m_language; }

    // Shows the keyboard modally. A starting position below 0 puts the caret at the end.
    std::string InputString(const std::string &prompt, const std::string &text,
                            int32_t nInitialStartingPosition);

    // Sets the prompt, text and caret without showing (InputString does this first).
    void Prepare(const std::string &prompt, const std::string &text,
                 int32_t nInitialStartingPosition);
    // Presses the key with this tag, as a tap on it does.
    void PressKey(const QString &tag);
    QPushButton *Key(const QString &tag, int occurrence = 0) const;
    const QList<QPushButton *> &Keys() const { return m_keys; }
    QLineEdit *Field() const { return m_field; }
    QLabel *Prompt() const { return m_prompt; }
    const KeyboardState &State() const { return m_state; }
    bool Cancelled() const { return m_cancelled; }
    // The result text (empty after Cancel).
    QString ResultText() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void LayOut();
    QPushButton *AddKey(const QString &tag, const QString &caption, int left, int top, int width);
    void ShowState();

    QLabel *m_prompt = nullptr;
    QLineEdit *m_field = nullptr;
    QList<QPushButton *> m_keys;
    KeyboardState m_state;
    QString m_callerText;
    QString m_result;
    bool m_cancelled = false;
    bool m_closing = false;
    int32_t m_language = 0;
    int m_keyHeight = 0;
};

} // namespace korvel
