/*
 * Wraps calls to one other process, known by its unique bus name, and tracks whether that process
 * is still connected. The constructor arms a service watcher and checks the name once; both routes
 * end in MarkVanished, which clears m_alive once, emits Vanished and runs the stored handlers.
 * Call waits in a local event loop that ends on the reply or on Vanished, and turns failures into
 * NumberedError; Send does not wait. ResolveOwner maps a well-known name to its unique owner,
 * accepting only an owner under our user id.
 */
#include "dbus/BusPeer.h"

#include "dbus/BusNames.h"
#include "dbus/BusValue.h"
#include "server/HostCalls.h"
#include "services/StringRes.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>

#include <unistd.h>

namespace korvel::dbus {

BusPeer::BusPeer(QDBusConnection connection, QString uniqueName, QString label)
    : m_connection(std::move(connection))
    , m_uniqueName(std::move(uniqueName))
    , m_label(std::move(label))
    , m_watcher(m_uniqueName, m_connection, QDBusServiceWatcher::WatchForUnregistration)
{
    RegisterBusTypes();
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString &) { MarkVanished(); });
    // The peer may have gone before the watcher was in place.
    if (QDBusConnectionInterface *bus = m_connection.interface()) {
        QDBusReply<bool> registered = bus->isServiceRegistered(m_uniqueName);
        // An invalid reply leaves the peer assumed alive.
        if (registered.isValid() && !registered.value())
            m_alive = false;
    }
}

BusPeer::~BusPeer() = default;

QString BusPeer::ResolveOwner(const QDBusConnection &connection, const QString &name,
                              std::string &error)
{
    QDBusConnectionInterface *bus = connection.interface();
    if (!connection.isConnected() || !bus) {
        error = "The session bus cannot be reached: "
            + connection.lastError().message().toStdString();
        return {};
    }
    QDBusReply<QString> owner = bus->serviceOwner(name);
    if (!owner.isValid()) {
        error = "No program owns the bus name " + name.toStdString() + ".";
        return {};
    }
    QDBusReply<uint> uid = bus->serviceUid(owner.value());
    // A failed uid lookup is refused the same way as a foreign user.
    if (!uid.isValid() || uid.value() != ::getuid()) {
        error = "The owner of " + name.toStdString() + " runs under another user id.";
        return {};
    }
    return owner.value();
}

void BusPeer::RaiseGone(const char *source) const
{
    // The text is string resource 47003 filled in with the peer's label.
    std::string text = GetResStringFormat(47003, m_label.toStdString());
    throw NumberedError(kGeneralError, source, text);
}

QVariantList BusPeer::Call(const QString &path, const char *interface, const char *member,
                           const QVariantList &arguments, const char *source)
{
    if (!m_alive)
        RaiseGone(source);
    QDBusMessage call = QDBusMessage::createMethodCall(m_uniqueName, path, QLatin1String(interface),
                                                       QLatin1String(member));
    call.setArguments(arguments);
    QDBusPendingCall pending = m_connection.asyncCall(call, kCallTimeoutMs);
    // Whatever the loop below runs must not release what this call's caller works on.
    HostCallScope inFlight;
    // The reply can already be in, and the second check after connecting keeps the loop from being
    // entered for an answer that arrived meanwhile.
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        connect(this, &BusPeer::Vanished, &loop, &QEventLoop::quit);
        if (!pending.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Still unfinished here means the loop was ended by Vanished, not by an answer.
    if (!pending.isFinished())
        RaiseGone(source);
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The bus answers for a peer that went away before the watcher has said so: find out,
        // so that everything waiting on the peer learns it now and the caller gets the plain
        // reason.
        if (m_alive && reply.errorName() != QLatin1String(kNumberedError)) {
            QDBusConnectionInterface *bus = m_connection.interface();
            QDBusReply<bool> registered
                = bus ? bus->isServiceRegistered(m_uniqueName) : QDBusReply<bool>();
            if (registered.isValid() && !registered.value())
                MarkVanished();
        }
        if (!m_alive)
            RaiseGone(source);
        throw ErrorFromReply(reply, source);
    }
    return reply.arguments();
}

void BusPeer::Send(const QString &path, const char *interface, const char *member,
                   const QVariantList &arguments)
{
    // Once the peer is gone the call is dropped without any error.
    if (!m_alive)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_uniqueName, path, QLatin1String(interface),
                                                       QLatin1String(member));
    call.setArguments(arguments);
    // The other side still answers; the answer is not waited for.
    m_connection.send(call);
}

void BusPeer::OnVanished(std::function<void()> handler)
{
    m_onVanished.push_back(std::move(handler));
}

void BusPeer::MarkVanished()
{
    if (!m_alive)
        return;
    m_alive = false;
    emit Vanished();
    // m_alive is cleared first and the handlers are copied, so a handler that calls MarkVanished
    // again or adds another handler changes neither this run nor its count.
    auto handlers = m_onVanished;
    for (auto &handler : handlers)
        handler();
}

} // namespace korvel::dbus
