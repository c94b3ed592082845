// The Teacher's requests as a host shell or any program of our user sends them over the bus:
// each becomes the controller's text commands, the answers keep their types, and a request over
// the bounds is refused without queuing anything.
#include "BusTeacherFixture.h"

#include "dbus/BusValue.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace korvel::dbus::test {
namespace {

class BusTeacherRequestsTest : public BusTeacherFixture
{
protected:
    // Calls a member of org.korvel.Teacher1 from a connection of its own and returns the answer.
    // With `asHost` that connection stands in for the host (the teach server's peer) for the
    // call; otherwise it is any other program of our user.
    QDBusMessage Request(const char *member, const QVariantList &arguments = {}, bool asHost = true,
                         const char *interface = kTeacherInterface)
    {
        QDBusConnection outside
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("shell"));
        const QString host = bus->Tree().Peer();
        if (asHost)
            bus->Tree().SetPeer(outside.baseService());
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kTeacherBusName), QLatin1String(kTeacherPath), QLatin1String(interface),
            QLatin1String(member));
        call.setArguments(arguments);
        QDBusPendingCall pending = outside.asyncCall(call);
        PumpUntil([&] { return pending.isFinished(); });
        bus->Tree().SetPeer(host);
        return pending.reply();
    }

    // The commands queued since the queue held `before` entries.
    std::vector<std::string> QueuedSince(size_t before) const
    {
        auto pending = controller->Commands().Pending();
        return std::vector<std::string>(pending.begin() + std::ptrdiff_t(before), pending.end());
    }
};

TEST_F(BusTeacherRequestsTest, RequestsBecomeTextCommands)
{
    StartTeacher();
    const std::string scratch = controller->Session().ScratchInformationFile();
    std::string upper = scratch;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Row
    {
        const char *member;
        QVariantList arguments;
        std::vector<std::string> queued;
    };
    const Row rows[] = {
        {"EditPart", {QString::fromStdString(upper)}, {"NEW"}},
        {"EditPart",
         {QStringLiteral("/parts/BLOCK/partinfo.ini")},
         {"EDIT /parts/BLOCK/partinfo.ini"}},
        {"Measure", {}, {"MEASURE"}},
        {"RunMode", {}, {"RUNMODE"}},
        {"ClosePart", {}, {"MEASURE"}},
        {"CloseTeacher", {}, {"SAVEPROMPT", "TERMINATE"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.member);
        const size_t before = controller->Commands().Pending().size();
        const QDBusMessage reply = Request(row.member, row.arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.arguments().isEmpty());
        EXPECT_EQ(QueuedSince(before), row.queued);
    }
}

TEST_F(BusTeacherRequestsTest, AnswersAndRefusals)
{
    StartTeacher();
    for (const char *member : {"TeacherActive", "ReadyToClose"}) {
        SCOPED_TRACE(member);
        const QDBusMessage reply = Request(member);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
        ASSERT_EQ(reply.arguments().size(), 1);
        EXPECT_EQ(reply.arguments()[0].metaType().id(), QMetaType::Bool);
        EXPECT_TRUE(reply.arguments()[0].toBool());
    }
    const size_t before = controller->Commands().Pending().size();
    const QDBusMessage huge = Request("EditPart", {QString(300000, QLatin1Char('x'))});
    EXPECT_EQ(huge.errorName().toStdString(), kLimitsExceeded);
    const QDBusMessage wrong = Request("EditPart", {42});
    EXPECT_EQ(wrong.errorName().toStdString(), kInvalidArgs);
    EXPECT_EQ(controller->Commands().Pending().size(), before); // nothing queued
    // the teach server's task agent and monitors are the host's alone
    QDBusConnection outside
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("shell"));
    QDBusMessage create = QDBusMessage::createMethodCall(
        QLatin1String(kTeacherBusName), QLatin1String(kTeacherServerPath),
        QLatin1String(kTeacherServerInterface), QStringLiteral("CreateAgent"));
    create << QStringLiteral("KorvelTeacher.TeacherAgent")
           << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/korvel/Host1/Agents/9")))
           << QString();
    QDBusPendingCall pending = outside.asyncCall(create);
    PumpUntil([&] { return pending.isFinished(); });
    EXPECT_EQ(pending.reply().errorName().toStdString(), kAccessDenied);
}

// Only the host drives the teach server: any other program of our user is refused every member
// (Terminate, EditPart, CloseTeacher, ...) and queues nothing; watchers still read the
// properties.
TEST_F(BusTeacherRequestsTest, StrangersAreRefusedAndWatchersReadTheProperties)
{
    StartTeacher();
    const size_t before = controller->Commands().Pending().size();
    const std::pair<const char *, QVariantList> members[] = {
        {"Terminate", {}},
        {"EditPart", {QStringLiteral("/tmp/planted/partinfo.ini")}},
        {"CloseTeacher", {}},
        {"RunMode", {}},
        {"TeacherActive", {}},
        {"MonitorMessagePost", {QVariant::fromValue(short(1)), ToBus(Variant("x"))}},
    };
    for (const auto &[member, arguments] : members) {
        SCOPED_TRACE(member);
        const QDBusMessage reply = Request(member, arguments, false);
        EXPECT_EQ(reply.errorName().toStdString(), kAccessDenied);
    }
    PumpFor(100);
    EXPECT_EQ(controller->Commands().Pending().size(), before);
    EXPECT_NE(teacher->Controller(), nullptr) << "the stranger's Terminate ended the teacher";

    const QDBusMessage state
        = Request("Get", {QLatin1String(kTeacherInterface), QStringLiteral("State")}, false,
                  kPropertiesInterface);
    ASSERT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
    EXPECT_EQ(state.arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("Ready"));
    const QDBusMessage set = Request("Set",
                                     {QLatin1String(kTeacherInterface), QStringLiteral("State"),
                                      QVariant::fromValue(QDBusVariant(QStringLiteral("Closed")))},
                                     false, kPropertiesInterface);
    EXPECT_EQ(set.errorName().toStdString(), kAccessDenied);
}

} // namespace
} // namespace korvel::dbus::test
