// Every map of Debian's freedoom package converted by the whole program: each
// must finish, write only sound brushes, and keep its floors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/conversion_run.h"
#include "map/doom_map.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/freedoom.h"
#include "support/seal_check.h"

namespace {

struct MapRow {
    std::string name;
    int32_t doomSectors = 0;
    long rebuilt = 0, cleaned = 0, warnings = 0, errors = 0;
    size_t brushes = 0;
    double coverage = 0, overlap = 0;
    std::vector<int32_t> uncovered;  // one-sided linedefs
    const char* seal = "-";          // "sealed" or "leaked" where the seal is checked
};

// Levels whose seal is checked: the voxel fill is the slowest check here, so
// a handful of them, among them those where leaks were found.
bool sealChecked(const std::string& map) {
    static const char* const kLevels[] = {"e1m1", "e1m5", "map01", "map02", "map14", "map17"};
    for (const char* level : kLevels) {
        if (map == level)
            return true;
    }
    return getenv("SEALALL") != nullptr;
}

bool loadDoomMap(const ResourceSet& set, const std::string& map, DoomMap& doom) {
    ByteReader lumps[4];
    const char* kinds[4] = {"/linedefs", "/sidedefs", "/vertexes", "/sectors"};
    for (int i = 0; i < 4; ++i)
        loadLump(set, map + kinds[i], lumps[i]);
    return loadDoom(lumps[0], lumps[1], lumps[2], lumps[3], doom) == 0;
}

// Brush footprints bucketed by square cells, to find the few that may hold a
// point or meet a line.
class FootprintIndex {
  public:
    static constexpr double kCell = 256;

    explicit FootprintIndex(const MapCheck& check) : check_(check) {
        for (size_t b = 0; b < check.brushes.size(); ++b) {
            const auto& f = check.brushes[b].footprint;
            if (f.empty())
                continue;
            double x0 = f[0][0], x1 = x0, y0 = f[0][1], y1 = y0;
            for (const auto& p : f) {
                x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
            }
            for (long cx = cell(x0); cx <= cell(x1); ++cx) {
                for (long cy = cell(y0); cy <= cell(y1); ++cy)
                    cells_[key(cx, cy)].push_back(b);
            }
        }
    }

    // How many footprints hold the point, counting up to two.
    int covers(double x, double y) const {
        auto found = cells_.find(key(cell(x), cell(y)));
        if (found == cells_.end())
            return 0;
        int count = 0;
        for (size_t b : found->second) {
            if (footprintContains(check_.brushes[b], x, y) && ++count == 2)
                break;
        }
        return count;
    }

