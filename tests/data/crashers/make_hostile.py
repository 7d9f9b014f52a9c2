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
SVG_OPEN = b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '


def svg_use_bomb(levels=10, fanout=10):
    """Each group draws the one before it ten times: 10^10 rectangles from a kilobyte."""
    body = b'<g id="g0"><rect width="1" height="1"/></g>'
    for i in range(1, levels + 1):
        body += (f'<g id="g{i}">'.encode() +
                 b"".join(f'<use xlink:href="#g{i - 1}"/>'.encode() for _ in range(fanout)) +
                 b"</g>")
    return SVG_OPEN + b'width="64" height="64"><defs>' + body + b'</defs><use xlink:href="#g' + \
        str(levels).encode() + b'"/></svg>'


def svg_laughs(levels=10):
    """The billion laughs: entities of ten entities each, 10^10 characters when expanded."""
    entities = b'<!ENTITY l0 "lol">'
    for i in range(1, levels):
        entities += f'<!ENTITY l{i} "'.encode() + f"&l{i - 1};".encode() * 10 + b'">'
    return (b'<?xml version="1.0"?><!DOCTYPE svg [' + entities + b"]>" + SVG_OPEN +
            b'width="64" height="64"><text>&l' + str(levels - 1).encode() + b";</text></svg>")


def svg_gzip_bomb(inflated=80 << 20):
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    out = z.compress(SVG_OPEN + b'width="64" height="64">')
    chunk = b" " * (1 << 20)
    for _ in range(inflated >> 20):
        out += z.compress(chunk)
    return out + z.compress(b"</svg>") + z.flush()


def opj(args, size="64x64", source="ppm"):
    """opj_compress (libopenjp2-tools) over an ImageMagick plasma."""
    with tempfile.TemporaryDirectory() as work:
        src, out = os.path.join(work, "in." + source), os.path.join(work, "out" + args[0])
        subprocess.run(["convert", "-size", size, "-seed", "3", "plasma:", src], check=True)
        subprocess.run(["opj_compress", "-i", src, "-o", out] + args[1:], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return bytearray(open(out, "rb").read())


def j2k_claiming(width, height):
    """A 64 x 64 codestream whose SIZ marker claims another size (Xsiz, Ysiz after Lsiz, Rsiz)."""
    data = opj([".j2k", "-r", "20"])
    assert data[2:4] == b"\xff\x51"
    data[8:16] = struct.pack(">II", width, height)
    return bytes(data)


def j2k_components(count):
    """A grey codestream whose SIZ lists `count` components, all like its one."""
    data = opj([".j2k"], source="pgm")
    lsiz = struct.unpack(">H", data[4:6])[0]
    siz = data[4:4 + lsiz]
    component = siz[-3:]
    new = siz[2:36] + struct.pack(">H", count) + component * count
    return bytes(data[:4] + struct.pack(">H", len(new) + 2) + new + data[4 + lsiz:])


JP2_PHOTO = opj([".jp2", "-r", "10"], size="512x512")
FILES.update({
    "svg_use_bomb.svg": svg_use_bomb(),
    "svg_billion_laughs.svg": svg_laughs(),
    "svg_nested_1000_deep.svg": SVG_OPEN + b'width="8" height="8">' + b"<g>" * 1000 +
                                  b"</g>" * 1000 + b"</svg>",
    "svg_gzip_inflating_to_80m.svgz": svg_gzip_bomb(),
    "svg_1e9_square.svg": SVG_OPEN + b'width="1e9" height="1e9"/>',
    "svg_references_file_and_url.svg": SVG_OPEN + b'width="64" height="64">'
        b'<image width="64" height="64" xlink:href="file:///etc/passwd"/>'
        b'<image width="64" height="64" xlink:href="http://127.0.0.1:9/x.png"/>'
        b'<rect width="32" height="32" fill="red"/></svg>',
    "svg_cut_in_a_tag.svg": SVG_OPEN + b'width="64" height="64"><rect width="3',
    "j2k_65535x65535_header.j2k": j2k_claiming(65535, 65535),
    "j2k_20000x20000_on_64x64_data.j2k": j2k_claiming(20000, 20000),
    "j2k_17_components.j2k": j2k_components(17),
    "j2k_14400_one_pixel_tiles.j2k": bytes(opj([".j2k", "-t", "1,1", "-n", "1"], size="120x120")),
    "jp2_cut_at_half.jp2": bytes(JP2_PHOTO[:len(JP2_PHOTO) // 2]),
    "jp2_last_bytes_missing.jp2": bytes(JP2_PHOTO[:-16]),
})
JXL_PHOTO = jxl_photo()
FILES.update({
    "jxl_16383x16383_header.jxl": jxl_header(16383, 16383),
    "jxl_cut_at_half.jxl": JXL_PHOTO[:len(JXL_PHOTO) // 2],
    "jxl_last_bytes_missing.jxl": JXL_PHOTO[:-16],
})

for name, data in FILES.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
