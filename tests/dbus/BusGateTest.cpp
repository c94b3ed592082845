// The gate of incoming calls, seen from a raw client: wrong types, unknown members, texts and
// arrays over the bounds and values that do not match their tag are answered with D-Bus errors,
// the host goes on answering, and only the attached peer reaches the peer-only objects.
#include "BusTestSupport.h"

#include "automation/ComponentRegistry.h"
#include "dbus/BusValue.h"
#include "dbus/HostBus.h"
#include "sim/SimCommonData.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "support/TempDir.h"

#include <QDBusMessage>
#include <QFile>

#include <map>
#include <optional>
#include <unistd.h>

namespace korvel::dbus::test {
namespace {

constexpr const char *kTestHostName = "org.korvel.TestHost";

// The simulated host in this process, exported on the session bus.
class InProcessHost
{
public:
    InProcessHost()
    {
        sim::RegisterSimComponents(host);
        HostBus::Objects objects;
        objects.context = host.Context();
        objects.callback = callback;
        objects.commonData = host.CommonDataObject();
        objects.contextServer
            = ComponentRegistry::Instance().CreateAs<ContextServer>("MachineHost.Application");
        bus = HostBus::Export(QLatin1String(kTestHostName), objects, error);
    }
    ~InProcessHost()
    {
        bus.reset();
        sim::UnregisterSimComponents();
    }

    korvel::test::TempRegistry registry;
    sim::SimHost host;
    std::shared_ptr<sim::SimTeacherCallback> callback = std::make_shared<sim::SimTeacherCallback>();
    std::string error;
    std::shared_ptr<HostBus> bus;
};

bool PythonDbusAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import dbus")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

// Runs raw_client.py with the event loop going (the host answers meanwhile); case -> result.
std::map<std::string, std::string> RunRawClient(const QStringList &arguments)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral("/usr/bin/python3"),
                 QStringList {QStringLiteral(KORVEL_SOURCE_DIR "/tests/dbus/raw_client.py")}
                     + arguments);
    EXPECT_TRUE(client.waitForStarted(10000));
    EXPECT_TRUE(PumpUntil([&] { return client.state() == QProcess::NotRunning; }, 120000));
    std::map<std::string, std::string> results;
    for (const QByteArray &line : client.readAllStandardOutput().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            results[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
    }
    return results;
}

TEST(BusGateTest, MalformedCallsFromARawClientGetErrorsAndTheHostGoesOn)
{
    if (!PythonDbusAvailable())
        GTEST_SKIP() << "python3-dbus is not installed";
    InProcessHost host;
    ASSERT_TRUE(host.bus) << host.error;

    const std::map<std::string, std::string> results = RunRawClient(
        {QStringLiteral("malformed"), QLatin1String(kTestHostName), host.bus->AttachToken()});
    const std::string invalid = kInvalidArgs;
    const std::string limits = kLimitsExceeded;
    const std::pair<const char *, std::string> expected[] = {
        {"attach", "ok None"},
        {"property-int", invalid},
        {"property-none", invalid},
        {"property-huge", limits},
        {"file-huge", limits},
        {"event-tag-type", invalid},
        {"event-tag-unknown", invalid},
        {"event-array-type", invalid},
        {"event-deep", limits},
        {"event-many", limits},
        {"event-huge-text", limits},
        {"event-object", invalid},
        {"attach-foreign-path", invalid},
        {"unknown-member", kUnknownMethod},
        {"unknown-object", kUnknownObject},
        {"wrong-interface", kUnknownMethod},
        {"property-set", kPropertyReadOnly},
        {"numbered", kNumberedError},
        {"event-good", "ok None"},
        {"count", "ok dbus.Int32(0)"},
    };
    for (const auto &[name, result] : expected) {
        SCOPED_TRACE(name);
        auto found = results.find(name);
        ASSERT_NE(found, results.end()) << "no answer";
        EXPECT_EQ(found->second, result);
    }
    EXPECT_TRUE(host.host.ProgramInformationFile().empty()); // the huge path was refused
    // the raw client had attached itself; once it has gone the host is free again
    EXPECT_TRUE(PumpUntil([&] { return !host.bus->TeacherAttached(); }));
}

// The host lets in the process it started, by the process id the bus gives for the caller.
TEST(BusGateTest, TheHostLetsInTheProcessItStarted)
{
    InProcessHost host;
    ASSERT_TRUE(host.bus) << host.error;
    QDBusConnection connection
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("child"));
    auto attach = [&] {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QLatin1String(kTestHostName), QLatin1String(kHostPath), QLatin1String(kHostInterface),
            QStringLiteral("Attach"));
        QDBusPendingCall pending = connection.asyncCall(message);
        PumpUntil([&] { return pending.isFinished(); });
        return pending.reply();
    };
    host.bus->ExpectTeacher(::getppid()); // another process
    EXPECT_EQ(attach().errorName().toStdString(), kAccessDenied);
    EXPECT_FALSE(host.bus->TeacherAttached());
    host.bus->ExpectTeacher(::getpid()); // this one
    EXPECT_EQ(attach().type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(host.bus->TeacherAttached());
    QDBusConnection::disconnectFromBus(QStringLiteral("child"));
}

