#pragma once

#include "monitors/Draw2DObject.h"

#include <cstdint>
#include <vector>

namespace korvel {

class Draw2DWorld;

// An ordered collection of primitives, transformed and drawn as a whole in order of addition.
class Draw2DSegment
{
public:
    int32_t Count() const { return static_cast<int32_t>(m_objects.size()); }
    void Add(const Draw2DObject &primitive) { m_objects.push_back(primitive); }
    void Clear() { m_objects.clear(); }
    void Transform(const Draw2DWorld &view, int32_t nScale);
    // Primitive i, counted from 0.
    const Draw2DObject &Item(int32_t i) const { return m_objects.at(static_cast<size_t>(i)); }

private:
    std::vector<Draw2DObject> m_objects;
};

} // namespace korvel
