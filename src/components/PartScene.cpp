/*
 * Holds the display's features and item-list features beside their world-coordinate shapes, which
 * m_shapes keeps as the item list's shapes followed by the features' shapes, in the same order.
 * AddFeature appends to both lists and RemoveFeature erases from both, while a new item list or
 * part transformation rebuilds every shape from the stored features. ExtentPoints collects the
 * shape extents and the touch markers for the camera's Fit.
 */
#include "components/PartScene.h"

#include "automation/TextUtil.h"

#include <algorithm>

namespace korvel {

bool SameLabel(const std::string &a, const std::string &b)
{
    return EqualsNoCase(TrimBlanks(a), TrimBlanks(b));
}

void PartScene::AddFeature(SceneFeature feature)
{
    // A blank label skips the replacement, so several unlabelled features can coexist.
    if (!TrimBlanks(feature.label).empty())
        RemoveFeature(feature.label);
    m_shapes.push_back(BuildShape(feature, m_rotation, m_translation));
    m_features.push_back(std::move(feature));
}

bool PartScene::RemoveFeature(const std::string &label)
{
    if (TrimBlanks(label).empty())
        return false;
    bool found = false;
    // Walks backwards so that erasing at i leaves the indices still to visit unchanged, and every
    // match is removed, not only the first.
    for (size_t i = m_features.size(); i-- > 0;) {
        if (!SameLabel(m_features[i].label, label))
            continue;
        m_features.erase(m_features.begin() + static_cast<std::ptrdiff_t>(i));
        // A feature's shape sits after all of the item list's shapes; e.g. with 3 item features,
        // feature 1 has its shape at index 4.
        m_shapes.erase(m_shapes.begin() + static_cast<std::ptrdiff_t>(m_itemFeatures.size() + i));
        found = true;
    }
    if (found && SameLabel(m_selected, label))
        m_selected.clear();
    return found;
}

void PartScene::Clear()
{
    m_features.clear();
    m_itemTexts.clear();
    m_itemFeatures.clear();
    m_shapes.clear();
    m_selected.clear();
    ClearProbeMarkers();
}

const SceneFeature *PartScene::FindFeature(const std::string &label) const
{
    for (const SceneFeature &feature : m_features) {
        if (SameLabel(feature.label, label))
            return &feature;
    }
    return nullptr;
}

void PartScene::SetItemList(std::vector<std::string> texts, std::vector<SceneFeature> features)
{
    m_itemTexts = std::move(texts);
    m_itemFeatures = std::move(features);
    RebuildShapes();
}

void PartScene::AddTouchPoint(Vec3 position)
{
    m_touches.push_back(position);
    while (m_touches.size() > kMaxTouchPoints)
        m_touches.pop_front();
}

void PartScene::ClearProbeMarkers()
{
    m_probe.reset();
    m_touches.clear();
}

void PartScene::SetTransformation(const Mat3 &rotation, Vec3 translation)
{
    m_rotation = rotation;
    m_translation = translation;
    RebuildShapes();
}

void PartScene::RebuildShapes()
{
    m_shapes.clear();
    m_shapes.reserve(m_itemFeatures.size() + m_features.size());
    for (const SceneFeature &feature : m_itemFeatures)
        m_shapes.push_back(BuildShape(feature, m_rotation, m_translation));
    for (const SceneFeature &feature : m_features)
        m_shapes.push_back(BuildShape(feature, m_rotation, m_translation));
}

std::vector<Vec3> PartScene::ExtentPoints() const
{
    std::vector<Vec3> points;
    for (const FeatureShape &shape : Shapes()) {
        points.insert(points.end(), shape.extent.begin(), shape.extent.end());
    }
    // Touches are stored in part coordinates, so they pass through the part transformation as the
    // shapes did.
    for (const Vec3 &touch : m_touches)
        points.push_back(ToWorld(touch));
    return points;
}

void PartScene::Fit()
{
    m_camera.Fit(ExtentPoints(), m_centrePicked);
}

} // namespace korvel
