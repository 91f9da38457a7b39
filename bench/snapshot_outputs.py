#!/usr/bin/env python3
"""Writes every output a change must keep byte-identical into one folder:
each Freedoom map in both syntaxes, with and without -textureWAD3, and the
bundled samples. Compare two snapshots with `diff -r`.

    python3 bench/snapshot_outputs.py --build build --out /tmp/before
    python3 bench/snapshot_outputs.py --build build --out /tmp/after
    diff -r /tmp/before /tmp/after && echo identical
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

WAD_DIR = "/usr/share/games/doom"
WADS = {
    "freedoom1.wad": [f"E{e}M{m}" for e in range(1, 5) for m in range(1, 10)],
    "freedoom2.wad": [f"MAP{n:02d}" for n in range(1, 33)],
}


def convert(binary, out, wad, level, quake1, textures, extra):
    name = f"{level.lower()}{'_q1' if quake1 else '_q2'}{'_wad3' if textures else ''}"
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    argv = [binary, "-ResFile", os.path.join(WAD_DIR, wad), "-Level", level, name, "-Replace"]
    if quake1:
        argv.append("-Quake1")
    if textures:
        argv += ["-textureWAD3", "tex"]
    argv += extra
    proc = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # The console text too: a change that must keep the output may not
    # change what the run says either.
    with open(os.path.join(folder, "log"), "wb") as f:
        f.write(proc.stdout)
        f.write(f"exit {proc.returncode}\n".encode())
    return name, proc.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True,
                        help="a build folder holding brushforge and examples/make_samples")
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--extra", default="", help="more options for every run")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    binary = os.path.join(build, "brushforge")
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    extra = args.extra.split()
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for wad, levels in WADS.items():
            for level in levels:
                for quake1 in (False, True):
                    for textures in (False, True):
                        jobs.append(pool.submit(convert, binary, out, wad, level,
                                                quake1, textures, extra))
        failed = [j.result()[0] for j in jobs if j.result()[1] != 0]
    # The samples: examples/run.sh writes them next to itself.
    here = os.path.dirname(os.path.abspath(__file__))
    samples = os.path.join(here, "..", "examples")
    subprocess.run([os.path.join(samples, "run.sh"), build],
                   stdout=subprocess.DEVNULL, check=False)
    shutil.copytree(os.path.join(samples, "out"), os.path.join(out, "samples"))
    print(f"{len(jobs)} conversions into {out}, {len(failed)} failed: {' '.join(failed)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
