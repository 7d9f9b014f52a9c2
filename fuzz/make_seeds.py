#!/usr/bin/env python3
"""Valid files of every variant the decoders read, as seed inputs for each fuzz target.

    fuzz/make_seeds.py OUT_DIR

Images come from ImageMagick (`convert`), EXIF blocks, the EXIF-carrying JPEG and PNG files,
the photo records (EXIF, XMP, IPTC; whole, and hostile) in JPEG, PNG and TIFF files and icons
of every entry kind are put together here. OUT_DIR/<target>/ gets each file behind the
control bytes the target reads first (fuzz_input.h, fuzz_pipeline.cpp, fuzz_draw.cpp).
scripts/fuzz.sh --seed merges them into fuzz/corpus/ with libFuzzer's -merge=1, which keeps
only inputs that add coverage.
"""
import gzip
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZE = "37x23"  # odd sides, so that every scale and turn has a remainder to get wrong
BIG = "320x200"  # enough for every JPEG DCT scale down to 1/8

PICTURE = ["-seed", "7", "plasma:"]
# Embedded ICC profiles (Debian's libgs-common): assigned, not converted to, since the
# pictures have none.
ICC = "/usr/share/color/icc/ghostscript/"
ALPHA = ["(", "-size", SIZE, "gradient:white-black", ")", "-alpha", "off",
         "-compose", "CopyOpacity", "-composite"]

# name: convert arguments after the picture; the output name's extension picks the coder.
IMAGES = {
    "png": {
        "grey1.png": ["-colorspace", "Gray", "-depth", "1", "PNG8:{}"],
        "grey8.png": ["-colorspace", "Gray", "-define", "png:color-type=0", "{}"],
        "grey16.png": ["-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=0", "{}"],
        "grey_alpha.png": ALPHA + ["-colorspace", "Gray", "-define", "png:color-type=4", "{}"],
        "palette.png": ["-colors", "30", "PNG8:{}"],
        "palette_trns.png": ALPHA + ["-colors", "30", "PNG8:{}"],
        "rgb8.png": ["PNG24:{}"],
        "rgba8.png": ALPHA + ["PNG32:{}"],
        "rgb16.png": ["-depth", "16", "PNG48:{}"],
        "rgba16.png": ALPHA + ["-depth", "16", "PNG64:{}"],
        "adam7.png": ["-interlace", "PNG", "PNG24:{}"],
        "adam7_alpha.png": ALPHA + ["-interlace", "PNG", "PNG32:{}"],
        "phys_dpi.png": ["-units", "PixelsPerInch", "-density", "300", "PNG24:{}"],
        "icc_rgb.png": ["-profile", ICC + "a98.icc", "PNG24:{}"],
    },
    "jpeg": {
        "yuv420.jpg": ["-sampling-factor", "2x2", "-quality", "80", "{}"],
        "yuv422.jpg": ["-sampling-factor", "2x1", "-quality", "80", "{}"],
        "yuv444.jpg": ["-sampling-factor", "1x1", "-quality", "80", "{}"],
        "grey.jpg": ["-colorspace", "Gray", "{}"],
        "progressive.jpg": ["-interlace", "JPEG", "{}"],
        "cmyk.jpg": ["-colorspace", "CMYK", "{}"],
        "restarts.jpg": ["-define", "jpeg:restart-interval=1", "{}"],
        "jfif_dpi.jpg": ["-units", "PixelsPerInch", "-density", "72", "{}"],
        "jfif_dpcm.jpg": ["-units", "PixelsPerCentimeter", "-density", "40", "{}"],
        "icc_rgb.jpg": ["-profile", ICC + "a98.icc", "{}"],
        "icc_grey.jpg": ["-colorspace", "Gray", "-profile", ICC + "sgray.icc", "{}"],
        "icc_cmyk.jpg": ["-colorspace", "CMYK", "-profile", ICC + "ps_cmyk.icc", "{}"],
    },
    "gif": {
        "plain.gif": ["-colors", "64", "{}"],
        "two_colours.gif": ["-monochrome", "{}"],
        "interlaced.gif": ["-interlace", "GIF", "{}"],
        "transparent.gif": ALPHA + ["-colors", "32", "{}"],
    },
    "tiff": {
        "none.tif": ["-compress", "None", "{}"],
        "lzw.tif": ["-compress", "LZW", "{}"],
        "lzw_predictor.tif": ["-compress", "LZW", "-define", "tiff:predictor=2", "{}"],
        "deflate.tif": ["-compress", "Zip", "{}"],
        "packbits.tif": ["-compress", "RLE", "{}"],
        "jpeg.tif": ["-compress", "JPEG", "{}"],
        "tiled.tif": ["-define", "tiff:tile-geometry=16x16", "-compress", "LZW", "{}"],
        "row_strips.tif": ["-define", "tiff:rows-per-strip=1", "{}"],
        "group4.tif": ["-monochrome", "-compress", "Group4", "{}"],
        "fax3.tif": ["-monochrome", "-compress", "Fax", "{}"],
        "grey16.tif": ["-colorspace", "Gray", "-depth", "16", "{}"],
        "palette.tif": ["-colors", "16", "-type", "Palette", "{}"],
        "rgba.tif": ALPHA + ["{}"],
        "cmyk.tif": ["-colorspace", "CMYK", "{}"],
        "big_endian.tif": ["-endian", "MSB", "{}"],
        "orient_righttop.tif": ["-orient", "RightTop", "{}"],
        "orient_bottomleft.tif": ["-orient", "BottomLeft", "{}"],
        "resolution_cm.tif": ["-units", "PixelsPerCentimeter", "-density", "50", "{}"],
        "icc_rgb.tif": ["-profile", ICC + "a98.icc", "{}"],
    },
    "webp": {
        "lossy.webp": ["-quality", "80", "{}"],
        "lossless.webp": ["-define", "webp:lossless=true", "{}"],
        "alpha_lossy.webp": ALPHA + ["-quality", "80", "{}"],
        "alpha_lossless.webp": ALPHA + ["-define", "webp:lossless=true", "{}"],
        "icc.webp": ["-profile", ICC + "a98.icc", "{}"],
    },
    "bmp": {
        "rgb24.bmp": ["BMP3:{}"],
        "core_os2.bmp": ["BMP2:{}"],
        "rgba32_v5.bmp": ALPHA + ["BMP:{}"],
        "palette8.bmp": ["-colors", "200", "-type", "Palette", "BMP3:{}"],
        "palette4.bmp": ["-colors", "16", "-type", "Palette", "BMP3:{}"],
        "mono1.bmp": ["-monochrome", "BMP3:{}"],
        "rle8.bmp": ["-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:{}"],
        "rgb565.bmp": ["-define", "bmp:subtype=RGB565", "BMP:{}"],
        "density.bmp": ["-units", "PixelsPerCentimeter", "-density", "40", "BMP3:{}"],
    },
    # HEIC (x265) and AVIF (aom) through ImageMagick's libheif coder.
    "heif": {
        "lossy.heic": ["-quality", "60", "{}"],
        "alpha.heic": ALPHA + ["{}"],
        "deep.heic": ["-depth", "10", "{}"],
        "icc.heic": ["-profile", ICC + "a98.icc", "{}"],
        "lossy.avif": ["-quality", "60", "{}"],
        "alpha.avif": ALPHA + ["{}"],
        "deep.avif": ["-depth", "10", "{}"],
        "icc.avif": ["-profile", ICC + "a98.icc", "{}"],
    },
}


