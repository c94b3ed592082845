// Calls from a program of another user are refused by the gate, even where the bus lets that
// user in. The test runs its own bus daemon whose policy admits every user, the simulated host
// on it, and the raw client as the unprivileged user "nobody" (root only: without root the test
// cannot become another user).
#include "BusTestSupport.h"

#include "dbus/HostToken.h"

#include "support/TempDir.h"

#include <QDBusConnection>

#include <cstring>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korvel::dbus::test {
namespace {

constexpr const char *kOpenBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Runs raw_client.py `mode` against the bus at `address`, as `uid` (0: as we are); case ->
// result.
std::map<std::string, std::string> RunClientAs(uid_t uid, const std::string &address,
                                               const char *mode, const std::string &token)
{
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe in the child of a process with threads.
    std::vector<std::string> variables {"DBUS_SESSION_BUS_ADDRESS=" + address};
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
            variables.emplace_back(*variable);
    std::vector<char *> environment;
    for (std::string &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    const char *script = KORVEL_SOURCE_DIR "/tests/dbus/raw_client.py";
    std::string tokenArgument = token;
    char *const arguments[] = {const_cast<char *>("python3"), const_cast<char *>(script),
                               const_cast<char *>(mode),      const_cast<char *>(kSimHostBusName),
                               tokenArgument.data(),          nullptr};
    int out[2];
    if (pipe(out) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(2);
        execve("/usr/bin/python3", arguments, environment.data());
        _exit(3);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, std::string> results;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            results[line.substr(0, tab)] = line.substr(tab + 1);
        start = end + 1;
    }
    return results;
}

TEST(BusUidTest, CallsFromAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the client as another user";
    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no python3";
    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    const std::string config = dir.Write("open-bus.conf", kOpenBusConfig);

    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + QString::fromStdString(config),
                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    ASSERT_TRUE(PumpUntil([&] { return daemon.canReadLine(); }, 10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    Program host(QStringLiteral("korvel-simhost"));
    ASSERT_TRUE(host.Start(
        {QStringLiteral("--pacing"), QStringLiteral("immediate"), QStringLiteral("--no-teacher")},
        environment));
    {
        QDBusConnection open = QDBusConnection::connectToBus(address, QStringLiteral("open"));
        ASSERT_TRUE(open.isConnected());
        ASSERT_TRUE(PumpUntil([&] { return NameOnBus(QLatin1String(kSimHostBusName), open); }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("open"));
    // The host waiting for a teach server started by hand leaves its token for it.
    // (its file is named for the bus the host is on)
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    const QString token = HostTokenFor(QLatin1String(kSimHostBusName));
    qputenv("DBUS_SESSION_BUS_ADDRESS", ownBus);
    ASSERT_FALSE(token.isEmpty());

    constexpr uid_t kNobody = 65534;
    const auto stranger
        = RunClientAs(kNobody, address.toStdString(), "stranger", token.toStdString());
    for (const char *name : {"teacher-property", "attach", "attach-token", "introspect"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(stranger.count(name), 1u) << "the client gave no answer";
        // refused by the host's gate (the bus's policy let the call through)
        EXPECT_EQ(stranger.at(name),
                  std::string(kAccessDenied)
                      + ": The caller runs under another user id and is refused.");
    }
    EXPECT_TRUE(host.Running()); // refused, not hurt

    // the same calls from our own user: the property is read, the attach needs the token (the
    // client then is the teach server; when it ends the host sees it vanish and ends)
    const auto ours = RunClientAs(0, address.toStdString(), "stranger", token.toStdString());
    ASSERT_EQ(ours.count("teacher-property"), 1u);
    EXPECT_EQ(ours.at("teacher-property"), "ok dbus.String('', variant_level=1)");
    // a program of our own user that the host did not start, without the token, stays out
    EXPECT_EQ(ours.at("attach"),
              std::string(kAccessDenied) + ": Only the teach server this host started may attach.");
    EXPECT_EQ(ours.at("attach-token"), "ok None");
    EXPECT_EQ(host.WaitEnd(), 3);

    daemon.terminate();
    daemon.waitForFinished(5000);
}

} // namespace
} // namespace korvel::dbus::test
