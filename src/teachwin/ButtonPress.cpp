/*
 * Tracks one press from Down through Move to Up. Down records the state at press and shows its
 * opposite, and Move flips the shown state as the pointer leaves or re-enters. Up reports a state
 * only when the press ends with the opposite shown.
 */
#include "teachwin/ButtonPress.h"

namespace korvel {

void ButtonPress::Down(ButtonKind kind, bool buttonState)
{
    m_kind = kind;
    m_stateAtPress = kind == ButtonKind::Toggle ? buttonState : false;
    m_shown = !m_stateAtPress;
    m_tracking = true;
}

bool ButtonPress::Move(bool inside)
{
    if (!m_tracking)
        return false;
    // Inside, the button shows the opposite of its state at press; outside, it shows that state. A
    // toggle latched true therefore shows false while the finger is inside.
    const bool shown = inside ? !m_stateAtPress : m_stateAtPress;
    if (shown == m_shown)
        return false;
    m_shown = shown;
    return true;
}

std::optional<bool> ButtonPress::Up()
{
    if (!m_tracking)
        return std::nullopt;
    m_tracking = false;
    if (m_shown == m_stateAtPress)
        return std::nullopt; // released outside
    return m_shown;
}

bool ButtonPress::DrawnState(ButtonKind kind, bool buttonState) const
{
    if (m_tracking)
        return m_shown;
    return kind == ButtonKind::Toggle ? buttonState : false;
}

bool ButtonPress::Inside(double x, double y, double width, double height)
{
    return x > 0 && x < width && y > 0 && y < height;
}

} // namespace korvel
