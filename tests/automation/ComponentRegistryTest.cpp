/*
 * Tests the registry that maps a component name to a factory. Lookups ignore letter case in
 * Create, CreateAs and Unregister, and each Create calls the factory again. Failures come back as
 * numbered errors: 429 when the name is unknown or the factory returns an empty ObjectRef, and 13
 * when CreateAs asks for a type the object is not.
 */
#include "automation/ComponentRegistry.h"
#include "automation/PartDisplay.h"
#include "automation/ProjectStore.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Smallest ProjectStore that can stand in the registry: CreateProject does nothing, and
// ValidatePartName accepts any nonempty name, which is enough to show that the created object
// really answers calls.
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
    // Both Create calls run the factory, so they give two different objects; with the CreateAs
    // above that makes the three calls counted below.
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
    // Unregister takes the name in another case than Register used, and IsRegistered then reports
    // the name gone.
    registry.Unregister("korvel.store");
    EXPECT_FALSE(registry.IsRegistered("Korvel.Store"));
}

} // namespace
} // namespace korvel
