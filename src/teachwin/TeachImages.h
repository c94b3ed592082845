#pragma once

namespace korvel {

class FormMain;

// Fills the window's four image lists (sidebar, tool bar, edit bar, tab list) from the icon
// set, at the sizes the window's screen metrics give. Without an icon set the buttons show
// their captions only.
void LoadTeachImages(FormMain &window);

} // namespace korvel
