"""The date and time for people who ask: the window's accessible name and
description over AT-SPI, in the user's locale, turning with the minute; an
assistive tool that asks for all properties at once does not crash the
program (Qt 6.4's bridge does without the guard); the tooltip over the watch.

Each case runs its own session bus and accessibility bus."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from guilib import Clock, Desktop, local_epoch, local_time, main, wait_for

# Reads over AT-SPI, in a process of its own so it takes the buses from its
# environment: every top-level object of the program's application with all
# its properties (the way a screen reader's inspector walks it), and each
# GetAll answer straight from the program's connection.
PROBE = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib
pid = int(sys.argv[1])
out = {"windows": [], "getall": []}
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_process_id() != pid:
        continue
    for j in range(app.get_child_count()):
        w = app.get_child_at_index(j)
        props = {"name": w.get_name(), "description": w.get_description(), "role": w.get_role_name(),
                 "states": [s.value_nick for s in w.get_state_set().get_states()],
                 "attributes": w.get_attributes(), "children": w.get_child_count(),
                 "index": w.get_index_in_parent(), "locale": w.get_object_locale(),
                 "interfaces": w.get_interfaces(), "toolkit": app.get_toolkit_name()}
        try:
            ext = w.get_extents(Atspi.CoordType.SCREEN)
            props["extents"] = [ext.x, ext.y, ext.width, ext.height]
        except Exception as e:
            props["extents"] = str(e)
        out["windows"].append(props)
    conn = Gio.DBusConnection.new_for_address_sync(
        sys.argv[2], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    def bus_call(method, *args):
        return conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                              GLib.Variant("(s)", args) if args else None, None, 0, 5000, None).unpack()[0]
    bus = next(n for n in bus_call("ListNames") if n.startswith(":") and bus_call("GetConnectionUnixProcessID", n) == pid)
    paths = ["/org/a11y/atspi/accessible/root"] + [p for _, p in conn.call_sync(
        bus, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetChildren", None, None, 0, 5000,
        None).unpack()[0]]
    for p in paths:
        for iface in ("org.a11y.atspi.Accessible", "org.a11y.atspi.Component", ""):
            try:
                conn.call_sync(bus, p, "org.freedesktop.DBus.Properties", "GetAll",
                               GLib.Variant("(s)", (iface,)), None, 0, 5000, None)
                out["getall"].append([p, iface, "answered"])
            except GLib.Error as e:
                out["getall"].append([p, iface, Gio.DBusError.get_remote_error(e) or e.message])
print(json.dumps(out))
"""


class Buses:
    """A private session bus and the accessibility bus on it."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, text=True, env=desktop.base_env(HOME=desktop.tmp))
        desktop.procs.append(self.daemon)
        self.session = self.daemon.stdout.readline().strip()
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         env=self.env(HOME=desktop.tmp), stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        desktop.procs.append(self.launcher)
        self.a11y = wait_for("the accessibility bus", self.address)

    def env(self, **extra):
        return self.desktop.base_env(DBUS_SESSION_BUS_ADDRESS=self.session, **extra)

    def address(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env(), capture_output=True,
                                text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def probe(self, pid):
        result = subprocess.run(["/usr/bin/python3", "-c", PROBE, str(pid), self.a11y],
                                env=self.env(HOME=self.desktop.tmp), capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"AT-SPI probe failed: {result.stderr.strip()}")
        return json.loads(result.stdout)


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.buses = Buses(self.desktop)

    def start(self, start_text, lang):
        env = {"DBUS_SESSION_BUS_ADDRESS": self.buses.session, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
               "LANG": lang}
        return Clock(self.desktop, local_epoch(start_text, "UTC"), "UTC", env=env)

    def watch_window(self, clock):
        def found():
            found = self.buses.probe(clock.proc.pid)
            return found if any(w["role"] == "frame" or w["name"] for w in found["windows"]) else None
        return wait_for("the window over AT-SPI", found, timeout=15, interval=0.5)

    def test_name_and_description_carry_the_minute_in_the_locale(self):
        # (LANG, strftime of the name, the description for 2026-03-14 at a time)
        cases = [("C.UTF-8", "{H}:{M}", "Saturday, 14 March 2026 {H}:{M}"),
                 ("de_DE.UTF-8", "{H}:{M}", "Samstag, 14. März 2026 {H}:{M}"),
                 ("en_US.UTF-8", "{h}:{M} {p}", "Saturday, March 14, 2026 {h}:{M} {p}")]
        for lang, name, description in cases:
            with self.subTest(lang=lang):
                clock = self.start("2026-03-14 09:59:53", lang)
                for minute in range(2):
                    # Stay clear of the minute's turn while reading.
                    if minute:
                        wait_for("the next minute", lambda: 3 <= clock.fake_now() % 60 < 40, timeout=30)
                    else:
                        wait_for("a settled second", lambda: clock.fake_now() % 60 < 57, timeout=5)
                    t = local_time(clock.fake_now(), "UTC")
                    fields = {"H": t.strftime("%H"), "M": t.strftime("%M"), "h": str(int(t.strftime("%I"))),
                              "p": t.strftime("%p")}
                    window = next(w for w in self.watch_window(clock)["windows"] if w["name"])
                    self.assertEqual(window["name"], name.format(**fields))
                    self.assertEqual(window["description"], description.format(**fields))
                self.assertEqual(clock.close(), 0)

    def test_asking_for_every_property_at_once_does_not_crash(self):
        clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
        found = self.watch_window(clock)
        self.assertTrue(found["getall"])
        for path, iface, answer in found["getall"]:
            self.assertEqual(answer, "org.freedesktop.DBus.Error.NotSupported", (path, iface))
        self.assertIsNone(clock.proc.poll(), "the program ended")
        # Still answering, and property by property as before.
        again = self.watch_window(clock)["windows"]
        self.assertEqual([w["name"] for w in again if w["name"]], ["12:00"])
        self.assertEqual(clock.close(), 0)

    def test_tooltip_over_the_watch(self):
        d = self.desktop
        clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
        d.activate(clock.wid)
        d.xdotool("mousemove", "--window", str(clock.wid), "160", "120")
        time.sleep(0.2)
        d.xdotool("mousemove", "--window", str(clock.wid), "162", "122")

        def tooltip():
            names = [w["name"] for w in self.buses.probe(clock.proc.pid)["windows"]]
            return [n for n in names if n.startswith("Saturday")]
        shown = wait_for("the tooltip", tooltip, timeout=10, interval=0.3)
        t = local_time(clock.fake_now(), "UTC")
        self.assertRegex(shown[0], r"^Saturday, 14 March 2026 12:00:\d\d UTC$")
        self.assertIn(shown[0][len("Saturday, 14 March 2026 "):][:5], [t.strftime("%H:%M")])
        self.assertEqual(clock.close(), 0)


if __name__ == "__main__":
    main()
