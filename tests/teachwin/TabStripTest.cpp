// The tab strip's headers: the mode's tabs after the two that stay, a tap on the selected
// header handled again, and the tip of the header under the pointer.
#include "teachwin/TabStrip.h"
#include "teachwin/PictureList.h"

#include "support/qt/Child.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::Child;

namespace {

// Each test starts from a 600 by 200 strip that already carries the "report" and "part" headers,
// with its three callbacks recorded into the members below.
class TabStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.resize(600, 200);
        // The callbacks are hooked before SetTabs runs, so anything SetTabs reported would be
        // recorded; the first test relies on this when it expects no clicks.
        strip.tabClicked = [this](int index) {
            clicks.push_back(index);
        };
        strip.hovered = [this](int32_t tip) {
            tips.push_back(tip);
        };
        strip.touched = [this] {
            ++touches;
        };
        strip.SetTabs({"report", "part"}, pictures);
        strip.PlaceHeaders(600, 30, 120);
        strip.show();
        // The headers are found by object name, and the ASSERT stops the test in SetUp if the tab
        // bar is missing.
        headers = Child<QTabBar>(&strip, "tsMainTabs");
        ASSERT_NE(headers, nullptr);
    }

    // Sends a move with no button held straight to the tab bar, in tab bar coordinates, with the
    // matching global position.
    void Move(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), headers->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(headers, &move);
    }

    // Members are destroyed in reverse order, so `strip` goes before the `pictures` it was handed.
    PictureList pictures;
    TabStrip strip {nullptr};
    QTabBar *headers = nullptr;
    std::vector<int> clicks;
    std::vector<int32_t> tips;
    int touches = 0;
};

TEST_F(TabStripTest, AModeKeepsTheFirstTwoTabsAndAddsItsOwn)
{
    strip.SetTabs({"report", "part", "edit", "feature"}, pictures);
    EXPECT_EQ(strip.Keys(), (std::vector<std::string> {"report", "part", "edit", "feature"}));
    // "nosuchtab" yields no header, and "edit" from the previous set is gone, so four keys remain
    // and IndexOfKey("edit") gives -1.
    strip.SetTabs({"report", "part", "feature", "trends", "nosuchtab"}, pictures);
    EXPECT_EQ(strip.Keys(), (std::vector<std::string> {"report", "part", "feature", "trends"}));
    EXPECT_EQ(strip.IndexOfKey("trends"), 3);
    EXPECT_EQ(strip.IndexOfKey("edit"), -1);
    EXPECT_TRUE(clicks.empty()) << "building the headers is no tab click";
}

TEST_F(TabStripTest, ATapOnTheSelectedHeaderIsHandledAgain)
{
    // A selection made in code changes SelectedKey but never calls tabClicked.
    strip.Select(1);
    EXPECT_TRUE(clicks.empty()) << "a selection by the window is no tab click";
    EXPECT_EQ(strip.SelectedKey(), "part");
    QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(1).center());
    QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(1).center());
    QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(0).center());
    // The second tap on header 1, already selected, is reported again as index 1.
    EXPECT_EQ(clicks, (std::vector<int> {1, 1, 0}));
    EXPECT_EQ(strip.SelectedKey(), "report");
    EXPECT_EQ(touches, 3) << "each tap is the operator's touch";
}

TEST_F(TabStripTest, ThePointerOverAHeaderAsksForThatHeadersTip)
{
    strip.SetTabs({"report", "part", "edit", "feature"}, pictures);
    // The headers are placed again after the new tabs are set, so that tabRect(3) exists.
    strip.PlaceHeaders(600, 30, 120);
    Move(headers->tabRect(3).center());
    Move(headers->tabRect(0).center());
    Move(headers->tabRect(2).center());
    // A point past the last header gives a tip of 0.
    Move(QPoint(590, 15)); // right of the last header
    EXPECT_EQ(tips, (std::vector<int32_t> {44413, 44215, 44216, 0}));
}

} // namespace
