/*
 * Tests the icon set that draws the catalogue, mode, toolbar and tab-list images from SVG files.
 * IndicesInUse walks catalogue states much as the texts test does to collect each image index in
 * use, and every such index must render at 24 and 64 px as a picture that is neither empty nor a
 * filled square. The folder test checks that each SVG parses at 48 by 48, is listed by the icon
 * set and matches its compiled-in resource copy. Further tests check that pictures in a list are
 * pixel-distinct, that list and colour-keyed rendering behave, and build contact sheets that also
 * check contrast against the button face.
 */
#include "teachwin/catalogue/icons/IconSet.h"
#include "teachwin/catalogue/TeachCatalogue.h"

#include "support/qt/ModalHelpers.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

// Every image index the catalogue and the window use, per list.
std::map<ImageList, std::set<int>> IndicesInUse()
{
    std::map<ImageList, std::set<int>> used;
    for (int mode = 0; mode <= 3; ++mode) {
        // The three low bits of variant select onLine, dcc and probeHead, so all eight
        // combinations are visited.
        for (int variant = 0; variant < 8; ++variant) {
            CatalogueState s;
            s.mode = mode;
            s.onLine = variant & 1;
            s.dcc = variant & 2;
            s.probeHead = variant & 4;
            for (int sidebar = 0; sidebar < Sidebar::Count; ++sidebar)
                for (const CatalogueEntry &e : SidebarEntries(sidebar, s))
                    used[ImageList::Sidebar].insert(e.image);
            for (int page = 1; page <= 2; ++page) {
                for (int choice = 1; choice <= 2; ++choice) {
                    s.partPage = page;
                    s.rotateChoice = s.shadeChoice = choice;
                    for (TabPage tab : {TabPage::Report, TabPage::Edit, TabPage::PartPage,
                                        TabPage::ViewPage, TabPage::Features})
                        for (const CatalogueEntry &e : TabStripEntries(tab, s))
                            used[ImageList::EditBar].insert(e.image);
                }
            }
        }
        // Mode 0 has no mode picture; modes 1 to 3 add their own index to the mode list and their
        // picture's index to the sidebar list.
        if (mode > 0) {
            used[ImageList::Sidebar].insert(ModePictureImage(mode));
            used[ImageList::Mode].insert(mode);
        }
    }
    // The toolbar uses every index from 0 up to kMainButtonCount - 1.
    for (int i = 0; i < kMainButtonCount; ++i)
        used[ImageList::ToolBar].insert(i);
    for (int i :
         {TabListImage::Report, TabListImage::Part, TabListImage::Edit, TabListImage::Feature})
        used[ImageList::TabList].insert(i);
    return used;
}

const char *Name(ImageList list)
{
    switch (list) {
    case ImageList::Sidebar:
        return "sidebar";
    case ImageList::EditBar:
        return "editbar";
    case ImageList::TabList:
        return "tablist";
    case ImageList::ToolBar:
        return "main";
    case ImageList::Mode:
        return "mode";
    }
    // Reached only for a value outside the five listed lists.
    return "?";
}

// Counts pixels with alpha above 128, that is more opaque than transparent.
int OpaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

TEST(IconSet, EveryImageInUseHasAnIconThatDraws)
{
    const IconSet &icons = IconSet::Shared();
    for (const auto &[list, indices] : IndicesInUse()) {
        ASSERT_FALSE(indices.empty());
        for (int index : indices) {
            SCOPED_TRACE(std::string(Name(list)) + " " + std::to_string(index));
            ASSERT_TRUE(icons.Has(list, index));
            for (int size : {24, 64}) {
                const QImage image = icons.Render(list, index, size).toImage();
                ASSERT_EQ(image.size(), QSize(size, size));
                // Something visible, and not a filled square.
                const int opaque = OpaquePixels(image);
                // Between 5% and 90% of the pixels must be opaque: at 24 px that is more than 28
                // and fewer than 518 of 576.
                EXPECT_GT(opaque, size * size / 20);
                EXPECT_LT(opaque, size * size * 9 / 10);
            }
        }
    }
    // An unknown index or a size of 0 renders a null pixmap instead of a picture.
    EXPECT_FALSE(icons.Has(ImageList::Sidebar, 999));
    EXPECT_TRUE(icons.Render(ImageList::Sidebar, 999, 32).isNull());
    EXPECT_TRUE(icons.Render(ImageList::Sidebar, 0, 0).isNull());
}

