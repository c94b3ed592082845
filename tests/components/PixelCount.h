#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace korvel::test {

// Pixels of the image within a small distance (sum of the channel differences) of a colour.
inline int CountColor(const QImage &image, const QColor &color, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                    + std::abs(c.blue() - color.blue())
                <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace korvel::test
