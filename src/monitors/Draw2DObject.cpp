/*
 * Holds a line or a label as world points and projects them into screen points through a
 * Draw2DWorld. SetLine and SetLabel reset style, width and colour, so those setters must follow
 * them, and the screen points stay 0 until Transform runs.
 */
#include "monitors/Draw2DObject.h"

#include "monitors/Draw2DWorld.h"

#include <algorithm>

namespace korvel {

void Draw2DObject::SetLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    m_kind = kLine;
    m_pointCount = 2;
    m_world = {x1, y1, z1, x2, y2, z2};
    m_screen.assign(4, 0.0);
    m_text.clear();
    m_drawStyle = kSolid;
    m_drawWidth = 1;
    m_drawColor = 0;
}

void Draw2DObject::SetLabel(double x, double y, double z, const std::string &text)
{
    m_kind = kLabel;
    m_pointCount = 1;
    m_world = {x, y, z};
    m_screen.assign(2, 0.0);
    m_text = text;
    m_drawStyle = kSolid;
    m_drawWidth = 1;
    m_drawColor = 0;
}

void Draw2DObject::Transform(const Draw2DWorld &view, int32_t nScale)
{
    // The scale is applied after projection, and the z that the view returns is dropped.
    for (int i = 0; i < m_pointCount; ++i) {
        double x = m_world[3 * i];
        double y = m_world[3 * i + 1];
        double z = m_world[3 * i + 2];
        view.ViewPlaneTransform(x, y, z);
        m_screen[2 * i] = x * nScale;
        m_screen[2 * i + 1] = y * nScale;
    }
}

int16_t Draw2DObject::Clamp(int16_t n) const
{
    // n = 0 becomes 1 and n = 5 on a line becomes 2; max keeps the upper bound at least 1, so the
    // range stays valid for an object with no points.
    return std::clamp<int16_t>(n, 1, std::max<int16_t>(m_pointCount, 1));
}

void Draw2DObject::GetPoint(int16_t n, double &x, double &y) const
{
    // A default object has no points and empty vectors, so it answers zeros instead of indexing
    // them.
    if (m_pointCount == 0) {
        x = y = 0;
        return;
    }
    const int i = Clamp(n) - 1;
    x = m_screen[2 * i];
    y = m_screen[2 * i + 1];
}

void Draw2DObject::GetWorldPoint(int16_t n, double &x, double &y, double &z) const
{
    if (m_pointCount == 0) {
        x = y = z = 0;
        return;
    }
    const int i = Clamp(n) - 1;
    x = m_world[3 * i];
    y = m_world[3 * i + 1];
    z = m_world[3 * i + 2];
}

int32_t Draw2DObject::PaletteColor(int number)
{
    static const int32_t colors[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // & 15 maps any number into the table: 18 gives entry 2 and -1 gives entry 15.
    return colors[number & 15];
}

} // namespace korvel
