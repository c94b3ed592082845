#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The steps of the loop wizard without its widgets: choose the first line (step 0), the last
// line (step 1), then enter the count (step 2).
class LoopWizard
{
public:
    enum class Outcome {
        Refused, // a line that cannot be part of a loop: nothing changed
        FirstChosen,
        LastChosen,
        Ignored, // step 2: the lines are chosen
    };

    // A line picked in the editor. A last line above the first swaps the two, so that the loop
    // always runs from the upper line to the lower one.
    Outcome LineSelected(int32_t line, const std::string &text);
    // Back: from step 2 to step 1 (last line and count cleared), from step 1 to step 0.
    void Back();
    // The count box's text (digits only); an empty box counts as no count. Counts above the
    // largest loop count are held at it.
    void SetCountText(const std::string &text);
    // OK is possible at step 2 with a count above 0.
    bool CanFinish() const { return m_step == 2 && m_count > 0; }

    int Step() const { return m_step; }
    int32_t FirstLine() const { return m_first; }
    int32_t LastLine() const { return m_last; }
    int16_t Count() const { return m_count; }
    bool CountEmpty() const { return m_countEmpty; }

private:
    int m_step = 0;
    int32_t m_first = 0;
    int32_t m_last = 0;
    int16_t m_count = 0;
    bool m_countEmpty = false;
};

} // namespace korvel
