// The report's scroll bar on a real QScrollBar: steps below 1 are refused (the previous step
// stays), and the range starts at 1.
#include "monitors/ui/QtReportSurface.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(QtReportScrollBar, StepsBelowOneAreRefused)
{
    QScrollBar bar(Qt::Vertical);
    QtReportScrollBar scroll(&bar);
    scroll.SetLargeChange(16);
    scroll.SetSmallChange(3);
    // step given -> page step and single step of the bar afterwards
    const struct
    {
        int step;
        int largeAfter;
        int smallAfter;
    } rows[] = {{0, 16, 3}, {-5, 16, 3}, {1, 1, 1}, {0, 1, 1}, {7, 7, 7}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        scroll.SetLargeChange(row.step);
        scroll.SetSmallChange(row.step);
        EXPECT_EQ(bar.pageStep(), row.largeAfter);
        EXPECT_EQ(bar.singleStep(), row.smallAfter);
    }
}

TEST(QtReportScrollBar, RangeStartsAtOne)
{
    QScrollBar bar(Qt::Vertical);
    QtReportScrollBar scroll(&bar);
    EXPECT_EQ(bar.minimum(), 1);
    scroll.SetMaximum(0); // fewer items than a page: nothing to scroll
    EXPECT_EQ(bar.maximum(), 1);
    scroll.SetMaximum(21);
    scroll.SetValue(21);
    EXPECT_EQ(scroll.Value(), 21);
    EXPECT_EQ(bar.maximum(), 21);
}

TEST(QtReportScrollBar, ABarThatIsGoneIsIgnored)
{
    auto *bar = new QScrollBar(Qt::Vertical);
    QtReportScrollBar scroll(bar);
    delete bar;
    scroll.SetLargeChange(4);
    scroll.SetMaximum(9);
    EXPECT_FALSE(scroll.IsVisible());
    EXPECT_EQ(scroll.Value(), 0);
}

} // namespace
} // namespace korvel
