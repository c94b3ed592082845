/*
 * Exports a table of BusObject entries, keyed by path, as one virtual object registered at the
 * root path, and screens every incoming call before a handler sees it. handleMessage receives each
 * message, and Dispatch checks the caller's user id, the object, the peer restriction, the
 * interface and the argument signature in that order. Properties serves the standard Properties
 * interface from the object's property callback. CallerUid keeps a small cache of user ids by
 * unique name, and m_current holds the call being run so handlers can read its sender.
 */
#include "dbus/BusObjectTree.h"

#include "automation/NumberedError.h"
#include "dbus/BusInterfaces.h"
#include "dbus/BusNames.h"
#include "dbus/BusValue.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSet>

#include <unistd.h>

namespace korvel::dbus {

namespace {

// Entries kept before the uid cache is emptied and refilled from scratch.
constexpr int kUidCacheSize = 1024;

QDBusMessage Refuse(const QDBusMessage &call, const char *error, const QString &text)
{
    return call.createErrorReply(QLatin1String(error), text);
}

} // namespace

BusObjectTree::BusObjectTree(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    RegisterBusTypes();
}

BusObjectTree::~BusObjectTree()
{
    // UnregisterTree removes the root and everything below it, matching the SubPath registration
    // in Register.
    if (m_registered)
        m_connection.unregisterObject(QLatin1String(kRootPath), QDBusConnection::UnregisterTree);
}

bool BusObjectTree::Register()
{
    // SubPath makes QtDBus route calls for any path below the root here, so objects can be added
    // and removed without registering each one.
    m_registered = m_connection.registerVirtualObject(QLatin1String(kRootPath), this,
                                                      QDBusConnection::SubPath);
    return m_registered;
}

void BusObjectTree::Add(const QString &path, BusObject object)
{
    m_objects[path] = std::move(object);
}

void BusObjectTree::Remove(const QString &path)
{
    m_objects.erase(path);
}

void BusObjectTree::EmitPropertiesChanged(const QString &path, const QVariantMap &changed)
{
    auto found = m_objects.find(path);
    if (found == m_objects.end() || changed.isEmpty())
        return;
    // The signal carries the object's one interface, the changed values and an empty list of
    // invalidated names; nothing is sent for an unknown path or an empty change.
    QDBusMessage signal = QDBusMessage::createSignal(path, QLatin1String(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    signal << found->second.interface << changed << QStringList();
    m_connection.send(signal);
}

long BusObjectTree::CallerUid(const QString &sender)
{
    auto cached = m_uids.constFind(sender);
    if (cached != m_uids.constEnd())
        return *cached;
    long uid = -1;
    if (QDBusConnectionInterface *bus = m_connection.interface()) {
        // Unique names are never given twice on one bus, so the answer can be kept.
        QDBusReply<uint> reply = bus->serviceUid(sender);
        if (reply.isValid())
            uid = long(reply.value());
    }
    // When full, the whole cache is cleared rather than evicting entries one by one; a failed
    // lookup (-1) is never stored, so it is asked again next time.
    if (m_uids.size() >= kUidCacheSize)
        m_uids.clear();
    if (uid >= 0)
        m_uids.insert(sender, uid);
    return uid;
}

QString BusObjectTree::introspect(const QString &path) const
{
    QString xml;
    auto found = m_objects.find(path);
    if (found != m_objects.end()) {
        if (const BusInterface *interface = FindBusInterface(found->second.interface))
            xml += interface->xml + QLatin1Char('\n');
    }
    // the child nodes below this path
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    QSet<QString> children;
    for (const auto &[objectPath, object] : m_objects) {
        if (!objectPath.startsWith(prefix))
            continue;
        const QString child = objectPath.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (!child.isEmpty() && !children.contains(child)) {
            children.insert(child);
            xml += QStringLiteral("<node name=\"%1\"/>\n").arg(child);
        }
    }
    return xml;
}

bool BusObjectTree::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const bool introspection = message.interface() == QLatin1String(kIntrospectableInterface);
    // Only introspection from our own user is left to QtDBus; any other goes to Dispatch, whose
    // first check refuses a caller under another user id.
    if (introspection && CallerUid(message.service()) == long(::getuid()))
        return false; // QtDBus answers it from introspect()
    QDBusMessage reply = Dispatch(message);
    // A call flagged as wanting no reply still runs and only its answer is dropped; returning true
    // tells QtDBus the message was handled.
    if (message.isReplyRequired())
        m_connection.send(reply);
    return true;
}

QDBusMessage BusObjectTree::Dispatch(const QDBusMessage &message)
{
    // 1. The caller must be of our user.
    const long uid = CallerUid(message.service());
    if (uid != long(::getuid()))
        return Refuse(message, kAccessDenied,
                      QStringLiteral("The caller runs under another user id and is refused."));

    // 2. The object and its member.
    auto found = m_objects.find(message.path());
    if (found == m_objects.end())
        return Refuse(message, kUnknownObject,
                      QStringLiteral("No object at %1.").arg(message.path()));
    const BusObject &object = found->second;
    // Reading the properties of an object with propertiesOpen skips the peer check below; Set
    // never does.
    const bool propertyRead = message.interface() == QLatin1String(kPropertiesInterface)
        && object.propertiesOpen && message.member() != QLatin1String("Set");
    if (object.peerOnly && !propertyRead && message.service() != m_peer)
        return Refuse(message, kAccessDenied,
                      QStringLiteral("Only the connected peer may call %1.").arg(message.path()));
    if (message.interface() == QLatin1String(kPropertiesInterface))
        return Properties(message, object);
    if (!message.interface().isEmpty() && message.interface() != object.interface)
        return Refuse(
            message, kUnknownMethod,
            QStringLiteral("%1 has no interface %2.").arg(message.path(), message.interface()));
    const BusInterface *interface = FindBusInterface(object.interface);
    auto member = interface ? interface->methods.find(message.member())
                            : std::map<QString, BusInterface::Member>::const_iterator();
    auto handler = object.methods.find(message.member());
    // A member must be both declared in the interface file and given a handler; either one alone
    // is refused as unknown.
    if (!interface || member == interface->methods.end() || handler == object.methods.end())
        return Refuse(
            message, kUnknownMethod,
            QStringLiteral("%1 has no member %2.").arg(object.interface, message.member()));

    // 3. The argument types of the interface file.
    if (message.signature() != member->second.in)
        return Refuse(
            message, kInvalidArgs,
            QStringLiteral("%1.%2 takes (%3), not (%4).")
                .arg(object.interface, message.member(), member->second.in, message.signature()));

    // 4. Carry it out. The handler is copied: it may remove its own object.
    const BusObject::Handler run = handler->second;
    // Restores the call that was current before this one on every way out, return or exception, so
    // a call dispatched while a handler is still running does not leave m_current pointing at a
    // finished call.
    struct CurrentCall
    {
        QDBusMessage &current;
        QDBusMessage saved;
        ~CurrentCall() { current = saved; }
    } keep {m_current, m_current};
    m_current = message;
    const std::string source
        = (object.interface + QLatin1Char('.') + message.member()).toStdString();
    // Exceptions become error replies here, so a handler's failure reaches the caller instead of
    // leaving handleMessage. A BusArgumentError keeps its own D-Bus error name, a NumberedError is
    // sent as it is, and anything else becomes a general numbered error tagged with
    // interface.member.
    try {
        const QVariantList arguments = message.arguments();
        for (const QVariant &argument : arguments)
            if (argument.metaType().id() == QMetaType::QString)
                TextFrom(argument); // bounds every text argument
        return message.createReply(run(arguments));
    } catch (const BusArgumentError &error) {
        return Refuse(message, error.ErrorName(), QString::fromUtf8(error.what()));
    } catch (const NumberedError &error) {
        return NumberedErrorReply(message, error);
    } catch (const std::exception &error) {
        return NumberedErrorReply(message, NumberedError(kGeneralError, source, error.what()));
    } catch (...) {
        return NumberedErrorReply(message,
                                  NumberedError(kGeneralError, source, "An unknown error."));
    }
}

// Member and signature are checked here because Dispatch sends this interface on before its
// signature check; matching the signature also guarantees the argument indexes used below exist.
QDBusMessage BusObjectTree::Properties(const QDBusMessage &message, const BusObject &object)
{
    const QVariantMap values = object.properties ? object.properties() : QVariantMap();
    const QVariantList arguments = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
        // Asking for another interface's properties gets an empty map, not an error.
        if (arguments[0].toString() != object.interface)
            return message.createReply(QVariant::fromValue(QVariantMap()));
        return message.createReply(QVariant::fromValue(values));
    }
    if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss")) {
        auto value = values.constFind(arguments[1].toString());
        // Get refuses both a wrong interface and a name the callback did not return; the value is
        // wrapped in QDBusVariant for the reply.
        if (arguments[0].toString() != object.interface || value == values.constEnd())
            return Refuse(message, kUnknownProperty,
                          QStringLiteral("No property %1.").arg(arguments[1].toString()));
        return message.createReply(QVariant::fromValue(QDBusVariant(*value)));
    }
    if (member == QLatin1String("Set") && message.signature() == QLatin1String("ssv"))
        return Refuse(message, kPropertyReadOnly, QStringLiteral("The properties are read only."));
    return Refuse(message, kInvalidArgs,
                  QStringLiteral("Properties.%1 with (%2) is not understood.")
                      .arg(member, message.signature()));
}

} // namespace korvel::dbus