def convert(size, args, out):
    subprocess.run(["convert", "-size", size] + PICTURE +
                   [a.format(out) for a in args], check=True)


def camera_colour_block(order, loop=False):
    """IFD0 -> EXIF IFD (ColorSpace 0xFFFF) -> interoperability IFD ("R03"); with `loop`, the
    EXIF IFD's pointer names IFD0 and the interoperability pointer the EXIF IFD."""
    e = "<" if order == b"II" else ">"
    ifd0 = order + struct.pack(e + "HI", 42, 8) + struct.pack(e + "HHHII", 1, 0x8769, 4, 1, 8 if loop else 26)
    exif = struct.pack(e + "HHHIHH", 2, 0xA001, 3, 1, 0xFFFF, 0)
    exif += struct.pack(e + "HHII", 0xA005, 4, 1, 26 if loop else 56) + struct.pack(e + "I", 0)
    interop = struct.pack(e + "HHHI", 1, 0x0001, 2, 4) + b"R03\0" + struct.pack(e + "I", 0)
    return ifd0 + struct.pack(e + "I", 0) + exif + interop


def exif_block(order, orientation, dpi=None):
    """IFD0 with the orientation and, if given, the resolution in inches."""
    e = "<" if order == b"II" else ">"
    entries = [(0x0112, 3, 1, struct.pack(e + "HH", orientation, 0))]
    extra = b""
    if dpi is not None:
        base = 8 + 2 + 12 * 4 + 4
        entries.append((0x011A, 5, 1, struct.pack(e + "I", base)))
        entries.append((0x011B, 5, 1, struct.pack(e + "I", base + 8)))
        entries.append((0x0128, 3, 1, struct.pack(e + "HH", 2, 0)))
        extra = struct.pack(e + "IIII", dpi, 1, dpi, 1)
    head = order + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", len(entries))
    body = b"".join(struct.pack(e + "HHI", t, k, n) + v for t, k, n, v in entries)
    return head + body + struct.pack(e + "I", 0) + extra


def with_jpeg_exif(jpeg, exif):
    payload = b"Exif\0\0" + exif
    return jpeg[:2] + b"\xFF\xE1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:]


def with_png_exif(png, exif):
    chunk = b"eXIf" + exif
    body = struct.pack(">I", len(exif)) + chunk + struct.pack(">I", zlib.crc32(chunk))
    return png[:33] + body + png[33:]  # right after IHDR


def tiff_structure(order, directories, blobs=()):
    """A TIFF structure from (name, entries, next directory's name or None) and (name, bytes)
    blobs; an entry is (tag, type, count, value) with the value as bytes, or ("dir", name) /
    ("blob", name) for a LONG pointing at one."""
    e = "<" if order == b"II" else ">"
    pad = lambda n: n + n % 2
    where, at = {}, 8
    for name, entries, _ in directories:
        where[name] = at
        at += 2 + 12 * len(entries) + 4
        at += sum(pad(len(v)) for _, _, _, v in entries if isinstance(v, bytes) and len(v) > 4)
    for name, data in blobs:
        where[name] = at
        at += pad(len(data))
    out = order + struct.pack(e + "HI", 42, 8)
    for name, entries, following in directories:
        tail_at = where[name] + 2 + 12 * len(entries) + 4
        table, tail = struct.pack(e + "H", len(entries)), b""
        for tag, kind, count, value in entries:
            if not isinstance(value, bytes):
                value = struct.pack(e + "I", where[value[1]])
            if len(value) > 4:
                table += struct.pack(e + "HHII", tag, kind, count, tail_at + len(tail))
                tail += value + b"\0" * (len(value) % 2)
            else:
                table += struct.pack(e + "HHI", tag, kind, count) + value.ljust(4, b"\0")
        out += table + struct.pack(e + "I", where[following] if following else 0) + tail
    for _, data in blobs:
        out += data + b"\0" * (len(data) % 2)
    return out


