#!/usr/bin/python3
"""Colour error of copies whose sources describe their colours without a usable embedded
profile, measured on a real photograph as a colour-managed viewer shows the files.

    bench/colour_cases.py PHOTO BUILD_DIR...

For each case a source is made from PHOTO (an sRGB picture), each build's velmora_bench makes
its 800 x 800 copy, and both are read as a viewer reads them: the source through the profile
its description amounts to, the copy through its embedded profile or else sRGB, into CIELAB
(D50, perceptual, Little CMS through ctypes). The reference is the source resized with
Pillow's Lanczos filter in its own encoding; the error is CIEDE2000 per pixel, mean and 95th
percentile. Needs python3-pil, python3-numpy and liblcms2.
"""
import ctypes
import io
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

LCMS = ctypes.CDLL("liblcms2.so.2")
LCMS.cmsOpenProfileFromMem.restype = ctypes.c_void_p
LCMS.cmsOpenProfileFromMem.argtypes = [ctypes.c_char_p, ctypes.c_uint32]
LCMS.cmsCreate_sRGBProfile.restype = ctypes.c_void_p
LCMS.cmsCreateLab4Profile.restype = ctypes.c_void_p
LCMS.cmsCreateLab4Profile.argtypes = [ctypes.c_void_p]
LCMS.cmsBuildGamma.restype = ctypes.c_void_p
LCMS.cmsBuildGamma.argtypes = [ctypes.c_void_p, ctypes.c_double]
LCMS.cmsCreateRGBProfile.restype = ctypes.c_void_p
LCMS.cmsCreateRGBProfile.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
LCMS.cmsCreateTransform.restype = ctypes.c_void_p
LCMS.cmsCreateTransform.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p,
                                    ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32]
LCMS.cmsDoTransform.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32]
LCMS.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                     ctypes.POINTER(ctypes.c_uint32)]
LCMS.cmsCloseProfile.argtypes = [ctypes.c_void_p]
LCMS.cmsDeleteTransform.argtypes = [ctypes.c_void_p]

TYPE_RGB_8 = (4 << 16) | (3 << 3) | 1
TYPE_CMYK_8 = (6 << 16) | (4 << 3) | 1
TYPE_LAB_DBL = (1 << 22) | (10 << 16) | (3 << 3)
INTENT_PERCEPTUAL = 0
CMYK_PROFILE = "/usr/share/color/icc/ghostscript/default_cmyk.icc"


def rgb_profile(primaries, gamma):
    """ICC bytes of an RGB space of those xy primaries (red, green, blue, white) and gamma."""
    white = (ctypes.c_double * 3)(primaries[3][0], primaries[3][1], 1.0)
    triple = (ctypes.c_double * 9)(*[v for p in primaries[:3] for v in (p[0], p[1], 1.0)])
    curve = LCMS.cmsBuildGamma(None, gamma)
    curves = (ctypes.c_void_p * 3)(curve, curve, curve)
    profile = LCMS.cmsCreateRGBProfile(white, triple, curves)
    size = ctypes.c_uint32(0)
    LCMS.cmsSaveProfileToMem(profile, None, ctypes.byref(size))
    buffer = ctypes.create_string_buffer(size.value)
    LCMS.cmsSaveProfileToMem(profile, buffer, ctypes.byref(size))
    LCMS.cmsCloseProfile(profile)
    return buffer.raw[: size.value]


def to_lab(pixels, icc, cmyk=False):
    """An H x W x C uint8 array through `icc` (sRGB when None) into Lab, H x W x 3 float."""
    source = (LCMS.cmsOpenProfileFromMem(icc, len(icc)) if icc else LCMS.cmsCreate_sRGBProfile())
    lab = LCMS.cmsCreateLab4Profile(None)
    transform = LCMS.cmsCreateTransform(source, TYPE_CMYK_8 if cmyk else TYPE_RGB_8, lab,
                                        TYPE_LAB_DBL, INTENT_PERCEPTUAL, 0)
    flat = np.ascontiguousarray(pixels)
    out = np.zeros(flat.shape[:2] + (3,), dtype=np.float64)
    LCMS.cmsDoTransform(transform, flat.ctypes.data, out.ctypes.data, flat.shape[0] * flat.shape[1])
    LCMS.cmsDeleteTransform(transform)
    LCMS.cmsCloseProfile(lab)
    LCMS.cmsCloseProfile(source)
    return out


