"""What the end-to-end session helpers share (kwin_session.py, mutter_session.py): the command
loop on two named pipes (util.sh's helper_start and helper_ask) and a Wayland client that
speaks the wire protocol directly, so that it needs no protocol files and no build."""
import os
import socket
import struct
import sys
import time


def log(what):
    """Progress on stderr (the session keeps it), for when a step hangs."""
    print("%.3f %s" % (time.monotonic(), what), file=sys.stderr, flush=True)


def open_pipes(commands_path, replies_path):
    """The command pipe as a text file and the reply pipe's descriptor, both opened read-write:
    no end of file between one writer or reader and the next."""
    return os.fdopen(os.open(commands_path, os.O_RDWR), "r"), os.open(replies_path, os.O_RDWR)


def answer(handle, line):
    """The reply to one command line: handle(verb, rest) gives the result (None for none)."""
    words = line.rstrip("\n").split(" ", 1)
    try:
        result = handle(words[0], words[1] if len(words) > 1 else "")
        reply = "ok" if result is None else "ok " + str(result)
    except Exception as error:  # any failure is the check's to report
        reply = "error %s" % str(error).replace("\n", " ")
    return (reply + "\n").encode()


def serve(commands_path, replies_path, handle):
    """Says "ready", then answers each line of the COMMANDS pipe on the REPLIES pipe."""
    commands, replies = open_pipes(commands_path, replies_path)
    os.write(replies, b"ready\n")
    for line in commands:
        os.write(replies, answer(handle, line))


def fixed(value):
    """A wl_fixed_t."""
    return int(round(float(value) * 256))


class Wayland:
    """A client connection: binds globals by name and sends requests, each followed by a round
    trip so that the compositor has taken it when the call returns."""

    def __init__(self):
        runtime = os.environ.get("XDG_RUNTIME_DIR", "")
        display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(display if display.startswith("/") else os.path.join(runtime, display))
        self.buffer = b""
        self.next_id = 1  # wl_display; ids follow one another from 2
        self.globals = {}  # interface -> (name, version)
        registry = self.new_id()
        self.send(1, 1, struct.pack("=I", registry))  # wl_display.get_registry
        done = self.new_id()
        self.send(1, 0, struct.pack("=I", done))  # wl_display.sync
        for obj, opcode, payload in self.events(until=done):
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", payload)
                interface = payload[8:8 + length - 1].decode()
                version = struct.unpack_from("=I", payload, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)
        self.registry = registry

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("=II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def events(self, until):
        """Yields (object, opcode, payload) until the sync callback UNTIL is done."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("=II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                if obj == 1 and word & 0xFFFF == 0:
                    raise RuntimeError("wayland error: %r" % payload)
                if obj == until:
                    return
                yield obj, word & 0xFFFF, payload
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("the compositor went away")
            self.buffer += chunk

    def bind(self, interface, version):
        if interface not in self.globals:
            raise RuntimeError("the compositor offers no %s" % interface)
        name, offered = self.globals[interface]
        obj = self.new_id()
        self.send(self.registry, 0, struct.pack("=I", name) + string(interface)
                  + struct.pack("=II", min(version, offered), obj))
        self.round_trip()
        return obj

    def round_trip(self):
        done = self.new_id()
        self.send(1, 0, struct.pack("=I", done))
        for _ in self.events(until=done):
            pass


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


# Linux input event codes (US layout) of the keys the checks name, and of the characters they
# type: (code, with shift).
KEY_CODES = {"Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42,
             "alt": 56, "space": 57, "F4": 62, "super": 125, "Delete": 111, "Home": 102,
             "End": 107, "Left": 105, "Right": 106, "Up": 103, "Down": 108}
_ROWS = [("1234567890-=", 2), ("qwertyuiop[]", 16), ("asdfghjkl;'`", 30), ("\\zxcvbnm,./", 43)]
_SHIFTED = dict(zip("1234567890-=[];'`\\,./", "!@#$%^&*()_+{}:\"~|<>?"))
CHAR_CODES = {" ": (57, False)}
for _keys, _first in _ROWS:
    for _i, _ch in enumerate(_keys):
        CHAR_CODES[_ch] = (_first + _i, False)
for _plain, _shifted in _SHIFTED.items():
    CHAR_CODES[_shifted] = (CHAR_CODES[_plain][0], True)
for _ch in "abcdefghijklmnopqrstuvwxyz":
    CHAR_CODES[_ch.upper()] = (CHAR_CODES[_ch][0], True)


def key_code(name):
    if name in KEY_CODES:
        return KEY_CODES[name]
    if name in CHAR_CODES and not CHAR_CODES[name][1]:
        return CHAR_CODES[name][0]
    raise ValueError("unknown key %r" % name)
