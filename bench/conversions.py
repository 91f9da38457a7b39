#!/usr/bin/env python3
"""Times whole conversions: every Freedoom map, geometry only and with
-textureWAD3, the bundled sample levels, and generated levels (shapes whose
cost once grew faster than the level, and two families of growing levels for
the scaling rows). Prints one row per case with the median wall time and the
median peak memory of several runs.

When zdbsp (the Doom node builder, Debian package "zdbsp") is installed, every
Doom case runs it on the same map too, alternating with the conversion, and
the row shows its median time and the ratio of the two medians.

    python3 bench/conversions.py [--build build] [--runs 5] [--maps E1M1,MAP12]
                                 [--no-generated] [--only-generated]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import generated_levels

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


def measure(argv, cwd, runs, beside=None):
    """Medians of time and peak of argv; with beside (zdbsp's command line),
    the median time of beside too, each run of it right after one of argv so
    both see the same load on the machine."""
    times, peaks, codes, others = [], [], set(), []
    for _ in range(runs):
        seconds, peak, code = run_once(argv, cwd)
        times.append(seconds)
        peaks.append(peak)
        codes.add(code)
        if beside:
            others.append(run_once(beside, cwd)[0])
    other = statistics.median(others) if others else None
    return statistics.median(times), statistics.median(peaks), codes, other


def zdbsp_argv(wad, level, work):
    if not ZDBSP:
        return None
    return [ZDBSP, "-m", level, "-o", os.path.join(work, "zdbsp-out.wad"), wad]


ZDBSP = shutil.which("zdbsp")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--maps", default="", help="comma-separated subset of map names")
    parser.add_argument("--no-generated", action="store_true", help="leave out generated levels")
    parser.add_argument("--only-generated", action="store_true",
                        help="only the generated levels and the scaling rows")
    args = parser.parse_args()

    program = os.path.abspath(os.path.join(args.build, "brushforge"))
    if not os.path.exists(program):
        sys.exit(f"no program at {program}: build first")
    wanted = {m.upper() for m in args.maps.split(",") if m}
    if not ZDBSP:
        print("zdbsp not installed (apt-get install zdbsp): no node builder column")

    # (label, argv, cwd or None for the work folder, zdbsp's (wad, map) or None)
    cases = []
    for wad, maps in WADS.items() if not args.only_generated else []:
        path = os.path.join(WAD_DIR, wad)
        if not os.path.exists(path):
            print(f"skipping {wad}: not installed (apt-get install freedoom)")
            continue
        for name in maps:
            if wanted and name not in wanted:
                continue
            base = ["-ResFile", path, "-Level", name, name.lower(), "-Replace"]
            cases.append((f"{wad[:-4]} {name}", base, None, (path, name)))
            cases.append((f"{wad[:-4]} {name} +WAD3", base + ["-textureWAD3", "tex"], None,
                          (path, name)))

    # The bundled samples, as examples/run.sh converts them: from inside the
    # levels folder, since loose level files are looked up in the current
    # directory.
    samples = os.path.abspath("examples/levels")
    listing = os.path.join(samples, "samples.txt")
    if args.only_generated:
        pass
    elif os.path.exists(listing):
        with open(listing) as lines:
            for line in lines:
                words = line.split()
                if words:
                    cases.append((f"sample {words[0]}", words[1:] + ["@target", "-Replace"],
                                  samples, None))
    else:
        print("no sample levels: run examples/run.sh first")

    header = f"{'case':<30} {'median s':>9} {'peak MiB':>9} {'exit':>5}"
    if ZDBSP:
        header += f" {'zdbsp s':>8} {'ratio':>6}"
    worst_time, worst_peak, failures = 0.0, 0.0, 0
    with tempfile.TemporaryDirectory() as work:
        def level_case(label, path):
            if path.endswith(".wad"):
                return (label, ["-ResFile", path, "-Level", "MAP01", "level", "-Replace"], None,
                        (path, "MAP01"))
            return (label, ["-Level", os.path.basename(path), "@target", "-Replace"],
                    os.path.dirname(path), None)

        scaling = {}
        if not args.no_generated:
            levels, scaling = generated_levels.write_all(os.path.join(work, "generated"))
            cases += [level_case(label, path) for label, path in levels]

        def run_case(label, argv, cwd, node_map):
            argv = [os.path.join(work, label.split()[-1]) if a == "@target" else a for a in argv]
            beside = zdbsp_argv(*node_map, work) if node_map else None
            seconds, peak_kib, codes, other = measure([program] + argv, cwd or work, args.runs,
                                                      beside)
            peak_mib = peak_kib / 1024.0
            code_text = ",".join(str(c) for c in sorted(codes))
            row = f"{label:<30} {seconds:>9.3f} {peak_mib:>9.1f} {code_text:>5}"
            if other is not None:
                row += f" {other:>8.3f} {seconds / other:>6.2f}"
            print(row, flush=True)
            return seconds, peak_mib, codes

        print(header)
        for label, argv, cwd, node_map in cases:
            seconds, peak_mib, codes = run_case(label, argv, cwd, node_map)
            worst_time = max(worst_time, seconds)
            worst_peak = max(worst_peak, peak_mib)
            failures += codes != {0}
        print(f"worst median time {worst_time:.3f} s, worst peak {worst_peak:.1f} MiB, "
              f"{failures} case(s) with a non-zero exit")

        # Scaling: time per unit of level size should stay flat (or grow like
        # a logarithm) from row to row.
        for family, rows in scaling.items():
            print(f"\n{'scaling: ' + family:<30} {'units':>8} {'median s':>9} "
                  f"{'peak MiB':>9} {'us/unit':>8}")
            for label, path, size in rows:
                label, argv, cwd, node_map = level_case(label, path)
                argv = [os.path.join(work, "scaled") if a == "@target" else a for a in argv]
                seconds, peak_kib, _, _ = measure([program] + argv, cwd or work, args.runs)
                print(f"{label:<30} {size:>8} {seconds:>9.3f} {peak_kib / 1024.0:>9.1f} "
                      f"{1e6 * seconds / size:>8.1f}", flush=True)


if __name__ == "__main__":
    main()