def delta_e_2000(lab1, lab2):
    L1, a1, b1 = lab1[..., 0], lab1[..., 1], lab1[..., 2]
    L2, a2, b2 = lab2[..., 0], lab2[..., 1], lab2[..., 2]
    c1, c2 = np.hypot(a1, b1), np.hypot(a2, b2)
    cbar = (c1 + c2) / 2
    g = 0.5 * (1 - np.sqrt(cbar**7 / (cbar**7 + 25.0**7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dLp, dCp = L2 - L1, c2p - c1p
    dhp = h2p - h1p
    dhp = np.where(dhp > 180, dhp - 360, np.where(dhp < -180, dhp + 360, dhp))
    dhp = np.where(c1p * c2p == 0, 0, dhp)
    dHp = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dhp) / 2)
    Lbarp, Cbarp = (L1 + L2) / 2, (c1p + c2p) / 2
    hsum = h1p + h2p
    hbarp = np.where(c1p * c2p == 0, hsum,
                     np.where(np.abs(h1p - h2p) <= 180, hsum / 2,
                              np.where(hsum < 360, (hsum + 360) / 2, (hsum - 360) / 2)))
    t = (1 - 0.17 * np.cos(np.radians(hbarp - 30)) + 0.24 * np.cos(np.radians(2 * hbarp))
         + 0.32 * np.cos(np.radians(3 * hbarp + 6)) - 0.20 * np.cos(np.radians(4 * hbarp - 63)))
    dtheta = 30 * np.exp(-(((hbarp - 275) / 25) ** 2))
    rc = 2 * np.sqrt(Cbarp**7 / (Cbarp**7 + 25.0**7))
    sl = 1 + 0.015 * (Lbarp - 50) ** 2 / np.sqrt(20 + (Lbarp - 50) ** 2)
    sc, sh = 1 + 0.045 * Cbarp, 1 + 0.015 * Cbarp * t
    rt = -np.sin(np.radians(2 * dtheta)) * rc
    return np.sqrt((dLp / sl) ** 2 + (dCp / sc) ** 2 + (dHp / sh) ** 2
                   + rt * (dCp / sc) * (dHp / sh))


def camera_adobe_exif():
    """IFD0 -> EXIF IFD (ColorSpace 0xFFFF) -> interoperability IFD ("R03"), little-endian."""
    ifd0 = struct.pack("<2sHI", b"II", 42, 8) + struct.pack("<HHHII I", 1, 0x8769, 4, 1, 26, 0)
    exif = struct.pack("<HHHIIHHII I", 2, 0xA001, 3, 1, 0xFFFF, 0xA005, 4, 1, 56, 0)
    interop = struct.pack("<HHHI4s I", 1, 0x0001, 2, 4, b"R03\0", 0)
    return b"Exif\0\0" + ifd0 + exif + interop


def png_chunks(gamma, chrm):
    from PIL import PngImagePlugin
    info = PngImagePlugin.PngInfo()
    info.add(b"gAMA", struct.pack(">I", round(100000 / gamma)))
    info.add(b"cHRM", struct.pack(">8I", *[round(v * 100000) for p in (chrm[3], *chrm[:3])
                                          for v in p]))
    return info


ADOBE = ((0.64, 0.33), (0.21, 0.71), (0.15, 0.06), (0.3127, 0.3290))
WIDE_18 = ((0.68, 0.32), (0.265, 0.69), (0.15, 0.06), (0.3127, 0.3290))


def make_cases(photo, work):
    """(name, source path, the profile the source's description amounts to, is CMYK)."""
    rgb = Image.open(photo).convert("RGB")
    rgb.info = {}  # no profile of the photo's own rides along: each case describes its colours
    cases = []
    from PIL import ImageCms
    cmyk_icc = open(CMYK_PROFILE, "rb").read()
    to_cmyk = ImageCms.buildTransform(ImageCms.createProfile("sRGB"),
                                      ImageCms.ImageCmsProfile(io.BytesIO(cmyk_icc)), "RGB", "CMYK")
    path = os.path.join(work, "cmyk.tif")
    ImageCms.applyTransform(rgb, to_cmyk).save(path, icc_profile=cmyk_icc, compression="tiff_lzw")
    cases.append(("CMYK TIFF with its profile", path, cmyk_icc, True))
    path = os.path.join(work, "gama.png")
    rgb.save(path, pnginfo=png_chunks(1.8, WIDE_18))
    cases.append(("PNG gAMA 1/1.8 + cHRM (P3 primaries)", path, rgb_profile(WIDE_18, 1.8), False))
    path = os.path.join(work, "camera.jpg")
    rgb.save(path, quality=95, subsampling=0, exif=camera_adobe_exif())
    cases.append(("JPEG Adobe RGB by EXIF (R03)", path, rgb_profile(ADOBE, 563 / 256), False))
    # Profiles that lie about their size are no profiles: the picture is shown as sRGB.
    whole = rgb_profile(WIDE_18, 2.2)
    for name, icc in (("JPEG, profile cut to half its declared size", whole[: len(whole) // 2]),
                      ("JPEG, profile size field 0xFFFFFFFF", b"\xff" * 4 + whole[4:])):
        path = os.path.join(work, f"lying{len(cases)}.jpg")
        rgb.save(path, quality=95, subsampling=0, icc_profile=icc)
        cases.append((name, path, None, False))
    return cases


def copy_of(source):
    stem, ext = os.path.splitext(source)
    return stem + "_resized" + ext


def measure(name, source, icc, cmyk, build):
    copy = copy_of(source)
    if os.path.exists(copy):
        os.remove(copy)
    subprocess.run([os.path.join(build, "bench", "velmora_bench"), "800", "800", "1", source],
                   check=True, stdout=subprocess.DEVNULL)
    out = Image.open(copy)
    carried = out.info.get("icc_profile")
    got = to_lab(np.asarray(out.convert("RGB")), carried)
    src = Image.open(source)
    want = to_lab(np.asarray(src.resize(out.size, Image.LANCZOS)), icc, cmyk)
    de = delta_e_2000(want, got)
    return de.mean(), np.percentile(de, 95), "yes" if carried else "no"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    photo, builds = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as work:
        cases = make_cases(photo, work)
        print("| case | " + " | ".join(f"{b}: mean / p95 ΔE2000, profile in copy" for b in builds) + " |")
        print("|---|" + "---|" * len(builds))
        for name, source, icc, cmyk in cases:
            cells = []
            for build in builds:
                mean, p95, carried = measure(name, source, icc, cmyk, build)
                cells.append(f"{mean:.2f} / {p95:.2f}, {carried}")
            print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
