#pragma once

#include <QImage>

#include <cstdint>

namespace korvel {

// One slot of the report's picture cache: the picture it holds, the id of the report item the
// picture belongs to (0 = free) and the use stamp of its last use.
class PictureCache
{
public:
    QImage pic;
    int32_t lID = 0;
    int32_t lTouch = 0;

    // True when a picture is loaded.
    bool Loaded() const { return !pic.isNull(); }
    // Id and stamp 0, picture emptied.
    void Free()
    {
        lID = 0;
        lTouch = 0;
        pic = QImage();
    }
};

} // namespace korvel