TEST(IconSet, EverySvgInTheFolderParsesAndIsListed)
{
    const QDir folder(QStringLiteral(KORVEL_SOURCE_DIR "/resources/icons"));
    const QStringList files = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
    // Guards against a wrong folder, which would give an empty list and a vacuous pass.
    ASSERT_GT(files.size(), 100);
    const IconSet &icons = IconSet::Shared();
    std::set<QString> listed;
    for (ImageList list : {ImageList::Sidebar, ImageList::EditBar, ImageList::TabList,
                           ImageList::ToolBar, ImageList::Mode})
        for (int index : icons.Indices(list))
            listed.insert(icons.FileName(list, index).section(u'/', -1));
    for (const QString &file : files) {
        QSvgRenderer renderer(folder.filePath(file));
        EXPECT_TRUE(renderer.isValid()) << file.toStdString();
        EXPECT_EQ(renderer.defaultSize(), QSize(48, 48)) << file.toStdString();
        EXPECT_TRUE(listed.count(file)) << file.toStdString() << " is not in index.txt";
        // The compiled-in copy is the same drawing.
        QFile source(folder.filePath(file)), compiled(u":/icons/"_qs + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(compiled.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(source.readAll(), compiled.readAll()) << file.toStdString();
    }
}

TEST(IconSet, ModePicturesAreTheSidebarImagesOfTheModes)
{
    const IconSet &icons = IconSet::Shared();
    for (int mode = 1; mode <= 3; ++mode)
        EXPECT_EQ(icons.FileName(ImageList::Mode, mode),
                  icons.FileName(ImageList::Sidebar, ModePictureImage(mode)));
}

TEST(IconSet, NoTwoIconsOfAListLookAlike)
{
    const IconSet &icons = IconSet::Shared();
    for (ImageList list :
         {ImageList::Sidebar, ImageList::EditBar, ImageList::TabList, ImageList::ToolBar}) {
        std::map<QByteArray, int> seen;
        for (int index : icons.Indices(list)) {
            QImage image = icons.Render(list, index, 32).toImage();
            // The raw pixels of the 32 px render serve as a key, so two identical drawings give
            // equal keys.
            QByteArray bytes(reinterpret_cast<const char *>(image.constBits()),
                             static_cast<int>(image.sizeInBytes()));
            // emplace refuses a key already present and points it at the earlier index, which the
            // message then names.
            auto [it, fresh] = seen.emplace(bytes, index);
            EXPECT_TRUE(fresh) << Name(list) << " " << index << " looks like " << it->second;
        }
    }
}

TEST(IconSet, ListsAndKeyedPictures)
{
    const IconSet &icons = IconSet::Shared();
    const auto list = icons.RenderList(ImageList::Sidebar, 40);
    // The list has 68 slots by index; unused slot 41 is a null pixmap while ForNext holds a
    // picture.
    ASSERT_EQ(list.size(), 68u);
    EXPECT_FALSE(list[SidebarImage::ForNext].isNull());
    EXPECT_TRUE(list[41].isNull()) << "no button uses image 41";

    // Keyed: every pixel is the drawing's own colour or exact magenta, never a pink blend.
    const QImage keyed = icons.RenderKeyed(ImageList::EditBar, EditBarImage::Print, 48).toImage();
    ASSERT_FALSE(keyed.isNull());
    // The corner lies outside the drawing, so it must be the exact magenta key.
    EXPECT_EQ(keyed.pixel(0, 0), qRgb(255, 0, 255));
    int magenta = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            const QRgb p = keyed.pixel(x, y);
            if (p == qRgb(255, 0, 255)) {
                ++magenta;
                continue;
            }
            // Strong red and blue with little green, but not exact magenta, would be the drawing's
            // edge blended with the key colour.
            const bool pinkish = qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 100;
            EXPECT_FALSE(pinkish) << x << "," << y;
        }
    }
    // Some key and some drawing must both be present.
    EXPECT_GT(magenta, 0);
    EXPECT_LT(magenta, 48 * 48);
}

const QColor kFace(0xd4, 0xd0, 0xc8); // the button face colour of the default palette

// Pixels that differ clearly from the button face.
int Contrasting(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // d is the summed distance over red, green and blue; black, for example, gives 212 +
            // 208 + 200 = 620, well over the 120 threshold.
            const int d = std::abs(c.red() - kFace.red()) + std::abs(c.green() - kFace.green())
                + std::abs(c.blue() - kFace.blue());
            count += d > 120;
        }
    }
    return count;
}

// A contact sheet of every icon at two sizes on a button-coloured face, with its index, for
// looking (KORVEL_SHOTS=/folder).
TEST(IconSet, ContactSheet)
{
    const IconSet &icons = IconSet::Shared();
    for (int size : {24, 64}) {
        // The extra 24 px leave room around the icon for the index label under it.
        const int cell = size + 24;
        const int columns = 12;
        const std::vector<ImageList> lists
            = {ImageList::Sidebar, ImageList::EditBar, ImageList::TabList, ImageList::ToolBar};
        int rows = 0;
        for (ImageList list : lists)
            rows += (static_cast<int>(icons.Indices(list).size()) + columns - 1) / columns + 1;
        QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
        sheet.fill(QColor(0xf0, 0xf0, 0xf0));
        QPainter painter(&sheet);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        int row = 0;
        for (ImageList list : lists) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(4, row * cell, sheet.width(), cell), Qt::AlignVCenter,
                             QString::fromLatin1(Name(list)));
            ++row;
            int column = 0;
            for (int index : icons.Indices(list)) {
                const QRect face(column * cell + 2, row * cell + 2, cell - 4, cell - 4);
                // The picture on the button face: enough of it must stand out from the face.
                QImage onFace(size, size, QImage::Format_RGB32);
                onFace.fill(kFace);
                {
                    QPainter p(&onFace);
                    p.drawPixmap(0, 0, icons.Render(list, index, size));
                }
                // More than 4% of the pixels must stand out: at 24 px more than 23 of 576.
                EXPECT_GT(Contrasting(onFace), size * size / 25)
                    << Name(list) << " " << index << " at " << size << " px";
                painter.fillRect(face, kFace);
                painter.drawImage(face.left() + (face.width() - size) / 2, face.top() + 2, onFace);
                painter.drawText(face, Qt::AlignHCenter | Qt::AlignBottom, QString::number(index));
                // Wraps to the next row after 12 icons.
                if (++column == columns) {
                    column = 0;
                    ++row;
                }
            }
            // A part-filled last row still takes its space before the next list's header.
            if (column != 0)
                ++row;
        }
        // The painter must end before the sheet is saved, so all drawing is on the image.
        painter.end();
        test::SaveShot(sheet, QStringLiteral("icons-%1px").arg(size));
    }
}

} // namespace
} // namespace korvel