def text(value):
    return (2, len(value) + 1, value.encode() + b"\0")


def record_exif(order):
    """A camera's block: the photo's record, its GPS position, maker notes and a thumbnail."""
    e = "<" if order == b"II" else ">"
    short = lambda v: (3, 1, struct.pack(e + "H", v))
    rational = lambda n, d: (5, 1, struct.pack(e + "II", n, d))
    entry = lambda tag, value: (tag,) + value
    ifd0 = [entry(0x010F, text("TestMake")), entry(0x0110, text("Test Model")),
            entry(0x0112, short(6)), entry(0x011A, rational(300, 1)),
            entry(0x013B, text("Ann Author")), entry(0x8298, text("(c) Ann")),
            (0x8769, 4, 1, ("dir", "exif")), (0x8825, 4, 1, ("dir", "gps"))]
    exif = [entry(0x829A, rational(1, 250)), entry(0x9003, text("2021:06:15 10:20:30")),
            entry(0x9011, text("+02:00")), entry(0x9291, text("123")),
            (0x927C, 7, 16, b"Maker\0serial 4711"[:16]), entry(0xA434, text("Lens 50mm")),
            (0xA005, 4, 1, ("dir", "interop"))]
    interop = [(0x0001, 2, 4, b"R98\0")]
    gps = [entry(0x0001, text("N")), (0x0002, 5, 3, struct.pack(e + "6I", 48, 1, 51, 1, 24, 1))]
    thumb = b"\xFF\xD8\xFF\xD9"
    ifd1 = [(0x0201, 4, 1, ("blob", "thumb")), (0x0202, 4, 1, struct.pack(e + "I", len(thumb)))]
    return tiff_structure(order, [("ifd0", ifd0, "ifd1"), ("exif", exif, None),
                                  ("interop", interop, None), ("gps", gps, None),
                                  ("ifd1", ifd1, None)], [("thumb", thumb)])


def record_tiff(order, iptc, iptc_type=7):
    """A 4 x 4 RGB TIFF holding the record the way TIFF does: text tags of its own, an EXIF
    directory, XMP in tag 700, IPTC in tag 33723."""
    e = "<" if order == b"II" else ">"
    short = lambda v: (3, 1, struct.pack(e + "H", v))
    pixels = bytes(range(48))
    xmp = record_xmp()
    ifd0 = [(256,) + short(4), (257,) + short(4), (258, 3, 3, struct.pack(e + "3H", 8, 8, 8)),
            (259,) + short(1), (262,) + short(2), (271,) + text("TestMake"),
            (273, 4, 1, ("blob", "pixels")), (277,) + short(3), (278,) + short(4),
            (279, 4, 1, struct.pack(e + "I", len(pixels))), (315,) + text("Ann Author"),
            (700, 1, len(xmp), xmp), (33432,) + text("(c) Ann"), (33723, iptc_type, len(iptc) // (4 if iptc_type == 4 else 1), iptc),
            (34665, 4, 1, ("dir", "exif"))]
    exif = [(0x829A, 5, 1, struct.pack(e + "II", 1, 250)),
            (0x9003,) + text("2021:06:15 10:20:30"), (0x927C, 7, 8, b"Maker\0\1\2"),
            (0xA434,) + text("Lens 50mm")]
    return tiff_structure(order, [("ifd0", ifd0, None), ("exif", exif, None)],
                          [("pixels", pixels)])


def damaged_dropped_exifs():
    """Damage only in what a copy drops: a maker note claiming 9472 entries, an IFD 1 whose
    thumbnail is 0 bytes long, a GPS directory past the end; the record itself is whole."""
    e = "<"
    ifd0 = [(0x010F,) + text("Canon"), (0x0110,) + text("Canon EOS 600D"),
            (0x8769, 4, 1, ("dir", "exif")), (0x8825, 4, 1, struct.pack(e + "I", 0x7FFFFFF0))]
    exif = [(0x9003,) + text("2011:06:15 10:20:30"), (0x927C, 7, 8, b"\0\x25\xff\xff\0\0\0\0"),
            (0x9286, 7, 14, b"UNICODE\0H\0i\0!\0")]
    ifd1 = [(0x0201, 4, 1, struct.pack(e + "I", 0)), (0x0202, 4, 1, struct.pack(e + "I", 0))]
    return tiff_structure(b"II", [("ifd0", ifd0, "ifd1"), ("exif", exif, None),
                                  ("ifd1", ifd1, None)])


def raw_profile(name, data):
    """ImageMagick's hexadecimal text form of a profile."""
    digits = data.hex()
    lines = "\n".join(digits[i:i + 72] for i in range(0, len(digits), 72))
    return f"\n{name}\n{len(data):8d}\n{lines}\n".encode()


def hostile_exifs():
    """Directories that point back at themselves, a value far past the end, junk."""
    looping = tiff_structure(b"II", [("ifd0", [(0x010F, 2, 4, b"AAA\0"),
                                               (0x8769, 4, 1, ("dir", "ifd0"))], "ifd0")])
    past_end = tiff_structure(b"MM", [("ifd0", [(0x010F, 2, 64, b"x" * 64)], None)])
    past_end = past_end[:18] + struct.pack(">I", 0x7FFFFF00) + past_end[22:]
    junk = b"II*\0" + bytes((i * 7919 + 13) % 251 for i in range(65000))
    return {"exif_loop": looping, "exif_past_end": past_end, "exif_junk": junk}


XMP = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
       '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
       'rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" '
       'xmlns:exif="http://ns.adobe.com/exif/1.0/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" '
       'xmlns:xmp="http://ns.adobe.com/xap/1.0/">{}</rdf:Description></rdf:RDF></x:xmpmeta>'
       '<?xpacket end="r"?>')


