#pragma once

#include "components/PartSceneMath.h"

#include <vector>

namespace korvel {

// A point of the scene on the screen: pixels from the top left of the view, and the depth
// towards the viewer (larger is nearer).
struct ScreenPoint
{
    double x = 0;
    double y = 0;
    double depth = 0;
};

// The orthographic camera of the part display. The rotation's rows are the world directions
// of the screen's right, up and towards-the-viewer axes. The rotation centre is the world
// point that stays in place while the part is rotated; pan is where that point sits on the
// screen, in pixels from the middle of the view (y up); scale is pixels per part unit.
class PartSceneCamera
{
public:
    static constexpr double kMinScale = 1e-6;
    static constexpr double kMaxScale = 1e6;

    void SetViewport(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    ScreenPoint Project(Vec3 world) const;
    // The world point under a screen position, on the plane through the rotation centre that
    // faces the viewer.
    Vec3 Unproject(double x, double y) const;

    // One of the eight standard view directions: 1 top, 2 bottom, 3 front, 4 rear, 5 left,
    // 6 right, 7 isometric from the front, 8 isometric from the rear. False for other numbers.
    bool SetView(int view);
    // The rotation of a standard view; the identity for numbers outside 1 to 8.
    static Mat3 ViewRotation(int view);

    // Turns the part by a mouse movement in pixels, about the rotation centre.
    void Rotate(double dx, double dy);
    // Moves the part by a mouse movement in pixels (y down, as on the screen).
    void Pan(double dx, double dy);
    // Enlarges by factor (below 1 reduces), keeping the screen point (x, y) where it is.
    void ZoomAbout(double factor, double x, double y);
    // Enlarges the screen rectangle between the two corners to fill the view.
    void ZoomToWindow(double x0, double y0, double x1, double y1);
    // Fits the points into the view with a margin, the middle of their box in the middle of the
    // view. The rotation centre becomes the middle of their box unless keepCentre is set.
    void Fit(const std::vector<Vec3> &points, bool keepCentre);
    // Makes a world point the rotation centre without moving anything on the screen.
    void SetCentreKeepingScreen(Vec3 centre);

    const Mat3 &Rotation() const { return m_rotation; }
    void SetRotation(const Mat3 &rotation) { m_rotation = rotation; }
    Vec3 Centre() const { return m_centre; }
    double Scale() const { return m_scale; }
    double PanX() const { return m_panX; }
    double PanY() const { return m_panY; }

private:
    void Orthonormalize();
    void ClampScale();

    int m_width = 640;
    int m_height = 480;
    Mat3 m_rotation = ViewRotation(7);
    Vec3 m_centre;
    double m_scale = 4;
    double m_panX = 0;
    double m_panY = 0;
};

} // namespace korvel
