/*
 * Answers each operator question from a FIFO queue for its kind, which the test fills beforehand,
 * and first appends every question, answered or not, to m_questions. Each kind has its own queue,
 * so queued result codes and texts never take each other's place: a message box asked before an
 * input box still gets the first result code. When a queue is empty, the question goes through
 * Unexpected and a fallback is returned so the code under test can go on.
 */
#include "support/ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace korvel::test {

ScriptedOperatorDialogs::ScriptedOperatorDialogs()
{
    // From here the seam points at this object; the destructor installs null, so the object must
    // outlive any code that may still ask a question.
    InstallOperatorDialogs(this);
}

ScriptedOperatorDialogs::~ScriptedOperatorDialogs()
{
    InstallOperatorDialogs(nullptr);
}

void ScriptedOperatorDialogs::AnswerMessageBox(int16_t result)
{
    m_resultCodes.push_back(result);
}

void ScriptedOperatorDialogs::AnswerText(const std::string &text)
{
    m_texts.push_back(text);
}

void ScriptedOperatorDialogs::Unexpected(const Question &question)
{
    // With AllowUnexpected(true) nothing fails, but the caller still gets the same fallback
    // answer.
    if (!m_allowUnexpected)
        ADD_FAILURE() << "unexpected operator question: \"" << question.text << "\" (title \""
                      << question.title << "\", style " << question.style << ")";
}

int16_t ScriptedOperatorDialogs::MessageBox(const std::string &text, int16_t style,
                                            const std::string &title)
{
    // The question is recorded before its answer is taken, so Questions() also lists a box that
    // found no queued answer.
    m_questions.push_back({Kind::MessageBox, text, style, title, 0});
    if (m_resultCodes.empty()) {
        Unexpected(m_questions.back());
        return DefaultResult(style);
    }
    const int16_t result = m_resultCodes.front();
    m_resultCodes.pop_front();
    return result;
}

std::string ScriptedOperatorDialogs::NextText(const std::string &fallback)
{
    if (m_texts.empty()) {
        // Relies on the caller having pushed its question just before, so back() is the question
        // being answered.
        Unexpected(m_questions.back());
        return fallback;
    }
    std::string answer = m_texts.front();
    m_texts.pop_front();
    return answer;
}

std::string ScriptedOperatorDialogs::InputBox(const std::string &text, int16_t style,
                                              const std::string &title)
{
    m_questions.push_back({Kind::InputBox, text, style, title, 0});
    // With no text queued, the box returns its own message text as the typed answer.
    return NextText(text);
}

std::string ScriptedOperatorDialogs::Keyboard(const std::string &prompt, const std::string &text,
                                              int32_t startPosition, int32_t)
{
    // Keyboard keeps its prompt in text and the caller's text in title; style stays 0 and the
    // language is not recorded.
    m_questions.push_back({Kind::Keyboard, prompt, 0, text, startPosition});
    return NextText(text);
}

void ScriptedOperatorDialogs::ShowHelp(const std::string &helpFile, HelpCommand command,
                                       int32_t contextId)
{
    // Opening help asks nothing: it is recorded, never unexpected.
    m_questions.push_back({Kind::Help, helpFile, static_cast<int16_t>(command), {}, contextId});
}

void ScriptedOperatorDialogs::AnswerPartSelection(const std::string &folder,
                                                  const std::string &name)
{
    m_selections.push_back({true, folder, name});
}

void ScriptedOperatorDialogs::CancelPartSelection()
{
    // A default PartSelection, with the flag that AnswerPartSelection sets to true left false,
    // stands for "nothing chosen"; SelectPart returns the same value when nothing is queued.
    m_selections.push_back({});
}

void ScriptedOperatorDialogs::AnswerPartInformation(bool accepted)
{
    m_acceptances.push_back(accepted);
}

void ScriptedOperatorDialogs::AnswerListChoice(const std::string &entry)
{
    m_listChoices.push_back(entry);
}

void ScriptedOperatorDialogs::AnswerReferenceFrame(int16_t choice)
{
    m_frameChoices.push_back(choice);
}

PartSelection ScriptedOperatorDialogs::SelectPart(const PartSelectionOptions &options)
{
    Question question {Kind::PartSelection, {}, 0, {}, 0};
    question.options = options;
    m_questions.push_back(question);
    if (m_selections.empty()) {
        Unexpected(m_questions.back());
        return {};
    }
    PartSelection answer = m_selections.front();
    m_selections.pop_front();
    return answer;
}

bool ScriptedOperatorDialogs::PartInformation(const std::string &folder,
                                              const std::string &informationFile)
{
    // The information file goes into text and the folder into title.
    m_questions.push_back({Kind::PartInformation, informationFile, 0, folder, 0});
    if (m_acceptances.empty()) {
        Unexpected(m_questions.back());
        return false;
    }
    const bool answer = m_acceptances.front();
    m_acceptances.pop_front();
    return answer;
}

std::string ScriptedOperatorDialogs::NextListChoice()
{
    if (m_listChoices.empty()) {
        Unexpected(m_questions.back());
        return {};
    }
    std::string answer = m_listChoices.front();
    m_listChoices.pop_front();
    return answer;
}

std::string ScriptedOperatorDialogs::SelectUtility()
{
    m_questions.push_back({Kind::UtilityList, {}, 0, {}, 0});
    return NextListChoice();
}

std::string ScriptedOperatorDialogs::SelectApplication()
{
    m_questions.push_back({Kind::ApplicationList, {}, 0, {}, 0});
    return NextListChoice();
}

int16_t ScriptedOperatorDialogs::ChooseReferenceFrame()
{
    m_questions.push_back({Kind::ReferenceFrame, {}, 0, {}, 0});
    if (m_frameChoices.empty()) {
        Unexpected(m_questions.back());
        // An unqueued question gets kAlignPart, unlike the other kinds, whose fallback is an empty
        // or false value.
        return kAlignPart;
    }
    const int16_t answer = m_frameChoices.front();
    m_frameChoices.pop_front();
    return answer;
}

void ScriptedOperatorDialogs::ShowAbout()
{
    // Showing the About window asks nothing: recorded, never unexpected.
    m_questions.push_back({Kind::About, {}, 0, {}, 0});
}

} // namespace korvel::test
