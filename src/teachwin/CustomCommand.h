#pragma once

#include "teachwin/ButtonPress.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

class QPainter;
class QWidget;

namespace korvel {

class PictureList;
class OwnerDrawnButton;

// What a command button needs of its window.
class CommandWindow
{
public:
    virtual ~CommandWindow() = default;
    // Schedules a help tip for status bar panel 1.
    virtual void SetHelpTips(const std::string &message) = 0;
    // Hands the button's command to the controller.
    virtual void PostCommand(const std::string &command) = 0;
};

// Draws an owner-drawn button face: a one-pixel double border in the palette's light, midlight,
// dark and shadow colours (raised, or sunken when pressed), the picture (already masked)
// centred with its top a sixth of the free height below the top edge, and the caption up to its
// first NUL, trimmed and word-wrapped, centred with its bottom 4 pixels above the bottom edge.
void PaintCommandFace(QPainter &painter, const QWidget &control, bool pressed,
                      const QImage &picture, const QString &caption);

// The caption as drawn: the text before the first NUL character, trimmed.
QString DrawnCaption(const std::string &caption);

// One button of the sidebar or the tab command strip, bound to one control of its bar.
class CustomCommand
{
public:
    CommandWindow *frm = nullptr;
    OwnerDrawnButton *pic = nullptr;
    int16_t nImage = 0; // zero-based index into il
    const PictureList *il = nullptr; // without one no picture is drawn
    std::string sCommand; // "" posts nothing
    std::string sCaption;
    ButtonKind iButtonType = ButtonKind::Push;
    bool bButtonState = false; // latched state of a toggle
    int16_t nLeft = 0; // grid column
    int16_t nTop = 0; // grid row
    int16_t nIndex = 0; // index of pic in its bar
    std::string sHelpTip;

    // Mouse events of the control; x and y in twips relative to it.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Paint(QPainter &painter);
    // Sets the latched state and redraws.
    void SetButtonState(bool state);

    // The state drawn now (pressed = true).
    bool DrawnState() const { return m_press.DrawnState(iButtonType, bButtonState); }
    bool Tracking() const { return m_press.Tracking(); }

private:
    double WidthTwips() const;
    double HeightTwips() const;
    void Redraw();
    void Post();

    ButtonPress m_press;
};

} // namespace korvel
