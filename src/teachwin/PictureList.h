#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace korvel {

// The pictures of one bar (sidebar, tool bar, edit bar, tab list), all of one size, counted
// from 1 like the image lists they stand for. Each picture is kept with its transparent colour
// (magenta) already masked, so that painting a bar does no per-pixel work.
class PictureList
{
public:
    explicit PictureList(QSize imageSize = QSize(32, 32))
        : m_size(imageSize)
    {
    }

    QSize ImageSize() const { return m_size; }
    // Appends a picture (scaled to the list's size when it differs); magenta is left out.
    void Add(const QImage &picture);
    int Count() const { return static_cast<int>(m_images.size()); }
    // Picture `index` (1 to Count()); a null image outside that range.
    QImage Picture(int index) const;

private:
    QSize m_size;
    std::vector<QImage> m_images;
};

} // namespace korvel
