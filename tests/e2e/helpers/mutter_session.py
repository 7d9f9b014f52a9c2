#!/usr/bin/python3
"""Input, screenshots and where our windows are, on a headless mutter, for the end-to-end tests.

mutter binds a remote-desktop session to the D-Bus connection that made it, so one process
owns it for the whole session: this one. It opens a remote-desktop session with a screen cast
of the monitor (absolute pointer positions are given in a stream's coordinates) and reads the
stream's frames through GStreamer's PipeWire source. mutter tells no client where a window is,
so windows are found in the frames by what they show. Commands, one a line (helper_lib):

  move X Y                 the pointer to X,Y of the screen
  down | up                the left button
  key NAME[+NAME...]       press the keys in order, release them in reverse (X keysym names)
  type TEXT                each character of TEXT as a key
  shot FILE X Y W H [cursor]   that rectangle once no new frame has come for 0.2 s, a PPM
                           image; with "cursor", the pointer drawn in
  skin SKIN_PPM            "X Y" of a window showing that picture (its rows 10 to 189 whole)
  colour R G B             "X Y W H" of the pixels of exactly that colour
  other SKIN_PPM [MX MY [X Y W H R G B]]   "X Y W H" of what differs from the bare desktop
                           with the skin at MX,MY (inside its rounded region; MX -1: none) and
                           a rectangle of colour R,G,B: a window whose look is not known in
                           advance

Started with the bus, the Wayland display and PipeWire in the environment, and the two pipes
as its arguments; says "ready" once the streams deliver frames.

    mutter_session.py COMMANDS REPLIES
"""
import os
import sys
import threading
import time

import dbus
import dbus.mainloop.glib
import gi
import numpy

from helper_lib import answer, log, open_pipes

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
    "space": 0x20,
    "BackSpace": 0xFF08,
    "F4": 0xFFC1,
}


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
        self.last_frame_at = time.monotonic()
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
                self.last_frame_at = time.monotonic()
            if self.frames == 1:
                log("stream %s: first frame" % self.path)
        return Gst.FlowReturn.OK

    def settle(self, touched, quiet=0.2, longest=1.5):
        """Waits until no frame has come for QUIET seconds since the last frame or TOUCHED, the
        last input, whichever is later (an animated cursor never stops: at most LONGEST)."""
        deadline = time.monotonic() + longest
        while time.monotonic() < deadline:
            if time.monotonic() - max(self.last_frame_at, touched) >= quiet:
                return
            time.sleep(0.02)

    def pixels(self, touched=0.0):
        """The screen once it has settled: an array of rows of R, G, B."""
        self.settle(touched)
        with self.lock:
            frame = self.frame
        if frame is None:
            raise RuntimeError("no frame yet")
        width, height, stride, data = frame
        rows = numpy.frombuffer(data, numpy.uint8).reshape(height, stride)
        return rows[:, :width * 3].reshape(height, width, 3)


def read_ppm(path):
    with open(path, "rb") as image:
        header = []
        while len(header) < 4:
            line = image.readline()
            if not line.startswith(b"#"):
                header += line.split()
        width, height = int(header[1]), int(header[2])
        return numpy.frombuffer(image.read(), numpy.uint8).reshape(height, width, 3)


def write_ppm(path, pixels):
    with open(path, "wb") as image:
        image.write(b"P6\n%d %d\n255\n" % (pixels.shape[1], pixels.shape[0]))
        image.write(numpy.ascontiguousarray(pixels).tobytes())


