/*
 * Maps each (list, index) pair to an SVG file named in a tab-separated index, then draws those
 * files into square pixmaps on request. The constructor fills m_files once; Has, FileName and
 * Indices only read it, and Render looks files up there and keeps each drawn pixmap in m_cache
 * under a file/size/ratio key. RenderList and RenderKeyed both draw through Render, so they share
 * that cache. Shared builds a single instance from the default index on first call, and every
 * later caller reads the same map and cache.
 */
#include "teachwin/catalogue/icons/IconSet.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace korvel {

namespace {

// The position of a name is its list number, and it must follow ImageList's order because lookups
// cast the enum to int; so "main" is 3, which is ImageList::ToolBar.
const char *const kListNames[] = {"sidebar", "editbar", "tablist", "main", "mode"};

// Returns -1 for a name it does not know, and the constructor then skips the line. The comparison
// is case-sensitive.
int ListNumber(const QString &name)
{
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kListNames[i]))
            return i;
    return -1;
}

} // namespace

const IconSet &IconSet::Shared()
{
    // A function-local static, so it is built on the first call from the default index and never
    // reloaded.
    static const IconSet shared;
    return shared;
}

IconSet::IconSet(const QString &indexFile)
{
    QFile file(indexFile);
    // An index that cannot be opened leaves m_files empty, and every later lookup then misses.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // For ":/icons/index.txt" this gives ":/icons", so the file names in the index are relative to
    // the index's own folder.
    const QString folder = QFileInfo(indexFile).path();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString text = in.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QStringList fields = text.split(u'\t');
        // Exactly three fields are needed; a line with an extra tab is skipped.
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const int index = fields[1].toInt(&ok);
        const int list = ListNumber(fields[0]);
        // Lines with a non-numeric or negative index, or an unknown list name, are dropped without
        // a message.
        if (!ok || list < 0 || index < 0)
            continue;
        // A later line with the same list and index replaces the earlier one;
        // "main<tab>3<tab>save.svg" becomes key {3, 3} holding ":/icons/save.svg".
        m_files[{list, index}] = folder + u'/' + fields[2];
    }
}

bool IconSet::Has(ImageList list, int index) const
{
    return m_files.count({static_cast<int>(list), index}) != 0;
}

QString IconSet::FileName(ImageList list, int index) const
{
    auto it = m_files.find({static_cast<int>(list), index});
    return it == m_files.end() ? QString() : it->second;
}

std::vector<int> IconSet::Indices(ImageList list) const
{
    std::vector<int> indices;
    // m_files is ordered by (list, index), so the indices come out ascending without a sort.
    for (const auto &[key, file] : m_files)
        if (key.first == static_cast<int>(list))
            indices.push_back(key.second);
    return indices;
}

QPixmap IconSet::Render(ImageList list, int index, int pixelSize, qreal devicePixelRatio) const
{
    const QString file = FileName(list, index);
    if (file.isEmpty() || pixelSize <= 0 || devicePixelRatio <= 0)
        return {};
    // For example ":/icons/a.svg@16x2"; the same file at another size or ratio is drawn and cached
    // separately.
    const QString key
        = file + u'@' + QString::number(pixelSize) + u'x' + QString::number(devicePixelRatio);
    auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return *cached;
    QSvgRenderer renderer(file);
    // An SVG that fails to parse is not cached, so it is parsed again on every call.
    if (!renderer.isValid())
        return {};
    // The side is in device pixels: 16 at a ratio of 1.5 gives 24.
    const int side = qRound(pixelSize * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that painting is finished before the image is
        // turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, the pixmap lays out at pixelSize logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    m_cache.insert(key, pixmap);
    return pixmap;
}

std::vector<QPixmap> IconSet::RenderList(ImageList list, int pixelSize,
                                         qreal devicePixelRatio) const
{
    const std::vector<int> indices = Indices(list);
    // The vector is sized by the largest index plus one. Indices {0, 2, 5} give six entries, with
    // 1, 3 and 4 left null.
    std::vector<QPixmap> pixmaps(indices.empty() ? 0 : indices.back() + 1);
    for (int index : indices)
        pixmaps[index] = Render(list, index, pixelSize, devicePixelRatio);
    return pixmaps;
}

QPixmap IconSet::RenderKeyed(ImageList list, int index, int pixelSize) const
{
    // Drawn at ratio 1 through Render, so it shares the cache.
    const QPixmap picture = Render(list, index, pixelSize);
    if (picture.isNull())
        return {};
    QImage image(picture.size(), QImage::Format_RGB32);
    // Edge pixels are either the drawing's colour or magenta, never a blend of the two: a
    // blend would show as a pink fringe on the button face.
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // At alpha 128 or more the pixel keeps its colour at full opacity; below that it
            // becomes the key colour.
            if (qAlpha(p) >= 128)
                image.setPixel(x, y, qRgb(qRed(p), qGreen(p), qBlue(p)));
            else
                image.setPixel(x, y, qRgb(255, 0, 255));
        }
    }
    // The result is RGB32 and so has no alpha channel.
    return QPixmap::fromImage(image);
}

} // namespace korvel
