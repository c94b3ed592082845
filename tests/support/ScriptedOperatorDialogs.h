#pragma once

#include "services/OperatorDialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace korvel::test {

// The operator-dialog seam for tests: every question is recorded; each answer comes from the
// script queued by the test. A question the test did not expect fails the test (and is answered
// with the default button so that the code under test can go on). Installs itself on
// construction and restores the console dialogs on destruction.
class ScriptedOperatorDialogs : public OperatorDialogs
{
public:
    enum class Kind { MessageBox, InputBox, Keyboard, Help };

    struct Question
    {
        Kind kind;
        std::string text; // message text, input text or keyboard prompt; help file for Help
        int16_t style = 0; // style word; help command for Help
        std::string title; // title; the caller's text for Keyboard
        int32_t number = 0; // keyboard start position or help context id
    };

    ScriptedOperatorDialogs();
    ~ScriptedOperatorDialogs() override;

    // Queue the answer of the next message box (a result code).
    void AnswerMessageBox(int16_t result);
    // Queue the text returned by the next input box or keyboard.
    void AnswerText(const std::string &text);
    // Any question is allowed and answered with its default (default button, text unchanged).
    void AllowUnexpected(bool allow) { m_allowUnexpected = allow; }

    const std::vector<Question> &Questions() const { return m_questions; }
    // Answers queued but never asked for.
    size_t PendingAnswers() const { return m_resultCodes.size() + m_texts.size(); }

    int16_t MessageBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string InputBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string Keyboard(const std::string &prompt, const std::string &text, int32_t startPosition,
                         int32_t language) override;
    void ShowHelp(const std::string &helpFile, HelpCommand command, int32_t contextId) override;

private:
    void Unexpected(const Question &question);
    // The next queued text, or fallback (and an unexpected question) when none is queued.
    std::string NextText(const std::string &fallback);

    std::vector<Question> m_questions;
    std::deque<int16_t> m_resultCodes;
    std::deque<std::string> m_texts;
    bool m_allowUnexpected = false;
};

} // namespace korvel::test
