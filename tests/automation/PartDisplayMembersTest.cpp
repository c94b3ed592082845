// The table of the part display's members: one row per dispatch id, in ascending id order.
#include "automation/PartDisplay.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

TEST(PartDisplayMembersTest, TableFollowsTheIds)
{
    std::set<int32_t> ids;
    int32_t previous = 0;
    for (const auto &member : kPartDisplayMembers) {
        const auto id = static_cast<int32_t>(member.id);
        EXPECT_GT(id, previous) << member.name;
        previous = id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), kPartDisplayMembers.size());
    for (int32_t id : {2, 3, 6, 9, 17, 19, 20, 21, 23, 33, 35, 36, 39, 42, 43, 44, 45})
        EXPECT_TRUE(ids.count(id)) << id;
}

} // namespace
} // namespace korvel
