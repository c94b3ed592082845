#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class Draw2DWorld;

// A drawable primitive of a wire-frame picture: a line between two world points or a text label
// at one world point. It keeps its world points and, after Transform, their screen points.
// Colours are 32-bit values with red in the low byte (0x00BBGGRR), as the rest of the system
// stores them.
class Draw2DObject
{
public:
    enum Kind : int16_t { kLine = 0, kLabel = 1 };
    // Line styles of DrawStyle.
    enum Style : int16_t {
        kSolid = 0,
        kDash = 1,
        kDot = 2,
        kDashDot = 3,
        kDashDotDot = 4,
        kTransparent = 5,
        kInsideSolid = 6
    };

    // A line from (x1, y1, z1) to (x2, y2, z2): solid, width 1, black.
    void SetLine(double x1, double y1, double z1, double x2, double y2, double z2);
    // A text label at (x, y, z): solid, width 1, black.
    void SetLabel(double x, double y, double z, const std::string &text);
    // Screen point i = the view-plane transform of world point i times nScale.
    void Transform(const Draw2DWorld &view, int32_t nScale);

    int16_t DrawStyle() const { return m_drawStyle; }
    void SetDrawStyle(int16_t style) { m_drawStyle = style; }
    int16_t DrawWidth() const { return m_drawWidth; }
    void SetDrawWidth(int16_t width) { m_drawWidth = width; }
    int32_t DrawColor() const { return m_drawColor; }
    void SetDrawColor(int32_t color) { m_drawColor = color; }

    // Screen point n, n clamped to 1 ... point count.
    void GetPoint(int16_t n, double &x, double &y) const;

    int16_t GetKind() const { return m_kind; }
    int16_t PointCount() const { return m_pointCount; }
    const std::string &Text() const { return m_text; }
    // World point n (1-based, clamped like GetPoint).
    void GetWorldPoint(int16_t n, double &x, double &y, double &z) const;

    // A colour from its components.
    static int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
    // The 16 colours of the classic palette by number (0 black, 2 green, 8 grey, ...).
    static int32_t PaletteColor(int number);

private:
    int16_t Clamp(int16_t n) const;

    int16_t m_kind = kLine;
    int16_t m_pointCount = 0;
    std::vector<double> m_world; // 3 per point
    std::vector<double> m_screen; // 2 per point
    std::string m_text;
    int16_t m_drawStyle = kSolid;
    int16_t m_drawWidth = 1;
    int32_t m_drawColor = 0;
};

} // namespace korvel
