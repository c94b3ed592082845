#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace korvel {

// One of the panels under the sidebar (active probe, position readout, errors). A press on it
// is the operator's touch, a press released over it a click, a move over it asks for its help
// tip; the window says what each of these does. Its labels pass their presses and moves on to
// it.
class SidebarPanel : public QWidget
{
public:
    // name: the object name; tip: the text id of the panel's help tip.
    SidebarPanel(const QString &name, int32_t tip, QWidget *parent);

    std::function<void()> touched;
    std::function<void()> clicked;
    std::function<void(int32_t tip)> hovered;
    std::function<void(QPainter &)> paint;
    std::function<void()> resized;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int32_t m_tip;
};

} // namespace korvel
