#!/usr/bin/python3
"""Input and screenshots on a headless mutter, for the end-to-end tests.

mutter binds a remote-desktop session to the D-Bus connection that made it, so one process
owns it for the whole test: this one. It opens a remote-desktop session with a screen cast of
the monitor (absolute pointer positions are given in a stream's coordinates), reads the
stream's frames through GStreamer's PipeWire source, and takes commands on stdin, one a line,
answering each with one line on stdout: "ok [RESULT]" or "error MESSAGE".

  move X Y            the pointer to X,Y of the screen
  down | up           the left button
  key NAME[+NAME...]  press the keys in order, release them in reverse (X keysym names)
  type TEXT           each character of TEXT as a key
  shot FILE [cursor]  the screen once no new frame has come for 0.2 s, a PPM image; with
                      "cursor", the pointer drawn in
  quit

Started with the bus, the Wayland display and PipeWire in the environment; prints "ready
WIDTHxHEIGHT" once the streams deliver frames.
"""
import sys
import threading
import time

import dbus
import dbus.mainloop.glib
import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

BTN_LEFT = 0x110
MUTTER = "org.gnome.Mutter"
CURSOR_HIDDEN = 0
CURSOR_EMBEDDED = 1
# Keysyms of the names the tests use that are not single characters.
KEYSYMS = {
    "alt": 0xFFE9,
    "ctrl": 0xFFE3,
    "shift": 0xFFE1,
    "super": 0xFFEB,
    "Return": 0xFF0D,
    "Escape": 0xFF1B,
    "Tab": 0xFF09,
    "BackSpace": 0xFF08,
    "F4": 0xFFC1,
}


def log(what):
    """Progress on stderr (the test keeps it), for when a step hangs."""
    print("%.3f %s" % (time.monotonic(), what), file=sys.stderr, flush=True)


def wait_for_name(bus, name, seconds=20):
    """mutter takes its bus names some time after its Wayland socket is there."""
    deadline = time.monotonic() + seconds
    while not bus.name_has_owner(name):
        if time.monotonic() > deadline:
            raise RuntimeError("%s did not appear on the bus" % name)
        time.sleep(0.05)


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 <= ord(name) < 0x7F:
        return ord(name)
    raise ValueError("unknown key %r" % name)


class Stream:
    """One screen-cast stream of the monitor and the last frame it delivered."""

    def __init__(self, bus, session, cursor_mode):
        path = session.RecordMonitor("", {"cursor-mode": dbus.UInt32(cursor_mode)})
        self.path = path
        self.node = None
        self.frame = None  # (width, height, stride, bytes)
        self.frames = 0
        self.lock = threading.Lock()
        proxy = bus.get_object(MUTTER + ".ScreenCast", path)
        proxy.connect_to_signal("PipeWireStreamAdded", self._added,
                                dbus_interface=MUTTER + ".ScreenCast.Stream")

    def _added(self, node):
        log("stream %s: PipeWire node %d" % (self.path, node))
        self.node = int(node)
        pipeline = Gst.parse_launch(
            "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB ! "
            "appsink name=sink emit-signals=true max-buffers=1 drop=true sync=false" % self.node)
        pipeline.get_by_name("sink").connect("new-sample", self._sample)
        pipeline.set_state(Gst.State.PLAYING)
        self.pipeline = pipeline

    def _sample(self, sink):
        sample = sink.emit("pull-sample")
        caps = sample.get_caps().get_structure(0)
        width, height = caps.get_value("width"), caps.get_value("height")
        buffer = sample.get_buffer()
        ok, info = buffer.map(Gst.MapFlags.READ)
        if ok:
            data = bytes(info.data)
            buffer.unmap(info)
            stride = len(data) // height
            with self.lock:
                self.frame = (width, height, stride, data)
                self.frames += 1
            if self.frames == 1:
                log("stream %s: first frame" % self.path)
        return Gst.FlowReturn.OK

    def settle(self, quiet=0.2, longest=1.5):
        """Waits until no frame has come for QUIET seconds (an animated cursor never stops)."""
        deadline = time.monotonic() + longest
        seen = self.frames
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.02)
            if self.frames != seen:
                seen, since = self.frames, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return

    def save(self, path):
        self.settle()
        with self.lock:
            frame = self.frame
        if frame is None:
            raise RuntimeError("no frame yet")
        width, height, stride, data = frame
        with open(path, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (width, height))
            for y in range(height):
                out.write(data[y * stride:y * stride + width * 3])
        return "%dx%d" % (width, height)


