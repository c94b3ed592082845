#pragma once

#include "automation/PartDisplay.h"
#include "components/PartScene.h"

#include <optional>

namespace korvel {

// The rectangle being dragged for a zoom window, in screen pixels.
struct RubberBand
{
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// Mouse and touch handling of the part display, on the scene alone: a drag rotates, pans or
// zooms by the drag mode; a waiting tool takes the next tap (rotation centre) or drag (zoom
// window) and reports the event to raise when it is done.
class PartSceneInteraction
{
public:
    // Pixels a press may move and still count as a tap.
    static constexpr double kTapSlop = 6.0;
    // How near (pixels) a tap must be to a feature point to snap to it.
    static constexpr double kSnapRadius = 40.0;

    explicit PartSceneInteraction(PartScene &scene)
        : m_scene(scene)
    {
    }

    void Press(double x, double y);
    // True when the scene changed and wants repainting.
    bool Move(double x, double y);
    // The event to raise to the owner, if the release finished a tool.
    std::optional<PartDisplayEvent> Release(double x, double y);
    // Mouse wheel: eighths of a degree as Qt gives them (120 per notch); zooms about (x, y).
    void Wheel(double angleDelta, double x, double y);
    // Forgets a press in progress (the tool was cancelled, the widget lost the mouse).
    void Abort();

    bool Pressed() const { return m_pressed; }
    const std::optional<RubberBand> &Band() const { return m_band; }

    // The world point a tap at (x, y) picks: the nearest feature key point within the snap
    // radius, else the point under the tap on the plane through the rotation centre.
    Vec3 PickPoint(double x, double y) const;
    // Label of the feature nearest to a tap within the snap radius; "" when none.
    std::string PickFeature(double x, double y) const;

private:
    void Manual();

    PartScene &m_scene;
    bool m_pressed = false;
    bool m_moved = false;
    double m_startX = 0;
    double m_startY = 0;
    double m_lastX = 0;
    double m_lastY = 0;
    std::optional<RubberBand> m_band;
};

} // namespace korvel
