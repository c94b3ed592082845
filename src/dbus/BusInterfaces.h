#pragma once

#include <QString>

#include <map>
#include <vector>

namespace korvel::dbus {

// One interface as its introspection file in resources/dbus describes it (the files are
// compiled in). The gate checks every incoming call against it.
struct BusInterface
{
    struct Member
    {
        QString in; // signature of the arguments
        QString out; // signature of the results
    };
    QString name;
    QString xml; // the <interface> element, for Introspect
    std::map<QString, Member> methods;
    std::map<QString, QString> properties; // name -> type
    std::map<QString, QString> signalArgs; // name -> signature
};

// Every interface of resources/dbus.
const std::vector<BusInterface> &BusInterfaces();
// The interface of that name; nullptr when there is none.
const BusInterface *FindBusInterface(const QString &name);

} // namespace korvel::dbus