def record_xmp(body=None):
    if body is None:
        body = ('<dc:creator><rdf:Seq><rdf:li>Ann Author</rdf:li></rdf:Seq></dc:creator>'
                '<xmp:Rating>4</xmp:Rating><tiff:Orientation>6</tiff:Orientation>'
                '<exif:DateTimeOriginal>2021-06-15T10:20:30</exif:DateTimeOriginal>'
                '<exif:GPSLatitude>48,51.4N</exif:GPSLatitude>')
    return XMP.format(body).encode()


def iim(datasets):
    return b"".join(b"\x1c" + bytes([r, n]) + struct.pack(">H", len(v)) + v
                    for r, n, v in datasets)


RECORD_IPTC = iim([(2, 0, b"\0\4"), (2, 25, b"kw1"), (2, 120, b"IPTC caption"),
                   (2, 202, b"old preview")])
LYING_IPTC = iim([(2, 25, b"kw1")]) + b"\x1c\x02\x78\x0f\xa0" + b"x" * 10


def with_jpeg_markers(jpeg, markers):
    """(APPn, payload) markers right after SOI."""
    out = jpeg[:2]
    for n, payload in markers:
        out += bytes([0xFF, 0xE0 + n]) + struct.pack(">H", len(payload) + 2) + payload
    return out + jpeg[2:]


def photoshop_iptc(iptc):
    body = b"8BIM\x04\x04\0\0" + struct.pack(">I", len(iptc)) + iptc + b"\0" * (len(iptc) % 2)
    return b"Photoshop 3.0\0" + body


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def with_png_chunks(png, chunks):
    return png[:33] + b"".join(png_chunk(k, b) for k, b in chunks) + png[33:]


def xmp_itxt(packet, compressed=False):
    text = zlib.compress(packet, 9) if compressed else packet
    return b"iTXt", b"XML:com.adobe.xmp\0" + (b"\1\0" if compressed else b"\0\0") + b"\0\0" + text


def records(found, work):
    """The photo's record, whole and hostile, in each format the decoders read it from."""
    jpeg = dict(found["jpeg"])["yuv420.jpg"]
    png = dict(found["png"])["rgb8.png"]
    xmp = record_xmp()
    # XMP of 16 MiB, which deflate makes a few kilobytes of.
    huge_xmp = record_xmp("<dc:title>" + "a" * (16 << 20) + "</dc:title>")
    exifs = {"record": record_exif(b"II"), "record_be": record_exif(b"MM"),
             "damaged_dropped": damaged_dropped_exifs()}
    exifs.update(hostile_exifs())
    for name, exif in exifs.items():
        found["jpeg"].append((f"{name}.jpg", with_jpeg_markers(
            jpeg, [(1, b"Exif\0\0" + exif), (1, b"http://ns.adobe.com/xap/1.0/\0" + xmp),
                   (13, photoshop_iptc(RECORD_IPTC))])))
        found["png"].append((f"{name}.png", with_png_chunks(png, [(b"eXIf", exif),
                                                                  xmp_itxt(xmp)])))
        found["record"].append((f"exif_{name}", b"\0" + exif))
    found["jpeg"].append(("iptc_lying.jpg", with_jpeg_markers(jpeg, [(13, photoshop_iptc(LYING_IPTC))])))
    found["jpeg"].append(("xmp_junk.jpg", with_jpeg_markers(
        jpeg, [(1, b"http://ns.adobe.com/xap/1.0/\0" + b"<x:xmpmeta><rdf:RDF><oops")])))
    found["png"].append(("xmp_16mib.png", with_png_chunks(png, [xmp_itxt(huge_xmp, True)])))
    # The record only as ImageMagick's raw profiles, one of them compressed.
    raw_exif = b"Exif\0\0" + record_exif(b"MM")
    found["png"].append(("raw_profiles.png", with_png_chunks(png, [
        (b"tEXt", b"Raw profile type exif\0" + raw_profile("exif", raw_exif)),
        (b"zTXt", b"Raw profile type xmp\0\0" + zlib.compress(raw_profile("xmp", xmp))),
        (b"tEXt", b"Raw profile type iptc\0" + raw_profile("iptc", photoshop_iptc(RECORD_IPTC)[14:])),
    ])))
    # Two tools' IPTC blocks, each in an APP13 of its own.
    second_iptc = iim([(2, 25, b"kw2"), (2, 80, b"Ann")])
    found["jpeg"].append(("iptc_two_blocks.jpg", with_jpeg_markers(
        jpeg, [(13, photoshop_iptc(RECORD_IPTC)), (13, photoshop_iptc(second_iptc))])))
    found["record"] += [("xmp", b"\1" + xmp), ("iptc", b"\2" + RECORD_IPTC),
                        ("iptc_lying", b"\2" + LYING_IPTC)]
    long_iptc = RECORD_IPTC + b"\0" * (-len(RECORD_IPTC) % 4)
    found["tiff"] += [("iptc_long.tif", record_tiff(b"MM", long_iptc, iptc_type=4)),
                      ("record.tif", record_tiff(b"II", RECORD_IPTC)),
                      ("record_be.tif", record_tiff(b"MM", RECORD_IPTC)),
                      ("iptc_lying.tif", record_tiff(b"II", LYING_IPTC))]
    # ImageMagick's way: tag 33723 cut short, the datasets whole in Photoshop's tag 34377.
    source = os.path.join(work, "record_source.jpg")
    with open(source, "wb") as f:
        f.write(dict(found["jpeg"])["record.jpg"])
    iptc = os.path.join(work, "record.iptc")
    with open(iptc, "wb") as f:
        f.write(RECORD_IPTC)
    out = os.path.join(work, "im_record.tif")
    subprocess.run(["convert", source, "-profile", iptc, "-compress", "lzw", out], check=True)
    found["tiff"].append(("im_record.tif", open(out, "rb").read()))


