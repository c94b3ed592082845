#pragma once

#include "components/PartSceneCamera.h"
#include "components/PartSceneGeometry.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// What a mouse drag does on the part display.
enum class DragMode { Rotate, Translate, ZoomSlide };
// An interactive tool that takes the next tap or drag: picking the rotation centre or
// dragging a zoom window. None when no tool is waiting.
enum class SceneTool { None, PickRotationCenter, ZoomWindow };

// The part display's content and state, independent of any widget: the drawn features, the
// probe and touch markers, the item list, the part transformation, colours, display flags and
// the camera. The widget paints it; the exports write it.
class PartScene
{
public:
    // Touch markers kept; the oldest go first when a long scan exceeds it.
    static constexpr size_t kMaxTouchPoints = 20000;

    // Adds a feature; a feature with the same label (trimmed, any letter case) is replaced.
    // Features with an empty label are never replaced, only cleared.
    void AddFeature(SceneFeature feature);
    // Removes the feature with that label; false when there is none.
    bool RemoveFeature(const std::string &label);
    // Removes every feature, the item list and the markers.
    void Clear();
    const std::vector<SceneFeature> &Features() const { return m_features; }
    const SceneFeature *FindFeature(const std::string &label) const;

    // The item list: texts shown as a list, and features given as geometry records.
    void SetItemList(std::vector<std::string> texts, std::vector<SceneFeature> features);
    const std::vector<std::string> &ItemTexts() const { return m_itemTexts; }
    const std::vector<SceneFeature> &ItemFeatures() const { return m_itemFeatures; }

    void SetProbePosition(Vec3 position) { m_probe = position; }
    const std::optional<Vec3> &ProbePosition() const { return m_probe; }
    void AddTouchPoint(Vec3 position);
    const std::deque<Vec3> &TouchPoints() const { return m_touches; }
    void ClearProbeMarkers();

    // world = rotation * part + translation.
    void SetTransformation(const Mat3 &rotation, Vec3 translation);
    const Mat3 &TransformRotation() const { return m_rotation; }
    Vec3 TransformTranslation() const { return m_translation; }
    // Probe and touch markers in world coordinates.
    Vec3 ToWorld(Vec3 part) const { return m_rotation * part + m_translation; }

    // Shapes of the item list's features, then of the features, in world coordinates, oldest
    // first. Built once when a feature comes or the part transformation changes.
    const std::vector<FeatureShape> &Shapes() const { return m_shapes; }
    // Every point that the view must show to show everything.
    std::vector<Vec3> ExtentPoints() const;

    // Palette numbers 1 to 7 (red, green, blue, magenta, cyan, white, yellow).
    int32_t FirstColor() const { return m_firstColor; }
    int32_t SecondColor() const { return m_secondColor; }
    void SetFirstColor(int32_t palette) { m_firstColor = palette; }
    void SetSecondColor(int32_t palette) { m_secondColor = palette; }

    bool Shaded() const { return m_shaded; }
    void SetShaded(bool shaded) { m_shaded = shaded; }
    bool ShowIcons() const { return m_showIcons; }
    void SetShowIcons(bool show) { m_showIcons = show; }
    bool EditMode() const { return m_editMode; }
    void SetEditMode(bool edit) { m_editMode = edit; }
    const std::string &Selected() const { return m_selected; }
    void SetSelected(std::string label) { m_selected = std::move(label); }

    DragMode Drag() const { return m_dragMode; }
    void SetDrag(DragMode mode) { m_dragMode = mode; }
    SceneTool Tool() const { return m_tool; }
    void SetTool(SceneTool tool) { m_tool = tool; }

    // The view follows new geometry (fits after every change) until the operator moves it.
    bool AutoFit() const { return m_autoFit; }
    void SetAutoFit(bool autoFit) { m_autoFit = autoFit; }
    // Whether the operator picked the rotation centre (fitting then keeps it).
    bool CentrePicked() const { return m_centrePicked; }
    void SetCentrePicked(bool picked) { m_centrePicked = picked; }
    // The standard view last chosen (1 to 8); 0 once the operator has turned the part.
    int32_t View() const { return m_view; }
    void SetViewNumber(int32_t view) { m_view = view; }

    // Fits everything into the view (keeping a picked rotation centre).
    void Fit();

    PartSceneCamera &Camera() { return m_camera; }
    const PartSceneCamera &Camera() const { return m_camera; }

private:
    void RebuildShapes();

    std::vector<SceneFeature> m_features;
    // m_itemFeatures' shapes, then m_features' shapes, in the same order.
    std::vector<FeatureShape> m_shapes;
    std::vector<std::string> m_itemTexts;
    std::vector<SceneFeature> m_itemFeatures;
    std::optional<Vec3> m_probe;
    std::deque<Vec3> m_touches;
    Mat3 m_rotation;
    Vec3 m_translation;
    int32_t m_firstColor = 2;
    int32_t m_secondColor = 1;
    bool m_shaded = false;
    bool m_showIcons = true;
    bool m_editMode = false;
    std::string m_selected;
    DragMode m_dragMode = DragMode::Rotate;
    SceneTool m_tool = SceneTool::None;
    bool m_autoFit = true;
    bool m_centrePicked = false;
    int32_t m_view = 7;
    PartSceneCamera m_camera;
};

// Labels compare trimmed and without regard to letter case.
bool SameLabel(const std::string &a, const std::string &b);

} // namespace korvel
