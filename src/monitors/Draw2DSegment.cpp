/*
 * Projects each primitive with one view and scale, in stored order.
 */
#include "monitors/Draw2DSegment.h"

namespace korvel {

void Draw2DSegment::Transform(const Draw2DWorld &view, int32_t nScale)
{
    for (auto &primitive : m_objects)
        primitive.Transform(view, nScale);
}

} // namespace korvel
