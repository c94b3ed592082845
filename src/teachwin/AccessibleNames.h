#pragma once

#include <cstdint>

namespace korvel {

// The text an assistive tool reads for a command button whose caption is shared with another
// button in sight: the User modes entries "Program", "Measure" and "Run" beside the Measure
// main button and the editor's Run, and the machine command string beside the Supplemental main
// button. Returns the caption's own text id when the caption is unique.
int32_t AccessibleNameText(int32_t captionText);

} // namespace korvel
