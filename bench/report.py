"""Prints the benchmark's one table from what measure.py wrote.

    report.py RESULTS.json COMMIT

Times are seconds per file: the median over the rounds of each tool's time for the case,
divided by the case's number of files. Ratios are taken per round (ours and the other tool
timed within seconds of each other) and their median is shown.
"""
import json
import statistics
import sys

PEERS = {"vipsthumbnail": "vipsthumbnail", "imagemagick": "ImageMagick",
         "graphicsmagick": "GraphicsMagick", "pillow": "Pillow"}


def seconds(value):
    return f"{value:.2f} s" if value >= 10 else f"{value:.3f} s"


def mib(kib):
    return f"{kib / 1048576:.2f} GiB" if kib >= 1048576 else f"{kib / 1024:.0f} MiB"


def median_time(tool, files):
    times = [t for t in tool["times"] if t is not None]
    return statistics.median(times) / files if tool["ok"] and times else None


def paired_ratio(ours, other):
    pairs = [a / b for a, b in zip(ours["times"], other["times"]) if a is not None and b]
    return statistics.median(pairs) if ours["ok"] and other["ok"] and pairs else None


def cell(tool, files):
    t = median_time(tool, files)
    return f"{seconds(t)} · {mib(tool['rss_kib'])}" if t is not None else "failed"


def row(case):
    tools, files = case["tools"], case["files"]
    ours = tools["velmora"]
    peers = {name: median_time(tools[name], files) for name in PEERS}
    timed = {name: t for name, t in peers.items() if t is not None}
    best = min(timed, key=timed.get) if timed else None
    to_floor = paired_ratio(ours, tools["floor"])
    to_best = paired_ratio(ours, tools[best]) if best else None
    return [case["label"], cell(ours, files), cell(tools["floor"], files),
            f"{to_floor:.2f}" if to_floor else "—"] + \
           [cell(tools[name], files) for name in PEERS] + \
           [f"{to_best:.2f} ({PEERS[best]})" if to_best else "—"]


def main():
    results = json.load(open(sys.argv[1]))
    commit = sys.argv[2]
    counts = [len(c["tools"]["velmora"]["times"]) for c in results["cases"]]
    usual = max(set(counts), key=counts.count)
    fewer = [f"{n} for {c['label']}" for n, c in zip(counts, results["cases"]) if n != usual]
    rounds = f"{usual} round{'s' if usual > 1 else ''}" + (f" ({', '.join(fewer)})" if fewer else "")
    print(f"Vel Mora benchmark, commit {commit}: every tool makes an 800 x 800-bounded copy "
          f"(ratio kept) in the source's format.")
    print(f"Machine: {results['nproc']} cores (nproc); load average {results['load_start']:.1f} "
          f"at the start, {results.get('load_end', 0):.1f} at the end.")
    print("Versions: " + ", ".join(f"{k} {v}" for k, v in sorted(results["versions"].items())))
    print(f"Each cell: median seconds per file over {rounds}, interleaved, after a warm-up · "
          f"peak RSS (GNU time). Ratios: median of per-round ratios, below 1 is faster.")
    print()
    header = ["source", "Vel Mora", "floor", "ours / floor"] + list(PEERS.values()) + \
             ["ours / best peer"]
    rows = [row(case) for case in results["cases"]]
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header, ["-" * w for w in widths]] + rows:
        print("| " + " | ".join(v.ljust(w) for v, w in zip(r, widths)) + " |")
    print()
    print("floor: the codec library's own decode of every row, at the scale our decoder picks, "
          "nothing scaled or written (velmora_floor). It decoded:")
    for case in results["cases"]:
        print(f"  {case['label']}: {'; '.join(case.get('floor_detail', [])) or 'nothing'}")
    failed = []
    for case in results["cases"]:
        for name, tool in case["tools"].items():
            misses = sum(t is None for t in tool["times"])
            if not tool["ok"]:
                said = tool.get("said") or "no copy"
                if name == "imagemagick":
                    said += f"; its resource policy: {results['magick_policy']}"
                failed.append(f"{name} on {case['label']} ({said})")
            elif misses:
                failed.append(f"{name} on {case['label']} in {misses} round(s)")
    if failed:
        print("Failed (non-zero exit or a missing copy):")
        for line in failed:
            print(f"  {line}")


if __name__ == "__main__":
    main()
