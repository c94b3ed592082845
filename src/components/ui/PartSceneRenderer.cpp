/*
 * Paints a PartScene through QPainter for the screen or for paper. A Painter object holds the
 * painter, scene, options and camera for one Paint call. It draws in layers: background,
 * depth-sorted translucent faces when the scene is shaded, then edges, touch and probe markers,
 * feature tags, the axis triad, item texts and overlays. Every length is multiplied by
 * options.pixelScale, so high-resolution paper output keeps screen proportions. Colours come from
 * a palette of screen and paper pairs, picked by options.print.
 */
#include "components/ui/PartSceneRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// One palette entry: a bright colour for the dark screen background and a darker one for white
// paper.
struct Palette
{
    QColor screen;
    QColor paper;
};

// Index = palette number; 0 stands for anything out of range.
const Palette kPalette[8] = {
    {QColor(0x40, 0xe0, 0x40), QColor(0x00, 0x90, 0x00)}, // out of range: green
    {QColor(0xff, 0x40, 0x40), QColor(0xd0, 0x00, 0x00)}, // 1 red
    {QColor(0x40, 0xe0, 0x40), QColor(0x00, 0x90, 0x00)}, // 2 green
    {QColor(0x5a, 0x8c, 0xff), QColor(0x00, 0x30, 0xd0)}, // 3 blue
    {QColor(0xf0, 0x50, 0xf0), QColor(0xb0, 0x00, 0xb0)}, // 4 magenta
    {QColor(0x40, 0xe8, 0xe8), QColor(0x00, 0x88, 0xa0)}, // 5 cyan
    {QColor(0xf4, 0xf4, 0xf4), QColor(0x10, 0x10, 0x10)}, // 6 white
    {QColor(0xff, 0xe0, 0x30), QColor(0xa0, 0x80, 0x00)}, // 7 yellow
};

const QColor kScreenBackground(0x1f, 0x23, 0x2a);
const QColor kOutlineScreen(0x90, 0x99, 0xa8);
const QColor kOutlinePaper(0x70, 0x70, 0x70);
const QColor kTextScreen(0xe8, 0xea, 0xee);
const QColor kTextPaper(0x10, 0x10, 0x10);

QPointF ToPoint(const ScreenPoint &p)
{
    return {p.x, p.y};
}

// Something filled, painted far to near.
struct FillItem
{
    // Sort key: the mean projected depth of a face's corners, or the projected depth of a sphere's
    // centre.
    double depth = 0;
    QPolygonF polygon;
    QColor color;
    // A sphere: a shaded disc instead of the polygon.
    std::optional<std::pair<QPointF, double>> disc;
};

class Painter
{
public:
    // Holds references only; they stay valid because Paint builds the Painter and runs it in one
    // expression.
    Painter(QPainter &painter, const PartScene &scene, const PartRenderOptions &options)
        : p(painter)
        , scene(scene)
        , options(options)
        , camera(scene.Camera())
        , s(options.pixelScale)
    {
    }

    // Order is the stacking order: each layer covers the ones before, so faces lie under edges and
    // overlays lie on top. save and restore leave the caller's painter state as it was.
    void Run()
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // The fill covers the whole viewport, which the widget's opaque-paint attribute relies on.
        p.fillRect(QRectF(0, 0, camera.Width(), camera.Height()),
                   PartSceneRenderer::BackgroundColor(options.print));
        const std::vector<FeatureShape> &shapes = scene.Shapes();
        if (scene.Shaded())
            PaintFills(shapes);
        for (size_t i = 0; i < shapes.size(); ++i)
            PaintEdges(shapes[i], ColorOf(shapes, i));
        PaintMarkers();
        // With icons off, tags are still tried when something is selected; PaintTag then draws
        // only the selected one.
        if (scene.ShowIcons() || !scene.Selected().empty()) {
            for (size_t i = 0; i < shapes.size(); ++i)
                PaintTag(shapes[i], ColorOf(shapes, i));
        }
        PaintAxes();
        PaintItemTexts();
        // The empty-scene text appears only when there are no shapes, no touch points and no
        // probe.
        PaintOverlays(shapes.empty() && scene.TouchPoints().empty() && !scene.ProbePosition());
        p.restore();
    }

