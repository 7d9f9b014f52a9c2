#!/usr/bin/env python3
"""A pointer for a headless wlroots compositor, driven by lines on a pipe.

A headless wlroots compositor has no input devices, so its seat offers no pointer. This client
makes a virtual one (zwlr_virtual_pointer_manager_v1) and moves and presses it as told, one
command a line on the named pipe COMMANDS:
    move X Y     the pointer to X,Y of the 1024 x 768 output (absolute motion)
    press        the left button down
    release      the left button up
and answers each, once the compositor has taken it, with "ok" on the named pipe REPLIES. Real
device events, unlike a compositor's own warps, drive its interactive moves. It speaks the wire
protocol directly, so it needs no protocol files and no build. Prints "ready" once the device
exists; runs until killed or the compositor goes away.

    wl_pointer_device.py COMMANDS REPLIES
"""
import os
import select
import socket
import struct
import sys
import time

MANAGER = "zwlr_virtual_pointer_manager_v1"
POINTER = 5  # the virtual pointer's object id
BTN_LEFT = 0x110
WIDTH, HEIGHT = 1024, 768


def message(obj, opcode, payload=b""):
    return struct.pack("=II", obj, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def events(sock):
    """Yields (object, opcode, payload) for each event the compositor sends."""
    buffer = b""
    while True:
        while len(buffer) >= 8:
            obj, word = struct.unpack_from("=II", buffer)
            size = word >> 16
            if len(buffer) < size:
                break
            yield obj, word & 0xFFFF, buffer[8:size]
            buffer = buffer[size:]
        chunk = sock.recv(4096)
        if not chunk:
            return
        buffer += chunk


def main():
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(display if display.startswith("/") else os.path.join(runtime, display))
    # 1 wl_display, 2 wl_registry, 3 the sync callback after the globals.
    sock.sendall(message(1, 1, struct.pack("=I", 2)) + message(1, 0, struct.pack("=I", 3)))
    manager_name = None
    stream = events(sock)
    for obj, opcode, payload in stream:
        if obj == 1 and opcode == 0:
            sys.exit("wayland error: %r" % payload)
        if obj == 2 and opcode == 0:
            name, length = struct.unpack_from("=II", payload)
            if payload[8 : 8 + length - 1].decode() == MANAGER:
                manager_name = name
        if obj == 3:
            break
    if manager_name is None:
        sys.exit("the compositor offers no %s" % MANAGER)
    # wl_registry.bind(name, interface, version, id 4); create_virtual_pointer(no seat, id 5);
    # then a sync to know it was taken.
    bind = struct.pack("=I", manager_name) + string(MANAGER) + struct.pack("=II", 1, 4)
    sock.sendall(
        message(2, 0, bind)
        + message(4, 0, struct.pack("=II", 0, POINTER))
        + message(1, 0, struct.pack("=I", 6))
    )
    # Object ids from 6 on are the sync callbacks, one per command.
    next_id = 6
    synced = wait_for(stream, next_id)
    if not synced:
        sys.exit("the compositor went away")
    print("ready", flush=True)
    commands = os.open(sys.argv[1], os.O_RDWR)  # read-write: no end of file between writers
    replies = os.open(sys.argv[2], os.O_RDWR)
    pending = b""
    while synced:
        select.select([commands], [], [])
        pending += os.read(commands, 4096)
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            words = line.decode().split()
            now = int(time.monotonic() * 1000) & 0xFFFFFFFF
            if words[:1] == ["move"] and len(words) == 3:
                x, y = int(words[1]), int(words[2])
                request = message(POINTER, 1, struct.pack("=5I", now, x, y, WIDTH, HEIGHT))
            elif words in (["press"], ["release"]):
                state = 1 if words[0] == "press" else 0
                request = message(POINTER, 2, struct.pack("=3I", now, BTN_LEFT, state))
            else:
                os.write(replies, b"unknown command\n")
                continue
            next_id += 1
            sock.sendall(request + message(POINTER, 4) + message(1, 0, struct.pack("=I", next_id)))
            synced = wait_for(stream, next_id)
            os.write(replies, b"ok\n")


def wait_for(stream, callback):
    """Reads events until the sync callback CALLBACK is done; false if the compositor went."""
    for obj, opcode, payload in stream:
        if obj == 1 and opcode == 0:
            sys.exit("wayland error: %r" % payload)
        if obj == callback:
            return True
    return False


if __name__ == "__main__":
    main()
