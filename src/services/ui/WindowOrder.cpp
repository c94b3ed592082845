/*
 * Lowers the application's window, or chooses and activates the window below it, only on the xcb
 * platform and only once the native window exists. NextWindowToActivate walks a top-to-bottom list
 * supplied by X11WindowOrder. It takes the first window that belongs to another process and is
 * titled, visible, not minimised, top-level and not a pop-up.
 */
#include "services/ui/WindowOrder.h"

#include "services/ui/FormHelpers.h"
#include "services/ui/X11WindowOrder.h"

#include <QGuiApplication>
#include <QWidget>

namespace korvel {

namespace {

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The widget's top-level window, if it exists on the window system.
QWidget *CreatedWindow(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // Only a window whose native window already exists passes, so winId() below names an existing
    // X window.
    return window->testAttribute(Qt::WA_WState_Created) ? window : nullptr;
}

} // namespace

bool IsPopupWindow(const WindowInfo &window)
{
    if (window.transient || window.overrideRedirect)
        return true;
    // A type list that contains NORMAL anywhere counts as normal, even when another type comes
    // first.
    return !window.windowTypes.isEmpty()
        && !window.windowTypes.contains(QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL"));
}

bool IsActivationCandidate(const WindowInfo &window, int64_t ownProcessId)
{
    return window.processId != ownProcessId && !window.title.isEmpty() && window.visible
        && !window.minimised && !window.child && !IsPopupWindow(window);
}

std::optional<std::size_t> NextWindowToActivate(const std::vector<WindowInfo> &windows,
                                                uint64_t self, int64_t ownProcessId)
{
    // If self is missing, i ends at size, the ++ moves past it and nothing is returned. For [A,
    // self, B, C] with B a candidate, the scan starts at index 2 and returns 2.
    std::size_t i = 0;
    while (i < windows.size() && windows[i].id != self)
        ++i;
    for (++i; i < windows.size(); ++i) {
        if (IsActivationCandidate(windows[i], ownProcessId))
            return i;
    }
    return std::nullopt;
}

bool SendWindowToBottom(QWidget *widget)
{
    QWidget *window = CreatedWindow(widget);
    if (!window || !OnX11())
        return false;
    // Restacking only: position and size stay as they are.
    window->lower();
    // lower() only queues the request on the X connection; the flush sends it now instead of when
    // the event loop next runs.
    X11Flush();
    return true;
}

bool ActivateNextWindow(QWidget *widget)
{
    QWidget *window = CreatedWindow(widget);
    if (!window || !OnX11())
        return false;
    return X11ActivateNextWindow(window->winId());
}

} // namespace korvel
