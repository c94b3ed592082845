/*
 * Tracks the loop wizard's steps: LineSelected moves from step 0 to 1 to 2, Back steps down again,
 * and SetCountText sets the count that CanFinish checks.
 */
#include "teachwin/LoopWizard.h"

#include "teachwin/EditorRules.h"

#include <algorithm>

namespace korvel {

LoopWizard::Outcome LoopWizard::LineSelected(int32_t line, const std::string &text)
{
    // Protected lines are refused at every step, even after both lines are chosen.
    if (IsLoopProtectedLine(text))
        return Outcome::Refused;
    switch (m_step) {
    case 0:
        m_first = line;
        m_step = 1;
        return Outcome::FirstChosen;
    case 1:
        m_last = line;
        if (m_last < m_first)
            std::swap(m_first, m_last);
        m_step = 2;
        return Outcome::LastChosen;
    default:
        return Outcome::Ignored;
    }
}

void LoopWizard::Back()
{
    if (m_step == 2) {
        m_last = 0;
        m_count = 0;
        m_step = 1;
    } else if (m_step == 1) {
        m_first = 0;
        m_last = 0;
        m_count = 0;
        m_step = 0;
    }
    m_countEmpty = false;
}

void LoopWizard::SetCountText(const std::string &text)
{
    m_countEmpty = text.empty();
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            continue;
        // Non-digits are skipped, so "1a2" gives 12. The clamp on each digit keeps the value
        // within int16_t, so "99999" stops at 32767.
        value = std::min<int32_t>(value * 10 + (c - '0'), 32767);
    }
    m_count = static_cast<int16_t>(value);
}

} // namespace korvel
