#!/usr/bin/env python3
"""Writes the generated levels of the benchmark: shapes whose cost used to grow
faster than the level (one huge convex sector, star-shaped sectors, a sector
full of pillars, Build maps whose sectors share overlapping runs of walls) and
the families of the scaling rows (a growing grid of sectors, a growing number
of holes in one sector).

    python3 bench/generated_levels.py OUT_DIR     # writes every level, lists them

Each level is a Doom map in a PWAD (map MAP01) or a plain Build map (version
7), so brushForge reads it and, for the Doom ones, zdbsp too.
"""
import math
import os
import struct
import sys

# --- Doom ---------------------------------------------------------------------

NONE = 0xFFFF


class DoomMap:
    """Linedefs with their sides; coordinates are Doom's (y up), a linedef's
    front side lies to its right."""

    def __init__(self):
        self.vertices, self.lines, self.sides, self.sectors = [], [], [], []
        self.index = {}

    def vertex(self, x, y):
        key = (x, y)
        if key not in self.index:
            self.index[key] = len(self.vertices)
            self.vertices.append(key)
        return self.index[key]

    def sector(self, floor, ceiling):
        self.sectors.append((floor, ceiling))
        return len(self.sectors) - 1

    def side(self, sector, middle=b"STARTAN3"):
        self.sides.append((sector, middle))
        return len(self.sides) - 1

    def one_sided(self, a, b, sector):
        self.lines.append((self.vertex(*a), self.vertex(*b), 1, self.side(sector), NONE))

    def two_sided(self, a, b, front, back):
        self.lines.append((self.vertex(*a), self.vertex(*b), 4, self.side(front, b"-"),
                           self.side(back, b"-")))

    def ring(self, points, sector, shared_side=False):
        """One-sided lines from each point to the next, facing their right;
        with shared_side all of them use one sidedef, as small maps do."""
        side = self.side(sector) if shared_side else None
        for k, p in enumerate(points):
            a, b = self.vertex(*p), self.vertex(*points[(k + 1) % len(points)])
            self.lines.append((a, b, 1, self.side(sector) if side is None else side, NONE))

    def wad(self, start):
        name = lambda text: text.ljust(8, b"\0")[:8]
        things = struct.pack("<hhhhh", start[0], start[1], 0, 1, 7)
        lines = b"".join(struct.pack("<HHhhhHH", a, b, flags, 0, 0, r, l)
                         for a, b, flags, r, l in self.lines)
        sides = b"".join(struct.pack("<hh8s8s8sh", 0, 0, b"-".ljust(8, b"\0"),
                                     b"-".ljust(8, b"\0"), name(middle), sector)
                         for sector, middle in self.sides)
        vertexes = b"".join(struct.pack("<hh", x, y) for x, y in self.vertices)
        sectors = b"".join(struct.pack("<hh8s8shhh", f, c, name(b"FLOOR4_8"),
                                       name(b"CEIL3_5"), 160, 0, 0)
                           for f, c in self.sectors)
        lumps = [(b"MAP01", b""), (b"THINGS", things), (b"LINEDEFS", lines),
                 (b"SIDEDEFS", sides), (b"VERTEXES", vertexes), (b"SECTORS", sectors)]
        data, directory, offset = b"", b"", 12
        for lump, body in lumps:
            directory += struct.pack("<ii8s", offset, len(body), lump)
            data += body
            offset += len(body)
        return struct.pack("<4sii", b"PWAD", len(lumps), offset) + data + directory


def clockwise_square(x0, y0, size):
    """A square listed clockwise with y up: its lines face inwards."""
    return [(x0, y0 + size), (x0 + size, y0 + size), (x0 + size, y0), (x0, y0)]


def convex_sector(lines):
    """One sector whose corners lie on a circle: so many that each is nearly
    straight (and rounding to whole units leaves a few repeated points)."""
    doom = DoomMap()
    points = []
    for k in range(lines):
        angle = -2 * math.pi * k / lines
        points.append((round(32000 * math.cos(angle)), round(32000 * math.sin(angle))))
    doom.ring(points, doom.sector(0, 256), shared_side=True)
    return doom.wad((0, 0))


def star_points(count, outer, inner):
    """A star around the origin, clockwise with y up: alternate radii."""
    points = []
    for k in range(count):
        angle = -2 * math.pi * k / count
        r = outer if k % 2 == 0 else inner
        points.append((round(r * math.cos(angle)), round(r * math.sin(angle))))
    return points


def doom_star(lines):
    doom = DoomMap()
    doom.ring(star_points(lines, 30000, 20000), doom.sector(0, 256))
    return doom.wad((0, 0))


