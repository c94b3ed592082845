#pragma once

#include "automation/NumberedError.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

namespace korvel::dbus {

// The other program, reached by its unique bus name. A call waits for its answer in a local
// event loop, so that timer ticks, paint events and calls coming the other way go on while it
// waits (operator input waits until the answer is in), as a call to an automation server of
// another process always did. When the peer's connection goes, every waiting call ends, later
// calls raise error 5000 at once, and the vanish handlers run once.
class BusPeer : public QObject
{
    Q_OBJECT
public:
    // How long one call may take before it fails (the peer's death ends it earlier).
    static constexpr int kCallTimeoutMs = 10 * 60 * 1000;

    // uniqueName: the peer's unique connection name (":1.42"); label names the peer in error
    // texts (its well-known name).
    BusPeer(QDBusConnection connection, QString uniqueName, QString label);
    ~BusPeer() override;

    // The unique name that owns `name` when its owner runs under our user id; "" with the
    // reason in `error` otherwise.
    static QString ResolveOwner(const QDBusConnection &connection, const QString &name,
                                std::string &error);

    const QString &UniqueName() const { return m_uniqueName; }
    const QString &Label() const { return m_label; }
    QDBusConnection &Connection() { return m_connection; }
    bool Alive() const { return m_alive; }

    // Calls the member and returns its results; the peer's numbered error is raised again, any
    // other failure raises error 5000 with `source` ("HostContext.AgentCount").
    QVariantList Call(const QString &path, const char *interface, const char *member,
                      const QVariantList &arguments, const char *source);
    // Sends the call without waiting for an answer (members whose errors the caller ignores).
    void Send(const QString &path, const char *interface, const char *member,
              const QVariantList &arguments);

    // Runs when the peer's connection has gone (once).
    void OnVanished(std::function<void()> handler);
    // Marks the peer gone as if its connection had ended (the watcher calls it).
    void MarkVanished();

signals:
    void Vanished();

private:
    [[noreturn]] void RaiseGone(const char *source) const;

    QDBusConnection m_connection;
    QString m_uniqueName;
    QString m_label;
    bool m_alive = true;
    QDBusServiceWatcher m_watcher;
    std::vector<std::function<void()>> m_onVanished;
};

} // namespace korvel::dbus
