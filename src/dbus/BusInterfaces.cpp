/*
 * Parses the compiled-in introspection XML into BusInterface records once, on the first call of
 * BusInterfaces, and keeps them for the life of the process. ReadFile walks one file's elements,
 * opening a record at each interface and filing its methods, signals, properties and their
 * argument types into it. FindBusInterface then searches the finished list by name.
 */
#include "dbus/BusInterfaces.h"

#include <QXmlStreamReader>

#include <cstdio>
#include <utility>

namespace korvel::dbus {

// The introspection files, generated from resources/dbus by the build.
extern const std::vector<std::pair<const char *, const char *>> kInterfaceFiles;

namespace {

// Appends one record per interface element of text to into. A method's or signal's signature is
// built by concatenating the type of each arg in order, so args of "s" then "u" give "su"; method
// args with direction out go to the results, all others to the arguments.
void ReadFile(const QString &text, std::vector<BusInterface> &into)
{
    QXmlStreamReader reader(text);
    BusInterface *current = nullptr;
    QString member;
    enum class Kind { None, Method, Signal } kind = Kind::None;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            const QString name = attributes.value(QLatin1String("name")).toString();
            if (reader.name() == QLatin1String("interface")) {
                into.push_back(BusInterface {});
                current = &into.back();
                current->name = name;
                // Copies the raw interface element out of the source text, from its opening tag to
                // the first closing tag after it, so Introspect can hand it on as written.
                const qsizetype begin = text.indexOf(QLatin1String("<interface name=\"") + name);
                const QString end = QStringLiteral("</interface>");
                const qsizetype stop = text.indexOf(end, begin);
                current->xml = text.mid(begin, stop + end.size() - begin);
            } else if (current && reader.name() == QLatin1String("method")) {
                kind = Kind::Method;
                member = name;
                current->methods[member] = {};
            } else if (current && reader.name() == QLatin1String("signal")) {
                kind = Kind::Signal;
                member = name;
                current->signalArgs[member] = {};
            } else if (current && reader.name() == QLatin1String("property")) {
                current->properties[name] = attributes.value(QLatin1String("type")).toString();
            } else if (current && reader.name() == QLatin1String("arg")) {
                const QString type = attributes.value(QLatin1String("type")).toString();
                if (kind == Kind::Signal)
                    current->signalArgs[member] += type;
                else if (attributes.value(QLatin1String("direction")) == QLatin1String("out"))
                    current->methods[member].out += type;
                else
                    current->methods[member].in += type;
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("method")
                || reader.name() == QLatin1String("signal"))
                kind = Kind::None;
            // Once the interface closes, later members and args are skipped until the next
            // interface opens, because every branch above requires current.
            if (reader.name() == QLatin1String("interface"))
                current = nullptr;
        }
    }
    // A parse error is only reported; the records read before it stay in into.
    if (reader.hasError())
        std::fprintf(stderr, "korvel: a D-Bus interface file is not valid XML: %s\n",
                     qPrintable(reader.errorString()));
}

} // namespace

const std::vector<BusInterface> &BusInterfaces()
{
    // Built the first time it is asked for; C++ makes this initialisation run once even when
    // several threads call in together.
    static const std::vector<BusInterface> interfaces = [] {
        std::vector<BusInterface> all;
        for (const auto &[file, text] : kInterfaceFiles)
            ReadFile(QString::fromUtf8(text), all);
        return all;
    }();
    return interfaces;
}

const BusInterface *FindBusInterface(const QString &name)
{
    for (const BusInterface &interface : BusInterfaces())
        if (interface.name == name)
            return &interface;
    return nullptr;
}

} // namespace korvel::dbus
