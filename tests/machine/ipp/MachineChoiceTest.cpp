#include "machine/ipp/MachineChoice.h"
#include "machine/ipp/IppMachine.h"

#include <gtest/gtest.h>

using namespace korvel::ipp;

namespace {

struct ChoiceCase
{
    const char *text;
    bool valid;
    bool isVirtual;
    const char *host;
    uint16_t port;
    const char *formatted;
};

TEST(MachineChoiceTest, VirtualOrAnAddressOfTheLink)
{
    const ChoiceCase cases[] = {
        {"", true, true, "", 0, "virtual"},
        {"virtual", true, true, "", 0, "virtual"},
        {"ipp://127.0.0.1:1294", true, false, "127.0.0.1", 1294, "ipp://127.0.0.1:1294"},
        {"ipp://cmm7", true, false, "cmm7", 1294, "ipp://cmm7:1294"},
        {"ipp://cmm7:4000/", true, false, "cmm7", 4000, "ipp://cmm7:4000"},
        {"ipp://[::1]:1300", true, false, "::1", 1300, "ipp://[::1]:1300"},
        {"ipp://cmm7:70000", false, false, "", 0, ""},
        {"ipp://", false, false, "", 0, ""},
        {"ipp://a b:1", false, false, "", 0, ""},
        {"ipp://user@cmm7:1", false, false, "", 0, ""},
        {"tcp://cmm7:1294", false, false, "", 0, ""},
        {"Virtual", false, false, "", 0, ""},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.text);
        const auto choice = ParseMachineChoice(c.text);
        // ASSERT returns from the whole test body, so a wrong validity ends the test before an
        // empty choice is dereferenced below.
        ASSERT_EQ(choice.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(choice->isVirtual, c.isVirtual);
        if (!c.isVirtual) {
            EXPECT_EQ(choice->address.host, c.host);
            EXPECT_EQ(choice->address.port, c.port);
        }
        EXPECT_EQ(FormatMachineChoice(*choice), c.formatted);
    }
}

TEST(MachineChoiceTest, TheChoiceMakesItsMachine)
{
    const auto virtualMachine = CreateMachine(*ParseMachineChoice("virtual"), {}, 1);
    EXPECT_TRUE(virtualMachine->IsHomed());
    const auto linked = CreateMachine(*ParseMachineChoice("ipp://127.0.0.1:9"), {}, 1);
    // The cast gives null for any machine that is not an IppMachine, and ASSERT_NE stops before
    // that null is used.
    auto *ipp = dynamic_cast<IppMachine *>(linked.get());
    ASSERT_NE(ipp, nullptr);
    EXPECT_EQ(ipp->Host(), "127.0.0.1");
    EXPECT_FALSE(ipp->IsConnected()); // it connects on its first call, not before
}

} // namespace
