#pragma once

#include "results/Spc.h"

#include <QWidget>

namespace korvel {

// The control chart of one characteristic: the individuals above (with the mean, the control
// limits and the tolerance limits) and their moving range below (with its mean and upper
// control limit). Points that break a Western Electric rule are drawn as large red dots.
// Painting costs one polyline per curve, however many runs there are.
class TrendsChart : public QWidget
{
    Q_OBJECT

public:
    explicit TrendsChart(QWidget *parent = nullptr);

    void SetFigures(results::SpcFigures figures);
    const results::SpcFigures &Figures() const { return m_figures; }
    // Paints the chart into a rectangle of any device (the screen, a printed page).
    void Render(QPainter &painter, const QRect &area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    results::SpcFigures m_figures;
};

} // namespace korvel
