#include "automation/ComponentRegistry.h"
#include "automation/PartDisplay.h"
#include "automation/ProjectStore.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

class FakeStore : public ProjectStore
{
public:
    void CreateProject(int32_t, const std::string &, const std::string &,
                       std::optional<bool>) override
    {
    }
    bool ValidatePartName(const std::string &name) override { return !name.empty(); }
};

TEST(ComponentRegistryTest, CreatesByProgIdIgnoringCase)
{
    ComponentRegistry registry;
    int made = 0;
    registry.Register("Korvel.ProjectStore", [&] {
        ++made;
        return std::make_shared<FakeStore>();
    });
    auto store = registry.CreateAs<ProjectStore>("korvel.projectstore");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->ValidatePartName("A"));
    EXPECT_NE(registry.Create("KORVEL.PROJECTSTORE"), registry.Create("Korvel.ProjectStore"));
    EXPECT_EQ(made, 3);
}

TEST(ComponentRegistryTest, FailuresRaiseVisualBasicErrors)
{
    ComponentRegistry registry;
    registry.Register("Korvel.Nothing", [] { return ObjectRef(); });
    registry.Register("Korvel.Store", [] { return std::make_shared<FakeStore>(); });
    EXPECT_EQ(test::ErrorNumberOf([&] { registry.Create("Missing.Component"); }), 429);
    EXPECT_EQ(test::ErrorNumberOf([&] { registry.Create("Korvel.Nothing"); }), 429);
    EXPECT_EQ(test::ErrorNumberOf([&] { registry.CreateAs<PartDisplay>("Korvel.Store"); }), 13);
    registry.Unregister("korvel.store");
    EXPECT_FALSE(registry.IsRegistered("Korvel.Store"));
}

TEST(PartDisplayTest, MemberTableFollowsTheIds)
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
