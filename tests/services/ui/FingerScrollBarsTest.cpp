/*
 * Tests the finger-sized scroll bars. FingerScrollBarExtent computes a thickness of at least 9
 * millimetres from a FingerScreen of pixel width, twips per pixel and physical dpi, and
 * UseFingerScrollBars installs a style that gives bars and their sliders that size.
 * SetFingerScreen overrides the screen the style measures, and the fixture resets it after every
 * test. The tests compare against the Fusion desktop style and check that the finger style is
 * installed only once, and again after the application replaces it.
 */
#include "services/ui/FingerScrollBars.h"

#include "services/ui/FormHelpers.h"
#include "services/ui/Twips.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// Millimetres a length in pixels covers at a pixel density.
double Millimetres(int pixels, double dotsPerInch)
{
    // There are 25.4 millimetres in an inch: 35 pixels at 96 dpi cover about 9.26 mm.
    return pixels * 25.4 / dotsPerInch;
}

// The desktop's scroll bars, as before the finger style.
void UseDesktopStyle()
{
    // Fusion is built into Qt and serves here as the thin-barred desktop style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

int SliderLength(QScrollBar *bar)
{
    // Fills a slider option from the bar's own state, so the style computes the same slider
    // rectangle it would draw.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    // The slider's length runs along the bar: its height for a vertical bar, its width for a
    // horizontal one.
    return bar->orientation() == Qt::Vertical ? slider.height() : slider.width();
}

class FingerScrollBarsTest : public ::testing::Test
{
protected:
    // Clears the screen override so it cannot leak into later tests.
    void TearDown() override { SetFingerScreen(std::nullopt); }
};

TEST_F(FingerScrollBarsTest, ExtentIsAFingerAtEveryDensityAndGrowsWithTheButtons)
{
    struct Row
    {
        FingerScreen screen;
        int expected;
    };
    const Row rows[] = {
        // 9 mm at 96 dpi are 34.02 pixels; half a command button is smaller up to 1024 pixels.
        {{800, 15, 0}, 35},
        {{1024, 15, 0}, 35},
        // 1920 pixels: command buttons 1620 twips (108 pixels) high, so 54.
        {{1920, 15, 0}, 54},
        // A dense screen (170 dpi): 9 mm are 61 real pixels, whatever the logical dpi says.
        {{1024, 15, 170}, 61},
        // A made-up physical size is ignored.
        {{1024, 15, 20}, 35},
        {{1024, 15, 5000}, 35},
        // 144 dpi logical (10 twips per pixel).
        {{1024, 10, 0}, 52},
        // No screen width known: the finger size alone.
        {{0, 15, 0}, 35},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.screen.widthPixels << " px, " << row.screen.twipsPerPixel
                     << " twips/px, " << row.screen.physicalDpi << " dpi");
        const int extent = FingerScrollBarExtent(row.screen);
        EXPECT_EQ(extent, row.expected);
        // Twips per pixel fix the logical density: 1440 twips per inch over 15 gives 96 dpi and
        // over 10 gives 144, and the extent must cover 9 mm at that density.
        EXPECT_GE(Millimetres(extent, 1440.0 / row.screen.twipsPerPixel), 9.0);
        // The physical density counts only between 50 and 600 dpi, which is why the made-up 20 and
        // 5000 rows expect the plain 35.
        if (row.screen.physicalDpi >= 50 && row.screen.physicalDpi <= 600) {
            EXPECT_GE(Millimetres(extent, row.screen.physicalDpi), 9.0);
        }
    }
}

TEST_F(FingerScrollBarsTest, ViewsOfAFormGetFingerScrollBarsAtEveryScreenWidth)
{
    for (int width : {800, 1024, 1920}) {
        SCOPED_TRACE(width);
        UseDesktopStyle();
        // Fusion comes first, so the form set-up itself must switch to the finger style; the
        // override makes the expected extent known in advance.
        SetFingerScreen(FingerScreen {width, 15, 0});
        QDialog form;
        SetFormFont(&form, 1033); // the form set-up installs the finger style
        auto *layout = new QVBoxLayout(&form);
        auto *list = new QListWidget; // as the feature list
        // The 200 items, a 3000-pixel picture and 300 unwrapped lines plus a 400-character line
        // make every bar appear in a form half the screen wide.
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("Circle %1 of the bore pattern on the flange").arg(i));
        auto *area = new QScrollArea; // as the part display
        auto *picture = new QWidget;
        picture->setFixedSize(3000, 3000);
        area->setWidget(picture);
        auto *text = new QPlainTextEdit; // as a text view
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(QString(QStringLiteral("Line of the report\n")).repeated(300)
                           + QString(400, QLatin1Char('x')));
        layout->addWidget(list);
        layout->addWidget(area);
        layout->addWidget(text);
        // Half the screen width by three eighths of it, smaller than the content in both
        // directions.
        form.resize(width / 2, width * 3 / 8);
        form.show();
        // Lets the layout and show events run, so the bars have their final sizes.
        QApplication::processEvents();

        const int finger = FingerScrollBarExtent(FingerScreen {width, 15, 0});
        const QList<QScrollBar *> bars
            = {list->verticalScrollBar(), area->verticalScrollBar(), area->horizontalScrollBar(),
               text->verticalScrollBar(), text->horizontalScrollBar()};
        for (QScrollBar *bar : bars) {
            ASSERT_TRUE(bar->isVisible());
            const int thickness = bar->orientation() == Qt::Vertical ? bar->width() : bar->height();
            EXPECT_GE(thickness, finger);
            EXPECT_GE(Millimetres(thickness, 96), 9.0);
            // The slider must also be a finger long, although content far larger than the view
            // would otherwise make it short.
            EXPECT_GE(SliderLength(bar), finger) << "a slider a finger can hold";
        }
    }
}

TEST_F(FingerScrollBarsTest, RealScreenGivesAFingerAtItsOwnDensity)
{
    // No override here, so the extent comes from the screen the list is on.
    UseFingerScrollBars();
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QString::number(i));
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    QScreen *screen = list.screen();
    ASSERT_NE(screen, nullptr);
    const int width = list.verticalScrollBar()->width();
    EXPECT_GE(Millimetres(width, screen->logicalDotsPerInchX()), 9.0);
    // FingerScrollBarExtent given that QScreen yields exactly the width the style applied.
    EXPECT_EQ(width, FingerScrollBarExtent(screen));
}

TEST_F(FingerScrollBarsTest, InstalledOnceAndAgainAfterTheStyleWasReplaced)
{
    UseFingerScrollBars();
    QPointer<QStyle> first = QApplication::style();
    UseFingerScrollBars();
    EXPECT_EQ(QApplication::style(), first.data()) << "a second call keeps the style";

    UseDesktopStyle();
    EXPECT_TRUE(first.isNull()) << "the application deletes a style it replaces";
    QScrollBar bar(Qt::Vertical);
    // The override is set while the desktop style is active, so a bar made now stays thin.
    SetFingerScreen(FingerScreen {1920, 15, 0});
    EXPECT_LT(bar.sizeHint().width(), 54) << "the desktop's thin bar";

    // Installing again after the replacement gives new bars the 54-pixel extent for 1920 pixels,
    // both as size hint and as the style's pixel metric.
    UseFingerScrollBars();
    QScrollBar again(Qt::Vertical);
    EXPECT_EQ(again.sizeHint().width(), 54);
    EXPECT_EQ(again.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &again), 54);
}

} // namespace
} // namespace korvel
