#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

namespace korvel::dbus {

struct BusInterface;

// One exported object: the interface it implements and a handler for each of its methods.
// A handler gets the arguments already checked against the interface's signature and returns
// the results; it raises NumberedError (answered as org.korvel.Error.Numbered) or
// BusArgumentError.
struct BusObject
{
    using Handler = std::function<QVariantList(const QVariantList &arguments)>;
    QString interface;
    std::map<QString, Handler> methods;
    // The values of the interface's properties (read only); empty when it has none.
    std::function<QVariantMap()> properties;
    // Only the peer (SetPeer) may call; everyone else of our user is refused.
    bool peerOnly = true;
    // The properties (Get, GetAll) of a peer-only object may be read by everyone of our user.
    bool propertiesOpen = false;
};

// The gate of every call that comes in over the bus: the objects of one process below
// /org/korvel. Before a call is carried out it checks, in this order, that the caller runs
// under our user id, that the object and the member exist, that the argument types are those
// of the interface file, that a peer-only object is called by the peer, and that no text or
// array is over the bounds. Whatever fails is answered with a D-Bus error; nothing a caller
// sends can end the process.
class BusObjectTree : public QDBusVirtualObject
{
public:
    explicit BusObjectTree(QDBusConnection connection);
    ~BusObjectTree() override;

    // Registers the tree on the connection; false when the path is taken.
    bool Register();
    // The one connection allowed to call peer-only objects (a unique name).
    void SetPeer(const QString &uniqueName) { m_peer = uniqueName; }
    const QString &Peer() const { return m_peer; }

    void Add(const QString &path, BusObject object);
    void Remove(const QString &path);
    // The call being carried out (for handlers that need its sender).
    const QDBusMessage &CurrentCall() const { return m_current; }
    bool Has(const QString &path) const { return m_objects.count(path) != 0; }

    // Emits PropertiesChanged for the object with the given changed values.
    void EmitPropertiesChanged(const QString &path, const QVariantMap &changed);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    // The user id the bus reports for a connection; -1 when it cannot tell.
    long CallerUid(const QString &sender);

private:
    QDBusMessage Dispatch(const QDBusMessage &message);
    QDBusMessage Properties(const QDBusMessage &message, const BusObject &object);

    QDBusConnection m_connection;
    QString m_peer;
    QDBusMessage m_current;
    bool m_registered = false;
    std::map<QString, BusObject> m_objects;
    QHash<QString, long> m_uids;
};

} // namespace korvel::dbus
