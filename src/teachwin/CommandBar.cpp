/*
 * Keeps one bar's buttons and the owner-drawn controls they draw on, paired by index so that
 * button i uses control i. Add takes the next free control, or loads a new hidden one through
 * LoadControl when every loaded control already has a button, and binds the button to it. Clear
 * hides the controls and drops the buttons, but the controls stay loaded for reuse. Each control's
 * paint and mouse handlers look up the button at their index through Shared when the event
 * arrives, so a control without a button paints a plain face and ignores the mouse. Positions
 * reach the buttons in twips, and button and modifier sets reach them as bit codes.
 */
#include "teachwin/CommandBar.h"

#include "automation/NumberedError.h"
#include "services/Contain.h"
#include "services/ui/Twips.h"
#include "teachwin/OwnerDrawnButton.h"

#include <QPainter>

#include <exception>

namespace korvel {

namespace {

// Packs the pressed mouse buttons into a bit code: left 1, right 2, middle 4, so left and right
// together give 3.
int MouseButtonCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Packs the modifiers the same way: Shift 1, Control 2, Alt 4, so Shift with Alt gives 5.
int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

CommandBar::CommandBar(QWidget *container, CommandWindow *window, const PictureList *images)
    : m_container(container)
    , m_window(window)
    , m_images(images)
{
}

// Returns an owning pointer, so a caller can keep the button alive through a call even if the bar
// is cleared meanwhile. An index out of range gives an empty pointer.
std::shared_ptr<CustomCommand> CommandBar::Shared(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_buttons[static_cast<size_t>(index)];
}

CustomCommand *CommandBar::Button(int index) const
{
    // The raw pointer is not an owner, and a later Clear can release the button it points to.
    return Shared(index).get();
}

OwnerDrawnButton *CommandBar::Control(int index) const
{
    // The index is checked against the loaded controls, not the buttons, so a hidden control that
    // has no button is still returned.
    if (index < 0 || index >= Loaded())
        return nullptr;
    return m_controls[static_cast<size_t>(index)];
}

OwnerDrawnButton *CommandBar::LoadControl()
{
    // The new control's index is the count before the push, which is the slot it takes in
    // m_controls.
    const int index = Loaded();
    auto *control = new OwnerDrawnButton(index, m_container);
    // Loading alone shows nothing, and the control stays hidden until something shows it.
    control->hide();
    OwnerDrawnButton::Handlers handlers;
    // Each event goes to the button of the same index, if there is one; the button is kept
    // alive for the length of the event even when its command rebuilds the bar.
    auto twips = [control](QPointF p) {
        // The scale is read at each event from the control's current screen. If TwipsPerPixel
        // gives 15, the point (10, 4) becomes (150, 60).
        const double tpp = TwipsPerPixel(control->screen());
        return std::pair<double, double>(p.x() * tpp, p.y() * tpp);
    };
    // The handlers capture the index, not a button, so each event uses whatever button sits at
    // that index when it arrives.
    handlers.paint = [this, index, control](QPainter &painter) {
        auto button = Shared(index);
        if (!button) {
            // A control with no button paints only the palette's button colour.
            painter.fillRect(control->rect(), control->palette().button());
            return;
        }
        Contained("CommandBar.Paint", [&] { button->Paint(painter); });
    };
    handlers.down = [this, index, twips](Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) {
        // The local shared pointer keeps the button alive until the handler returns, even if its
        // command clears the bar.
        if (auto button = Shared(index)) {
            const auto [x, y] = twips(p);
            // The coordinates are copied into the lambda, because structured bindings could not be
            // captured directly before C++20.
            Contained("CommandBar.MouseDown", [&, x = x, y = y] {
                button->MouseDown(MouseButtonCode(b), ShiftCode(m), x, y);
            });
        }
    };
    handlers.move = [this, index, twips](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPointF p) {
        if (auto button = Shared(index)) {
            const auto [x, y] = twips(p);
            Contained("CommandBar.MouseMove", [&, x = x, y = y] {
                button->MouseMove(MouseButtonCode(b), ShiftCode(m), x, y);
            });
        }
    };
    handlers.up = [this, index, twips](Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) {
        if (auto button = Shared(index)) {
            const auto [x, y] = twips(p);
            Contained("CommandBar.MouseUp", [&, x = x, y = y] {
                button->MouseUp(MouseButtonCode(b), ShiftCode(m), x, y);
            });
        }
    };
    // This replaces any handlers the control had. Add later reads them back and changes only the
    // checked handler.
    control->SetHandlers(std::move(handlers));
    m_controls.push_back(control);
    return control;
}

CustomCommand &CommandBar::Add(int16_t image, const std::string &caption,
                               const std::string &command, int16_t row, int16_t column,
                               const std::string &helpTip, ButtonKind kind, bool state)
{
    // Controls are reused. A new one is loaded only when every loaded control has a button, so
    // after Clear, adding the same number of buttons again creates no control.
    if (Count() >= Loaded())
        LoadControl();
    auto button = std::make_shared<CustomCommand>();
    button->frm = m_window;
    // Count() still gives the old count here, which is the index of both the new button and its
    // control.
    button->pic = m_controls[static_cast<size_t>(Count())];
    button->il = m_images;
    button->nImage = image;
    button->sCommand = command;
    button->sCaption = caption;
    button->sHelpTip = helpTip;
    button->nTop = row;
    button->nLeft = column;
    button->nIndex = static_cast<int16_t>(Count());
    button->iButtonType = kind;
    button->bButtonState = state;
    OwnerDrawnButton *control = button->pic;
    // The checked handler holds only a weak pointer, so the control does not keep a cleared button
    // alive. Once that button is gone, the handler reports unchecked.
    std::weak_ptr<CustomCommand> weak = button;
    OwnerDrawnButton::Handlers handlers = control->GetHandlers();
    if (kind == ButtonKind::Toggle)
        handlers.checked = [weak] {
            auto live = weak.lock();
            return live && live->bButtonState;
        };
    else
        handlers.checked = nullptr;
    control->SetHandlers(std::move(handlers));
    control->SetAccessibleTexts(DrawnCaption(caption), QString::fromStdString(helpTip));
    m_buttons.push_back(std::move(button));
    return *m_buttons.back();
}

void CommandBar::Clear()
{
    // A control without its button is hidden and nameless: assistive tools list nothing stale.
    for (OwnerDrawnButton *control : m_controls) {
        control->hide();
        control->SetAccessibleTexts(QString(), QString());
    }
    // The controls stay loaded and keep their handlers. They find no button until Add puts one at
    // their index again.
    m_buttons.clear();
}

CustomCommand *CommandBar::FindByCaption(const std::string &caption) const
{
    // This is a linear scan, so when captions repeat, the earliest added button wins.
    for (const auto &button : m_buttons)
        if (button->sCaption == caption)
            return button.get();
    return nullptr;
}

CustomCommand *CommandBar::FindByCommand(const std::string &command) const
{
    for (const auto &button : m_buttons)
        if (button->sCommand == command)
            return button.get();
    return nullptr;
}

void CommandBar::SetImages(const PictureList *images)
{
    m_images = images;
    // Existing buttons take the new list too and use it at their next paint; nothing is repainted
    // here.
    for (const auto &button : m_buttons)
        button->il = images;
}

} // namespace korvel
