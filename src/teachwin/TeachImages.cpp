/*
 * Renders the four image lists of FormMain from the shared icon set. Render turns one icon list
 * into a PictureList indexed by icon index. LoadTeachImages sizes the lists from the window's
 * sidebar and toolbar metrics and passes all four to SetImageLists in one call.
 */
#include "teachwin/TeachImages.h"

#include "teachwin/FormMain.h"
#include "teachwin/catalogue/icons/IconSet.h"

namespace korvel {

namespace {

// The list of the icon set as bitmaps with magenta as the transparent colour.
PictureList Render(ImageList list, QSize size)
{
    const IconSet &icons = IconSet::Shared();
    PictureList pictures(size);
    const std::vector<int> indices = icons.Indices(list);
    // The last element of Indices is taken as the highest index. Gaps below it get a null image,
    // so each picture's position equals its icon index. An empty index list gives no pictures.
    const int last = indices.empty() ? -1 : indices.back();
    for (int index = 0; index <= last; ++index)
        pictures.Add(icons.Has(list, index) ? icons.RenderKeyed(list, index, size.width()).toImage()
                                            : QImage());
    return pictures;
}

} // namespace

void LoadTeachImages(FormMain &window)
{
    const QSize side = window.SidebarImageSize();
    const QSize tool = window.ToolbarImageSize();
    // Tab-list icons are square, two thirds of the sidebar width with integer division and at
    // least 16: width 48 gives 32, and width 18 gives 12 and so 16.
    const int tabSide = std::max(16, side.width() * 2 / 3);
    window.SetImageLists(Render(ImageList::Sidebar, side), Render(ImageList::ToolBar, tool),
                         Render(ImageList::EditBar, side),
                         Render(ImageList::TabList, QSize(tabSide, tabSide)));
}

} // namespace korvel
