#pragma once

#include <QWidget>

#include <functional>

namespace korvel {

// A borderless control that draws itself and hands its mouse events to its owner: the picture
// boxes of the sidebar, the tab command strip and the main buttons. Screen readers and desktop
// automation see it as a push button (or a check box for a latching one) named by its caption,
// described by its help tip, with a "Press" action that runs the same logic as a tap.
class OwnerDrawnButton : public QWidget
{
    Q_OBJECT

public:
    // Mouse positions are in pixels relative to the control.
    struct Handlers
    {
        std::function<void(QPainter &)> paint;
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPointF)> down;
        std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF)> move;
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPointF)> up;
        std::function<bool()> checked; // latched state for toggles (unset: push button)
    };

    explicit OwnerDrawnButton(int index, QWidget *parent = nullptr);

    int Index() const { return m_index; }
    void SetHandlers(Handlers handlers) { m_handlers = std::move(handlers); }
    const Handlers &GetHandlers() const { return m_handlers; }
    // Caption and help tip for assistive technology (the accessible name and description).
    void SetAccessibleTexts(const QString &caption, const QString &helpTip);
    bool Checkable() const { return bool(m_handlers.checked); }
    bool Checked() const { return m_handlers.checked && m_handlers.checked(); }
    // A whole tap in the middle of the control: down, then up, as a finger would.
    void Press();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_index;
    Handlers m_handlers;
};

// Registers the accessibility interface of OwnerDrawnButton (once per process).
void InstallOwnerDrawnAccessibility();

} // namespace korvel
