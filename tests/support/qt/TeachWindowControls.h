#pragma once

// The teach window's state as its controls show it: the main buttons, the tab strip and the two
// button bars, found by their object names.

#include "support/qt/Child.h"
#include "teachwin/CommandBarFrame.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/TabStrip.h"

#include <string>
#include <vector>

namespace korvel::test {

// The latched main button (0 to 8), -1 when none is.
inline int LatchedMainButton(const QObject *window)
{
    for (int i = 0; i < 9; ++i)
        if (auto *button = qobject_cast<OwnerDrawnButton *>(MainButtonOf(window, i));
            button && button->Checked())
            return i;
    return -1;
}

// True when main button `index` shows whenever the window does.
inline bool MainButtonVisible(const QWidget *window, int index)
{
    const QWidget *button = MainButtonOf(window, index);
    return button && button->isVisibleTo(window);
}

// The tab strip ("tsMain"); fails the test when there is none.
inline const TabStrip *TabsOf(const QObject *window)
{
    auto *tabs = dynamic_cast<const TabStrip *>(Child(window, QStringLiteral("tsMain")));
    if (!tabs)
        ADD_FAILURE() << "tsMain is no tab strip";
    return tabs;
}

// The keys of the tabs in order, and the key of the selected one ("" when none).
inline std::vector<std::string> TabKeys(const QObject *window)
{
    const TabStrip *tabs = TabsOf(window);
    return tabs ? tabs->Keys() : std::vector<std::string>();
}

inline std::string SelectedTab(const QObject *window)
{
    const TabStrip *tabs = TabsOf(window);
    return tabs ? tabs->SelectedKey() : std::string();
}

// The buttons of the sidebar ("fraSidebar") and of the tab command strip ("picTabCommands").
inline CommandBar &SidebarOf(const QObject *window)
{
    auto *frame = Child<CommandBarFrame>(window, QStringLiteral("fraSidebar"));
    EXPECT_NE(frame, nullptr);
    return frame->Bar();
}

inline CommandBar &TabButtonsOf(const QObject *window)
{
    auto *frame = Child<CommandBarFrame>(window, QStringLiteral("picTabCommands"));
    EXPECT_NE(frame, nullptr);
    return frame->Bar();
}

} // namespace korvel::test
