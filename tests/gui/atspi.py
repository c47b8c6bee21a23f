"""The program seen and driven over AT-SPI, as a screen reader does: a
private session bus with its accessibility bus, and a probe that reads the
program's tree, runs an object's action and listens to its events."""

import json
import subprocess

from desktop_harness import die_with_parent, end, wait_for

# Reads and drives the program over AT-SPI, in a process of its own so it
# takes the buses from its environment, as a screen reader does:
#   tree PID                 every object under the program's windows, with
#                            its role, name, description, states, actions
#                            and their keys
#   action PID ROLE [NAME]   the default action of the first object of ROLE
#                            (and NAME)
#   getall PID               a GetAll for every object, straight from the
#                            program's connection on the accessibility bus
#   listen PID SECONDS EVENT...  the program's events of those kinds, one
#                            JSON line each after a line "ready", until
#                            SECONDS have passed or a second after a child
#                            went or a name changed, the events tests wait for
PROBE = r"""
import json, sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib
command, pid = sys.argv[1], int(sys.argv[2])

def app_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None

def node(o, depth):
    action = o.get_action_iface()
    out = {"role": o.get_role_name(), "name": o.get_name(), "description": o.get_description(),
           "states": sorted(s.value_nick for s in o.get_state_set().get_states()),
           "actions": [action.get_action_name(i) for i in range(action.get_n_actions())] if action else [],
           "keys": [action.get_key_binding(i) for i in range(action.get_n_actions())] if action else [],
           "index": o.get_index_in_parent(), "children": []}
    if depth:
        for i in range(o.get_child_count()):
            c = o.get_child_at_index(i)
            if c is not None:
                out["children"].append(node(c, depth - 1))
    return out

def find(o, role, name):
    if o.get_role_name() == role and name in (None, o.get_name()):
        return o
    for i in range(o.get_child_count()):
        c = o.get_child_at_index(i)
        found = c is not None and find(c, role, name)
        if found:
            return found
    return None

app = app_of(pid)
if command == "tree":
    # A window that closes while the probe reads it is left out, not an error.
    def window(j):
        try:
            w = app.get_child_at_index(j)
            return w and node(w, 5)
        except GLib.GError:
            return None
    windows = [window(j) for j in range(app.get_child_count())] if app else []
    print(json.dumps({"windows": [w for w in windows if w]}))
elif command == "action":
    target = find(app, sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None) if app else None
    began = time.monotonic()
    done = bool(target) and target.get_action_iface().do_action(0)
    print(json.dumps({"done": done, "seconds": time.monotonic() - began}))
elif command == "getall":
    conn = Gio.DBusConnection.new_for_address_sync(
        sys.argv[3], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    def bus_call(method, *args):
        return conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                              GLib.Variant("(s)", args) if args else None, None, 0, 5000, None).unpack()[0]
    bus = next(n for n in bus_call("ListNames") if n.startswith(":") and bus_call("GetConnectionUnixProcessID", n) == pid)
    answers, paths, seen = [], ["/org/a11y/atspi/accessible/root"], set()
    while paths:
        p = paths.pop(0)
        if p in seen:
            continue
        seen.add(p)
        paths += [c for _, c in conn.call_sync(bus, p, "org.a11y.atspi.Accessible", "GetChildren", None, None, 0,
                                               5000, None).unpack()[0]]
        for iface in ("org.a11y.atspi.Accessible", "org.a11y.atspi.Component", "org.a11y.atspi.Action", ""):
            try:
                conn.call_sync(bus, p, "org.freedesktop.DBus.Properties", "GetAll",
                               GLib.Variant("(s)", (iface,)), None, 0, 5000, None)
                answers.append([p, iface, "answered"])
            except GLib.Error as e:
                answers.append([p, iface, Gio.DBusError.get_remote_error(e) or e.message])
    print(json.dumps(answers))
elif command == "listen":
    def heard(event):
        try:
            if event.source.get_process_id() != pid:
                return
            child = event.any_data if isinstance(event.any_data, Atspi.Accessible) else None
            print(json.dumps({"type": event.type, "source": event.source.get_role_name(),
                              "child": child.get_role_name() if child else None}), flush=True)
            # What the same change sends after it comes within the second.
            if event.type.endswith((":remove", ":accessible-name")):
                GLib.timeout_add(1000, Atspi.event_quit)
        except GLib.Error:
            pass
    listener = Atspi.EventListener.new(heard)
    for kind in sys.argv[4:]:
        listener.register(kind)
    GLib.timeout_add(int(float(sys.argv[3]) * 1000), Atspi.event_quit)
    print("ready", flush=True)
    Atspi.event_main()
"""


class Buses:
    """A private session bus and the accessibility bus on it, for programs
    started with `env` (the display's variables) and `home`."""

    def __init__(self, home, env):
        self.home, self.base = home, dict(env)
        self.procs = []
        try:
            self.daemon = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, text=True, env={**self.base, "HOME": home})
            self.session = self.daemon.stdout.readline().strip()
            self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env(HOME=home),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.a11y = wait_for("the accessibility bus", self.address)
        except BaseException:
            self.close()
            raise

    def start(self, argv, **kwargs):
        proc = subprocess.Popen(argv, preexec_fn=die_with_parent, **kwargs)
        self.procs.append(proc)
        return proc

    def env(self, **extra):
        return {**self.base, "DBUS_SESSION_BUS_ADDRESS": self.session, **extra}

    def clock_env(self):
        """What the program needs to be on these buses, its bridge on."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.session, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def address(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env(), capture_output=True,
                                text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def probe(self, command, pid, *args):
        return self.answer(self.start_probe(command, pid, *args))

    def start_probe(self, command, pid, *args):
        """The probe running, for a call that may wait on the program."""
        extra = [self.a11y] if command == "getall" else []
        return self.start(["/usr/bin/python3", "-c", PROBE, command, str(pid), *args, *extra],
                          env=self.env(HOME=self.home), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def answer(self, probe, timeout=60):
        out, err = probe.communicate(timeout=timeout)
        if probe.returncode != 0:
            raise AssertionError(f"AT-SPI probe failed: {err.strip()}")
        return json.loads(out)

    def listen(self, pid, seconds, *kinds):
        """The probe listening for the program's events of `kinds`, once it is."""
        listener = self.start(["/usr/bin/python3", "-c", PROBE, "listen", str(pid), str(seconds), *kinds],
                              env=self.env(HOME=self.home), stdout=subprocess.PIPE, text=True)
        if listener.stdout.readline().strip() != "ready":
            raise AssertionError("the AT-SPI listener did not start")
        return listener

    def close(self):
        for proc in reversed(self.procs):
            end(proc)
            for stream in (proc.stdout, proc.stderr):
                if stream:
                    stream.close()


def children(node):
    return [(c["role"], c["name"]) for c in node["children"]]


def everything(nodes):
    for n in nodes:
        yield n
        yield from everything(n["children"])
