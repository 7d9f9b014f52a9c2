#!/usr/bin/env python3
"""Writes the hostile inputs of this folder that were made on purpose rather than found:
decompression bombs, absurd headers, files cut short. Each is small; README.md says what each
one is for. Run from anywhere: tests/data/crashers/make_hostile.py
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, colour, rows=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    if rows is not None:
        out += png_chunk(b"IDAT", rows)
    return out + png_chunk(b"IEND", b"")


def zero_rows(width_bytes, height):
    z = zlib.compressobj(9)
    row = bytes(width_bytes + 1)
    data = b"".join(z.compress(row) for _ in range(height))
    return data + z.flush()


def small(fmt_args, name):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, name)
        subprocess.run(["convert", "-size", "16x16", "gradient:red-blue"] + fmt_args + [path],
                       check=True)
        return bytearray(open(path, "rb").read())


def jpeg_with_size(width, height):
    data = small(["-quality", "50"], "x.jpg")
    sof = data.find(b"\xff\xc0")
    data[sof + 5:sof + 9] = struct.pack(">HH", height, width)
    return bytes(data)


def gif(screen_w, screen_h, frame_w, frame_h, lzw=b"\x02\x02\x4c\x01\x00"):
    head = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0)
    palette = b"\x00\x00\x00\xff\xff\xff"
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0)
    return head + palette + image + lzw + b"\x3b"


def tiff(width, height, strip_bytes, data=b"\x00" * 16):
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
               (262, 3, 1, 1), (273, 4, 1, 8 + 2 + 12 * 9 + 4), (277, 3, 1, 1),
               (278, 4, 1, height), (279, 4, 1, strip_bytes)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHII", tag, kind, count, value) if kind == 4 else \
            struct.pack("<HHIHH", tag, kind, count, value, 0)
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + data


def bmp(width, height, bits=24, compression=0, pixels=b"\0" * 16):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels),
                       2835, 2835, 0, 0)
    palette = b"\0\0\0\0\xff\xff\xff\0" * (128 if bits == 8 else 0)
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + pixels


def ico(entries, count=None):
    """An icon of (listed width, listed height, data, offset or None) entries."""
    count = len(entries) if count is None else count
    head = struct.pack("<HHH", 0, 1, count)
    offset = len(head) + 16 * len(entries)
    directory = b""
    for width, height, data, at in entries:
        directory += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(data),
                                 offset if at is None else at)
        offset += len(data)
    return head + directory + b"".join(e[2] for e in entries)


def dib(width, height, bits=24):
    """An icon's DIB: the info header, no palette, the height counting the mask's rows."""
    return struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, 0, 0) + \
        b"\0" * 64


def webp(fmt_args, size="16x16"):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "x.webp")
        subprocess.run(["convert", "-size", size, "-seed", "5", "plasma:"] + fmt_args + [path],
                       check=True)
        return bytearray(open(path, "rb").read())


def webp_claiming(width, height, lossless):
    """A simple WebP whose bitstream header claims the size, over a few bytes of data."""
    data = webp(["-define", "webp:lossless=true"] if lossless else ["-quality", "50"])[:48]
    assert data[12:16] == (b"VP8L" if lossless else b"VP8 ")
    if lossless:  # 14 bits each of width - 1 and height - 1 after the signature byte
        bits = (width - 1) | (height - 1) << 14 | (data[24] & 0xF0) << 24
        data[21:25] = struct.pack("<I", bits)
    else:  # after the frame tag and start code
        data[26:30] = struct.pack("<HH", width, height)
    return bytes(data)


def webp_canvas(width, height):
    """A VP8X WebP (an XMP chunk makes one) whose canvas is width x height."""
    data = webp(["-quality", "50"])
    body = b"VP8X" + struct.pack("<I", 10) + bytes([0x04, 0, 0, 0]) + \
        struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
    xmp = b"XMP " + struct.pack("<I", 4) + b"<x/>"
    rest = bytes(data[12:]) + xmp
    return b"RIFF" + struct.pack("<I", 4 + len(body) + len(rest)) + b"WEBP" + body + rest


def cut(data, keep):
    return bytes(data[:keep])


PHOTO_WEBP = webp(["-quality", "80"], "256x256")
def jxl_header(width, height):
    """A bare JPEG XL codestream: its size header (18-bit sides), default metadata, then 200
    zero bytes, enough for libjxl to report the header and nothing more."""
    bits = [0] + [0, 1] + [(height - 1) >> i & 1 for i in range(18)] + [0, 0, 0]
    bits += [0, 1] + [(width - 1) >> i & 1 for i in range(18)] + [1]
    bits += [0] * (-len(bits) % 8)
    body = bytes(sum(b << i for i, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    return b"\xff\x0a" + body + bytes(200)


def jxl_photo():
    """A 512 x 512 lossy JPEG XL of noisy plasma (cjxl, from libjxl-tools): many groups."""
    with tempfile.TemporaryDirectory() as work:
        png_path, jxl_path = os.path.join(work, "x.png"), os.path.join(work, "x.jxl")
        subprocess.run(["convert", "-seed", "3", "-size", "512x512", "plasma:", "+noise",
                        "Gaussian", png_path], check=True)
        subprocess.run(["cjxl", png_path, jxl_path, "-d", "1", "--quiet"], check=True)
        return open(jxl_path, "rb").read()


FILES = {
    "png_bomb_20000x20000_grey1.png": png(20000, 20000, 1, 0, zero_rows(2500, 20000)),
    "png_side_beyond_limit.png": png(0x7FFFFFFF, 1, 8, 2, zero_rows(3, 1)),
    "png_header_only.png": png(640, 480, 8, 2),
    "png_cut_after_signature.png": b"\x89PNG\r\n\x1a\n",
    "jpeg_65500x65500_header.jpg": jpeg_with_size(65500, 65500),
    "jpeg_20000x20000_cut.jpg": jpeg_with_size(20000, 20000),
    "gif_screen_65535x65535.gif": gif(65535, 65535, 1, 1),
    "gif_frame_20000x20000_on_1x1_screen.gif": gif(1, 1, 20000, 20000),
    "tiff_strip_of_4g.tif": tiff(65536, 65536, 0xFFFFFFFF),
    "tiff_20000x20000_strip_missing.tif": tiff(20000, 20000, 20000 * 20000),
    "bmp_height_int_min.bmp": bmp(16, -0x80000000),
    "bmp_width_2g.bmp": bmp(0x7FFFFFFF, 1),
    "bmp_rle8_runs_past_the_end.bmp": bmp(16, 16, 8, 1, b"\xff\x01" * 64 + b"\x00\x01"),
    "empty.jpg": b"",
    "ico_65535_entries.ico": ico([(16, 16, dib(16, 16), None)], count=65535),
    "ico_offset_past_end.ico": ico([(16, 16, dib(16, 16), 0xFFFFFFF0)]),
    "ico_dib_contradicting_directory.ico": ico([(16, 16, dib(0x7FFFFFFF, 0x3FFFFFFF), None)]),
    "ico_png_lying_about_size.ico":
        ico([(16, 16, png(20000, 20000, 1, 0, zero_rows(2500, 20000)), None)]),
    "ico_png_cut_by_its_entry.ico": ico([(16, 16, png(16, 16, 8, 2, zero_rows(48, 16))[:33],
                                          None)]),
    "webp_16383x16383_header.webp": webp_claiming(16383, 16383, False),
    "webp_lossless_16383x16383_header.webp": webp_claiming(16383, 16383, True),
    "webp_canvas_16777216_square.webp": webp_canvas(1 << 24, 1 << 24),
    "webp_cut_at_half.webp": cut(PHOTO_WEBP, len(PHOTO_WEBP) // 2),
    "webp_last_bytes_missing.webp": cut(PHOTO_WEBP, len(PHOTO_WEBP) - 16),
    "ico_png_4096_listed_as_256.ico": ico([(0, 0, png(4096, 4096, 1, 0, zero_rows(512, 4096)),
                                            None)]),
}
JXL_PHOTO = jxl_photo()
FILES.update({
    "jxl_16383x16383_header.jxl": jxl_header(16383, 16383),
    "jxl_cut_at_half.jxl": JXL_PHOTO[:len(JXL_PHOTO) // 2],
    "jxl_last_bytes_missing.jxl": JXL_PHOTO[:-16],
})

for name, data in FILES.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
