"""Times every tool on every case of the corpus and writes what it saw as JSON.

    measure.py BENCH FLOOR CORPUS WORK OUT.json [--quick]

Each case is a folder of links to its sources inside WORK, so every tool writes its copies
beside them and never into the corpus. Per case, each tool first runs once under GNU time for
its peak RSS (that run is also its warm-up, and its outputs are checked); then come rounds, each
one hyperfine call timing every tool once, the order turning by one tool per round, so a burst
of load from elsewhere on the machine hits all tools alike and ratios can be taken per round.
"""
import json
import os
import shlex
import subprocess
import sys

BOX = "800x800"
PILLOW = """
import sys
from PIL import Image
# The panorama is far beyond Pillow's decompression-bomb guard; it is meant to be.
Image.MAX_IMAGE_PIXELS = None
ext = sys.argv[1]
options = {"jpg": {"quality": 90}, "tif": {"compression": "tiff_lzw"}}.get(ext, {})
for path in sys.argv[2:]:
    with Image.open(path) as im:
        # Palette images would be resized by nearest neighbour; the others stay lazy, so a
        # JPEG still gets its DCT-scaled draft.
        if im.mode == "P":
            im = im.convert("RGB")
        im.thumbnail((800, 800), Image.Resampling.BICUBIC)
        im.convert("RGB").save(path.rsplit(".", 1)[0] + "_pil." + ext, **options)
"""
# What each peer is told so its copy is the same kind as ours: JPEG q90, TIFF LZW.
VIPS_OPTIONS = {"jpg": "[Q=90]", "tif": "[compression=lzw]"}
MAGICK_OPTIONS = {"jpg": "-quality 90", "tif": "-compress LZW"}
# Sources whose copy is of another format: ours is NAME_resized.EXT holding JPEG data (the
# extension table decides), and the peers are told to write the same JPEG at q90.
COPY_FORMAT = {"webp": "jpg", "jxl": "jpg", "heic": "jpg", "avif": "jpg", "jp2": "jpg",
               "j2k": "jpg", "svg": "jpg"}
# Suffix of each tool's copy of NAME.EXT; the floor writes nothing.
SUFFIXES = {"velmora": "_resized", "vipsthumbnail": "_vips", "imagemagick": "_im",
            "graphicsmagick": "_gm", "pillow": "_pil"}
TOOLS = ["velmora", "floor", "vipsthumbnail", "imagemagick", "graphicsmagick", "pillow"]


# Timed rounds per case. The GIF and the panorama are where the peers take seconds per file.
ROUNDS = 5
FEWER_ROUNDS = {"source.gif": 3, "panorama.png": 2}


def cases(corpus, quick):
    """(name, label, sources, rounds): the single big files first, then the batches."""
    photos = sorted(f for f in os.listdir(corpus) if f.startswith("photo") and f.endswith(".jpg"))
    batch = os.path.join(corpus, "batch")
    single = [("jpg", "JPEG q90"), ("png", "PNG"), ("tif", "TIFF LZW"), ("bmp", "BMP"),
              ("gif", "GIF")]
    found = [(f"source.{ext}", f"6000x4000 {kind}", [os.path.join(corpus, f"source.{ext}")])
             for ext, kind in single]
    found.append(("panorama.png", "20000x20000 PNG", [os.path.join(corpus, "panorama.png")]))
    for kind in ("lossy", "lossless"):
        found.append((f"photo-{kind}.webp", f"6000x4000 WebP {kind} (photo)",
                      [os.path.join(corpus, f"photo-{kind}.webp")]))
    for kind in ("lossy", "lossless"):
        found.append((f"photo-{kind}.jxl", f"6000x4000 JPEG XL {kind} (photo)",
                      [os.path.join(corpus, f"photo-{kind}.jxl")]))
    for ext, kind in (("heic", "HEIC q80"), ("avif", "AVIF q80")):
        found.append((f"photo.{ext}", f"6000x4000 {kind} (photograph)",
                      [os.path.join(corpus, f"photo.{ext}")]))
    found.append(("wallpaper.gif", "5120x2880 GIF photo", [os.path.join(corpus, "wallpaper.gif")]))
    for name, kind in (("photo-lossy.jp2", "lossy"), ("photo-lossless-tiled.j2k",
                                                      "lossless, 1024 tiles")):
        found.append((name, f"7680x3200 JPEG 2000 {kind} (photos)", [os.path.join(corpus, name)]))
    jpegs = [os.path.join(corpus, f) for f in photos + ["portrait.jpg"]]
    found.append(("batch.jpg", f"batch: {len(jpegs)} JPEG 4000x3000", jpegs))
    for ext, kind in single[1:4]:
        files = sorted(os.path.join(batch, f) for f in os.listdir(batch) if f.endswith(ext))
        found.append((f"batch.{ext}", f"batch: {len(files)} {kind} 4000x3000", files))
    gifs = sorted(os.path.join(corpus, "gif", f) for f in os.listdir(os.path.join(corpus, "gif"))
                  if f.endswith(".gif"))
    found.append(("batch.gif", f"batch: {len(gifs)} GIF photos 2560x1600", gifs))
    svgs = sorted(os.path.join(corpus, "svg", f) for f in os.listdir(os.path.join(corpus, "svg"))
                  if f.endswith(".svg"))
    found.append(("batch.svg", f"batch: {len(svgs)} SVG wallpapers (GNOME)", svgs))
    for name, label, sources in found:
        yield name, label, sources, 1 if quick else FEWER_ROUNDS.get(name, ROUNDS)


