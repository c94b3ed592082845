#pragma once

// The teach window's state as its controls show it: the main buttons, the tab strip and the two
// button bars, found by their object names.

#include "services/StringRes.h"
#include "support/qt/Child.h"
#include "teachwin/CommandBarFrame.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/TabStrip.h"
#include "teachwin/catalogue/TeachCatalogue.h"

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

// The page (1, 2, ...) of a tab whose buttons the tab command strip shows, in that mode with
// every other choice as it is at the start; 0 when the strip shows none of them.
inline int ShownStripPage(const QObject *window, TabPage tab, int mode)
{
    const CommandBar &strip = TabButtonsOf(window);
    for (int page = 1; page <= 3; ++page) {
        CatalogueState state;
        state.mode = mode;
        state.partPage = page;
        state.editPage = page;
        const std::vector<CatalogueEntry> entries = TabStripEntries(tab, state);
        bool same = !entries.empty() && strip.Count() == static_cast<int>(entries.size());
        for (size_t k = 0; same && k < entries.size(); ++k) {
            const CustomCommand *button = strip.Button(static_cast<int>(k));
            same = button->sCommand == entries[k].command
                && button->sCaption == GetResString(entries[k].caption)
                && button->nLeft == entries[k].column;
        }
        if (same)
            return page;
    }
    return 0;
}

} // namespace korvel::test
