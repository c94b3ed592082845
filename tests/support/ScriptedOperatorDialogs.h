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
    enum class Kind {
        MessageBox,
        InputBox,
        Keyboard,
        Help,
        PartSelection,
        PartInformation,
        UtilityList,
        ApplicationList,
        ReferenceFrame,
        About
    };

    struct Question
    {
        Kind kind;
        std::string text; // message text, input text or keyboard prompt; help file for Help
        int16_t style = 0; // style word; help command for Help
        std::string title; // title; the caller's text for Keyboard
        int32_t number = 0; // keyboard start position or help context id
        PartSelectionOptions options {}; // PartSelection only
    };

    ScriptedOperatorDialogs();
    ~ScriptedOperatorDialogs() override;

    // Queue the answer of the next message box (a result code).
    void AnswerMessageBox(int16_t result);
    // Queue the text returned by the next input box or keyboard.
    void AnswerText(const std::string &text);
    // Queue the answer of the next part selection dialog; Cancel... queues "nothing chosen".
    void AnswerPartSelection(const std::string &folder, const std::string &name);
    void CancelPartSelection();
    // Queue the answer of the next part information dialog (true = accepted).
    void AnswerPartInformation(bool accepted);
    // Queue the entry chosen in the next utility or application list ("" = none).
    void AnswerListChoice(const std::string &entry);
    // Queue the choice of the next reference-frame dialog (1 part, 2 fixture, 3 continue).
    void AnswerReferenceFrame(int16_t choice);
    // Any question is allowed and answered with its default (default button, text unchanged).
    void AllowUnexpected(bool allow) { m_allowUnexpected = allow; }

    const std::vector<Question> &Questions() const { return m_questions; }
    // Answers queued but never asked for.
    size_t PendingAnswers() const
    {
        return m_resultCodes.size() + m_texts.size() + m_selections.size() + m_acceptances.size()
            + m_listChoices.size() + m_frameChoices.size();
    }

    int16_t MessageBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string InputBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string Keyboard(const std::string &prompt, const std::string &text, int32_t startPosition,
                         int32_t language) override;
    void ShowHelp(const std::string &helpFile, HelpCommand command, int32_t contextId) override;
    PartSelection SelectPart(const PartSelectionOptions &options) override;
    bool PartInformation(const std::string &folder, const std::string &informationFile) override;
    std::string SelectUtility() override;
    std::string SelectApplication() override;
    int16_t ChooseReferenceFrame() override;
    void ShowAbout() override;

private:
    void Unexpected(const Question &question);
    // The next queued text, or fallback (and an unexpected question) when none is queued.
    std::string NextText(const std::string &fallback);
    // The next queued list entry, or "" (and an unexpected question) when none is queued.
    std::string NextListChoice();

    std::vector<Question> m_questions;
    std::deque<int16_t> m_resultCodes;
    std::deque<std::string> m_texts;
    std::deque<PartSelection> m_selections;
    std::deque<bool> m_acceptances;
    std::deque<std::string> m_listChoices;
    std::deque<int16_t> m_frameChoices;
    bool m_allowUnexpected = false;
};

} // namespace korvel::test
