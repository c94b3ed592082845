#include "teachwin/PictureList.h"

#include "teachwin/TransparentDraw.h"

namespace korvel {

void PictureList::Add(const QImage &picture)
{
    // Masked before scaling, so that no magenta is blended into the edges.
    QImage image = MaskTransparent(picture);
    if (!image.isNull() && image.size() != m_size)
        image = image.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(image);
}

QImage PictureList::Picture(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return m_images[static_cast<size_t>(index - 1)];
}

} // namespace korvel
