#include "support/ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace korvel::test {

ScriptedOperatorDialogs::ScriptedOperatorDialogs()
{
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
    if (!m_allowUnexpected)
        ADD_FAILURE() << "unexpected operator question: \"" << question.text << "\" (title \""
                      << question.title << "\", style " << question.style << ")";
}

int16_t ScriptedOperatorDialogs::MessageBox(const std::string &text, int16_t style,
                                            const std::string &title)
{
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
    return NextText(text);
}

std::string ScriptedOperatorDialogs::Keyboard(const std::string &prompt, const std::string &text,
                                              int32_t startPosition, int32_t)
{
    m_questions.push_back({Kind::Keyboard, prompt, 0, text, startPosition});
    return NextText(text);
}

void ScriptedOperatorDialogs::ShowHelp(const std::string &helpFile, HelpCommand command,
                                       int32_t contextId)
{
    // Opening help asks nothing: it is recorded, never unexpected.
    m_questions.push_back({Kind::Help, helpFile, static_cast<int16_t>(command), {}, contextId});
}

} // namespace korvel::test