def with_webp_exif(webp, exif):
    """An EXIF chunk added to a VP8X WebP, and its flag set."""
    assert webp[12:16] == b"VP8X"
    chunk = b"EXIF" + struct.pack("<I", len(exif)) + exif + b"\0" * (len(exif) & 1)
    body = webp[12:20] + bytes([webp[20] | 0x08]) + webp[21:] + chunk
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


def webp_animation(width, height, frames):
    """An animation of (x, y, width, height, simple WebP file) frames on a width x height
    canvas (ImageMagick's own always covers the canvas with its first frame)."""
    u24 = lambda v: struct.pack("<I", v)[:3]
    chunk = lambda tag, data: tag + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)
    body = chunk(b"VP8X", bytes([0x02, 0, 0, 0]) + u24(width - 1) + u24(height - 1))
    body += chunk(b"ANIM", struct.pack("<IH", 0xFFFFFFFF, 0))
    for x, y, w, h, webp in frames:
        body += chunk(b"ANMF", u24(x // 2) + u24(y // 2) + u24(w - 1) + u24(h - 1) + u24(100) +
                      b"\0" + webp[12:])
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


def ico(entries):
    """An icon file of (width, height, data) entries, each listed as what it is."""
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(head) + 16 * len(entries)
    directory = b""
    for width, height, data in entries:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                 len(data), offset)
        offset += len(data)
    return head + directory + b"".join(data for _, _, data in entries)


