#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <map>
#include <vector>

namespace korvel {

// The image lists of the teach window.
enum class ImageList {
    Sidebar, // imgSideBar: sidebar buttons and mode pictures
    EditBar, // imgEditBar: tab strip buttons
    TabList, // imlTabList: tab headers
    ToolBar, // imgToolBar: the nine main buttons
    Mode, // the mode picture of mode 1, 2, 3 (images of the sidebar list)
};

// The teach window's icons: SVG drawings compiled into the program (resource prefix ":/icons",
// listed in ":/icons/index.txt" as "list <tab> index <tab> file"), rendered at the size a
// button needs. Pictures come with an alpha channel, so nothing needs a transparent colour;
// RenderKeyed gives the magenta-keyed form for code that draws bitmaps with magenta left out.
//
// FormMain: after each layout, render the lists at the picture size of the buttons, e.g.
//   const IconSet &icons = IconSet::Shared();
//   m_sidebarPictures = icons.RenderList(ImageList::Sidebar, side);
// and draw picture nImage of the bar's list (a null pixmap draws nothing).
class IconSet
{
public:
    // The set compiled into the program, loaded on first use.
    static const IconSet &Shared();

    // Reads the index; an unreadable index gives an empty set.
    explicit IconSet(const QString &indexFile = QStringLiteral(":/icons/index.txt"));

    bool Has(ImageList list, int index) const;
    // The SVG file of an image ("" when the list has no such image).
    QString FileName(ImageList list, int index) const;
    // The indices a list has, ascending.
    std::vector<int> Indices(ImageList list) const;

    // The image as a square pixmap of pixelSize pixels (times devicePixelRatio), transparent
    // around the drawing; a null pixmap when the image does not exist or cannot be drawn.
    // Rendered pixmaps are kept for the next call with the same arguments.
    QPixmap Render(ImageList list, int index, int pixelSize, qreal devicePixelRatio = 1.0) const;
    // The whole list, position i holding image i (null pixmaps for missing indices).
    std::vector<QPixmap> RenderList(ImageList list, int pixelSize,
                                    qreal devicePixelRatio = 1.0) const;
    // The image on a magenta (255, 0, 255) background, for bitmap drawing with a transparent
    // colour. Magenta never occurs in the drawings themselves.
    QPixmap RenderKeyed(ImageList list, int index, int pixelSize) const;

private:
    std::map<std::pair<int, int>, QString> m_files;
    mutable QHash<QString, QPixmap> m_cache;
};

} // namespace korvel
