#!/usr/bin/python3
"""Input, screenshots and window facts on a headless KWin, for the end-to-end tests.

Input goes through KWin's fake-input protocol (org_kde_kwin_fake_input, offered to every client
under KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), screenshots through its ScreenShot2 D-Bus interface
(which answers only a program whose desktop file grants it; drivers/kwin.sh writes one for
/usr/bin/python3), window facts and requests through KWin scripts loaded over D-Bus, whose
print() lines KWin writes to its log. Commands, one a line (helper_lib.serve):

  move X Y                 the pointer to X,Y of the screen
  down | up                the left button
  key NAME[+NAME...]       press the keys in order, release them in reverse (xdotool's names)
  type TEXT                each character of TEXT as a key, on a US layout
  shot FILE X Y W H [cursor]   that rectangle as a PPM image; with "cursor" the pointer drawn in
  windows                  one line per window, joined by ";": "ID PID ACTIVE(0/1) FX FY FW FH
                           BX BY BW BH TITLE", the frame and the client's buffer
  activate ID | close ID | place ID X Y   the window given the focus, closed as by its close
                           button, its frame moved to X,Y

    kwin_session.py KWIN_LOG COMMANDS REPLIES
"""
import os
import struct
import sys
import time

import dbus

from helper_lib import CHAR_CODES, Wayland, fixed, key_code, log, serve, string

FAKE_INPUT = "org_kde_kwin_fake_input"
BTN_LEFT = 0x110
KWIN = "org.kde.KWin"


class Session:
    def __init__(self, kwin_log, work):
        self.kwin_log = kwin_log
        self.work = work
        self.scripts = 0
        self.wayland = Wayland()
        self.input = self.wayland.bind(FAKE_INPUT, 4)
        self.request(0, string("velmora end-to-end tests") + string("input as a user's"))
        self.bus = dbus.SessionBus()
        self.screenshots = dbus.Interface(
            self.bus.get_object(KWIN, "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
        self.scripting = dbus.Interface(self.bus.get_object(KWIN, "/Scripting"),
                                        "org.kde.kwin.Scripting")
        log("fake input bound, KWin on the bus")

    def request(self, opcode, payload=b""):
        self.wayland.send(self.input, opcode, payload)
        self.wayland.round_trip()

    def move(self, x, y):
        self.request(9, struct.pack("=ii", fixed(x), fixed(y)))  # pointer_motion_absolute

    def button(self, pressed):
        self.request(2, struct.pack("=II", BTN_LEFT, 1 if pressed else 0))

    def keys(self, codes):
        for code in codes:
            self.request(10, struct.pack("=II", code, 1))  # keyboard_key
        for code in reversed(codes):
            self.request(10, struct.pack("=II", code, 0))

    def type_text(self, text):
        for ch in text:
            if ch not in CHAR_CODES:
                raise ValueError("cannot type %r" % ch)
            code, shifted = CHAR_CODES[ch]
            self.keys([key_code("shift"), code] if shifted else [code])
            time.sleep(0.02)

    def shot(self, path, x, y, width, height, cursor):
        read_end, write_end = os.pipe()
        options = {"include-cursor": dbus.Boolean(cursor), "native-resolution": dbus.Boolean(True)}
        try:
            meta = self.screenshots.CaptureArea(dbus.Int32(x), dbus.Int32(y), dbus.UInt32(width),
                                                dbus.UInt32(height), options,
                                                dbus.types.UnixFd(write_end))
        finally:
            os.close(write_end)
        data = b""
        with os.fdopen(read_end, "rb") as pipe:
            while True:
                chunk = pipe.read(1 << 20)
                if not chunk:
                    break
                data += chunk
        w, h, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
        # QImage's 32-bit formats: B, G, R, A (or X) in memory on a little-endian machine.
        rgb = bytearray(w * h * 3)
        for row in range(h):
            line = data[row * stride:row * stride + w * 4]
            out = rgb[row * w * 3:(row + 1) * w * 3]
            out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
            rgb[row * w * 3:(row + 1) * w * 3] = out
        with open(path, "wb") as image:
            image.write(b"P6\n%d %d\n255\n" % (w, h))
            image.write(rgb)
        return "%dx%d" % (w, h)

    def script(self, body):
        """Runs BODY as a KWin script; returns the lines it print()s, in order."""
        self.scripts += 1
        token = "velmora-%d-%d" % (os.getpid(), self.scripts)
        path = os.path.join(self.work, "%s.js" % token)
        with open(path, "w") as source:
            source.write("function out(text) { print('%s ' + text); }\n%s\nout('end');\n"
                         % (token, body))
        with open(self.kwin_log, "rb") as kwin_log:
            kwin_log.seek(0, os.SEEK_END)
            number = int(self.scripting.loadScript(path, token, signature="ss"))
            script = self.bus.get_object(KWIN, "/%d" % number)
            script.run(dbus_interface="org.kde.kwin.Script")
            lines, pending, deadline = [], b"", time.monotonic() + 5
            marker = ("js: %s " % token).encode()
            while time.monotonic() < deadline:
                pending += kwin_log.read()
                *complete, pending = pending.split(b"\n")
                for line in complete:
                    if line.startswith(marker):
                        text = line[len(marker):].decode(errors="replace")
                        if text == "end":
                            script.stop(dbus_interface="org.kde.kwin.Script")
                            os.remove(path)
                            return lines
                        lines.append(text)
                time.sleep(0.01)
        raise RuntimeError("the KWin script %s printed no end" % token)

    def windows(self):
        return ";".join(self.script("""
            for (const c of workspace.clientList()) {
              const f = c.frameGeometry, b = c.bufferGeometry;
              out([c.internalId, c.pid, c.active ? 1 : 0, f.x, f.y, f.width, f.height,
                   b.x, b.y, b.width, b.height, c.caption].join(" "));
            }"""))

    def on_window(self, window_id, statement):
        """Runs STATEMENT with `c` the window of that id; fails when there is none."""
        found = self.script("""
            for (const c of workspace.clientList()) {
              if (c.internalId.toString() == "%s") { %s; out("done"); }
            }""" % (window_id, statement))
        if found != ["done"]:
            raise RuntimeError("no window %s" % window_id)

    def command(self, verb, rest):
        args = rest.split()
        if verb == "move":
            self.move(*args)
        elif verb in ("down", "up"):
            self.button(verb == "down")
        elif verb == "key":
            self.keys([key_code(name) for name in rest.split("+")])
        elif verb == "type":
            self.type_text(rest)
        elif verb == "shot":
            return self.shot(args[0], *map(int, args[1:5]), cursor=args[5:] == ["cursor"])
        elif verb == "windows":
            return self.windows()
        elif verb == "activate":
            self.on_window(args[0], "workspace.activeClient = c")
        elif verb == "close":
            self.on_window(args[0], "c.closeWindow()")
        elif verb == "place":
            self.on_window(args[0], "c.frameGeometry = {x: %d, y: %d, width: c.frameGeometry.width,"
                           " height: c.frameGeometry.height}" % (int(args[1]), int(args[2])))
        else:
            raise ValueError("unknown command %r" % verb)
        return None


def main():
    kwin_log, commands, replies = sys.argv[1:4]
    session = Session(kwin_log, os.path.dirname(os.path.abspath(commands)))
    serve(commands, replies, session.command)


if __name__ == "__main__":
    main()