def find_run(screen, run):
    """(x, y) of the first place where the row of pixels RUN shows whole on SCREEN, or None."""
    width, n = screen.shape[1], len(run)
    if width < n:
        return None
    found = numpy.ones(screen[:, :width - n + 1, 0].shape, bool)
    for k in (0, n - 1, n // 2, n // 4, 3 * n // 4):
        found &= numpy.all(screen[:, k:width - n + 1 + k] == run[k], axis=2)
    for y, x in zip(*numpy.nonzero(found)):
        if numpy.array_equal(screen[y, x:x + n], run):
            return int(x), int(y)
    return None


def region_inside(size=200):
    """The rounded region: the square with corners rounded as CreateEllipticRgn rounds them
    (the pixels whose centres lie in the 20 x 20 corner circles)."""
    j, i = numpy.mgrid[0:size, 0:size] + 0.5
    cx = numpy.where(i < size / 2, 10, size - 10)
    cy = numpy.where(j < size / 2, 10, size - 10)
    return ((i >= 10) & (i < size - 10)) | ((j >= 10) & (j < size - 10)) | \
        ((i - cx) ** 2 + (j - cy) ** 2 <= 100)


def box_of(mask):
    ys, xs = numpy.nonzero(mask)
    if len(xs) == 0:
        raise RuntimeError("nothing there")
    return "%d %d %d %d" % (xs.min(), ys.min(), xs.max() - xs.min() + 1, ys.max() - ys.min() + 1)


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
        self.background = None
        self.touched = 0.0  # when the last input was sent
        # The virtual keyboard and pointer come into being with their first event, and clients
        # hear of them only then: one harmless event each now, so the tests' first ones count.
        self.keys(["shift"])
        self.session.NotifyPointerMotionRelative(1.0, 1.0)

    def ready(self):
        return self.plain.frame is not None and self.with_cursor.frame is not None

    def find_skin(self, skin):
        screen = self.plain.pixels(self.touched)
        for row in (20, 100, 180, 60, 140):
            for left in (10, 70, 130):
                at = find_run(screen, skin[row, left:left + 60])
                if at is not None:
                    return at[0] - left, at[1] - row
        raise RuntimeError("no window shows the skin")

    def other(self, skin, args):
        """What differs from the bare desktop with our known windows drawn in."""
        screen = self.plain.pixels(self.touched)
        expected = self.background.copy()
        if args and int(args[0]) >= 0:
            x, y = int(args[0]), int(args[1])
            inside = region_inside(skin.shape[0])
            part = expected[y:y + skin.shape[0], x:x + skin.shape[1]]
            fit = inside[:part.shape[0], :part.shape[1]]
            part[fit] = skin[:part.shape[0], :part.shape[1]][fit]
        if len(args) >= 9:
            x, y, w, h = map(int, args[2:6])
            expected[y:y + h, x:x + w] = [int(v) for v in args[6:9]]
        # A desktop drawn again may come out a level or two off (mutter dithers its
        # background), which is no change.
        changed = numpy.abs(screen.astype(int) - expected).max(axis=2) > 5
        return box_of(changed)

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

    def command(self, verb, rest):
        args = rest.split()
        if verb in ("move", "down", "up", "key", "type"):
            self.touched = time.monotonic()
        if verb == "move":
            self.move(*args)
        elif verb in ("down", "up"):
            self.button(verb == "down")
        elif verb == "key":
            self.keys(rest.split("+"))
        elif verb == "type":
            for ch in rest:
                self.keys([ch])
                time.sleep(0.02)
        elif verb == "shot":
            stream = self.with_cursor if args[5:] == ["cursor"] else self.plain
            x, y, w, h = map(int, args[1:5])
            write_ppm(args[0], stream.pixels(self.touched)[y:y + h, x:x + w])
        elif verb == "skin":
            return "%d %d" % self.find_skin(read_ppm(args[0]))
        elif verb == "colour":
            return box_of(numpy.all(self.plain.pixels(self.touched) == [int(v) for v in args], axis=2))
        elif verb == "other":
            return self.other(read_ppm(args[0]), args[1:])
        else:
            raise ValueError("unknown command %r" % verb)
        return None


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    Gst.init(None)
    loop = GLib.MainLoop()
    driver = Driver()
    commands, replies = open_pipes(sys.argv[1], sys.argv[2])
    started = time.monotonic()

    def wait_ready():
        if driver.ready():
            driver.background = driver.plain.pixels(driver.touched).copy()
            os.write(replies, b"ready\n")
            GLib.io_add_watch(commands, GLib.IO_IN, on_input)
            return False
        if time.monotonic() - started > 20:
            os.write(replies, b"error no frames from the screen cast within 20 s\n")
            loop.quit()
            return False
        return True

    def on_input(source, condition):
        os.write(replies, answer(driver.command, commands.readline()))
        return True

    GLib.timeout_add(50, wait_ready)
    loop.run()


if __name__ == "__main__":
    main()