def pillars(count, pitch=96, size=32):
    """One sector holding count x count square pillars as holes."""
    doom = DoomMap()
    s = doom.sector(0, 256)
    extent = count * pitch + pitch
    doom.ring(clockwise_square(0, 0, extent), s)
    for i in range(count):
        for j in range(count):
            x, y = pitch + i * pitch - size // 2, pitch + j * pitch - size // 2
            # Listed anticlockwise: the lines face out of the pillar.
            doom.ring(list(reversed(clockwise_square(x, y, size))), s)
    return doom.wad((pitch // 2, pitch // 2))


def grid(count, cell=128):
    """count x count square sectors, steps between neighbours."""
    doom = DoomMap()
    sector = [[doom.sector(8 * ((i + j) % 4), 256) for j in range(count)] for i in range(count)]

    def divider(a, b, right, left):
        """The line a->b between the sectors on its right and left (None
        outside the grid)."""
        if right is not None and left is not None:
            doom.two_sided(a, b, right, left)
        elif right is not None:
            doom.one_sided(a, b, right)
        else:
            doom.one_sided(b, a, left)

    cell_at = lambda row, col: sector[row][col] if 0 <= row < count and 0 <= col < count else None
    for i in range(count + 1):
        for j in range(count):
            # Towards +x the cell below lies on the right; towards +y the cell
            # on the right.
            divider((j * cell, i * cell), ((j + 1) * cell, i * cell), cell_at(i - 1, j),
                    cell_at(i, j))
            divider((i * cell, j * cell), (i * cell, (j + 1) * cell), cell_at(j, i),
                    cell_at(j, i - 1))
    return doom.wad((cell // 2, cell // 2))


# --- Build --------------------------------------------------------------------


def build_map(sectors, walls, start):
    """sectors: (wallptr, wallnum); walls: (x, y, point2). Plain version 7."""
    out = struct.pack("<iiiihh", 7, start[0], start[1], 0, 0, 0)
    out += struct.pack("<H", len(sectors))
    for wallptr, wallnum in sectors:
        out += struct.pack("<hhiihhhhbBBBhhbBBBBBhhh", wallptr, wallnum, -16384, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1)
    out += struct.pack("<H", len(walls))
    for x, y, point2 in walls:
        out += struct.pack("<iihhhhhhbBBBBBhhh", x, y, point2, -1, -1, 0, 0, 0, 0, 0, 8, 8, 0,
                           0, 0, 0, -1)
    out += struct.pack("<H", 0)
    return out


def build_star(walls):
    # Build's y points down: the star's points listed the other way round.
    points = [(16 * x, -16 * y) for x, y in star_points(walls, 30000, 20000)]
    ring = [(x, y, (k + 1) % walls) for k, (x, y) in enumerate(points)]
    return build_map([(0, walls)], ring, (0, 0))


def build_overlapping_runs(walls=1213, sectors=1000, run=70, ring=True):
    """Sector k claims the run of walls from k on, so each wall belongs to
    about `run` sectors. The walls form one ring (a star), or, without ring,
    go back and forth between two points, so that tens of thousands of walls
    share the same two ends."""
    if ring:
        points = [(16 * x, -16 * y) for x, y in star_points(walls, 30000, 28000)]
    else:
        points = [(0, 0) if k % 2 == 0 else (1024, 0) for k in range(walls)]
    chain = [(x, y, (k + 1) % walls) for k, (x, y) in enumerate(points)]
    runs = [(k, min(run, walls - k)) for k in range(sectors)]
    return build_map(runs, chain, (0, 0))


# --- The cases ----------------------------------------------------------------

# (label, file name, writer); Doom files hold MAP01.
LEVELS = [
    ("convex sector 65535 lines", "convex65535.wad", lambda: convex_sector(65535)),
    ("convex sector 20000 lines", "convex20000.wad", lambda: convex_sector(20000)),
    ("star sector 10001 lines", "star10001.wad", lambda: doom_star(10001)),
    ("Build star 8191 walls", "star8191.map", lambda: build_star(8191)),
    ("64x64 pillars in a sector", "pillars64.wad", lambda: pillars(64)),
    ("Build overlapping runs", "runs1213.map", lambda: build_overlapping_runs(ring=False)),
    ("Build overlapping runs, ring", "ring1213.map", lambda: build_overlapping_runs()),
]

SCALING = {
    "grid": [(f"grid {n}x{n} sectors", f"grid{n}.wad", n * n, (lambda n=n: grid(n)))
             for n in (8, 16, 32, 64, 128)],
    # 127 is the largest that fits: Doom's lines name their vertices in 16
    # bits, and 128 x 128 pillars and the outline have 65,540.
    "holes": [(f"holes {n}x{n} in a sector", f"holes{n}.wad", n * n, (lambda n=n: pillars(n)))
              for n in (8, 16, 32, 64, 127)],
}


def write_all(folder):
    """Writes every level; returns [(label, path)] and the scaling families
    {name: [(label, path, size)]}."""
    os.makedirs(folder, exist_ok=True)

    def write(name, make):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(make())
        return path

    levels = [(label, write(name, make)) for label, name, make in LEVELS]
    scaling = {family: [(label, write(name, make), size) for label, name, size, make in rows]
               for family, rows in SCALING.items()}
    return levels, scaling


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    levels, scaling = write_all(sys.argv[1])
    for label, path in levels + [r[:2] for rows in scaling.values() for r in rows]:
        print(f"{label:<30} {path} ({os.path.getsize(path)} bytes)")