TEST(BusGateTest, PeerOnlyObjectsRefuseEveryoneButTheAttachedPeer)
{
    InProcessHost host;
    ASSERT_TRUE(host.bus) << host.error;
    std::optional<QDBusConnection> firstConnection
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("first"));
    QDBusConnection &first = *firstConnection;
    QDBusConnection second
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
    auto call = [](QDBusConnection &connection, const char *path, const char *interface,
                   const char *member) {
        QDBusMessage message
            = QDBusMessage::createMethodCall(QLatin1String(kTestHostName), QLatin1String(path),
                                             QLatin1String(interface), QLatin1String(member));
        QDBusPendingCall pending = connection.asyncCall(message);
        PumpUntil([&] { return pending.isFinished(); });
        return pending.reply();
    };
    auto attach = [](QDBusConnection &connection, const QString &token) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QLatin1String(kTestHostName), QLatin1String(kHostPath), QLatin1String(kHostInterface),
            QStringLiteral("AttachWithToken"));
        message << token;
        QDBusPendingCall pending = connection.asyncCall(message);
        PumpUntil([&] { return pending.isFinished(); });
        return pending.reply();
    };
    // before anyone attached, nobody reaches the context
    QDBusMessage refused = call(first, kHostContextPath, kHostContextInterface, "AgentCount");
    EXPECT_EQ(refused.errorName().toStdString(), kAccessDenied);

    // nobody attaches without being let in: neither by process (the host started no teach
    // server) nor with a wrong token
    EXPECT_EQ(call(first, kHostPath, kHostInterface, "Attach").errorName().toStdString(),
              kAccessDenied);
    EXPECT_EQ(attach(first, QStringLiteral("0123")).errorName().toStdString(), kAccessDenied);
    EXPECT_FALSE(host.bus->TeacherAttached());

    const QString token = host.bus->AttachToken();
    EXPECT_EQ(attach(first, token).type(), QDBusMessage::ReplyMessage);
    EXPECT_NE(host.bus->AttachToken(), token) << "a token is good for one attach";
    QDBusMessage answered = call(first, kHostContextPath, kHostContextInterface, "AgentCount");
    ASSERT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
    EXPECT_EQ(answered.arguments().value(0).toInt(), 0);

    EXPECT_EQ(call(second, kHostContextPath, kHostContextInterface, "AgentCount")
                  .errorName()
                  .toStdString(),
              kAccessDenied);
    EXPECT_EQ(attach(second, host.bus->AttachToken()).errorName().toStdString(),
              kNumberedError); // a second teach server is refused

    // the first one leaves: the host ends its agents and lets a new one attach
    bool vanished = false;
    host.bus->onTeacherVanished = [&] {
        vanished = true;
    };
    firstConnection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    EXPECT_TRUE(PumpUntil([&] { return vanished; }));
    EXPECT_FALSE(host.bus->TeacherAttached());
    EXPECT_EQ(attach(second, token).errorName().toStdString(), kAccessDenied)
        << "the used token does not let anyone in again";
    EXPECT_EQ(attach(second, host.bus->AttachToken()).type(), QDBusMessage::ReplyMessage);
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

} // namespace
} // namespace korvel::dbus::test