class Driver:
    def __init__(self):
        bus = dbus.SessionBus()
        wait_for_name(bus, MUTTER + ".RemoteDesktop")
        wait_for_name(bus, MUTTER + ".ScreenCast")
        log("mutter is on the bus")
        remote = dbus.Interface(bus.get_object(MUTTER + ".RemoteDesktop",
                                               "/org/gnome/Mutter/RemoteDesktop"),
                                MUTTER + ".RemoteDesktop")
        path = remote.CreateSession()
        self.session = dbus.Interface(bus.get_object(MUTTER + ".RemoteDesktop", path),
                                      MUTTER + ".RemoteDesktop.Session")
        session_id = bus.get_object(MUTTER + ".RemoteDesktop", path).Get(
            MUTTER + ".RemoteDesktop.Session", "SessionId",
            dbus_interface="org.freedesktop.DBus.Properties")
        cast = dbus.Interface(bus.get_object(MUTTER + ".ScreenCast",
                                             "/org/gnome/Mutter/ScreenCast"),
                              MUTTER + ".ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id})
        cast_session = dbus.Interface(bus.get_object(MUTTER + ".ScreenCast", cast_path),
                                      MUTTER + ".ScreenCast.Session")
        self.plain = Stream(bus, cast_session, CURSOR_HIDDEN)
        self.with_cursor = Stream(bus, cast_session, CURSOR_EMBEDDED)
        log("sessions made")
        self.session.Start()
        log("started")
        # The virtual keyboard and pointer come into being with their first event, and clients
        # hear of them only then: one harmless event each now, so the tests' first ones count.
        self.keys(["shift"])
        self.session.NotifyPointerMotionRelative(1.0, 1.0)

    def ready(self):
        return self.plain.frame is not None and self.with_cursor.frame is not None

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.plain.path, float(x), float(y))

    def button(self, pressed):
        self.session.NotifyPointerButton(BTN_LEFT, pressed)

    def keys(self, names):
        syms = [keysym(n) for n in names]
        for s in syms:
            self.session.NotifyKeyboardKeysym(dbus.UInt32(s), True)
        for s in reversed(syms):
            self.session.NotifyKeyboardKeysym(dbus.UInt32(s), False)

    def command(self, line):
        words = line.split(" ", 1)
        verb, rest = words[0], words[1] if len(words) > 1 else ""
        if verb == "move":
            x, y = rest.split()
            self.move(x, y)
        elif verb in ("down", "up"):
            self.button(verb == "down")
        elif verb == "key":
            self.keys(rest.split("+"))
        elif verb == "type":
            for ch in rest:
                self.keys([ch])
                time.sleep(0.02)
        elif verb == "shot":
            args = rest.split()
            stream = self.with_cursor if args[1:] == ["cursor"] else self.plain
            return stream.save(args[0])
        elif verb == "quit":
            self.session.Stop()
            GLib.MainLoop.quit(LOOP)
        else:
            raise ValueError("unknown command %r" % verb)
        return ""


def main():
    global LOOP
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    Gst.init(None)
    LOOP = GLib.MainLoop()
    driver = Driver()
    started = time.monotonic()

    def wait_ready():
        if driver.ready():
            width, height = driver.plain.frame[:2]
            print("ready %dx%d" % (width, height), flush=True)
            GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
            return False
        if time.monotonic() - started > 20:
            print("error no frames from the screen cast within 20 s", flush=True)
            LOOP.quit()
            return False
        return True

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            LOOP.quit()
            return False
        try:
            result = driver.command(line.rstrip("\n"))
            print(("ok " + result).rstrip(), flush=True)
        except Exception as error:  # any failure is the test's to report
            print("error %s" % str(error).replace("\n", " "), flush=True)
        return True

    GLib.timeout_add(50, wait_ready)
    LOOP.run()


if __name__ == "__main__":
    main()
