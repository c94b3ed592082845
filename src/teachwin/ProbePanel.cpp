/*
 * Forwards the probe picture's painting and pointer input to the active tip handler, with each
 * handler call wrapped in Contained under a label naming the event. Presses and moves are turned
 * into numeric button and shift codes. The last press is kept in m_press so that a double click
 * can replay it. A release inside the panel either lets the handler update its view, when the
 * handler reports a change, or fires the panel's clicked callback. A red, bold, word-wrapped
 * notice label sits across the top of the panel.
 */
#include "teachwin/ProbePanel.h"

#include "monitors/ui/ActiveTipHandler.h"
#include "services/Contain.h"

#include <QLabel>
#include <QMouseEvent>

namespace korvel {

namespace {

constexpr int32_t kProbeTip = 44278;

int ButtonCode(Qt::MouseButton button)
{
    // The left button gives 1, the right button gives 2, and any other button, such as the middle
    // one, gives 4.
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    // The flags are combined by bits: Shift gives 1, Control 2 and Alt 4, so Shift with Alt gives
    // 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

ProbePanel::ProbePanel(QWidget *parent)
    : SidebarPanel(QStringLiteral("picActiveProbe"), kProbeTip, parent)
    , m_noValidTips(new QLabel(this))
{
    m_noValidTips->setObjectName(QStringLiteral("lblNoValidTips"));
    m_noValidTips->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noValidTips->setWordWrap(true);
    QPalette red = m_noValidTips->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_noValidTips->setPalette(red);
    QFont bold = m_noValidTips->font();
    bold.setBold(true);
    m_noValidTips->setFont(bold);
    m_noValidTips->setMouseTracking(true);
    paint = [this](QPainter &painter) {
        if (m_handler)
            Contained("picActiveProbe.Paint", [&] { m_handler->Paint(painter); });
    };
}

void ProbePanel::SetHandler(std::shared_ptr<ActiveTipHandler> handler)
{
    m_handler = std::move(handler);
}

void ProbePanel::SetNoValidTips(const QString &text)
{
    m_noValidTips->setText(text);
    // The notice also becomes the panel's accessible description, so a screen reader announces it.
    setAccessibleDescription(text);
}

void ProbePanel::SetNoticeFont(const QFont &font)
{
    m_noValidTips->setFont(font);
}

void ProbePanel::PlaceNotice(int width)
{
    // Twice the label's hinted height leaves room for the notice to wrap onto a second line.
    m_noValidTips->setGeometry(0, 0, width, m_noValidTips->sizeHint().height() * 2);
}

void ProbePanel::mouseMoveEvent(QMouseEvent *event)
{
    SidebarPanel::mouseMoveEvent(event);
    if (!m_handler)
        return;
    const QPointF p = event->position();
    Contained("picActiveProbe.MouseMove", [&] {
        // Moves pass Qt's own held-button flags, not ButtonCode; for the left, right and middle
        // buttons these are also 1, 2 and 4.
        m_handler->MouseMove(static_cast<int>(event->buttons()), ShiftCode(event->modifiers()),
                             p.x(), p.y());
    });
}

void ProbePanel::mousePressEvent(QMouseEvent *event)
{
    SidebarPanel::mousePressEvent(event);
    const QPointF p = event->position();
    // The press is stored before the handler check, so a double click always replays the latest
    // press.
    m_press = {ButtonCode(event->button()), ShiftCode(event->modifiers()), p.x(), p.y()};
    if (m_handler)
        Contained("picActiveProbe.MouseDown",
                  [&] { m_handler->MouseDown(m_press.button, m_press.shift, p.x(), p.y()); });
}

void ProbePanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the panel cancels the click: there is neither a view update nor a clicked
    // call, and the base class does not see it.
    if (!rect().contains(event->position().toPoint()))
        return;
    // When the press turned the view, the release only applies that change and does not count as a
    // click.
    if (m_handler && m_handler->ViewChanged()) {
        Contained("picActiveProbe.Click", [&] { m_handler->UpdateView(); });
        return;
    }
    if (clicked)
        clicked();
}

void ProbePanel::mouseDoubleClickEvent(QMouseEvent *)
{
    if (!m_handler)
        return;
    // The remembered press twice, each followed by its view update.
    Contained("picActiveProbe.DblClick", [&] {
        // Qt delivers a double click after the first press and release, so the handler sees the
        // remembered press again twice, each followed by a view update.
        for (int i = 0; i < 2; ++i) {
            m_handler->MouseDown(m_press.button, m_press.shift, m_press.x, m_press.y);
            m_handler->UpdateView();
        }
    });
}

} // namespace korvel
