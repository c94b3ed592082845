#pragma once

// Whether an operator sees every text of a window whole: no visible control leaves its parent
// or the window, and every text of a label, button, group box or tab header fits the rectangle
// it is drawn in.

#include <string>
#include <vector>

class QWidget;

namespace korvel::test {

// One line per control of the window that is cut off: its class, object name and what is
// lost. Scrolled contents (inside a scroll area's viewport) and text the operator edits are
// not judged: they scroll by design.
std::vector<std::string> CutOffControls(QWidget *window);

// Fails the running test with every line of CutOffControls; what names the window and page.
void ExpectNothingCutOff(QWidget *window, const std::string &what);

} // namespace korvel::test
