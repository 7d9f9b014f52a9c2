#!/usr/bin/python3
"""A pointer for a headless wlroots compositor (sway), for the end-to-end tests.

A headless wlroots compositor has no input devices, so its seat offers no pointer. This helper
makes a virtual one (zwlr_virtual_pointer_manager_v1) and moves and presses it as told, one
command a line (helper_lib.serve), each answered once the compositor has taken it:

  move X Y     the pointer to X,Y of the 1024 x 768 output (absolute motion)
  down | up    the left button

Real device events, unlike a compositor's own warps, drive its interactive moves.

    wl_pointer_device.py COMMANDS REPLIES
"""
import struct
import sys
import time

from helper_lib import Wayland, serve

MANAGER = "zwlr_virtual_pointer_manager_v1"
BTN_LEFT = 0x110
WIDTH, HEIGHT = 1024, 768


def main():
    wayland = Wayland()
    manager = wayland.bind(MANAGER, 1)
    pointer = wayland.new_id()
    wayland.send(manager, 0, struct.pack("=II", 0, pointer))  # create_virtual_pointer(no seat)
    wayland.round_trip()

    def handle(verb, rest):
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        if verb == "move":
            x, y = map(int, rest.split())
            wayland.send(pointer, 1, struct.pack("=5I", now, x, y, WIDTH, HEIGHT))  # motion_absolute
        elif verb in ("down", "up"):
            wayland.send(pointer, 2, struct.pack("=3I", now, BTN_LEFT, int(verb == "down")))
        else:
            raise ValueError("unknown command %r" % verb)
        wayland.send(pointer, 4)  # frame
        wayland.round_trip()

    serve(sys.argv[1], sys.argv[2], handle)


if __name__ == "__main__":
    main()
