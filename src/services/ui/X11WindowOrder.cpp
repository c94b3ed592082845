/*
 * Reads the window stack and window properties over the application's own xcb connection, and asks
 * the window manager or the server to activate a window. X11ActivateNextWindow drives the path. It
 * finds the root of the given window and reads its stack, either the EWMH stacking list or the
 * root's children, then reverses it to top-to-bottom. Each window is described into a WindowInfo
 * with a single batch of property requests, and the list goes to NextWindowToActivate. The chosen
 * window is then activated with a _NET_ACTIVE_WINDOW client message or raised and focused
 * directly. Atoms are interned once per connection and kept in function-static storage.
 */
#include "services/ui/X11WindowOrder.h"

#ifdef KORVEL_HAVE_XCB

#include <QGuiApplication>
#include <QSysInfo>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace korvel {

namespace {

xcb_connection_t *Connection()
{
    // qGuiApp is checked first because the platform name and native interface need a
    // QGuiApplication; the interface is null off the xcb platform.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// xcb replies are heap blocks the caller must free; the std::free deleter releases each one when
// its wrapper goes out of scope.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> Wrap(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// ORDER ATOM: the names below are in the order of this enum.
enum Atom {
    NetSupported,
    NetSupportingWmCheck,
    NetClientListStacking,
    NetActiveWindow,
    NetWmPid,
    NetWmName,
    Utf8String,
    NetWmState,
    NetWmStateHidden,
    WmState,
    NetWmWindowType,
    // FirstWindowType is 11, so AtomCount is 25. The 14 names after _NET_WM_WINDOW_TYPE fill that
    // range, and a name added without raising 14 would fail to compile as an excess initialiser.
    FirstWindowType,
    AtomCount = FirstWindowType + 14
};

constexpr const char *AtomNames[AtomCount] = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "WM_STATE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
};

constexpr uint32_t IconicState = 3; // ICCCM WM_STATE
constexpr uint32_t SourcePager = 2; // _NET_ACTIVE_WINDOW: on behalf of the user

using Atoms = std::array<xcb_atom_t, AtomCount>;

const Atoms &InternAtoms(xcb_connection_t *connection)
{
    // The cache is keyed on the connection pointer alone: a different connection triggers a fresh
    // round of interning.
    static xcb_connection_t *cachedFor = nullptr;
    static Atoms atoms {};
    if (cachedFor == connection)
        return atoms;
    // Every intern request is sent before any reply is read, so the 25 names cost one round trip.
    // The 0 argument (only_if_exists false) creates any atom the server lacks.
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies;
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, std::strlen(AtomNames[i]), AtomNames[i]);
    for (int i = 0; i < AtomCount; ++i) {
        auto reply = Wrap(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        // A failed reply leaves XCB_ATOM_NONE in that slot.
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    cachedFor = connection;
    return atoms;
}

xcb_get_property_cookie_t RequestProperty(xcb_connection_t *connection, xcb_window_t window,
                                          xcb_atom_t property)
{
    // Reads at most 1024 32-bit units (4096 bytes) of any type from offset 0 without deleting the
    // property; a longer value is cut short.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

struct Property
{
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes;
    std::vector<uint32_t> values; // format 32
};

Property ReadProperty(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    Property property;
    auto reply = Wrap(xcb_get_property_reply(connection, cookie, nullptr));
    // A missing property comes back with type NONE, so the result keeps type NONE and is empty;
    // HasWmState relies on this.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return property;
    property.type = reply->type;
    const int length = xcb_get_property_value_length(reply.get());
    const auto *data = static_cast<const char *>(xcb_get_property_value(reply.get()));
    // A format-16 property keeps its type but gets neither bytes nor values.
    if (reply->format == 8) {
        property.bytes = QByteArray(data, length);
    } else if (reply->format == 32) {
        const auto *words = reinterpret_cast<const uint32_t *>(data);
        // The value length is in bytes, so a 12-byte format-32 value gives 3 words.
        property.values.assign(words, words + length / 4);
    }
    return property;
}

std::vector<uint32_t> ReadValues(xcb_connection_t *connection, xcb_window_t window,
                                 xcb_atom_t property)
{
    return ReadProperty(connection, RequestProperty(connection, window, property)).values;
}

bool HasWmState(xcb_connection_t *connection, xcb_window_t window, const Atoms &atoms)
{
    // A window manager puts WM_STATE on the client windows it manages, so its presence marks a
    // client window rather than a frame.
    return ReadProperty(connection, RequestProperty(connection, window, atoms[WmState])).type
        != XCB_ATOM_NONE;
}

std::vector<xcb_window_t> Children(xcb_connection_t *connection, xcb_window_t window,
                                   xcb_window_t *root = nullptr)
{
    auto reply
        = Wrap(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!reply)
        return {};
    if (root)
        *root = reply->root;
    // The server returns the children bottom to top in stacking order, and StackingOrder keeps
    // that order.
    const xcb_window_t *children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

// The client window inside a window manager's frame: the first descendant with WM_STATE.
xcb_window_t ClientWindow(xcb_connection_t *connection, xcb_window_t window, const Atoms &atoms,
                          int depth = 0)
{
    if (HasWmState(connection, window, atoms))
        return window;
    // Windows down to three levels below the starting one are checked; anything deeper is not
    // searched.
    if (depth == 3)
        return XCB_WINDOW_NONE;
    for (xcb_window_t child : Children(connection, window)) {
        if (xcb_window_t client = ClientWindow(connection, child, atoms, depth + 1))
            return client;
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t RootOf(xcb_connection_t *connection, xcb_window_t window)
{
    auto reply
        = Wrap(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry reply carries the root of the window's screen; the result is NONE when the
    // server doesn't know the window.
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Bottom to top.
std::vector<xcb_window_t> StackingOrder(xcb_connection_t *connection, xcb_window_t root,
                                        xcb_window_t self, const Atoms &atoms)
{
    std::vector<xcb_window_t> managed;
    // _NET_CLIENT_LIST_STACKING lists the managed windows bottom to top.
    for (uint32_t window : ReadValues(connection, root, atoms[NetClientListStacking]))
        managed.push_back(window);
    // The list is used only when it contains self, because otherwise there is no place to start
    // the walk below self.
    if (std::find(managed.begin(), managed.end(), self) != managed.end())
        return managed;

    // No EWMH window manager, or one that does not list us: the server's own order of the
    // root's children. Without a window manager they are the application windows themselves.
    std::vector<xcb_window_t> windows;
    for (xcb_window_t child : Children(connection, root)) {
        const xcb_window_t client = ClientWindow(connection, child, atoms);
        // A child with no WM_STATE window at or below it is listed as itself.
        windows.push_back(client ? client : child);
    }
    return windows;
}

QString Text(const Property &property, const Atoms &atoms)
{
    // Only the UTF8_STRING type is decoded as UTF-8.
    if (property.type == atoms[Utf8String])
        return QString::fromUtf8(property.bytes);
    return QString::fromLatin1(property.bytes); // STRING; COMPOUND_TEXT is close enough here
}

struct WindowRequests
{
    // Keeping one cookie per request lets Describe send every window's requests before it reads
    // any reply.
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t pid, netName, name, netState, wmState, transientFor, types, machine;
};

std::vector<WindowInfo> Describe(xcb_connection_t *connection,
                                 const std::vector<xcb_window_t> &topToBottom, const Atoms &atoms)
{
    // All requests first, then the replies: one round trip for the whole list.
    std::vector<WindowRequests> requests;
    requests.reserve(topToBottom.size());
    for (xcb_window_t window : topToBottom) {
        // Nine requests are queued for each window; the replies are read below in the same order.
        requests.push_back({xcb_get_window_attributes(connection, window),
                            RequestProperty(connection, window, atoms[NetWmPid]),
                            RequestProperty(connection, window, atoms[NetWmName]),
                            RequestProperty(connection, window, XCB_ATOM_WM_NAME),
                            RequestProperty(connection, window, atoms[NetWmState]),
                            RequestProperty(connection, window, atoms[WmState]),
                            RequestProperty(connection, window, XCB_ATOM_WM_TRANSIENT_FOR),
                            RequestProperty(connection, window, atoms[NetWmWindowType]),
                            RequestProperty(connection, window, XCB_ATOM_WM_CLIENT_MACHINE)});
    }

    // Every X id this client creates equals resource_id_base in the bits outside resource_id_mask,
    // which the test below uses.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int64_t ownPid = getpid();
    const QString hostName = QSysInfo::machineHostName();
    std::vector<WindowInfo> windows;
    windows.reserve(topToBottom.size());
    for (std::size_t i = 0; i < topToBottom.size(); ++i) {
        const WindowRequests &request = requests[i];
        WindowInfo info;
        info.id = topToBottom[i];

        auto attributes
            = Wrap(xcb_get_window_attributes_reply(connection, request.attributes, nullptr));
        if (attributes) {
            info.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = attributes->override_redirect;
        }

        const Property pid = ReadProperty(connection, request.pid);
        const Property machine = ReadProperty(connection, request.machine);
        // A window without WM_CLIENT_MACHINE is taken as local; otherwise the host name must match
        // exactly.
        const bool sameMachine
            = machine.bytes.isEmpty() || QString::fromLatin1(machine.bytes) == hostName;
        // _NET_WM_PID is used first. Failing that, a window whose id lies in this connection's id
        // range was created by this process.
        if (!pid.values.empty())
            info.processId = pid.values.front();
        else if ((info.id & ~setup->resource_id_mask) == setup->resource_id_base)
            info.processId = ownPid; // made on our own connection
        // A pid equal to ours but from another host belongs to a different process. It becomes 0,
        // which never equals our pid in IsActivationCandidate.
        if (info.processId == ownPid && !sameMachine)
            info.processId = 0;

        const Property netName = ReadProperty(connection, request.netName);
        const Property name = ReadProperty(connection, request.name);
        // _NET_WM_NAME is used when it is non-empty; a missing or empty one falls back to WM_NAME.
        info.title = Text(netName.bytes.isEmpty() ? name : netName, atoms);

        // Either _NET_WM_STATE_HIDDEN or an iconic WM_STATE is enough on its own to mark the
        // window minimised.
        for (uint32_t state : ReadProperty(connection, request.netState).values) {
            if (state == atoms[NetWmStateHidden])
                info.minimised = true;
        }
        const Property wmState = ReadProperty(connection, request.wmState);
        if (!wmState.values.empty() && wmState.values.front() == IconicState)
            info.minimised = true;

        const Property transientFor = ReadProperty(connection, request.transientFor);
        // WM_TRANSIENT_FOR holding window 0 does not count as transient.
        info.transient = !transientFor.values.empty() && transientFor.values.front() != 0;

        // Only the 14 known types are kept, in the window's own order. A window that names only
        // unknown types gets an empty list and so counts as normal.
        for (uint32_t type : ReadProperty(connection, request.types).values) {
            for (int t = FirstWindowType; t < AtomCount; ++t) {
                if (type == atoms[t])
                    info.windowTypes.append(QLatin1String(AtomNames[t]));
            }
        }
        windows.push_back(std::move(info));
    }
    return windows;
}

bool Contains(const std::vector<uint32_t> &values, uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool HasActivatingWindowManager(xcb_connection_t *connection, xcb_window_t root, const Atoms &atoms)
{
    // _NET_SUPPORTING_WM_CHECK on the root names a window that must carry the same property
    // pointing at itself.
    const auto check = ReadValues(connection, root, atoms[NetSupportingWmCheck]);
    if (check.empty())
        return false;
    // A window manager that died leaves the root's property behind, pointing at a window that
    // no longer exists or no longer names itself.
    if (ReadValues(connection, check.front(), atoms[NetSupportingWmCheck]) != check)
        return false;
    // Besides that live check, _NET_ACTIVE_WINDOW must also appear in _NET_SUPPORTED.
    return Contains(ReadValues(connection, root, atoms[NetSupported]), atoms[NetActiveWindow]);
}

bool RequestActivation(xcb_connection_t *connection, xcb_window_t root, xcb_window_t target,
                       xcb_window_t self, const Atoms &atoms)
{
    // Zero-initialising sends the unused fields, including data32[3] and data32[4], as 0.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = atoms[NetActiveWindow];
    event.data.data32[0] = SourcePager;
    // The timestamp is CurrentTime, and data32[2] names self as the requester's active window.
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = self;
    // The message goes to the root with both substructure masks so that the window manager
    // receives it. The checked variant lets xcb_request_check report a refused send.
    const auto cookie = xcb_send_event_checked(connection, 0, root,
                                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
                                                   | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                               reinterpret_cast<const char *>(&event));
    // xcb_request_check flushes and waits for the server's answer. Success means the message was
    // delivered, not that the window was activated.
    auto error = Wrap(xcb_request_check(connection, cookie));
    return !error;
}

// Without a window manager nobody else decides: raise the window and give it the focus.
bool RaiseAndFocus(xcb_connection_t *connection, xcb_window_t target)
{
    // STACK_MODE_ABOVE with no sibling given raises the window above all of its siblings.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    const auto raise
        = xcb_configure_window_checked(connection, target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // With POINTER_ROOT as the revert mode, focus goes to the pointer root if the target later
    // becomes unviewable.
    const auto focus = xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_POINTER_ROOT, target,
                                                   XCB_CURRENT_TIME);
    // Both requests are sent before either is checked, and both checks run (and free their errors)
    // before the result is combined.
    auto raiseError = Wrap(xcb_request_check(connection, raise));
    auto focusError = Wrap(xcb_request_check(connection, focus));
    return !raiseError && !focusError;
}

} // namespace

void X11Flush()
{
    if (xcb_connection_t *connection = Connection())
        xcb_flush(connection);
}

std::vector<WindowInfo> X11WindowsTopToBottom(uint64_t self)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return {};
    const Atoms &atoms = InternAtoms(connection);
    const xcb_window_t root = RootOf(connection, self);
    if (root == XCB_WINDOW_NONE)
        return {};
    std::vector<xcb_window_t> order = StackingOrder(connection, root, self, atoms);
    // StackingOrder gives bottom to top; reversing it gives the top-to-bottom order that
    // NextWindowToActivate expects.
    std::reverse(order.begin(), order.end());
    return Describe(connection, order, atoms);
}

bool X11HasActivatingWindowManager()
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Uses the root of the first screen listed in the connection setup.
    return screen && HasActivatingWindowManager(connection, screen->root, InternAtoms(connection));
}

bool X11ActivateNextWindow(uint64_t self)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return false;
    const std::vector<WindowInfo> windows = X11WindowsTopToBottom(self);
    // Describe gives windows made on this connection the same getpid value, so
    // NextWindowToActivate never picks them.
    const auto next = NextWindowToActivate(windows, self, getpid());
    if (!next)
        return false;
    const Atoms &atoms = InternAtoms(connection);
    // When self has no root, the list above is empty and the function has already returned, so
    // root is a real window here.
    const xcb_window_t root = RootOf(connection, self);
    const auto target = static_cast<xcb_window_t>(windows[*next].id);
    if (HasActivatingWindowManager(connection, root, atoms))
        return RequestActivation(connection, root, target, self, atoms);
    return RaiseAndFocus(connection, target);
}

} // namespace korvel

#else // no X11 support built in

namespace korvel {

// Built without X11 support: nothing is flushed, listed or activated.
void X11Flush() { }

std::vector<WindowInfo> X11WindowsTopToBottom(uint64_t)
{
    return {};
}

bool X11HasActivatingWindowManager()
{
    return false;
}

bool X11ActivateNextWindow(uint64_t)
{
    return false;
}

} // namespace korvel

#endif
