#pragma once

#include <cstdint>

namespace korvel {

// A rectangle in twips.
struct TwipRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const TwipRect &) const = default;
};

// The arithmetic of the button bars, in twips, from the command button size of the screen
// metrics.
class BarLayout
{
public:
    BarLayout(int cmdButtonWidth, int cmdButtonHeight);

    // Grid steps of the sidebar: a quarter of the button width, and a quarter of the button
    // height plus a sixth of it, each rounded to whole twips (halves to even).
    int ColumnStep() const { return m_columnStep; }
    int RowStep() const { return m_rowStep; }
    // The sidebar button at grid (row, column): 120 + column steps from the left, 240 + row
    // steps from the top, one command button in size.
    TwipRect SidebarButton(int row, int column) const;
    // The sidebar frame: three button widths plus 240 wide, five and five sixths button
    // heights plus 300 tall.
    int SidebarWidth() const;
    int SidebarHeight() const;
    // Tab strip slot `column` (0 to 8) across a report area `hostWidth` wide: nine equal slots,
    // centred with half the remainder as margin, one button high. A strip of more buttons
    // (the editor's ten) divides the width into `slotCount` instead.
    TwipRect TabButton(int column, int hostWidth, int slotCount = 9) const;

    int ButtonWidth() const { return m_width; }
    int ButtonHeight() const { return m_height; }

private:
    int m_width;
    int m_height;
    int m_columnStep;
    int m_rowStep;
};

} // namespace korvel
