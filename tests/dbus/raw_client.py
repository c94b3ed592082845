#!/usr/bin/python3
"""A raw client of the automation interfaces: sends well-formed and malformed calls with
python3-dbus, as any program on the session bus could, and prints one line per case:
`case<TAB>result`, where result is the D-Bus error name or `ok` followed by the answer.

Usage:
  raw_client.py malformed HOSTNAME TOKEN   attach to the host with its token, then send the
                                           malformed calls
  raw_client.py stranger HOSTNAME [TOKEN]  calls a program of another user would make
                                           (DBUS_SESSION_BUS_ADDRESS names the bus); with the
                                           token it also attaches with it
"""
import sys

import dbus

HOST = "/org/korvel/Host1"
CONTEXT = "/org/korvel/Host1/Context"
HOST_IF = "org.korvel.Host1"
CONTEXT_IF = "org.korvel.HostContext1"
PROPS_IF = "org.freedesktop.DBus.Properties"


def value(tag, inner):
    """A dynamic value (nv) with any tag and any variant content."""
    return dbus.Struct((dbus.Int16(tag), inner), signature="nv")


def array(elements):
    return value(8204, dbus.Array(elements, signature="(nv)"))


def nested(depth):
    v = value(2, dbus.Int16(1))
    for _ in range(depth):
        v = array([v])
    return v


def call(bus, name, case, path, interface, member, signature, args, with_text=False):
    try:
        answer = bus.call_blocking(name, path, interface, member, signature, args, timeout=20)
        print(f"{case}\tok {answer!r}", flush=True)
    except dbus.exceptions.DBusException as error:
        text = f": {error.get_dbus_message()}" if with_text else ""
        print(f"{case}\t{error.get_dbus_name()}{text}", flush=True)


def malformed(bus, name, token):
    call(bus, name, "attach", HOST, HOST_IF, "AttachWithToken", "s", [token])
    rows = [
        ("property-int", CONTEXT, CONTEXT_IF, "MachineProperty", "i", [7]),
        ("property-none", CONTEXT, CONTEXT_IF, "MachineProperty", "", []),
        ("property-huge", CONTEXT, CONTEXT_IF, "MachineProperty", "s", ["x" * 300000]),
        ("file-huge", CONTEXT, CONTEXT_IF, "SetProgramInformationFile", "s", ["/" * 1000000]),
        ("event-tag-type", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [9, value(2, dbus.String("not a number"))]),
        ("event-tag-unknown", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [9, value(77, dbus.Int16(1))]),
        ("event-array-type", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [9, value(8204, dbus.Array([dbus.Int32(1)], signature="i"))]),
        ("event-deep", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)", [9, nested(12)]),
        ("event-many", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [10, array([value(2, dbus.Int16(1))] * 70000)]),
        ("event-huge-text", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [10, array([value(8, dbus.String("y" * 300000))])]),
        ("event-object", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [10, value(9, dbus.ObjectPath("/org/korvel/Host1/Context"))]),
        ("attach-foreign-path", CONTEXT, CONTEXT_IF, "MonitorAttach", "o(nv)",
         ["/org/korvel/Host1/Context", array([value(2, dbus.Int16(9))])]),
        ("unknown-member", CONTEXT, CONTEXT_IF, "FormatDisk", "", []),
        ("unknown-object", "/org/korvel/Host1/Nothing", CONTEXT_IF, "AgentCount", "", []),
        ("wrong-interface", CONTEXT, "org.korvel.CommonData1", "AgentCount", "", []),
        ("property-set", HOST, PROPS_IF, "Set", "ssv", [HOST_IF, "Teacher", "me"]),
        ("numbered", CONTEXT, CONTEXT_IF, "AgentStart", "s", ["No.SuchTask"]),
        ("event-good", CONTEXT, CONTEXT_IF, "MonitorEventPost", "n(nv)",
         [10, array([value(8, dbus.String("fine")), value(11, dbus.Boolean(True))])]),
        ("count", CONTEXT, CONTEXT_IF, "AgentCount", "", []),
    ]
    for row in rows:
        call(bus, name, *row)


def stranger(bus, name, token=None):
    call(bus, name, "teacher-property", HOST, PROPS_IF, "Get", "ss", [HOST_IF, "Teacher"], True)
    call(bus, name, "attach", HOST, HOST_IF, "Attach", "", [], True)
    if token is not None:
        call(bus, name, "attach-token", HOST, HOST_IF, "AttachWithToken", "s", [token], True)
    call(bus, name, "introspect", HOST, "org.freedesktop.DBus.Introspectable", "Introspect", "",
         [], True)


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("malformed", "stranger") \
            or (sys.argv[1] == "malformed" and len(sys.argv) != 4):
        print(__doc__, file=sys.stderr)
        return 2
    bus = dbus.SessionBus()
    {"malformed": malformed, "stranger": stranger}[sys.argv[1]](bus, *sys.argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
