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

namespace {

struct MapRow {
    std::string name;
    int32_t doomSectors = 0;
    long rebuilt = 0, cleaned = 0, warnings = 0, errors = 0;
    size_t brushes = 0;
    double coverage = 0;
};

bool loadDoomMap(const ResourceSet& set, const std::string& map, DoomMap& doom) {
    ByteReader lumps[4];
    const char* kinds[4] = {"/linedefs", "/sidedefs", "/vertexes", "/sectors"};
    for (int i = 0; i < 4; ++i)
        loadLump(set, map + kinds[i], lumps[i]);
    return loadDoom(lumps[0], lumps[1], lumps[2], lumps[3], doom) == 0;
}

// Floor brush footprints bucketed by square cells, to find the few that may
// hold a point.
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

    bool covers(double x, double y) const {
        auto found = cells_.find(key(cell(x), cell(y)));
        if (found == cells_.end())
            return false;
        for (size_t b : found->second) {
            if (footprintContains(check_.brushes[b], x, y))
                return true;
        }
        return false;
    }

  private:
    static long cell(double v) { return static_cast<long>(std::floor(v / kCell)); }
    static long long key(long cx, long cy) {
        return (static_cast<long long>(cx) << 32) ^ (cy & 0xFFFFFFFF);
    }
    const MapCheck& check_;
    std::unordered_map<long long, std::vector<size_t>> cells_;
};

// The share of the map's sector floor area that the floor brushes cover,
// sampled on a grid: a sample counts for each sector whose outline holds it
// (even-odd over the sector's lines, in Doom units, which are also the
// output units) and is covered when some floor brush's footprint holds it.
double floorCoverage(const DoomMap& doom, const MapCheck& floors) {
    constexpr double kStep = 8;
    const FootprintIndex index(floors);
    long total = 0, covered = 0;
    struct Edge {
        double x1, y1, x2, y2;
    };
    for (int32_t s = 0; s < doom.numSectors; ++s) {
        std::vector<Edge> edges;
        for (const DoomLineDef& line : doom.lineDefs) {
            auto sectorOf = [&](uint16_t side) {
                return side < doom.numSideDefs ? doom.sideDefs[side].sector : -1;
            };
            const int32_t front = sectorOf(line.rightSide), back = sectorOf(line.leftSide);
            if ((front == s) == (back == s))
                continue;  // not on its outline
            const DoomVertex& a = doom.vertices[line.startVertex];
            const DoomVertex& b = doom.vertices[line.endVertex];
            edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y)});
        }
        if (edges.empty())
            continue;
        double minX = edges[0].x1, maxX = minX, minY = edges[0].y1, maxY = minY;
        for (const Edge& e : edges) {
            minX = std::min({minX, e.x1, e.x2}), maxX = std::max({maxX, e.x1, e.x2});
            minY = std::min({minY, e.y1, e.y2}), maxY = std::max({maxY, e.y1, e.y2});
        }
        std::vector<double> crossings;
        for (double y = minY + kStep / 2 + 0.0123; y < maxY; y += kStep) {
            crossings.clear();
            for (const Edge& e : edges) {
                if ((e.y1 <= y) != (e.y2 <= y)) {
                    crossings.push_back(e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double first = std::ceil((crossings[i] - minX) / kStep - 0.5);
                for (double x = minX + (first + 0.5) * kStep + 0.0371; x < crossings[i + 1];
                     x += kStep) {
                    ++total;
                    if (index.covers(x, y))
                        ++covered;
                }
            }
        }
    }
    return total == 0 ? 0 : static_cast<double>(covered) / static_cast<double>(total);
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

        const ConversionRun floors = runConversion(
            dir, {"-SkipWall", "-SkipCeiling", "-ResFile", wad, "-Level", map}, "floors");
        EXPECT_EQ(floors.status, 0);
        EXPECT_TRUE(floors.check.sound()) << floors.check.report();
        row.coverage = floorCoverage(doom, floors.check);
        EXPECT_GE(row.coverage, 0.99);
        releaseDoomMap(doom);
        rows.push_back(row);
    }
    releaseResources(set);

    std::printf("%-6s %7s %7s %7s %5s %5s %7s %8s\n", "map", "sectors", "rebuilt", "cleaned",
                "warn", "err", "brushes", "floor");
    for (const MapRow& r : rows) {
        std::printf("%-6s %7d %7ld %7ld %5ld %5ld %7zu %7.2f%%\n", r.name.c_str(), r.doomSectors,
                    r.rebuilt, r.cleaned, r.warnings, r.errors, r.brushes, 100 * r.coverage);
    }
}

TEST(RealData, EveryFreedoom1MapConverts) {
    convertEveryMap(freedoomWads()[0]);
}

TEST(RealData, EveryFreedoom2MapConverts) {
    convertEveryMap(freedoomWads()[1]);
}

}  // namespace
