#pragma once

#include "teachwin/SidebarPanel.h"

#include <memory>

class QLabel;

namespace korvel {

class ActiveTipHandler;

// The active probe panel: the probe picture its handler paints, with the "no valid tips" notice
// above it. Presses, moves and double clicks go to the handler as positions in the picture; a
// click updates the handler's view when the operator turned it, and otherwise is the panel's
// click (the window shows the position readout).
class ProbePanel : public SidebarPanel
{
public:
    explicit ProbePanel(QWidget *parent);

    // The handler that paints the picture and takes the pointer (none before the window is up).
    void SetHandler(std::shared_ptr<ActiveTipHandler> handler);
    void SetNoValidTips(const QString &text);
    void SetNoticeFont(const QFont &font);
    // Lays the notice out across the panel's top for a panel that many pixels wide.
    void PlaceNotice(int width);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<ActiveTipHandler> m_handler;
    QLabel *m_noValidTips;
    // The last press, replayed on a double click.
    struct Press
    {
        int button = 0;
        int shift = 0;
        double x = 0;
        double y = 0;
    } m_press;
};

} // namespace korvel
