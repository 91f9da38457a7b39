#!/usr/bin/env python3
"""Times whole conversions: every Freedoom map, geometry only and with
-textureWAD3, and the bundled sample levels. Prints one row per case with the
median wall time and the median peak memory of several runs.

    python3 bench/conversions.py [--build build] [--runs 5] [--maps E1M1,MAP12]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

WADS = {
    "freedoom1.wad": [f"E{e}M{m}" for e in range(1, 5) for m in range(1, 10)],
    "freedoom2.wad": [f"MAP{n:02d}" for n in range(1, 33)],
}
WAD_DIR = "/usr/share/games/doom"


GNU_TIME = "/usr/bin/time"


def run_once(argv, cwd):
    """Runs argv, returning (seconds, peak resident KiB, exit status).

    A child's peak resident size counts what it held before exec too, so a
    child forked from this interpreter would report the interpreter's size.
    GNU time (Debian package "time") is a small program of its own and
    reports the converter's peak alone; without it the figure is an upper
    bound."""
    with tempfile.NamedTemporaryFile("r") as report:
        command = argv
        if os.path.exists(GNU_TIME):
            command = [GNU_TIME, "-q", "-f", "%M", "-o", report.name] + argv
        start = time.perf_counter()
        proc = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        peak = usage.ru_maxrss
        if command is not argv:
            text = report.read().strip().splitlines()
            if text and text[-1].isdigit():
                peak = int(text[-1])
    return elapsed, peak, os.waitstatus_to_exitcode(status)


def measure(argv, cwd, runs):
    times, peaks, codes = [], [], set()
    for _ in range(runs):
        seconds, peak, code = run_once(argv, cwd)
        times.append(seconds)
        peaks.append(peak)
        codes.add(code)
    return statistics.median(times), statistics.median(peaks), codes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--maps", default="", help="comma-separated subset of map names")
    args = parser.parse_args()

    program = os.path.abspath(os.path.join(args.build, "brushforge"))
    if not os.path.exists(program):
        sys.exit(f"no program at {program}: build first")
    wanted = {m.upper() for m in args.maps.split(",") if m}

    cases = []
    for wad, maps in WADS.items():
        path = os.path.join(WAD_DIR, wad)
        if not os.path.exists(path):
            print(f"skipping {wad}: not installed (apt-get install freedoom)")
            continue
        for name in maps:
            if wanted and name not in wanted:
                continue
            base = ["-ResFile", path, "-Level", name, name.lower(), "-Replace"]
            cases.append((f"{wad[:-4]} {name}", base, None))
            cases.append((f"{wad[:-4]} {name} +WAD3", base + ["-textureWAD3", "tex"], None))

    # The bundled samples, as examples/run.sh converts them: from inside the
    # levels folder, since loose level files are looked up in the current
    # directory.
    samples = os.path.abspath("examples/levels")
    listing = os.path.join(samples, "samples.txt")
    if os.path.exists(listing):
        with open(listing) as lines:
            for line in lines:
                words = line.split()
                if words:
                    cases.append((f"sample {words[0]}", words[1:] + ["@target", "-Replace"],
                                  samples))
    else:
        print("no sample levels: run examples/run.sh first")

    print(f"{'case':<28} {'median s':>9} {'peak MiB':>9} {'exit':>5}")
    worst_time, worst_peak, failures = 0.0, 0.0, 0
    with tempfile.TemporaryDirectory() as work:
        for label, argv, cwd in cases:
            argv = [os.path.join(work, label.split()[-1]) if a == "@target" else a for a in argv]
            seconds, peak_kib, codes = measure([program] + argv, cwd or work, args.runs)
            peak_mib = peak_kib / 1024.0
            code_text = ",".join(str(c) for c in sorted(codes))
            print(f"{label:<28} {seconds:>9.3f} {peak_mib:>9.1f} {code_text:>5}")
            worst_time = max(worst_time, seconds)
            worst_peak = max(worst_peak, peak_mib)
            failures += codes != {0}
    print(f"worst median time {worst_time:.3f} s, worst peak {worst_peak:.1f} MiB, "
          f"{failures} case(s) with a non-zero exit")


if __name__ == "__main__":
    main()
