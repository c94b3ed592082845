#!/usr/bin/python3
"""Watches the teach server from outside, as a shop-floor system would: the program that runs,
each report line as it comes and the verdict of the run.

It listens on the session bus to the signal EventProcessed of the teach server's monitor
(org.korvel.Monitor1) and to the property changes of its Teacher (org.korvel.Teacher1);
resources/dbus describes both. It calls nothing on the teach server.

  examples/watch_run.py                 watch until interrupted
  examples/watch_run.py --once          end after the first verdict (exit status 0 PASS,
                                        1 FAIL, 2 ABORTED)
  examples/watch_run.py --teacher NAME  another bus name than org.korvel.Teacher1

Report result lines are "R|name|characteristic|nominal|measured|lower|upper": the tolerances are
signed offsets from the nominal, a value on the limit is in tolerance, empty tolerances mean
none. The verdict is PASS when every result of the run is in tolerance, FAIL otherwise, and
ABORTED when the run was aborted.
"""
import argparse
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

TEACHER_IF = "org.korvel.Teacher1"
MONITOR_IF = "org.korvel.Monitor1"
RUN, ERROR, REPORT_LINE = 2, 9, 11
RUN_START, RUN_END, RUN_ABORT = 0, 1, 2
ARRAY_TAG = 8204


def plain(value):
    """A dynamic value (tag, value) as a Python value; arrays as lists."""
    tag, inner = value
    if tag == ARRAY_TAG:
        return [plain(element) for element in inner]
    if tag in (0, 1):
        return None
    return inner


def in_tolerance(fields):
    """For a result line's fields: True, False, or None when it has no tolerance."""
    try:
        nominal, measured = float(fields[3]), float(fields[4])
    except (IndexError, ValueError):
        return None
    lower = fields[5] if len(fields) > 5 else ""
    upper = fields[6] if len(fields) > 6 else ""
    if lower == "" and upper == "":
        return None
    deviation = measured - nominal
    ok = True
    if lower != "":
        ok = ok and deviation >= float(lower) - 1e-9
    if upper != "":
        ok = ok and deviation <= float(upper) + 1e-9
    return ok


class Watcher:
    def __init__(self, once, loop):
        self.once = once
        self.loop = loop
        self.running = False
        self.results = 0
        self.failures = 0
        self.status = None

    def say(self, text):
        print(text, flush=True)

    def on_event(self, event_id, data):
        event_id = int(event_id)
        value = plain(data)
        if event_id == RUN:
            kind = int(value[0])
            if kind == RUN_START:
                self.running, self.results, self.failures = True, 0, 0
                name = value[1] if len(value) > 1 else ""
                self.say(f"program: {name}")
            elif kind in (RUN_END, RUN_ABORT) and self.running:
                self.running = False
                if kind == RUN_ABORT:
                    verdict, self.status = "ABORTED", 2
                elif self.failures:
                    verdict, self.status = "FAIL", 1
                else:
                    verdict, self.status = "PASS", 0
                self.say(f"verdict: {verdict} ({self.results} results, "
                         f"{self.failures} out of tolerance)")
                if self.once:
                    self.loop.quit()
        elif event_id == REPORT_LINE:
            line = str(value[0])
            self.say(f"report: {line}")
            fields = line.split("|")
            if fields[0] == "R" and self.running:
                self.results += 1
                ok = in_tolerance(fields)
                if ok is False:
                    self.failures += 1
                    self.say(f"  out of tolerance: {fields[1]} {fields[2]}")
        elif event_id == ERROR:
            self.say(f"error {value[0]} ({value[1]}): {value[2]}")

    def on_properties(self, interface, changed, invalidated):
        if interface != TEACHER_IF:
            return
        for name in ("State", "Mode", "ProgramName"):
            if name in changed:
                self.say(f"{name.lower()}: {changed[name]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--teacher", default="org.korvel.Teacher1",
                        help="bus name of the teach server")
    parser.add_argument("--once", action="store_true", help="end after the first verdict")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    watcher = Watcher(args.once, loop)
    try:
        owner = bus.get_name_owner(args.teacher)
    except dbus.exceptions.DBusException:
        print(f"{args.teacher} is not on the session bus", file=sys.stderr)
        return 3
    # Signals are matched on the teach server's unique name; the round trip to the bus after
    # adding the matches makes sure they are in place before "watching" is printed.
    bus.add_signal_receiver(watcher.on_event, signal_name="EventProcessed",
                            dbus_interface=MONITOR_IF, bus_name=owner)
    bus.add_signal_receiver(watcher.on_properties, signal_name="PropertiesChanged",
                            dbus_interface="org.freedesktop.DBus.Properties", bus_name=owner)
    bus.add_signal_receiver(lambda name, old, new: loop.quit() if name == owner and not new
                            else None, signal_name="NameOwnerChanged",
                            dbus_interface="org.freedesktop.DBus", arg0=owner)
    bus.get_name_owner(args.teacher)
    print(f"watching {args.teacher} ({owner})", flush=True)
    try:
        loop.run()
    except KeyboardInterrupt:
        pass
    return watcher.status if watcher.status is not None else 0


if __name__ == "__main__":
    sys.exit(main())