    // The brushes whose cells the segment's bounding box touches, each once.
    std::vector<size_t> near(double x0, double y0, double x1, double y1) const {
        std::vector<size_t> out;
        for (long cx = cell(std::min(x0, x1)); cx <= cell(std::max(x0, x1)); ++cx) {
            for (long cy = cell(std::min(y0, y1)); cy <= cell(std::max(y0, y1)); ++cy) {
                auto found = cells_.find(key(cx, cy));
                if (found != cells_.end())
                    out.insert(out.end(), found->second.begin(), found->second.end());
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

  private:
    static long cell(double v) { return static_cast<long>(std::floor(v / kCell)); }
    static long long key(long cx, long cy) {
        return (static_cast<long long>(cx) << 32) ^ (cy & 0xFFFFFFFF);
    }
    const MapCheck& check_;
    std::unordered_map<long long, std::vector<size_t>> cells_;
};

struct Coverage {
    double covered = 0;     // share of the sector floor area under a floor brush
    double overlapped = 0;  // share under two or more
};

// The share of the map's sector floor area that the floor brushes cover,
// sampled on a grid: a sample counts for each sector whose outline holds it
// (even-odd over the sector's lines, in Doom units, which are also the
// output units) and is covered when some floor brush's footprint holds it.
Coverage floorCoverage(const DoomMap& doom, const MapCheck& floors) {
    constexpr double kStep = 8;
    const FootprintIndex index(floors);
    long total = 0, covered = 0, overlapped = 0;
    struct Edge {
        double x1, y1, x2, y2;
    };
    struct Outline {
        std::vector<Edge> edges;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    // Lines with one sector on both sides are no outline of it, but they
    // may ring a place that it shares with the sector around them.
    std::vector<Outline> outlines(doom.numSectors), shared(doom.numSectors);
    for (const DoomLineDef& line : doom.lineDefs) {
        auto sectorOf = [&](uint16_t side) {
            return side < doom.numSideDefs ? doom.sideDefs[side].sector : -1;
        };
        const int32_t front = sectorOf(line.rightSide), back = sectorOf(line.leftSide);
        const DoomVertex& a = doom.vertices[line.startVertex];
        const DoomVertex& b = doom.vertices[line.endVertex];
        const Edge edge{double(a.x), double(a.y), double(b.x), double(b.y)};
        if (front == back) {
            if (front >= 0 && front < doom.numSectors)
                shared[front].edges.push_back(edge);
            continue;
        }
        for (int32_t s : {front, back}) {
            if (s >= 0 && s < doom.numSectors)
                outlines[s].edges.push_back(edge);
        }
    }
    for (std::vector<Outline>* all : {&outlines, &shared}) {
        for (Outline& o : *all) {
            if (o.edges.empty())
                continue;
            o.minX = o.maxX = o.edges[0].x1, o.minY = o.maxY = o.edges[0].y1;
            for (const Edge& e : o.edges) {
                o.minX = std::min({o.minX, e.x1, e.x2}), o.maxX = std::max({o.maxX, e.x1, e.x2});
                o.minY = std::min({o.minY, e.y1, e.y2}), o.maxY = std::max({o.maxY, e.y1, e.y2});
            }
        }
    }
    auto inside = [&](const Outline& o, double x, double y) {
        if (o.edges.empty() || x < o.minX || x > o.maxX || y < o.minY || y > o.maxY)
            return false;
        bool in = false;
        for (const Edge& e : o.edges) {
            if ((e.y1 <= y) != (e.y2 <= y) && e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1) < x)
                in = !in;
        }
        return in;
    };
    // Some levels draw one sector inside another without a hole for it; two
    // brushes there stand for the level's own overlap, not for ours.
    auto inTwoSectors = [&](int32_t s, double x, double y) {
        for (int32_t other = 0; other < doom.numSectors; ++other) {
            if ((other != s && inside(outlines[other], x, y)) || inside(shared[other], x, y))
                return true;
        }
        return false;
    };
    std::vector<double> crossings;
    for (int32_t s = 0; s < doom.numSectors; ++s) {
        const Outline& o = outlines[s];
        if (o.edges.empty())
            continue;
        for (double y = o.minY + kStep / 2 + 0.0123; y < o.maxY; y += kStep) {
            crossings.clear();
            for (const Edge& e : o.edges) {
                if ((e.y1 <= y) != (e.y2 <= y)) {
                    crossings.push_back(e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double first = std::ceil((crossings[i] - o.minX) / kStep - 0.5);
                for (double x = o.minX + (first + 0.5) * kStep + 0.0371; x < crossings[i + 1];
                     x += kStep) {
                    ++total;
                    const int count = index.covers(x, y);
                    covered += count > 0;
                    overlapped += count > 1 && !inTwoSectors(s, x, y);
                }
            }
        }
    }
    if (total == 0)
        return {};
    return {static_cast<double>(covered) / total, static_cast<double>(overlapped) / total};
}

// The part [t0, t1] of the segment p + t d, t in [0, 1], that lies inside the
// brush; false when none does.
bool segmentInside(const CheckedBrush& brush, const CheckPoint& p, const CheckPoint& d, double& t0,
                   double& t1) {
    t0 = 0, t1 = 1;
    for (const CheckedFace& f : brush.faces) {
        const double at = f.normal[0] * p[0] + f.normal[1] * p[1] + f.normal[2] * p[2] - f.distance;
        const double along = f.normal[0] * d[0] + f.normal[1] * d[1] + f.normal[2] * d[2];
        if (std::fabs(along) < 1e-12) {
            if (at > 0)
                return false;
            continue;
        }
        const double t = -at / along;
        if (along > 0)
            t1 = std::min(t1, t);
        else
            t0 = std::max(t0, t);
    }
    return t0 < t1;
}

// One-sided linedefs whose wall is not solid along its whole length: the line
// taken a sixth of a unit behind the wall (a corner a hair off a straight
// wall is written on the straight line, up to a tenth of a unit away), at the
// sector's mid-height, must lie inside brushes from end to end. Closed
// sectors count too: their slabs close the rooms beside them off, and a slab
// alone seals nothing where the sector narrows to a needle. A sector whose
// ceiling lies below its floor is written closed at its ceiling, and checked
// there. Where the wall meets the next one at a reflex corner, the last bit
// of that line lies in front of the next wall, in the room; half a unit at
// each end is left out for that. Output units are Doom units.
std::vector<int32_t> uncoveredOneSidedLines(const DoomMap& doom, const MapCheck& full) {
    const FootprintIndex index(full);
    std::vector<int32_t> uncovered;
    for (int32_t l = 0; l < doom.numLineDefs; ++l) {
        const DoomLineDef& line = doom.lineDefs[l];
        if (line.leftSide != DOOM_NONE || line.rightSide >= doom.numSideDefs)
            continue;
        const int32_t s = doom.sideDefs[line.rightSide].sector;
        if (s < 0 || s >= doom.numSectors)
            continue;
        const DoomSector& sector = doom.sectors[s];
        const DoomVertex& a = doom.vertices[line.startVertex];
        const DoomVertex& b = doom.vertices[line.endVertex];
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        if (length == 0)
            continue;
        // The front side is on the right of the line; behind it is the left.
        constexpr double kBehind = 0.15, kEnds = 0.5;
        if (length <= 2 * kEnds)
            continue;
        const double ux = dx / length, uy = dy / length;
        const double z = sector.ceilingHeight < sector.floorHeight
                             ? sector.ceilingHeight
                             : (sector.floorHeight + sector.ceilingHeight) / 2.0;
        const CheckPoint p = {a.x - kBehind * uy + kEnds * ux, a.y + kBehind * ux + kEnds * uy, z};
        const CheckPoint d = {dx - 2 * kEnds * ux, dy - 2 * kEnds * uy, 0};
        std::vector<std::pair<double, double>> parts;
        for (size_t brush : index.near(p[0], p[1], p[0] + dx, p[1] + dy)) {
            double t0 = 0, t1 = 0;
            if (segmentInside(full.brushes[brush], p, d, t0, t1))
                parts.push_back({t0, t1});
        }
        std::sort(parts.begin(), parts.end());
        // Brushes of neighbouring walls meet with some rounding; a gap of a
        // thousandth of a unit counts as none.
        const double slack = 1e-3 / (length - 2 * kEnds);
        double reached = 0;
        for (const auto& [t0, t1] : parts) {
            if (t0 > reached + slack)
                break;
            reached = std::max(reached, t1);
        }
        if (reached < 1 - slack)
            uncovered.push_back(l);
    }
    return uncovered;
}

long problemCount(const std::string& output, const std::string& label) {
    const size_t at = output.rfind(label);
    if (at == std::string::npos)
        return -1;
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(output[start - 1])))
        --start;
    return std::strtol(output.c_str() + start, nullptr, 10);
}

void convertEveryMap(const std::string& wad) {
    if (!std::filesystem::exists(wad))
        GTEST_SKIP() << wad << " is not installed";
    ResourceSet set;
    consoleCaptureBegin();
    ASSERT_EQ(appendContainer(set, wad), 0);
    consoleCaptureEnd();
    const std::vector<std::string> maps = wadMapNames(set);
    ASSERT_FALSE(maps.empty());

    std::vector<MapRow> rows;
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        MapRow row;
        row.name = map;
        DoomMap doom;
        consoleCaptureBegin();
        const bool loaded = loadDoomMap(set, map, doom);
        consoleCaptureEnd();
        ASSERT_TRUE(loaded);
        row.doomSectors = doom.numSectors;

        TempDir dir(true);
        const ConversionRun full = runConversion(dir, {"-ResFile", wad, "-Level", map}, "full");
        EXPECT_EQ(full.status, 0);
        EXPECT_TRUE(full.check.sound()) << full.check.report();
        row.rebuilt = reportedNumber(full.output, "loadMap", "numSectors: ");
        row.cleaned = reportedNumber(full.output, "bridgeClean", "numSectors: ");
        row.warnings = problemCount(full.output, " warning(s)");
        row.errors = problemCount(full.output, " error(s)");
        row.brushes = full.check.brushes.size();
        row.uncovered = uncoveredOneSidedLines(doom, full.check);
        EXPECT_TRUE(row.uncovered.empty()) << "one-sided linedef " << row.uncovered[0]
                                           << " has no wall brush along its whole length";
        if (sealChecked(map)) {
            // Cells of 8 units: a missing wall shows, the slivers are the
            // coverage checks' business.
            const SealCheck seal = checkSeal(full.check, 8.0);
            EXPECT_TRUE(seal.sealed()) << seal.report();
            row.seal = seal.sealed() ? "sealed" : "leaked";
        }

        const ConversionRun floors = runConversion(
            dir, {"-SkipWall", "-SkipCeiling", "-ResFile", wad, "-Level", map}, "floors");
        EXPECT_EQ(floors.status, 0);
        EXPECT_TRUE(floors.check.sound()) << floors.check.report();
        const Coverage coverage = floorCoverage(doom, floors.check);
        row.coverage = coverage.covered;
        row.overlap = coverage.overlapped;
        EXPECT_GE(row.coverage, 0.999);
        EXPECT_LT(row.overlap, 0.0001);
        releaseDoomMap(doom);
        rows.push_back(row);
    }
    releaseResources(set);

    std::printf("%-6s %7s %7s %7s %5s %5s %7s %8s %8s %9s %6s\n", "map", "sectors", "rebuilt",
                "cleaned", "warn", "err", "brushes", "floor", "overlap", "uncovered", "seal");
    for (const MapRow& r : rows) {
        std::printf("%-6s %7d %7ld %7ld %5ld %5ld %7zu %7.3f%% %7.3f%% %9zu %6s\n", r.name.c_str(),
                    r.doomSectors, r.rebuilt, r.cleaned, r.warnings, r.errors, r.brushes,
                    100 * r.coverage, 100 * r.overlap, r.uncovered.size(), r.seal);
    }
}

TEST(RealData, EveryFreedoom1MapConverts) {
    convertEveryMap(freedoomWads()[0]);
}

TEST(RealData, EveryFreedoom2MapConverts) {
    convertEveryMap(freedoomWads()[1]);
}

}  // namespace
