#pragma once

#include "teachwin/SidebarPanel.h"

#include <string>

class QLabel;

namespace korvel {

// The errors panel: the number, source and description of the last error, each wrapped in its
// own band across the panel. Texts that do not fit their bands are stacked from the top instead,
// in a smaller face where the panel is short, so that no line is lost under another.
class ErrorPanel : public SidebarPanel
{
public:
    explicit ErrorPanel(QWidget *parent);

    void Show(int32_t number, const std::string &source, const std::string &description);
    // No error: the number and description empty, the source line says so.
    void Clear(const std::string &noError);
    // The labels' face from the window's label font: the number bold and half as large again,
    // the source bold.
    void SetLabelFont(const QFont &font);
    // Places the three bands for a panel of that width and height in twips, as the window's
    // other places are kept.
    void PlaceLabels(int widthTwips, int heightTwips, double twipsPerPixel);

private:
    QLabel *MakeLabel(const char *name);
    void ApplyFonts(double scale);
    void Place();
    // The seven-band layout; false when a text does not fit its band.
    bool PlaceInBands();
    // One label under the other, each as high as its text; false when they overrun the panel.
    bool PlaceStacked();
    int Px(double twips) const;
    // The height the label's text needs at the label's width.
    static int TextHeight(const QLabel *label);

    QLabel *m_number;
    QLabel *m_source;
    QLabel *m_description;
    QFont m_baseFont;
    int m_widthTwips = 0;
    int m_heightTwips = 0;
    double m_twipsPerPixel = 15;
};

} // namespace korvel
