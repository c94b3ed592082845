/*
 * Checks that SimCommonData, initialised once against a shared ControllerSim, reflects later
 * controller changes on each read: the three TU values, inch units, the online flag and both
 * decimal counts, with S6A giving 0 for index 7.
 */
#include "sim/SimCommonData.h"
#include "sim/ControllerSim.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korvel;
using namespace korvel::sim;

TEST(SimCommonDataTest, ReadsTheController)
{
    auto controller = std::make_shared<ControllerSim>();
    SimCommonData data(controller);
    data.Initialize(12, 34);
    EXPECT_TRUE(data.Initialized());
    controller->ExecuteBatch({"TU 0.1,0.2,0.3", "TU", "IN"});
    EXPECT_DOUBLE_EQ(data.s7(), 0.1);
    EXPECT_DOUBLE_EQ(data.S8(), 0.2);
    EXPECT_DOUBLE_EQ(data.S10(), 0.3);
    EXPECT_TRUE(data.Inches());
    controller->SetOnLine(false);
    EXPECT_FALSE(data.MpOnLine());
    controller->SetDecimals(3, 2);
    EXPECT_EQ(data.S6A(1), 3);
    EXPECT_EQ(data.S6A(2), 2);
    EXPECT_EQ(data.S6A(7), 0);
}
