/*
 * Tests ScreenRes, which derives button sizes and font sizes from the screen width, the twips per
 * pixel, the aspect factors, the touch-screen flag and whether the shell is running. Make installs
 * a fixed shell answer before calling Initialize with the width in twips. The last test checks the
 * real shell probe: it asks a host component for named contexts and then falls back to a setting
 * in the temporary registry.
 */
#include "services/ScreenRes.h"
#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "services/RegEntry.h"
#include "support/NullHostContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Initialize takes the width in twips, so the pixel width is multiplied back: 1024 pixels at 15
// twips per pixel become 15360.
ScreenRes Make(int16_t widthPixels, bool shell, int16_t twips = 15)
{
    ScreenRes res;
    // Set before Initialize, so the result does not depend on a real host.
    res.SetShellProbe([shell] { return shell; });
    res.Initialize(static_cast<int16_t>(widthPixels * twips), twips);
    return res;
}

TEST(ScreenResTest, SizesFollowTheScreenWidth)
{
    struct Row
    {
        int16_t width;
        bool shell;
        float scale;
        int16_t cmdWidth, cmdHeight, picWidth, picHeight, cmdFont, title, label;
    };
    // The scale is the width over 640: at 800 pixels it is 1.25, and the 825 command button width
    // becomes 1031.25, truncated to 1031. Font sizes move in steps, and the shell row at 1024
    // differs from the plain one only in the title and label fonts.
    const Row rows[] = {
        {640, false, 1.0f, 825, 540, 2400, 840, 8, 18, 10},
        {800, false, 1.25f, 1031, 675, 3000, 1050, 12, 22, 10},
        {1024, false, 1.6f, 1320, 864, 3840, 1344, 14, 28, 12},
        {1024, true, 1.6f, 1320, 864, 3840, 1344, 14, 22, 10},
        {1920, false, 3.0f, 2475, 1620, 7200, 2520, 14, 28, 12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        const ScreenRes res = Make(row.width, row.shell);
        EXPECT_EQ(res.ScreenWidthPix(), row.width);
        EXPECT_FLOAT_EQ(res.SCALEFACTOR(), row.scale);
        EXPECT_EQ(res.CmdButtonWidth(), row.cmdWidth);
        EXPECT_EQ(res.CmdButtonHeight(), row.cmdHeight);
        EXPECT_EQ(res.PicButtonWidth(), row.picWidth);
        EXPECT_EQ(res.PicButtonHeight(), row.picHeight);
        EXPECT_EQ(res.CmdButtonFontSize(), row.cmdFont);
        EXPECT_EQ(res.TitleFontSize(), row.title);
        EXPECT_EQ(res.LabelFontSize(), row.label);
        // Touch-screen sizing is the default after Initialize.
        EXPECT_TRUE(res.TouchScreen());
    }
}

TEST(ScreenResTest, SinglePrecisionAspectOfTheTeachWindow)
{
    ScreenRes res = Make(800, false);
    // Aspect factors scale the sizes per axis; here only the heights change.
    res.SetXAspect(1);
    res.SetYAspect(1.3f);
    // 675 x 1.3 in single precision falls just below 877.5.
    EXPECT_EQ(res.CmdButtonHeight(), 877);
    EXPECT_EQ(res.PicButtonHeight(), 1365);
    EXPECT_EQ(res.CmdButtonWidth(), 1031);
    // A zero or negative aspect is replaced by 1.
    res.SetXAspect(0);
    EXPECT_FLOAT_EQ(res.XAspect(), 1.0f);
    res.SetYAspect(-2);
    EXPECT_FLOAT_EQ(res.YAspect(), 1.0f);
}

TEST(ScreenResTest, DesktopSizesWithoutTouchScreen)
{
    ScreenRes res = Make(1920, false);
    // Without the touch-screen flag, desktop sizes apply: 1200 by 360 buttons at 1920 pixels
    // instead of the touch 2475 by 1620, with small fixed fonts.
    res.SetTouchScreen(false);
    EXPECT_EQ(res.CmdButtonWidth(), 1200);
    EXPECT_EQ(res.CmdButtonHeight(), 360);
    EXPECT_EQ(res.CmdButtonFontSize(), 8);
    EXPECT_EQ(res.LabelFontSize(), 8);
    EXPECT_EQ(res.TitleFontSize(), 10);
}

// Records every context name asked for and hands out an empty host context only for names listed
// in available, so each test decides which contexts exist.
class FakeContextServer : public ContextServer
{
public:
    std::set<std::string> available;
    std::vector<std::string> asked;
    std::shared_ptr<HostContext> GetContext(const std::string &name) override;
};

using NullContext = test::NullHostContext;

std::shared_ptr<HostContext> FakeContextServer::GetContext(const std::string &name)
{
    asked.push_back(name);
    return available.count(name) ? std::make_shared<NullContext>() : nullptr;
}

TEST(ScreenResTest, ShellProbeAsksTheHostThenTheSettings)
{
    test::TempRegistry registry;
    auto server = std::make_shared<FakeContextServer>();
    // Registers a factory under the host's name so that ShellIsRunning finds this fake; it is
    // unregistered at the end.
    ComponentRegistry::Instance().Register("MachineHost.Application", [server] { return server; });

    EXPECT_FALSE(ScreenRes::ShellIsRunning());
    // With no contexts, the probe asks for Online and then Offline, in that order, and finds
    // neither.
    EXPECT_EQ(server->asked, (std::vector<std::string> {"Korvel\\Online", "Korvel\\Offline"}));

    server->available = {"Korvel\\Online"};
    server->asked.clear();
    EXPECT_TRUE(ScreenRes::ShellIsRunning());
    // Once Online answers, Offline is not asked at all.
    EXPECT_EQ(server->asked, (std::vector<std::string> {"Korvel\\Online"}));

    server->available = {"Korvel\\Offline"};
    EXPECT_TRUE(ScreenRes::ShellIsRunning());

    server->available.clear();
    RegEntry entry;
    entry.CreateKey("Common");
    entry.SetString("StartupApp", "Dalvino");
    // With no host context available, this StartupApp setting in the Common key also counts as the
    // shell running.
    EXPECT_TRUE(ScreenRes::ShellIsRunning());
    // Feeding the probe's answer into Make gives the shell title size of 22 at 1024 pixels, as in
    // the size table.
    EXPECT_EQ(Make(1024, ScreenRes::ShellIsRunning()).TitleFontSize(), 22);

    ComponentRegistry::Instance().Unregister("MachineHost.Application");
    entry.SetString("StartupApp", "Other");
    EXPECT_FALSE(ScreenRes::ShellIsRunning()); // no host installed at all
}

} // namespace
} // namespace korvel
