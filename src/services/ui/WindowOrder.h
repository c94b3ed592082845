#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

// What the window order walk knows about one top-level window. Filled from the X server by
// ActivateNextWindow; kept free of X so that the choice can be tested on its own.
struct WindowInfo
{
    uint64_t id = 0;
    int64_t processId = 0; // 0: unknown, taken as another process
    QString title;
    bool visible = false; // mapped and viewable
    bool minimised = false; // iconic or hidden
    bool child = false; // not a top-level window
    bool transient = false; // transient for another window (dialog, tool window)
    bool overrideRedirect = false; // not managed: menus, tooltips, drop-downs
    // Window types in order of preference ("_NET_WM_WINDOW_TYPE_NORMAL", ...); empty when
    // the window names none.
    QStringList windowTypes;
};

// A pop-up: transient for another window, unmanaged, or of a type other than a normal
// application window (dialog, menu, tooltip, utility, splash, dock, ...). A window without a
// type is normal.
bool IsPopupWindow(const WindowInfo &window);

// Whether the window may be brought to the foreground in place of one of ownProcessId's.
bool IsActivationCandidate(const WindowInfo &window, int64_t ownProcessId);

// windows: top-level windows from top to bottom. The index of the first window below self
// that is an activation candidate; none when self is not in the list or no window qualifies.
std::optional<std::size_t> NextWindowToActivate(const std::vector<WindowInfo> &windows,
                                                uint64_t self, int64_t ownProcessId);

} // namespace korvel
