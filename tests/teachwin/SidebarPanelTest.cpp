// The panels under the sidebar: a press is a touch, a release over the panel a click, a move a
// request for the panel's tip; what lands on a panel's label counts for the panel.
#include "teachwin/SidebarPanel.h"
#include "teachwin/ErrorPanel.h"

#include "support/qt/Child.h"
#include "support/qt/CutOff.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::Child;

namespace {

struct Seen
{
    int touches = 0;
    int clicks = 0;
    std::vector<int32_t> tips;

    void Watch(SidebarPanel &panel)
    {
        panel.touched = [this] {
            ++touches;
        };
        panel.clicked = [this] {
            ++clicks;
        };
        panel.hovered = [this](int32_t tip) {
            tips.push_back(tip);
        };
    }
};

void Move(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

TEST(SidebarPanelTest, PressReleaseAndMoveOnThePanel)
{
    SidebarPanel panel(QStringLiteral("picXYZ"), 44208, nullptr);
    panel.resize(200, 100);
    panel.show();
    Seen seen;
    seen.Watch(panel);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(seen.touches, 1);
    EXPECT_EQ(seen.clicks, 1);
    // Pressed on the panel, released beside it: a touch, no click.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(250, 50));
    EXPECT_EQ(seen.touches, 2);
    EXPECT_EQ(seen.clicks, 1);
    Move(&panel, QPoint(10, 10));
    EXPECT_EQ(seen.tips, (std::vector<int32_t> {44208}));
}

TEST(SidebarPanelTest, TheErrorLabelsPassTheirPointerOnToThePanel)
{
    ErrorPanel panel(nullptr);
    panel.resize(300, 200);
    panel.PlaceLabels(300 * 15, 200 * 15, 15);
    panel.Show(9999, "Source", "Description");
    panel.show();
    Seen seen;
    seen.Watch(panel);
    QLabel *description = Child<QLabel>(&panel, "lblErrorDescr");
    ASSERT_NE(description, nullptr);
    QTest::mouseClick(description, Qt::LeftButton, {}, QPoint(5, 5));
    Move(description, QPoint(5, 5));
    EXPECT_EQ(seen.touches, 1);
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_EQ(seen.tips, (std::vector<int32_t> {44205}));
}

struct PanelSize
{
    int width;
    int height;
};

// A long error on panels as short as the window gives them on a wide screen: every line
// shows, no band lies over another or below the panel.
TEST(ErrorPanelTest, LongTextsStayWholeOnShortPanels)
{
    for (const PanelSize size :
         {PanelSize {222, 153}, PanelSize {280, 205}, PanelSize {511, 70}, PanelSize {511, 300}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ErrorPanel panel(nullptr);
        QFont font = panel.font();
        font.setPointSize(12);
        panel.SetLabelFont(font);
        panel.resize(size.width, size.height);
        panel.PlaceLabels(size.width * 15, size.height * 15, 15);
        panel.Show(9999, "[A Long Source of an Error that will wrap into three lines",
                   "Description: an Extra Long Description of the Error that will also wrap "
                   "into three lines]");
        panel.show();
        test::ExpectNothingCutOff(&panel, "error panel");
        const QLabel *labels[]
            = {Child<QLabel>(&panel, "lblErrorNum"), Child<QLabel>(&panel, "lblErrorSource"),
               Child<QLabel>(&panel, "lblErrorDescr")};
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(labels[i]->geometry().bottom(), labels[i + 1]->geometry().top())
                << labels[i]->objectName().toStdString() << " over the next";
    }
}

TEST(ErrorPanelTest, ShortTextsKeepTheirBands)
{
    ErrorPanel panel(nullptr);
    panel.resize(300, 280);
    panel.PlaceLabels(300 * 15, 280 * 15, 15);
    panel.Show(5000, "Monitor", "No printer.");
    // Seven bands of 40 pixels: the source from the second, the description from 4.5.
    EXPECT_EQ(Child<QLabel>(&panel, "lblErrorSource")->y(), 80);
    EXPECT_EQ(Child<QLabel>(&panel, "lblErrorDescr")->y(), 180);
    panel.Clear("No error");
    EXPECT_TRUE(Child<QLabel>(&panel, "lblErrorNum")->text().isEmpty());
    EXPECT_TRUE(Child<QLabel>(&panel, "lblErrorDescr")->text().isEmpty());
    EXPECT_EQ(Child<QLabel>(&panel, "lblErrorSource")->text(), "No error");
    EXPECT_EQ(panel.accessibleDescription(), "No error");
}

} // namespace
