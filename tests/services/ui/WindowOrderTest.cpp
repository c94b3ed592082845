/*
 * Exercises window ordering logic on plain WindowInfo records instead of a live window system.
 * IsPopupWindow classifies a window by its _NET_WM window types and its transient and
 * override-redirect flags. NextWindowToActivate walks a top-to-bottom list past the caller's own
 * window to the first window below it that qualifies, returning its index. A final test expects
 * SendWindowToBottom and ActivateNextWindow to return false and leave the window where it was when
 * the platform is not X11.
 */
#include "services/ui/WindowOrder.h"
#include "services/ui/FormHelpers.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// The process id treated as this program's own; windows belonging to it are passed over.
constexpr int64_t OwnPid = 1000;
// Id of the calling window, where the search starts.
constexpr uint64_t Self = 0x100;

const QString Normal = QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL");
const QString Dialog = QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG");
const QString Utility = QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY");
const QString PopupMenu = QStringLiteral("_NET_WM_WINDOW_TYPE_POPUP_MENU");
const QString Tooltip = QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP");

// A window that qualifies; each row below spoils one property.
WindowInfo Qualifying(uint64_t id)
{
    // Another process, a title, and visible, with no type, transient, child, minimised or
    // override-redirect flag set.
    WindowInfo window;
    window.id = id;
    window.processId = 2000;
    window.title = QStringLiteral("Report viewer");
    window.visible = true;
    return window;
}

// Applies one change to a qualifying window, so each row states only the property it spoils.
template<typename Change>
WindowInfo Qualifying(uint64_t id, Change change)
{
    WindowInfo window = Qualifying(id);
    change(window);
    return window;
}

TEST(WindowOrder, PopupWindows)
{
    struct Row
    {
        const char *name;
        WindowInfo window;
        bool popup;
    };
    // No type counts as normal, and being transient or override-redirect makes a window a popup
    // even when its type is Normal.
    const Row rows[] = {
        {"no type: normal", Qualifying(1), false},
        {"normal", Qualifying(1, [](WindowInfo &w) { w.windowTypes = {Normal}; }), false},
        {"normal after a type we do not know",
         Qualifying(1,
                    [](WindowInfo &w) {
                        w.windowTypes = {Utility, Normal};
                    }),
         false},
        {"dialog", Qualifying(1, [](WindowInfo &w) { w.windowTypes = {Dialog}; }), true},
        {"utility", Qualifying(1, [](WindowInfo &w) { w.windowTypes = {Utility}; }), true},
        {"pop-up menu", Qualifying(1, [](WindowInfo &w) { w.windowTypes = {PopupMenu}; }), true},
        {"tooltip", Qualifying(1, [](WindowInfo &w) { w.windowTypes = {Tooltip}; }), true},
        {"transient without type", Qualifying(1, [](WindowInfo &w) { w.transient = true; }), true},
        {"transient of type normal",
         Qualifying(1,
                    [](WindowInfo &w) {
                        w.transient = true;
                        w.windowTypes = {Normal};
                    }),
         true},
        {"override-redirect", Qualifying(1, [](WindowInfo &w) { w.overrideRedirect = true; }),
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsPopupWindow(row.window), row.popup);
    }
}

TEST(WindowOrder, NextWindowToActivate)
{
    // Self belongs to OwnPid, so it never qualifies as its own next window.
    WindowInfo self = Qualifying(Self, [](WindowInfo &w) { w.processId = OwnPid; });
    // Windows 1 to 8 each spoil one property: own process, empty title, hidden, minimised, child,
    // transient, dialog type and override-redirect.
    const std::vector<WindowInfo> belowSelfNoneQualifies = {
        Qualifying(1, [](WindowInfo &w) { w.processId = OwnPid; }),
        Qualifying(2, [](WindowInfo &w) { w.title.clear(); }),
        Qualifying(3, [](WindowInfo &w) { w.visible = false; }),
        Qualifying(4, [](WindowInfo &w) { w.minimised = true; }),
        Qualifying(5, [](WindowInfo &w) { w.child = true; }),
        Qualifying(6, [](WindowInfo &w) { w.transient = true; }),
        Qualifying(7, [](WindowInfo &w) { w.windowTypes = {Dialog}; }),
        Qualifying(8, [](WindowInfo &w) { w.overrideRedirect = true; }),
    };
    // Joins the parts in order into one top-to-bottom list.
    auto list = [&](std::initializer_list<std::vector<WindowInfo>> parts) {
        std::vector<WindowInfo> all;
        for (const auto &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    struct Row
    {
        const char *name;
        std::vector<WindowInfo> topToBottom;
        std::optional<std::size_t> chosen;
    };
    // The expected value is an index into topToBottom; in the first row self is at 0 and the eight
    // spoiled windows at 1 to 8, so the first qualifying one is at 9.
    const Row rows[] = {
        {"passes over every window that does not qualify",
         list({{self}, belowSelfNoneQualifies, {Qualifying(20), Qualifying(21)}}), 9},
        {"the first qualifying one below self", list({{self, Qualifying(20), Qualifying(21)}}), 1},
        {"none qualifies", list({{self}, belowSelfNoneQualifies}), std::nullopt},
        {"windows above self are not looked at",
         list({{Qualifying(20), self}, belowSelfNoneQualifies}), std::nullopt},
        {"self in the middle", list({{Qualifying(20), self, Qualifying(21)}}), 2},
        {"self at the bottom", list({{Qualifying(20), self}}), std::nullopt},
        {"self not in the list", list({{Qualifying(20), Qualifying(21)}}), std::nullopt},
        {"unknown process is another one",
         list({{self, Qualifying(20, [](WindowInfo &w) { w.processId = 0; })}}), 1},
        {"empty list", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Self says where to start looking, and OwnPid which process's windows to skip; a process
        // id of 0 counts as another process.
        EXPECT_EQ(NextWindowToActivate(row.topToBottom, Self, OwnPid), row.chosen);
    }
}

// Restacking and activation are left to an X11 window system; elsewhere they answer false
// and change nothing.
TEST(WindowOrder, DoNothingWithoutX11)
{
    // The expectations hold only off X11, so the test stops under xcb.
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Teach"));
    window.setGeometry(40, 50, 200, 100);
    window.show();
    const QRect before = window.geometry();
    EXPECT_FALSE(SendWindowToBottom(&window));
    EXPECT_FALSE(ActivateNextWindow(&window));
    // Neither call moved or resized the window.
    EXPECT_EQ(window.geometry(), before);
    // A null window is accepted and answers false.
    EXPECT_FALSE(SendWindowToBottom(nullptr));
    EXPECT_FALSE(ActivateNextWindow(nullptr));
}

} // namespace
} // namespace korvel
