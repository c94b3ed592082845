#include "monitors/ui/TrendsChart.h"

#include "services/StringRes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr int32_t kTextIndividuals = 49012;
constexpr int32_t kTextMovingRange = 49013;
constexpr int32_t kTextUcl = 49014;
constexpr int32_t kTextLcl = 49015;
constexpr int32_t kTextUpperTolerance = 49016;
constexpr int32_t kTextLowerTolerance = 49017;
constexpr int32_t kTextMean = 49018;

QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

QString Value(double value)
{
    return QString::number(value, 'g', 6);
}

struct Line
{
    double value;
    QString label;
    QColor colour;
    Qt::PenStyle style;
};

// One panel: a frame, horizontal lines with their labels at the right, and the series.
// The room the labels of the lines need at the right of a panel.
int LabelWidth(const QFontMetrics &metrics, const std::vector<Line> &lines)
{
    int width = metrics.horizontalAdvance(QStringLiteral("0000.000")) + 12;
    for (const Line &line : lines)
        width = std::max(
            width,
            metrics.horizontalAdvance(line.label + QLatin1Char(' ') + Value(line.value)) + 12);
    return width;
}

void PaintPanel(QPainter &painter, const QRect &area, int labelWidth, const QString &title,
                const std::vector<double> &values, int firstIndex, int count,
                const std::vector<Line> &lines, const std::vector<std::vector<int>> *rules)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect plot = area.adjusted(8, metrics.height() + 6, -labelWidth, -8);
    // Lines as thick on paper as on the screen: in proportion to the text.
    const double pen = std::max(2.0, metrics.height() / 9.0);
    painter.setPen(QPen(Qt::black, pen / 2));
    painter.drawText(area.left() + 8, area.top() + metrics.ascent() + 2, title);
    painter.fillRect(plot, QColor(250, 250, 250));
    painter.drawRect(plot);
    if (values.empty() || plot.width() < 4 || plot.height() < 4)
        return;

    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    for (const Line &line : lines) {
        low = std::min(low, line.value);
        high = std::max(high, line.value);
    }
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    const double margin = (high - low) * 0.06;
    low -= margin;
    high += margin;
    const auto y = [&](double v) {
        return plot.bottom() - (v - low) / (high - low) * plot.height();
    };
    const double step = count > 1 ? double(plot.width()) / (count - 1) : 0;
    const auto x = [&](int i) {
        return count > 1 ? plot.left() + (i + firstIndex) * step : plot.center().x();
    };

    // Labels from the top down, each at least a line below the one before it.
    std::vector<std::pair<double, const Line *>> labels;
    for (const Line &line : lines) {
        painter.setPen(QPen(line.colour, pen, line.style));
        const double at = y(line.value);
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
        labels.emplace_back(at, &line);
    }
    std::sort(labels.begin(), labels.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    double next = area.top();
    for (const auto &[at, line] : labels) {
        const double baseline = std::max(at + metrics.ascent() / 2.0 - 1, next);
        painter.setPen(line->colour);
        painter.drawText(QPointF(plot.right() + 6, baseline),
                         line->label + QLatin1Char(' ') + Value(line->value));
        next = baseline + metrics.lineSpacing();
    }

    // More runs than pixels: each pixel column keeps the lowest and highest value it holds
    // (in their order) and one rule mark, so that a long history costs what the width costs
    // and still shows every excursion.
    QPolygonF curve;
    std::vector<QPointF> marks;
    const bool dense = double(values.size()) > plot.width() * 2.0;
    if (!dense) {
        curve.reserve(int(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            curve << QPointF(x(int(i)), y(values[i]));
            if (rules && i < rules->size() && !(*rules)[i].empty())
                marks.push_back(curve.back());
        }
    } else {
        int column = -1;
        size_t low = 0, high = 0;
        bool marked = false;
        const auto flush = [&] {
            if (column < 0)
                return;
            const double at = plot.left() + column;
            const size_t first = std::min(low, high), second = std::max(low, high);
            curve << QPointF(at, y(values[first])) << QPointF(at, y(values[second]));
        };
        for (size_t i = 0; i < values.size(); ++i) {
            const int c = int(x(int(i)) - plot.left());
            if (c != column) {
                flush();
                column = c;
                low = high = i;
                marked = false;
            }
            if (values[i] < values[low])
                low = i;
            if (values[i] > values[high])
                high = i;
            if (rules && i < rules->size() && !(*rules)[i].empty() && !marked) {
                marks.emplace_back(plot.left() + c, y(values[i]));
                marked = true;
            }
        }
        flush();
    }
    // Segments stroked one by one: a wide pen on one long polyline makes the raster engine
    // fill one huge self-crossing outline, which costs far more than the segments do. A dense
    // history is drawn with a one-pixel pen, its columns side by side.
    painter.setRenderHint(QPainter::Antialiasing, !dense);
    painter.setPen(dense ? QPen(QColor(20, 60, 160), 0) : QPen(QColor(20, 60, 160), pen));
    std::vector<QLineF> segments;
    segments.reserve(size_t(std::max<qsizetype>(0, curve.size() - 1)));
    for (qsizetype i = 1; i < curve.size(); ++i)
        segments.emplace_back(curve[i - 1], curve[i]);
    painter.drawLines(segments.data(), int(segments.size()));
    // Each point as a dot while there is room for one; the rule points always.
    const double dot = std::max(3.0, metrics.height() / 4.0);
    if (!dense && step >= dot * 2) {
        painter.setBrush(QColor(20, 60, 160));
        painter.setPen(Qt::NoPen);
        for (const QPointF &point : curve)
            painter.drawEllipse(point, dot * 0.7, dot * 0.7);
    }
    // The rule mark drawn once and stamped: many marks cost a copy each.
    if (!marks.empty()) {
        const int size = int(std::ceil(dot * 3.2 + pen));
        QImage stamp(size, size, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        {
            QPainter mark(&stamp);
            mark.setRenderHint(QPainter::Antialiasing);
            mark.setBrush(QColor(220, 20, 20));
            mark.setPen(QPen(Qt::white, pen / 2));
            mark.drawEllipse(QPointF(size / 2.0, size / 2.0), dot * 1.6, dot * 1.6);
        }
        for (const QPointF &point : marks)
            painter.drawImage(QPointF(point.x() - size / 2.0, point.y() - size / 2.0), stamp);
    }
    painter.setBrush(Qt::NoBrush);
}

} // namespace

TrendsChart::TrendsChart(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(160);
}

void TrendsChart::SetFigures(results::SpcFigures figures)
{
    m_figures = std::move(figures);
    update();
}

void TrendsChart::Render(QPainter &painter, const QRect &area) const
{
    painter.save();
    painter.fillRect(area, Qt::white);
    const results::SpcFigures &f = m_figures;
    const int count = f.count;
    const int split = area.top() + area.height() * 62 / 100;
    std::vector<Line> individuals;
    if (count > 0) {
        individuals.push_back({f.mean, Text(kTextMean), QColor(0, 120, 0), Qt::SolidLine});
        if (f.sigmaWithin > 0) {
            individuals.push_back(
                {f.upperControl, Text(kTextUcl), QColor(200, 0, 0), Qt::DashLine});
            individuals.push_back(
                {f.lowerControl, Text(kTextLcl), QColor(200, 0, 0), Qt::DashLine});
        }
    }
    if (f.upperSpec)
        individuals.push_back(
            {*f.upperSpec, Text(kTextUpperTolerance), QColor(230, 120, 0), Qt::SolidLine});
    if (f.lowerSpec)
        individuals.push_back(
            {*f.lowerSpec, Text(kTextLowerTolerance), QColor(230, 120, 0), Qt::SolidLine});
    std::vector<Line> ranges;
    if (count > 1) {
        ranges.push_back({f.movingRangeMean, Text(kTextMean), QColor(0, 120, 0), Qt::SolidLine});
        ranges.push_back(
            {f.movingRangeUpperControl, Text(kTextUcl), QColor(200, 0, 0), Qt::DashLine});
    }
    // Both panels as wide: the moving range of run i sits under run i.
    const int labelWidth = std::max(LabelWidth(painter.fontMetrics(), individuals),
                                    LabelWidth(painter.fontMetrics(), ranges));
    PaintPanel(painter, QRect(area.left(), area.top(), area.width(), split - area.top()),
               labelWidth, Text(kTextIndividuals), f.values, 0, count, individuals, &f.rules);
    PaintPanel(painter, QRect(area.left(), split, area.width(), area.bottom() - split), labelWidth,
               Text(kTextMovingRange), f.movingRanges, 1, count, ranges, nullptr);
    painter.restore();
}

void TrendsChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Render(painter, rect());
}

} // namespace korvel
