#pragma once

#include <QWidget>

namespace korvel {

class PartDisplayGraphics;

// The widget of the part display: paints the control's scene and hands mouse, wheel, pinch
// and size changes to it. All state lives in the control.
class PartDisplayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PartDisplayWidget(PartDisplayGraphics &control, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    PartDisplayGraphics &m_control;
};

} // namespace korvel
