// The workstation over the machine link: the Virtual CMM window says where the machine is and
// what it is, and when the link is down; what the machine reports by itself reaches the operator.
#include "SimTestSupport.h"
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppMachine.h"
#include "machine/ipp/IppTcpServer.h"
#include "services/StringRes.h"
#include "sim/MachineSetting.h"
#include "sim/SimHost.h"
#include "sim/ui/SimWindow.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace korvel;
using namespace korvel::sim;

namespace {

// A virtual machine whose emergency stop can be pressed.
class StoppableMachine : public machine::VirtualMachine
{
public:
    void PressEmergencyStop()
    {
        ReportError({machine::MachineErrorKind::EmergencyStop, "Emergency stop"});
    }
};

// A virtual machine served over the link in this process, on a free loopback port.
class ServedMachine
{
public:
    ServedMachine()
        : m_server(m_machine, Options())
    {
        std::string error;
        if (!m_server.Listen({"127.0.0.1", 0}, &error))
            throw std::runtime_error(error);
        m_thread = std::thread([this] { m_server.Serve(); });
    }
    ~ServedMachine() { Stop(); }
    void Stop()
    {
        m_server.Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t Port() const { return m_server.Port(); }
    StoppableMachine &Machine() { return m_machine; }

private:
    static ipp::IppServerOptions Options()
    {
        ipp::IppServerOptions options;
        options.tools.push_back({"0", "0", "0"});
        return options;
    }
    StoppableMachine m_machine;
    ipp::IppTcpServer m_server;
    std::thread m_thread;
};

bool PumpUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
    }
    return false;
}

class SimWindowLinkTest : public ::testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(GetParam());
        served = std::make_unique<ServedMachine>();
        SimHost::Options options;
        options.pacing = SimHost::Pacing::Interactive;
        options.machine
            = *ipp::ParseMachineChoice("ipp://127.0.0.1:" + std::to_string(served->Port()));
        host = std::make_unique<SimHost>(options);
        window = std::make_unique<SimWindow>(*host);
    }
    void TearDown() override
    {
        window.reset();
        host.reset();
        SetResLanguage(1033);
    }
    ipp::IppMachine &Link()
    {
        return dynamic_cast<ipp::IppMachine &>(host->Controller().Machine());
    }

    korvel::test::TempRegistry registry;
    std::unique_ptr<ServedMachine> served;
    std::unique_ptr<SimHost> host;
    std::unique_ptr<SimWindow> window;
};

TEST_P(SimWindowLinkTest, SaysOnLineOverIppWithTheMachineClassAndVersionAndWhenOffLine)
{
    // Before the first session: off line, and where the machine is.
    EXPECT_EQ(window->LinkText().toStdString(), GetResStringFormat(46054, "127.0.0.1"));

    ASSERT_TRUE(Link().Connect());
    ASSERT_FALSE(Link().MachineClass().empty());
    ASSERT_FALSE(Link().DmeVersion().empty());
    ASSERT_TRUE(PumpUntil([&] { return window->LinkText().contains(QStringLiteral("\n")); }))
        << window->LinkText().toStdString();
    const std::string expected = GetResStringFormat(46052, "127.0.0.1") + "\n"
        + GetResStringFormat(46053, Link().MachineClass(), Link().DmeVersion());
    EXPECT_EQ(window->LinkText().toStdString(), expected);
    if (GetParam() == 1033) {
        EXPECT_EQ(window->LinkText().section(QLatin1Char('\n'), 0, 0).toStdString(),
                  "on line over I++ DME to 127.0.0.1");
    }
    window->resize(560, 720);
    korvel::test::SaveShot(window.get(), QStringLiteral("sim-window-over-ipp-%1").arg(GetParam()));

    // The machine controller goes away: the window says so without a motion to trigger it.
    served.reset();
    ASSERT_TRUE(PumpUntil([&] { return !window->LinkText().contains(QStringLiteral("\n")); }))
        << window->LinkText().toStdString();
    EXPECT_EQ(window->LinkText().toStdString(), GetResStringFormat(46054, "127.0.0.1"));
}

// The emergency stop pressed while the machine stands: the operator hears of it at once, as an
// emergency stop (error event 1018 with its own text), not at the next command.
TEST_P(SimWindowLinkTest, AnEmergencyStopWhileIdleReachesTheOperatorAtOnce)
{
    auto monitor = std::make_shared<korvel::sim::test::RecordingMonitor>();
    VariantArray ids {Variant(int16_t(9))};
    ids.resize(22);
    host->Context()->MonitorAttach(monitor, Variant(ids));
    ASSERT_TRUE(Link().Connect());

    served->Machine().PressEmergencyStop();
    ASSERT_TRUE(PumpUntil([&] { return !monitor->Of(9).empty(); }));
    const auto errors = monitor->Of(9);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].data.At(0).ToLong(), 1018);
    const std::string text = errors[0].data.At(2).ToString();
    EXPECT_EQ(text, GetResStringFormat(46055, "The machine reports by itself: Emergency stop"));
    if (GetParam() == 1033) {
        EXPECT_EQ(text.rfind("Emergency stop on the machine", 0), 0u) << text;
    }
}

TEST(SimWindowVirtualMachine, SaysNothingOfALink)
{
    korvel::test::TempRegistry registry;
    SetProgramFolder(KORVEL_BIN_DIR);
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    SimHost host(options);
    SimWindow window(host);
    EXPECT_EQ(window.LinkText(), QString());
    EXPECT_FALSE(LinkOf(host.Controller().Machine()).overLink);
}

INSTANTIATE_TEST_SUITE_P(Languages, SimWindowLinkTest, ::testing::Values(1033, 1031));

} // namespace
