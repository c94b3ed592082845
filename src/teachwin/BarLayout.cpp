/*
 * Turns the command button size into twip rectangles for the sidebar grid and the tab strip. The
 * constructor computes the grid steps once, and every sidebar rectangle is derived from them.
 */
#include "teachwin/BarLayout.h"

#include "automation/Variant.h"

namespace korvel {

namespace {

int Round(double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

} // namespace

BarLayout::BarLayout(int cmdButtonWidth, int cmdButtonHeight)
    : m_width(cmdButtonWidth)
    , m_height(cmdButtonHeight)
    , m_columnStep(Round(cmdButtonWidth / 4.0))
    , m_rowStep(Round((cmdButtonHeight + cmdButtonHeight / 6.0) / 4.0))
{
}

TwipRect BarLayout::SidebarButton(int row, int column) const
{
    return {120 + column * m_columnStep, 240 + row * m_rowStep, m_width, m_height};
}

int BarLayout::SidebarWidth() const
{
    return 3 * m_width + 240;
}

int BarLayout::SidebarHeight() const
{
    return Round(5 * m_height + m_height * 5.0 / 6.0 + 300);
}

TwipRect BarLayout::TabButton(int column, int hostWidth, int slotCount) const
{
    // Fewer than nine slots are raised to nine. With hostWidth 10010 each slot is 1112, nine slots
    // use 10008, and the margin is 2 / 2 = 1.
    slotCount = slotCount < 9 ? 9 : slotCount;
    const int slot = hostWidth / slotCount;
    const int margin = (hostWidth - slotCount * slot) / 2;
    return {column * slot + margin, 0, slot, m_height};
}

} // namespace korvel
