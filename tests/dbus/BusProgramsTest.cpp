// The two programs as an operator starts them: korvel-simhost starts korvel-teacher with itself
// as the host; the teach server comes up in the mode the host asked for; when the teach server
// is killed the host sees its name vanish, stops its agents and ends.
#include "BusTestSupport.h"

#include "support/TempDir.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace korvel::dbus::test {
namespace {

// A property of the teach server's org.korvel.Teacher1, or an invalid value.
QVariant TeacherProperty(const char *name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QLatin1String(kTeacherBusName), QLatin1String(kTeacherPath),
        QLatin1String(kPropertiesInterface), QStringLiteral("Get"));
    get << QLatin1String(kTeacherInterface) << QLatin1String(name);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(get, 5000);
    PumpUntil([&] { return pending.isFinished(); }, 6000);
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

TEST(BusProgramsTest, HostStartsTheTeacherAndEndsItsAgentsWhenTheTeacherIsKilled)
{
    korvel::test::TempRegistry registry;
    korvel::test::TempDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.Path()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    Program host(QStringLiteral("korvel-simhost"));
    ASSERT_TRUE(
        host.Start({QStringLiteral("--pacing"), QStringLiteral("immediate"), QStringLiteral("--"),
                    QStringLiteral("--screen"), QStringLiteral("800x600")},
                   environment));
    // the teach server's controller is ready and the host's first request put it in Measure
    ASSERT_TRUE(PumpUntil(
        [] { return TeacherProperty("State").toString() == QLatin1String("Ready"); }, 60000))
        << "the teach server never became ready";
    EXPECT_TRUE(PumpUntil([] { return TeacherProperty("Mode").toInt() == 2; }, 20000));
    EXPECT_FALSE(TeacherProperty("ProgramName").toString().isEmpty());

    const QDBusReply<uint> pid
        = QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(kTeacherBusName));
    ASSERT_TRUE(pid.isValid());
    ASSERT_NE(qint64(pid.value()), host.Pid());
    ::kill(pid_t(pid.value()), SIGKILL);
    EXPECT_EQ(host.WaitEnd(), 3); // the host's status after its teach server vanished
}

} // namespace
} // namespace korvel::dbus::test

namespace korvel::dbus::test {
namespace {

TEST(BusProgramsTest, TeacherWithoutItsHostSaysSoAndEnds)
{
    korvel::test::TempRegistry registry;
    korvel::test::TempDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.Path()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program teacher(QStringLiteral("korvel-teacher"));
    teacher.Process().setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(teacher.Start({QStringLiteral("--host"), QStringLiteral("org.korvel.NoSuchHost")},
                              environment));
    EXPECT_EQ(teacher.WaitEnd(), 1);
    const QString said = QString::fromUtf8(teacher.Process().readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("No program owns the bus name org.korvel.NoSuchHost")))
        << said.toStdString();
}

} // namespace
} // namespace korvel::dbus::test

namespace korvel::dbus::test {
namespace {

// With a host on the bus the machine and the first requests are the host's: the options that
// would say otherwise are refused, not silently dropped.
TEST(BusProgramsTest, TeacherRefusesOptionsTheHostDecides)
{
    korvel::test::TempRegistry registry;
    const QStringList refused[] = {
        {QStringLiteral("--command"), QStringLiteral("NEW")},
        {QStringLiteral("--report-ready")},
        {QStringLiteral("--pacing"), QStringLiteral("immediate")},
    };
    for (const QStringList &option : refused) {
        SCOPED_TRACE(option.join(QLatin1Char(' ')).toStdString());
        Program teacher(QStringLiteral("korvel-teacher"));
        teacher.Process().setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ASSERT_TRUE(teacher.Start(
            QStringList {QStringLiteral("--host"), QStringLiteral("org.korvel.NoSuchHost")}
                + option,
            environment));
        EXPECT_EQ(teacher.WaitEnd(), 2);
        const QString said = QString::fromUtf8(teacher.Process().readAllStandardError());
        EXPECT_TRUE(said.contains(option.first() + QStringLiteral(" cannot be used with --host")))
            << said.toStdString();
    }
}

// A host ended by SIGTERM (or SIGINT) takes its teach server with it.
TEST(BusProgramsTest, HostEndedBySigtermEndsItsTeacher)
{
    korvel::test::TempRegistry registry;
    korvel::test::TempDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.Path()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Program host(QStringLiteral("korvel-simhost"));
        ASSERT_TRUE(
            host.Start({QStringLiteral("--pacing"), QStringLiteral("immediate")}, environment));
        ASSERT_TRUE(PumpUntil(
            [] { return TeacherProperty("State").toString() == QLatin1String("Ready"); }, 60000))
            << "the teach server never became ready";
        const QDBusReply<uint> pid
            = QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(kTeacherBusName));
        ASSERT_TRUE(pid.isValid());
        ::kill(pid_t(host.Pid()), signal);
        EXPECT_EQ(host.WaitEnd(), 128 + SIGTERM);
        EXPECT_TRUE(PumpUntil([&] { return ::kill(pid_t(pid.value()), 0) != 0; }, 15000))
            << "the teach server outlived its host";
        EXPECT_TRUE(PumpUntil([] { return !NameOnBus(QLatin1String(kTeacherBusName)); }));
    }
}

} // namespace
} // namespace korvel::dbus::test