def commands(bench, floor, pillow, ext, files):
    magick_options = MAGICK_OPTIONS.get(ext, "")

    def magick(program, suffix):
        loop = (f'for f; do {program} "$f" -filter Catrom -resize {BOX} {magick_options} '
                f'"${{f%.*}}{suffix}.{ext}" || exit 1; done')
        return ["bash", "-c", loop, "bash"] + files

    return {
        "velmora": [bench, "800", "800", "1"] + files,
        "floor": [floor] + files,
        # The peers are Debian's own, by path: nothing else on PATH may stand in for them.
        "vipsthumbnail": ["/usr/bin/vipsthumbnail", "--size", BOX, "-o",
                          f"%s_vips.{ext}{VIPS_OPTIONS.get(ext, '')}"] + files,
        "imagemagick": magick("/usr/bin/convert", "_im"),
        "graphicsmagick": magick("/usr/bin/gm convert", "_gm"),
        "pillow": ["/usr/bin/python3", pillow, ext] + files,
    }


def outputs(tool, files):
    if tool not in SUFFIXES:
        return []
    def copy_ext(f):
        ext = f.rsplit(".", 1)[1]
        return ext if tool == "velmora" else COPY_FORMAT.get(ext, ext)
    return [f.rsplit(".", 1)[0] + SUFFIXES[tool] + "." + copy_ext(f) for f in files]


def peak_rss(command, work, tool, files):
    """Runs the tool once under GNU time: (peak RSS in KiB, exit status, outputs all there,
    what it printed)."""
    for out in outputs(tool, files):
        if os.path.exists(out):
            os.remove(out)
    report = os.path.join(work, "rss.txt")
    run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                         capture_output=True, text=True)
    with open(report) as f:
        kib = int(f.read().split()[-1])
    written = all(os.path.exists(out) for out in outputs(tool, files))
    return kib, run.returncode, written, run.stdout, run.stderr.strip().splitlines()[:1]


def timed_round(cmds, order, work):
    """One hyperfine call, every tool once, in ORDER: {tool: seconds or None if it failed}."""
    export = os.path.join(work, "round.json")
    args = ["hyperfine", "-N", "-i", "--runs", "1", "--style", "none", "--export-json", export]
    for tool in order:
        args += ["-n", tool, shlex.join(cmds[tool])]
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(export) as f:
        results = json.load(f)["results"]
    return {r["command"]: (r["times"][0] if all(c == 0 for c in r["exit_codes"]) else None)
            for r in results}


def measure_case(name, label, sources, rounds, tools, work):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    files = []
    for source in sources:
        link = os.path.join(folder, os.path.basename(source))
        if not os.path.islink(link):
            os.symlink(source, link)
        files.append(link)
    ext = name.rsplit(".", 1)[1]
    cmds = commands(tools["bench"], tools["floor"], tools["pillow"], COPY_FORMAT.get(ext, ext),
                    files)
    case = {"name": name, "label": label, "files": len(files), "tools": {}}
    # The floor says what it decoded (e.g. the DCT scale it picked) for the table's notes.
    described = dict(cmds, floor=[cmds["floor"][0], "-v"] + cmds["floor"][1:])
    for tool in TOOLS:
        kib, rc, written, printed, said = peak_rss(described[tool], work, tool, files)
        case["tools"][tool] = {"rss_kib": kib, "ok": rc == 0 and written, "times": [],
                               "said": said[0].replace(folder + "/", "") if said else ""}
        if tool == "floor":
            case["floor_detail"] = sorted(set(line.split(": ", 1)[1]
                                              for line in printed.splitlines()))
    for r in range(rounds):
        order = TOOLS[r % len(TOOLS):] + TOOLS[:r % len(TOOLS)]
        order = [t for t in order if case["tools"][t]["ok"]]
        for tool, seconds in timed_round(cmds, order, work).items():
            case["tools"][tool]["times"].append(seconds)
    return case


# Debian packages whose versions the table names: the peers and the floor's codecs.
PACKAGES = ["libvips-tools", "imagemagick", "graphicsmagick", "python3-pil", "libjpeg62-turbo",
            "libspng0", "libtiff6", "libgif7", "libwebp7", "libjxl0.7",
            "libheif1", "libavif15", "libdav1d6", "libde265-0", "libopenjp2-7", "librsvg2-2"]


def versions():
    listed = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\\n"] + PACKAGES,
                            capture_output=True, text=True).stdout
    return dict(line.split(" ", 1) for line in listed.splitlines() if " " in line)


def magick_policy():
    """ImageMagick's resource caps, which decide what it refuses (its message does not say)."""
    listed = subprocess.run(["/usr/bin/convert", "-list", "resource"], capture_output=True,
                            text=True).stdout
    caps = [line.split(":", 1) for line in listed.splitlines() if ":" in line]
    return ", ".join(f"{k.strip().lower()} {v.strip()}" for k, v in caps
                     if k.strip() in ("Width", "Height", "Area", "Memory"))


def main():
    bench, floor, corpus, work, out = sys.argv[1:6]
    quick = "--quick" in sys.argv[6:]
    pillow = os.path.join(work, "pillow.py")
    with open(pillow, "w") as f:
        f.write(PILLOW)
    tools = {"bench": bench, "floor": floor, "pillow": pillow}
    results = {"quick": quick, "nproc": len(os.sched_getaffinity(0)),
               "load_start": os.getloadavg()[0], "versions": versions(),
               "magick_policy": magick_policy(), "cases": []}
    for name, label, sources, rounds in cases(corpus, quick):
        print(f"measuring {label} ({rounds} round{'s' if rounds > 1 else ''})",
              file=sys.stderr, flush=True)
        results["cases"].append(measure_case(name, label, sources, rounds, tools, work))
        results["load_end"] = os.getloadavg()[0]
        with open(out, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
