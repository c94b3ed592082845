#include "teachwin/AccessibleNames.h"

namespace korvel {

int32_t AccessibleNameText(int32_t captionText)
{
    switch (captionText) {
    case 44152: // Program (User modes)
        return 44446; // Program Mode
    case 44154: // Measure (User modes)
        return 44196; // Measure Mode
    case 44156: // Run (User modes)
        return 44447; // Run Mode
    case 44184: // Run (editor tab)
        return 44448; // Run Program
    case 44021: // Supplemental (the machine command string)
        return 44449; // Machine Command
    default:
        return captionText;
    }
}

} // namespace korvel
