#pragma once

#include <QWidget>

#include <functional>

namespace korvel {

// A picture box: a plain control whose painting and size changes its owner supplies.
class PaintBox : public QWidget
{
public:
    explicit PaintBox(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setMouseTracking(true);
    }

    std::function<void(QPainter &)> paint;
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace korvel
