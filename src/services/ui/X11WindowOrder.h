#pragma once

#include "services/ui/WindowOrder.h"

#include <cstdint>
#include <vector>

namespace korvel {

// The X11 side of the window order helpers. Only meaningful while the application runs on
// the xcb platform; without X11 support built in they do nothing.

// Sends the requests queued on the application's X connection.
void X11Flush();

// The top-level windows of self's screen from top to bottom: the window manager's stacking
// list when it keeps one, otherwise the root window's children (their client windows where a
// window manager has framed them). Empty without an X connection.
std::vector<WindowInfo> X11WindowsTopToBottom(uint64_t self);

// True when an EWMH window manager runs that handles _NET_ACTIVE_WINDOW requests.
bool X11HasActivatingWindowManager();

// Chooses the window with NextWindowToActivate and activates it: through the window manager
// (_NET_ACTIVE_WINDOW, as a pager acting for the user) when one supports it, otherwise by
// raising the window and giving it the input focus directly. False when no window qualifies
// or the server refused.
bool X11ActivateNextWindow(uint64_t self);

} // namespace korvel
