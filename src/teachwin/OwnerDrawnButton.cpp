/*
 * Gives the owner-drawn control its painting, mouse forwarding and accessibility. Each paint and
 * mouse event goes to the matching handler the owner set. An unset handler means nothing is done,
 * except that painting without a paint handler fills the control with the button colour. An
 * accessibility factory, installed once per process from the constructor, wraps each control of
 * this class in an interface. That interface reports a check box or a push button depending on
 * whether a checked handler is set, and its press action replays a tap through Press on the event
 * loop.
 */
#include "teachwin/OwnerDrawnButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace korvel {

namespace {

class OwnerDrawnAccessible : public QAccessibleWidget
{
public:
    explicit OwnerDrawnAccessible(OwnerDrawnButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        // The role is read from the handlers at each query, so setting or clearing a checked
        // handler later changes what assistive tools see without re-registering anything.
        return Button()->Checkable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->Checkable()) {
            state.checkable = true;
            state.checked = Button()->Checked();
        }
        return state;
    }
    // A hidden button offers nothing to press.
    QStringList actionNames() const override
    {
        if (!Button()->isVisible())
            return {};
        return {QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        // The press happens after the action has returned: a question the command asks (abort
        // the program?) must not hold the assistive tool's call until it is answered.
        if (actionName == QAccessibleActionInterface::pressAction())
            QMetaObject::invokeMethod(
                Button(),
                [button = QPointer<OwnerDrawnButton>(Button())] {
                    // The QPointer turns null if the control was deleted before the queued call
                    // runs, and the control may have been hidden in the meantime, so both are
                    // checked again here.
                    if (button && button->isVisible())
                        button->Press();
                },
                Qt::QueuedConnection);
    }

private:
    OwnerDrawnButton *Button() const { return static_cast<OwnerDrawnButton *>(widget()); }
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    // Qt asks each factory with the class name as the meta-object reports it, namespace included;
    // any other class gets null so Qt falls back to its other factories.
    if (className == QLatin1String("korvel::OwnerDrawnButton") && object && object->isWidgetType())
        return new OwnerDrawnAccessible(static_cast<OwnerDrawnButton *>(object));
    return nullptr;
}

} // namespace

OwnerDrawnButton::OwnerDrawnButton(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setMouseTracking(true); // help tips follow the pointer without a press
    // The control promises to cover every pixel itself, so Qt does not erase the background first;
    // that is why paintEvent fills the rectangle when no paint handler is set.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallOwnerDrawnAccessibility();
}

void OwnerDrawnButton::SetAccessibleTexts(const QString &shownCaption, const QString &helpTip)
{
    // A soft hyphen only marks where the face may break a long word; a name reads without it.
    QString caption = shownCaption;
    caption.remove(QChar(0x00AD));
    // Each text is only set when it differs, so repeated calls with the same caption and tip leave
    // the properties untouched.
    if (accessibleName() != caption)
        setAccessibleName(caption);
    if (accessibleDescription() != helpTip)
        setAccessibleDescription(helpTip);
}

void OwnerDrawnButton::Press()
{
    // For an 80 by 40 control the tap lands at (40, 20); no move is sent between the down and the
    // up.
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (m_handlers.down)
        m_handlers.down(Qt::LeftButton, Qt::NoModifier, centre);
    if (m_handlers.up)
        m_handlers.up(Qt::LeftButton, Qt::NoModifier, centre);
}

void OwnerDrawnButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_handlers.paint)
        m_handlers.paint(painter);
    else
        painter.fillRect(rect(), palette().button());
}

void OwnerDrawnButton::mousePressEvent(QMouseEvent *event)
{
    if (m_handlers.down)
        m_handlers.down(event->button(), event->modifiers(), event->position());
}

void OwnerDrawnButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_handlers.move)
        m_handlers.move(event->buttons(), event->modifiers(), event->position());
}

void OwnerDrawnButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_handlers.up)
        m_handlers.up(event->button(), event->modifiers(), event->position());
}

void InstallOwnerDrawnAccessibility()
{
    // Every constructor calls this; the flag makes sure the factory is installed only the first
    // time, so Qt does not consult it more than once per lookup.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(Factory);
}

} // namespace korvel