def dib_entry(bmp, masked_column=3):
    """A BMP file as an icon's DIB: no file header, the height counting the mask's rows too,
    and a mask below the colour rows that hides every `masked_column`th column."""
    info = bytearray(bmp[14:])
    width, height = struct.unpack("<ii", info[4:12])
    info[8:12] = struct.pack("<i", 2 * height)
    row = bytearray((width + 31) // 32 * 4)
    for x in range(0, width, masked_column):
        row[x // 8] |= 0x80 >> (x % 8)
    return width, height, bytes(info) + bytes(row) * height


def icons(found, work):
    """Icons of every entry kind: ImageMagick's own (32-bit DIBs, PNG at 256, palette DIBs),
    and ones put together here from the BMP and PNG seeds."""
    made = []
    for name, args in {
        "im_sizes.ico": ["-define", "icon:auto-resize=16,32,48", "{}"],
        "im_png256.ico": ["-define", "icon:auto-resize=256,16", "{}"],
        "im_alpha.ico": ALPHA + ["{}"],
        "im_palette4.ico": ["-colors", "16", "-type", "Palette", "{}"],
        "im_palette8.ico": ["-colors", "200", "-type", "Palette", "{}"],
    }.items():
        out = os.path.join(work, name)
        convert(SIZE, args, out)
        made.append((name, open(out, "rb").read()))
    dibs = {}
    for name, args in {
        "mono1.bmp": ["-monochrome"],
        "palette4.bmp": ["-colors", "16", "-type", "Palette"],
        "palette8.bmp": ["-colors", "200", "-type", "Palette"],
        "rgb24.bmp": [],
    }.items():
        out = os.path.join(work, "dib_" + name)
        convert(SIZE, args + ["-compress", "None", "BMP3:{}"], out)  # icons hold no RLE
        dibs[name] = dib_entry(open(out, "rb").read())
    for name, entry in dibs.items():
        made.append((name.replace(".bmp", ".ico"), ico([entry])))
    pngs = dict(found["png"])
    for name in ("rgba8.png", "palette.png", "adam7.png"):
        width, height = struct.unpack(">II", pngs[name][16:24])
        made.append((name.replace(".png", "_png.ico"), ico([(width, height, pngs[name])])))
    made.append(("mixed.ico", ico([dibs["mono1.bmp"], dibs["rgb24.bmp"],
                                   (37, 23, pngs["rgba8.png"])])))
    return made


# name: the source (a file made above, by name) and cjxl's options (libjxl-tools).
JXL = {
    "lossy.jxl": ("rgb8.png", ["-d", "1"]),
    "lossy_fast.jxl": ("rgb8.png", ["-d", "2", "-e", "3", "--faster_decoding=4"]),
    "progressive.jxl": ("rgb8.png", ["-d", "1", "-p"]),
    "lossless.jxl": ("rgb8.png", ["-d", "0"]),
    "modular_lossy.jxl": ("rgb8.png", ["-m", "1", "-d", "1"]),
    "grey.jxl": ("grey8.png", ["-d", "0"]),
    "grey_alpha.jxl": ("grey_alpha.png", ["-d", "0"]),
    "rgba.jxl": ("rgba8.png", ["-d", "0"]),
    "rgba_lossy.jxl": ("rgba8.png", ["-d", "1"]),
    "rgb16.jxl": ("rgb16.png", ["-d", "0"]),
    "icc.jxl": ("icc_rgb.png", ["-d", "0"]),
    "icc_lossy.jxl": ("icc_rgb.png", ["-d", "1"]),
    "container.jxl": ("rgb8.png", ["-d", "1", "--container=1"]),
    "noise.jxl": ("rgb8.png", ["-d", "2", "--photon_noise=ISO3200"]),
    "frames.jxl": ("two_frames.gif", ["-d", "0"]),
    "jpeg_exif.jxl": ("exif6.jpg", ["-j", "1"]),
    "big_lossy.jxl": ("big.jpg", ["-j", "0", "-d", "1"]),
    "big_lossless.jxl": ("big.jpg", ["-j", "0", "-d", "0", "-e", "1"]),
}


def jxl_files(found, work):
    sources = {name: data for files in found.values() for name, data in files}
    # cjxl takes only animations whose frames cover the whole screen.
    frames = os.path.join(work, "two_frames.gif")
    subprocess.run(["convert", "-size", "30x20", "xc:red", "xc:blue", "-loop", "0", frames],
                   check=True)
    sources["two_frames.gif"] = open(frames, "rb").read()
    made = []
    for name, (source, options) in JXL.items():
        src = os.path.join(work, "jxl-" + source)
        with open(src, "wb") as f:
            f.write(sources[source])
        out = os.path.join(work, name)
        subprocess.run(["cjxl", src, out, "--quiet"] + options, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made.append((name, open(out, "rb").read()))
    return made


# SVG documents written out: shapes, paths, gradients, patterns, masks, clips, filters, text,
# reuse, a picture as a data: URL, sizes stated every way, a prolog, and the same gzipped.
SVG_HEAD = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
SVG = {
    "shapes.svg": 'width="40" height="30"><rect width="20" height="10" fill="red"/>'
                  '<circle cx="30" cy="20" r="8" fill="blue" opacity="0.5"/>'
                  '<ellipse cx="10" cy="25" rx="6" ry="3" stroke="green" fill="none"/>'
                  '<polygon points="0,0 5,9 9,2"/><line x1="0" y1="30" x2="40" y2="0" stroke="black"/>'
                  '</svg>',
    "paths.svg": 'viewBox="0 0 100 50"><path d="M10 10 C 20 40, 40 40, 50 10 S 80 -10, 90 30 '
                 'Q 60 45 30 48 A 10 20 30 1 0 5 30 Z" fill="orange" stroke="#345" '
                 'stroke-width="2" stroke-dasharray="3 1" fill-rule="evenodd"/></svg>',
    "gradients.svg": 'width="30mm" height="2cm"><defs><linearGradient id="l" x2="1" y2="1">'
                     '<stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue" '
                     'stop-opacity="0.2"/></linearGradient><radialGradient id="r" fx="0.3">'
                     '<stop offset="0" stop-color="yellow"/><stop offset="1"/></radialGradient>'
                     '</defs><rect width="50%" height="100%" fill="url(#l)"/>'
                     '<rect x="50%" width="50%" height="100%" fill="url(#r)"/></svg>',
    "pattern_mask_clip.svg": 'width="32" height="32"><defs><pattern id="p" width="4" height="4" '
                             'patternUnits="userSpaceOnUse"><rect width="2" height="2"/></pattern>'
                             '<mask id="m"><circle cx="16" cy="16" r="12" fill="white"/></mask>'
                             '<clipPath id="c"><rect x="4" y="4" width="20" height="20"/></clipPath>'
                             '</defs><rect width="32" height="32" fill="url(#p)" mask="url(#m)" '
                             'clip-path="url(#c)"/></svg>',
    "filters.svg": 'width="40" height="40"><defs><filter id="f"><feGaussianBlur stdDeviation="2"/>'
                   '<feOffset dx="2" dy="2"/><feColorMatrix type="saturate" values="0.3"/>'
                   '</filter><filter id="t"><feTurbulence baseFrequency="0.1" numOctaves="2"/>'
                   '<feComposite in2="SourceGraphic" operator="in"/></filter></defs>'
                   '<rect x="5" y="5" width="20" height="20" fill="red" filter="url(#f)"/>'
                   '<circle cx="28" cy="28" r="10" filter="url(#t)"/></svg>',
    "text.svg": 'width="80" height="30"><text x="2" y="20" font-family="sans-serif" '
                'font-size="14" font-weight="bold">Hi <tspan fill="red" dy="-3">there'
                '</tspan></text></svg>',
    "use_transform.svg": 'width="30" height="30"><defs><g id="g"><rect width="5" height="5"/>'
                         '</g></defs><use xlink:href="#g" transform="translate(10 10) rotate(30)'
                         ' scale(2)"/><use xlink:href="#g" x="20"/></svg>',
    "data_image.svg": 'width="10" height="10"><image width="10" height="10" xlink:href="data:'
                      'image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42'
                      'mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="/></svg>',
    "no_size.svg": '><rect width="400" height="100" fill="teal"/></svg>',
    "style.svg": 'width="20" height="20"><style>rect { fill: purple } .a { opacity: .5 }</style>'
                 '<rect class="a" width="20" height="20"/></svg>',
}


def svg_files():
    made = []
    for name, body in SVG.items():
        made.append((name, (SVG_HEAD + body).encode()))
    made.append(("prolog.svg", b'\xef\xbb\xbf<?xml version="1.0"?>\n<!-- c -->\n<!DOCTYPE svg '
                 b'[ <!ENTITY e "8"> ]>\n' + (SVG_HEAD + 'width="&e;" height="4"/>').encode()))
    made.append(("shapes.svgz", gzip.compress(made[0][1], mtime=0)))
    return made


# name: the source picture and opj_compress's options (libopenjp2-tools); the small pictures
# have room for four resolutions (three halvings).
JP2 = {
    "lossless.jp2": ("rgb8.ppm", []),
    "lossy.jp2": ("rgb8.ppm", ["-r", "20"]),
    "tiled.jp2": ("rgb8.ppm", ["-t", "16,16", "-n", "3"]),
    "codestream.j2k": ("rgb8.ppm", ["-r", "10", "-p", "RPCL", "-SOP", "-EPH"]),
    "irreversible.j2k": ("rgb8.ppm", ["-I", "-M", "63", "-b", "16,16"]),
    "rgb16.jp2": ("rgb16.ppm", ["-r", "5"]),
    "grey.jp2": ("grey8.pgm", []),
    "rgba.jp2": ("rgba8.png", []),
    "subsampled.j2k": ("rgb8.ppm", ["-s", "2,2"]),
    "big_tiled.jp2": ("big.ppm", ["-t", "256,256", "-r", "40"]),
}


def jp2_files(work):
    sources = {"rgb8.ppm": ["-depth", "8"], "rgb16.ppm": ["-depth", "16"],
               "grey8.pgm": ["-colorspace", "Gray", "-depth", "8"],
               "rgba8.png": ["(", "+clone", "-alpha", "extract", "-negate", ")", "-alpha",
                             "off", "-compose", "copy_opacity", "-composite"]}
    for name, args in sources.items():
        convert(SIZE, args + ["{}"], os.path.join(work, "jp2-" + name))
    convert(BIG, ["{}"], os.path.join(work, "jp2-big.ppm"))
    made = []
    for name, (source, options) in JP2.items():
        out = os.path.join(work, name)
        levels = [] if source == "big.ppm" or "-n" in options else ["-n", "4"]
        subprocess.run(["opj_compress", "-i", os.path.join(work, "jp2-" + source), "-o", out]
                       + levels + options, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        made.append((name, open(out, "rb").read()))
    return made


def files_by_format(work):
    found = {}
    for fmt, variants in IMAGES.items():
        found[fmt] = []
        for name, args in variants.items():
            out = os.path.join(work, name)
            convert(SIZE, args, out)
            found[fmt].append((name, open(out, "rb").read()))
    big = os.path.join(work, "big.jpg")
    convert(BIG, ["-quality", "30", "{}"], big)
    found["jpeg"].append(("big.jpg", open(big, "rb").read()))
    anim = os.path.join(work, "frames.gif")
    subprocess.run(["convert", "-size", "30x20", "xc:red", "(", "-size", "10x8", "xc:blue",
                    "-repage", "+25+15", ")", "-loop", "0", anim], check=True)
    found["gif"].append(("frames.gif", open(anim, "rb").read()))
    # WebP: a size for every shrink, and an animation whose first frame covers part of it.
    big_webp = os.path.join(work, "big.webp")
    convert(BIG, ["-quality", "30", "{}"], big_webp)
    found["webp"].append(("big.webp", open(big_webp, "rb").read()))
    frames = []
    for size, colour, kind in (("10x8", "blue", "lossless"), ("30x20", "red", "lossy")):
        frame = os.path.join(work, f"frame_{colour}.webp")
        subprocess.run(["convert", "-size", size, f"xc:{colour}", "-define",
                        f"webp:lossless={'true' if kind == 'lossless' else 'false'}", frame],
                       check=True)
        frames.append(open(frame, "rb").read())
    found["webp"].append(("frames.webp", webp_animation(30, 20, [(20, 12, 10, 8, frames[0]),
                                                               (0, 0, 30, 20, frames[1])])))
    pages = os.path.join(work, "pages.tif")
    subprocess.run(["convert", "-size", "20x10", "xc:red", "-size", "10x20", "xc:blue", pages],
                   check=True)
    found["tiff"].append(("pages.tif", open(pages, "rb").read()))
    # A megapixel uncompressed BMP cut after its first rows: drawn in shares, one reader each,
    # yet small enough for the fuzzer to mutate.
    shares = os.path.join(work, "shares.bmp")
    convert("1024x1024", ["BMP3:{}"], shares)
    found["bmp"].append(("shares_cut.bmp", open(shares, "rb").read()[:16384]))

    found["ico"] = icons(found, work)
    # A spatial extent of 16383 x 16383 over the same few bytes of picture.
    for name, data in list(found["heif"]):
        at = data.find(b"ispe")
        if at > 0 and name.startswith("lossy"):
            huge = data[:at + 8] + struct.pack(">II", 16383, 16383) + data[at + 16:]
            found["heif"].append((name.replace("lossy", "huge"), huge))

    jpeg = dict(found["jpeg"])["yuv420.jpg"]
    png = dict(found["png"])["rgb8.png"]
    for orientation in range(1, 9):
        order = b"II" if orientation % 2 else b"MM"
        block = exif_block(order, orientation, 300 if orientation == 6 else None)
        found["jpeg"].append((f"exif{orientation}.jpg", with_jpeg_exif(jpeg, block)))
        found["png"].append((f"exif{orientation}.png", with_png_exif(png, block)))
        found["webp"].append((f"exif{orientation}.webp",
                              with_webp_exif(dict(found["webp"])["icc.webp"], block)))
    found["exif"] = [(f"o{o}_{order.decode()}", exif_block(order, o, dpi))
                     for o in range(0, 10) for order in (b"II", b"MM")
                     for dpi in ((None, 240) if o == 6 else (None,))]
    found["exif"].append(("app1_header", b"Exif\0\0" + exif_block(b"II", 3, 96)))
    # The camera's Adobe RGB marking along IFD0 -> EXIF IFD -> interoperability IFD, and the
    # same chain pointing back at itself.
    for order in (b"II", b"MM"):
        found["exif"].append((f"adobe_convention_{order.decode()}", camera_colour_block(order)))
        found["exif"].append((f"ifd_loop_{order.decode()}", camera_colour_block(order, loop=True)))
    found["jpeg"].append(("adobe_convention.jpg", with_jpeg_exif(jpeg, camera_colour_block(b"MM"))))
    found["jxl"] = jxl_files(found, work)
    found["svg"] = svg_files()
    found["jp2"] = jp2_files(work)
    found["record"] = []
    records(found, work)
    return found


# The control bytes in front: two decode requests (full size; smallest; 1/3 and 1/8; the
# same request twice, which must give the same pixels), or a target size and ratio flag.
DECODER_PREFIXES = [b"\x00\x00", b"\x80\x80", b"\x02\x07", b"\x01\x01"]
PIPELINE_PREFIXES = [b"\x1f\x1f\x01", b"\x08\x3f\x00", b"\x00\x00\x01"]
# Large copies (the PNG written by several threads, a large enough source drawn in shares).
PIPELINE_PREFIXES += [b"\xf4\xf4\x00"]  # 304 x 304


def draw_prefix(bitmap, rect, flags, small_sides=3):
    """fuzz_draw.cpp's control bytes: bitmap sides, rectangle, flags, which sides are small."""
    (bw, bh), (x, y, w, h) = bitmap, rect
    u24 = lambda v: struct.pack("<I", v & 0xFFFFFF)[:3]
    return (u24(bw - 1) + u24(bh - 1) + struct.pack("<hh", x, y) + u24(abs(w)) + u24(abs(h)) +
            bytes([flags | (0x40 if w < 0 else 0) | (0x80 if h < 0 else 0), small_sides]))


# Bitmap, rectangle and flags (bit 0 wait function, bits 1-2 source kind, bits 3-5 encoder):
# the whole bitmap; past each edge; far larger than the bitmap; a bitmap into itself and into
# another; a side at the limit and one past it; a zero and a negative size.
DRAW_PREFIXES = [
    draw_prefix((40, 30), (0, 0, 40, 30), 0x01 | 4 << 3),
    draw_prefix((40, 30), (-20, -15, 40, 30), 0 << 3),
    draw_prefix((40, 30), (25, 20, 40, 30), 0x01 | 1 << 3),
    draw_prefix((1, 1), (0, -299, 1, 300), 4 << 3),
    draw_prefix((1, 1), (-9000, -4000, 20000, 5000), 0x01 | 2 << 3),
    draw_prefix((33, 17), (-5, 3, 70, 9), 0x04 | 3 << 3),
    draw_prefix((33, 17), (2, -4, 20, 30), 0x03 | 4 << 3),
    draw_prefix((262144, 1), (0, 0, 262144, 1), 7 << 3, small_sides=0),
    draw_prefix((262145, 1), (0, 0, 5, 5), 7 << 3, small_sides=0),
    draw_prefix((8, 8), (0, 0, 0, 8), 4 << 3),
    draw_prefix((8, 8), (0, 0, 8, -8), 4 << 3),
]


def check_prefixes(formats):
    """Each prefix as long as fuzz/targets.txt says the target's control bytes are."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "targets.txt")) as f:
        rows = [line.split() for line in f if line[:1].isalpha()]
    listed = {f"fuzz_{row[0]}": int(row[1]) for row in rows}
    uses = [(f"fuzz_{fmt}", DECODER_PREFIXES) for fmt in formats if fmt not in ("exif", "record")]
    uses += [("fuzz_pipeline", PIPELINE_PREFIXES), ("fuzz_draw", DRAW_PREFIXES)]
    for target, prefixes in uses:
        for prefix in prefixes:
            if len(prefix) != listed[target]:
                sys.exit(f"{target}: a prefix of {len(prefix)} bytes, fuzz/targets.txt says "
                         f"{listed[target]}")


def write(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        found = files_by_format(work)
    check_prefixes(found)
    for fmt, files in found.items():
        for name, data in files:
            if fmt in ("exif", "record"):
                write(out, f"fuzz_{fmt}", name, data)
                continue
            for i, prefix in enumerate(DECODER_PREFIXES):
                write(out, f"fuzz_{fmt}", f"{name}.{i}", prefix + data)
            for i, prefix in enumerate(PIPELINE_PREFIXES):
                write(out, "fuzz_pipeline", f"{name}.{i}", prefix + data)
            for i, prefix in enumerate(DRAW_PREFIXES):
                write(out, "fuzz_draw", f"{name}.{i}", prefix + data)


if __name__ == "__main__":
    main()
