#pragma once

#include <cstdint>
#include <optional>

namespace korvel {

// Kind of an owner-drawn command button.
enum class ButtonKind : int16_t {
    Push = 1, // posts on every release inside the button
    Toggle = 2, // changes its latched state on release inside and posts
};

// The press tracking of one owner-drawn button: what it shows while the finger is down and
// what happens on release. The main buttons use it as toggles whose state is their latch.
class ButtonPress
{
public:
    // A press begins: the button will show the opposite of its state at press (false for a
    // push button, the latched state for a toggle).
    void Down(ButtonKind kind, bool buttonState);
    // The pointer moved while the press is tracked; true when the shown state changed.
    bool Move(bool inside);
    // The press ends. For a push button released inside, and for a toggle whose shown state
    // differs from its state at press, returns the new state (true for a push button: post);
    // otherwise nothing. Ends the tracking either way; nothing when no press is tracked.
    std::optional<bool> Up();

    bool Tracking() const { return m_tracking; }
    // The state the button shows now: the shown state while tracking, else the given state
    // (false for a push button).
    bool DrawnState(ButtonKind kind, bool buttonState) const;
    // Strictly inside a control of that size (the edges belong to the outside).
    static bool Inside(double x, double y, double width, double height);

private:
    ButtonKind m_kind = ButtonKind::Push;
    bool m_tracking = false;
    bool m_stateAtPress = false;
    bool m_shown = false;
};

} // namespace korvel
