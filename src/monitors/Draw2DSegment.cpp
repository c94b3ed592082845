#include "monitors/Draw2DSegment.h"

namespace korvel {

void Draw2DSegment::Transform(const Draw2DWorld &view, int32_t nScale)
{
    for (auto &primitive : m_objects)
        primitive.Transform(view, nScale);
}

void Draw2DSegment::Draw(QPainter &painter, double width, double height) const
{
    for (const auto &primitive : m_objects)
        primitive.Draw(painter, width, height);
}

} // namespace korvel