private:
    QColor TextColor() const { return options.print ? kTextPaper : kTextScreen; }

    // The newest feature and the selected one show in the second colour.
    QColor ColorOf(const std::vector<FeatureShape> &shapes, size_t index) const
    {
        // Outlines always get the fixed grey. Of three shapes, index 2 is the newest when the
        // scene has features and takes the second colour, as does any shape whose label matches
        // the selection.
        const FeatureShape &shape = shapes[index];
        if (shape.kind == SceneFeatureKind::Outline)
            return options.print ? kOutlinePaper : kOutlineScreen;
        const bool newest = !scene.Features().empty() && index + 1 == shapes.size();
        const bool selected = !scene.Selected().empty() && SameLabel(scene.Selected(), shape.label);
        return PartSceneRenderer::PaletteColor(
            newest || selected ? scene.SecondColor() : scene.FirstColor(), options.print);
    }

    QPolygonF Project(const std::vector<Vec3> &points, double *depth = nullptr) const
    {
        // Projects each corner and, when asked, returns the mean depth; an empty list yields depth
        // 0 instead of dividing by zero.
        QPolygonF polygon;
        double sum = 0;
        for (const Vec3 &point : points) {
            const ScreenPoint sp = camera.Project(point);
            polygon << ToPoint(sp);
            sum += sp.depth;
        }
        if (depth)
            *depth = points.empty() ? 0 : sum / points.size();
        return polygon;
    }

    void PaintFills(const std::vector<FeatureShape> &shapes)
    {
        // Faces are lit by how squarely they meet the rotation's third row.
        const Vec3 toward = camera.Rotation().row[2];
        std::vector<FillItem> items;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const FeatureShape &shape = shapes[i];
            const QColor base = ColorOf(shapes, i);
            for (const ShapeFace &face : shape.faces) {
                // Fewer than three corners enclose no area, so neither a normal nor a fill exists.
                if (face.corners.size() < 3)
                    continue;
                // Newell's normal copes with any flat polygon.
                Vec3 normal;
                // Sums cross products of consecutive corners, wrapping from the last back to the
                // first.
                for (size_t k = 0; k < face.corners.size(); ++k) {
                    const Vec3 a = face.corners[k];
                    const Vec3 b = face.corners[(k + 1) % face.corners.size()];
                    normal = normal + Cross(a, b);
                }
                // fabs lights front and back faces alike. Facing from 0 to 1 maps light from 0.35
                // to 1.0, so an edge-on face keeps 35 % of its base colour.
                const double facing = std::fabs(Dot(Normalized(normal), toward));
                FillItem item;
                item.polygon = Project(face.corners, &item.depth);
                item.color = Shade(base, 0.35 + 0.65 * facing);
                items.push_back(std::move(item));
            }
            if (shape.sphere) {
                const ScreenPoint c = camera.Project(shape.sphere->first);
                FillItem item;
                item.depth = c.depth;
                item.color = base;
                // The world radius times the camera scale gives the disc radius in pixels.
                item.disc = std::make_pair(ToPoint(c), shape.sphere->second * camera.Scale());
                items.push_back(std::move(item));
            }
        }
        // Ascending depth is the far-to-near order FillItem names; stable_sort keeps shape and
        // face order among equal depths.
        std::stable_sort(items.begin(), items.end(),
                         [](const FillItem &a, const FillItem &b) { return a.depth < b.depth; });
        p.setPen(Qt::NoPen);
        for (const FillItem &item : items) {
            if (item.disc) {
                const auto [centre, radius] = *item.disc;
                // The gradient's centre sits up and left of the disc by 35 % of the radius and
                // reaches 1.3 radii. It runs from bright to dark so the disc reads as lit from
                // that side.
                QRadialGradient gradient(centre - QPointF(radius * 0.35, radius * 0.35),
                                         radius * 1.3);
                gradient.setColorAt(0, Shade(item.color, 1.25, 200));
                gradient.setColorAt(1, Shade(item.color, 0.35, 200));
                p.setBrush(gradient);
                p.drawEllipse(centre, radius, radius);
            } else {
                p.setBrush(item.color);
                p.drawPolygon(item.polygon);
            }
        }
    }

    static QColor Shade(const QColor &base, double light, int alpha = 150)
    {
        // Scales each channel and clamps it to 0..255: a channel of 200 at light 1.25 gives 250,
        // while 240 would give 300, clamped to 255. The default alpha of 150 lets faces behind
        // show through.
        auto channel = [light](int c) {
            return std::clamp(static_cast<int>(c * light), 0, 255);
        };
        return QColor(channel(base.red()), channel(base.green()), channel(base.blue()), alpha);
    }

    void PaintEdges(const FeatureShape &shape, const QColor &color)
    {
        // Flat caps and bevel joins are set on the base pen, so the dashed variant and the thin
        // arc pen copied from it keep them.
        QPen pen(color, 2.0 * s);
        // Round caps and joins cost an arc per vertex of every tessellated curve; bevels look
        // the same at this width.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        if (shape.dashed) {
            pen.setWidthF(1.25 * s);
            pen.setStyle(Qt::DashLine);
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const ShapeSegment &segment : shape.segments)
            p.drawLine(ToPoint(camera.Project(segment.a)), ToPoint(camera.Project(segment.b)));
        for (const ShapeArc &arc : shape.arcs) {
            // Great circles of a sphere are helpers: thinner than its outline.
            if (shape.sphere) {
                QPen thin = pen;
                thin.setWidthF(1.0 * s);
                thin.setColor(Shade(color, 1.0, 150));
                p.setPen(thin);
            }
            // Enough segments that a large circle on paper still looks round.
            const double pixels = std::max(arc.radiusX, arc.radiusY) * camera.Scale();
            const int segments = std::clamp(static_cast<int>(pixels), 16, 720);
            p.drawPolyline(Project(Tessellate(arc, segments)));
        }
        if (shape.sphere) {
            p.setPen(pen);
            const ScreenPoint c = camera.Project(shape.sphere->first);
            const double r = shape.sphere->second * camera.Scale();
            p.drawEllipse(ToPoint(c), r, r);
        }
        for (const Vec3 &point : shape.points)
            PaintPointMarker(ToPoint(camera.Project(point)), color);
    }

    void PaintPointMarker(QPointF at, const QColor &color)
    {
        // A cross with 6-pixel arms and a ring of 0.55 of that radius, drawn at each of the
        // shape's points.
        const double r = 6 * s;
        p.setPen(QPen(color, 2.0 * s));
        p.setBrush(Qt::NoBrush);
        p.drawLine(at - QPointF(r, 0), at + QPointF(r, 0));
        p.drawLine(at - QPointF(0, r), at + QPointF(0, r));
        p.drawEllipse(at, r * 0.55, r * 0.55);
    }

    void PaintMarkers()
    {
        // Touch points are solid diamonds in the scene's second colour with a half-diagonal of 3.5
        // pixels.
        const QColor touch = PartSceneRenderer::PaletteColor(scene.SecondColor(), options.print);
        p.setPen(Qt::NoPen);
        p.setBrush(touch);
        const double t = 3.5 * s;
        for (const Vec3 &point : scene.TouchPoints()) {
            // Touch points and the probe pass through scene.ToWorld before projection, unlike the
            // shape geometry.
            const QPointF c = ToPoint(camera.Project(scene.ToWorld(point)));
            p.drawPolygon(QPolygonF(
                {c + QPointF(0, -t), c + QPointF(t, 0), c + QPointF(0, t), c + QPointF(-t, 0)}));
        }
        if (const auto &probe = scene.ProbePosition()) {
            const QPointF c = ToPoint(camera.Project(scene.ToWorld(*probe)));
            const double r = 9 * s;
            const QColor ink = options.print ? kTextPaper : QColor(0xff, 0xff, 0xff);
            // A wide halo goes under the thin ring, white on paper and translucent black on
            // screen, so the probe stands out on any colour. The ticks from 0.4 to 1.6 radii leave
            // the centre open.
            p.setPen(QPen(options.print ? QColor(Qt::white) : QColor(0, 0, 0, 160), 4.0 * s));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            p.setPen(QPen(ink, 2.0 * s));
            p.drawEllipse(c, r, r);
            p.drawLine(c - QPointF(r * 1.6, 0), c - QPointF(r * 0.4, 0));
            p.drawLine(c + QPointF(r * 0.4, 0), c + QPointF(r * 1.6, 0));
            p.drawLine(c - QPointF(0, r * 1.6), c - QPointF(0, r * 0.4));
            p.drawLine(c + QPointF(0, r * 0.4), c + QPointF(0, r * 1.6));
        }
    }

    // The little picture of a feature kind in a square of side size at top left.
    void PaintIcon(SceneFeatureKind kind, QRectF box, const QColor &color)
    {
        // Inset by 2 pixels so strokes stay inside the box; every kind draws only within r.
        const QRectF r = box.adjusted(2 * s, 2 * s, -2 * s, -2 * s);
        p.setPen(QPen(color, 1.5 * s));
        p.setBrush(Qt::NoBrush);
        const QPointF c = r.center();
        switch (kind) {
        case SceneFeatureKind::Point:
            p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
            p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
            break;
        case SceneFeatureKind::Line:
            p.drawLine(r.bottomLeft(), r.topRight());
            break;
        case SceneFeatureKind::Plane:
            p.drawPolygon(
                QPolygonF({QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.2),
                           QPointF(r.right(), r.top() + r.height() * 0.2),
                           QPointF(r.right() - r.width() * 0.3, r.bottom() - r.height() * 0.2),
                           QPointF(r.left(), r.bottom() - r.height() * 0.2)}));
            break;
        case SceneFeatureKind::Circle:
            p.drawEllipse(r);
            break;
        case SceneFeatureKind::Sphere:
            p.drawEllipse(r);
            p.drawEllipse(
                QRectF(r.left(), c.y() - r.height() * 0.18, r.width(), r.height() * 0.36));
            break;
        case SceneFeatureKind::Cylinder: {
            const double e = r.height() * 0.25;
            p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
            p.drawEllipse(QRectF(r.left(), r.bottom() - e, r.width(), e));
            p.drawLine(QPointF(r.left(), r.top() + e / 2), QPointF(r.left(), r.bottom() - e / 2));
            p.drawLine(QPointF(r.right(), r.top() + e / 2), QPointF(r.right(), r.bottom() - e / 2));
            break;
        }
        case SceneFeatureKind::Cone:
            p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            break;
        case SceneFeatureKind::Ellipse:
            p.drawEllipse(r.adjusted(0, r.height() * 0.2, 0, -r.height() * 0.2));
            break;
        case SceneFeatureKind::Slot:
            p.drawRoundedRect(r.adjusted(0, r.height() * 0.25, 0, -r.height() * 0.25),
                              r.height() * 0.25, r.height() * 0.25);
            break;
        case SceneFeatureKind::Outline: {
            QPen dashed(color, 1.5 * s, Qt::DashLine);
            p.setPen(dashed);
            p.drawRect(r);
            break;
        }
        }
    }

    void PaintTag(const FeatureShape &shape, const QColor &color)
    {
        // Shapes with a blank label and outlines never get a tag.
        if (TrimmedEmpty(shape.label) || shape.kind == SceneFeatureKind::Outline)
            return;
        const bool selected = !scene.Selected().empty() && SameLabel(scene.Selected(), shape.label);
        // With icons off, only the shape whose label matches the selection gets a tag, drawn in
        // bold.
        if (!scene.ShowIcons() && !selected)
            return;
        QFont font = p.font();
        font.setPointSizeF(10 * s);
        font.setBold(selected);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const QString text = QString::fromStdString(shape.label).trimmed();
        // The icon square is the text height, but never smaller than 16 pixels.
        const double icon = std::max(16.0 * s, metrics.height());
        // The tag sits up and to the right of the anchor: 10 pixels right, with its bottom edge 10
        // pixels above the anchor.
        const QPointF at = ToPoint(camera.Project(shape.anchor)) + QPointF(10 * s, -10 * s - icon);
        // Width is the icon plus 6 pixels of gap, the text advance and 6 pixels of right padding.
        const QRectF box(at, QSizeF(icon + 6 * s + metrics.horizontalAdvance(text) + 6 * s, icon));
        p.setPen(QPen(color, 1.0 * s));
        p.setBrush(options.print ? QColor(255, 255, 255, 220) : QColor(0x10, 0x12, 0x16, 200));
        p.drawRoundedRect(box, 4 * s, 4 * s);
        PaintIcon(shape.kind, QRectF(box.topLeft() + QPointF(2 * s, 0), QSizeF(icon, icon)), color);
        p.setPen(TextColor());
        p.drawText(QRectF(box.left() + icon + 4 * s, box.top(), box.width() - icon - 4 * s, icon),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    static bool TrimmedEmpty(const std::string &text)
    {
        // Only spaces and tabs count as blank.
        return text.find_first_not_of(" \t") == std::string::npos;
    }

    void PaintAxes()
    {
        // The triad's origin is 42 pixels in from the bottom-left corner.
        const QPointF origin(42 * s, camera.Height() - 42 * s);
        const double length = 30 * s;
        const Mat3 &r = camera.Rotation();
        struct Axis
        {
            Vec3 direction;
            const char *name;
            QColor color;
        };
        const Axis axes[3] = {{{1, 0, 0}, "X", QColor(0xff, 0x55, 0x55)},
                              {{0, 1, 0}, "Y", QColor(0x55, 0xdd, 0x55)},
                              {{0, 0, 1}, "Z", QColor(0x66, 0x99, 0xff)}};
        QFont font = p.font();
        font.setPointSizeF(9 * s);
        font.setBold(true);
        p.setFont(font);
        for (const Axis &axis : axes) {
            // Screen y grows downward, hence -v.y. With no rotation, X points right, Y points up
            // and Z collapses onto the origin.
            const Vec3 v = r * axis.direction;
            const QPointF tip = origin + QPointF(v.x * length, -v.y * length);
            QColor color = axis.color;
            // Darkened for contrast on white paper.
            if (options.print)
                color = color.darker(160);
            p.setPen(QPen(color, 2.0 * s, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(origin, tip);
            // Each label is centred 9 pixels past its axis tip.
            const QPointF label = origin + QPointF(v.x * (length + 9 * s), -v.y * (length + 9 * s));
            p.drawText(QRectF(label - QPointF(8 * s, 8 * s), QSizeF(16 * s, 16 * s)),
                       Qt::AlignCenter, axis.name);
        }
    }

    void PaintItemTexts()
    {
        if (scene.ItemTexts().empty())
            return;
        QFont font = p.font();
        font.setPointSizeF(10 * s);
        font.setBold(false);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        // The box takes its width from the widest text, so all lines fit.
        double width = 0;
        for (const std::string &text : scene.ItemTexts())
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(text)));
        const double line = metrics.height() + 2 * s;
        // The height is one line step per text plus 8 pixels: 4 above and 4 below.
        const QRectF box(8 * s, 8 * s, width + 16 * s, line * scene.ItemTexts().size() + 8 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(options.print ? QColor(240, 240, 240) : QColor(0, 0, 0, 120));
        p.drawRoundedRect(box, 4 * s, 4 * s);
        p.setPen(TextColor());
        double y = box.top() + 4 * s;
        for (const std::string &text : scene.ItemTexts()) {
            p.drawText(QRectF(box.left() + 8 * s, y, width + 4 * s, line), Qt::AlignVCenter,
                       QString::fromStdString(text));
            y += line;
        }
    }

    void PaintOverlays(bool empty)
    {
        QFont font = p.font();
        font.setPointSizeF(11 * s);
        font.setBold(false);
        p.setFont(font);
        const QRectF area(0, 0, camera.Width(), camera.Height());
        // The empty text is centred and appears only when nothing else would be drawn.
        if (empty && !options.emptyText.isEmpty()) {
            p.setPen(options.print ? kOutlinePaper : kOutlineScreen);
            p.drawText(area, Qt::AlignCenter, options.emptyText);
        }
        if (!options.viewName.isEmpty()) {
            p.setPen(options.print ? kOutlinePaper : kOutlineScreen);
            p.drawText(area.adjusted(8 * s, 8 * s, -12 * s, -8 * s), Qt::AlignTop | Qt::AlignRight,
                       options.viewName);
        }
        if (options.band) {
            const RubberBand &b = *options.band;
            // normalized() gives a valid rectangle whichever way the band was dragged.
            const QRectF rect = QRectF(QPointF(b.x0, b.y0), QPointF(b.x1, b.y1)).normalized();
            p.setPen(QPen(QColor(0xff, 0xff, 0xff), 1.5 * s, Qt::DashLine));
            p.setBrush(QColor(0x80, 0xb0, 0xff, 50));
            p.drawRect(rect);
        }
        // The hint is a screen-only pill centred near the bottom, with corners of half its height.
        if (!options.hint.isEmpty() && !options.print) {
            const QFontMetricsF metrics(font);
            const double w = metrics.horizontalAdvance(options.hint) + 28 * s;
            const double h = metrics.height() + 14 * s;
            const QRectF box((camera.Width() - w) / 2, camera.Height() - h - 12 * s, w, h);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2a, 0x6f, 0xdb, 230));
            p.drawRoundedRect(box, h / 2, h / 2);
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, options.hint);
        }
    }

    QPainter &p;
    const PartScene &scene;
    const PartRenderOptions &options;
    const PartSceneCamera &camera;
    const double s;
};

} // namespace

void PartSceneRenderer::Paint(QPainter &painter, const PartScene &scene,
                              const PartRenderOptions &options)
{
    Painter(painter, scene, options).Run();
}

QColor PartSceneRenderer::PaletteColor(int32_t palette, bool print)
{
    // Palette numbers outside 1..7, negatives included, fall back to entry 0.
    const Palette &entry = kPalette[palette >= 1 && palette <= 7 ? palette : 0];
    return print ? entry.paper : entry.screen;
}

QColor PartSceneRenderer::BackgroundColor(bool print)
{
    return print ? QColor(Qt::white) : kScreenBackground;
}

} // namespace korvel
