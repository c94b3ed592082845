// The host ends the teach server (Teacher.Terminate) while the teach server waits for the
// host's answer to a call of its own: the end waits until that call has returned, so that
// nothing the waiting code works on is released under it. The host is in this process on a
// connection of its own, and answers slowly.
#include "BusTestSupport.h"

#include "automation/ComponentRegistry.h"
#include "dbus/HostBus.h"
#include "dbus/TeacherBus.h"
#include "server/FormController.h"
#include "server/HostCalls.h"
#include "server/ServerComponents.h"
#include "server/ServerTestFakes.h"
#include "server/Teacher.h"
#include "sim/SimCommonData.h"
#include "sim/SimHost.h"
#include "sim/SimHostContext.h"
#include "sim/SimTeacherCallback.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TeachSettings.h"
#include "support/TempDir.h"

#include <QDBusMessage>

#include <filesystem>
#include <unistd.h>

namespace korvel::dbus::test {
namespace {

constexpr const char *kSlowHostName = "org.korvel.SlowHost";

// A host context whose CommonDataProcess, the last host call of Teacher.Initialize, is slow:
// while the teach server waits for it, the host asks the teach server to end.
class SlowContext : public sim::SimHostContext
{
public:
    using SimHostContext::SimHostContext;
    int32_t CommonDataProcess() override
    {
        if (whileWaiting)
            whileWaiting();
        PumpFor(300); // the answer is late; everything else goes on meanwhile
        if (answering)
            answering();
        return SimHostContext::CommonDataProcess();
    }
    std::function<void()> whileWaiting;
    std::function<void()> answering;
};

TEST(BusTerminateTest, TerminateDuringAHostCallWaitsUntilTheCallHasReturned)
{
    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    korvel::test::ScriptedOperatorDialogs dialogs;
    SetProgramFolder(KORVEL_BIN_DIR);
    const std::string repository = dir.Path() + "/repo";
    std::filesystem::create_directories(repository);
    korvel::test::WriteTeachSettings(repository, "Test.ProjectStore");
    auto store = std::make_shared<korvel::test::FakeProjectStore>();
    ComponentRegistry::Instance().Register("Test.ProjectStore", [store] { return store; });
    RegisterServerComponents();

    // The host, on its own connection.
    sim::SimHost simHost;
    auto context = std::make_shared<SlowContext>(simHost, std::make_shared<bool>(true));
    auto callback = std::make_shared<sim::SimTeacherCallback>();
    QDBusConnection hostConnection
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("slowhost"));
    HostBus::Objects objects;
    objects.context = context;
    objects.callback = callback;
    objects.commonData = simHost.CommonDataObject();
    std::string error;
    std::shared_ptr<HostBus> host
        = HostBus::Export(QLatin1String(kSlowHostName), objects, error, hostConnection);
    ASSERT_TRUE(host) << error;
    host->ExpectTeacher(::getpid()); // the teach server below is in this process

    // The teach server, on the test's own connection.
    std::shared_ptr<TeacherBus> bus = TeacherBus::Connect(QLatin1String(kSlowHostName), error);
    ASSERT_TRUE(bus) << error;
    bus->RegisterHostComponents();
    auto teacher = std::make_shared<Teacher>();
    ASSERT_TRUE(bus->ExportTeacher(teacher, nullptr, error)) << error;
    ASSERT_TRUE(host->TeacherAttached());

    int depthWhenAnswering = -1;
    bool completedBeforeTheAnswer = false;
    context->whileWaiting = [&] {
        host->Teacher()->Terminate(); // sent over the bus; the teach server gets it at once
    };
    context->answering = [&] {
        completedBeforeTheAnswer = callback->teacherCompletes > 0;
        depthWhenAnswering = HostCallsInFlight();
    };

    const bool started = teacher->Initialize(bus->Context(), bus->Callback());
    EXPECT_EQ(depthWhenAnswering, 1) << "the teach server was waiting for the answer";
    EXPECT_FALSE(completedBeforeTheAnswer) << "the teacher ended inside the waiting host call";
    EXPECT_TRUE(started);
    // Once the call has returned, the end comes: the controller goes, the host is told.
    EXPECT_TRUE(PumpUntil([&] { return callback->teacherCompletes == 1; }, 10000));
    EXPECT_EQ(teacher->Controller(), nullptr);
    PumpFor(100);
    EXPECT_EQ(callback->teacherCompletes, 1);

    bus->UnregisterHostComponents();
    bus.reset();
    host.reset();
    teacher.reset();
    PumpFor(50);
    ComponentRegistry::Instance().Unregister("Test.ProjectStore");
    QDBusConnection::disconnectFromBus(QStringLiteral("slowhost"));
}

} // namespace
} // namespace korvel::dbus::test
