#include "loops/bridge_clean.h"

#include <algorithm>
#include <utility>

#include "base/dyn_array.h"
#include "base/print.h"
#include "base/rounding.h"

namespace {

int64_t wallCount(const MapData& map) {
    return heldCount(map.numWalls, map.walls);
}

int64_t sectorCount(const MapData& map) {
    return heldCount(map.numSectors, map.sectors);
}

// A rebuilt wall keeps its surfaces and point; its links are only marked as
// present (0) or absent (-1) until linkWalls sets them.
Wall rebuiltWall(const Wall& loaded, int32_t pt2) {
    Wall w;
    w.upper = loaded.upper;
    w.middle = loaded.middle;
    w.lower = loaded.lower;
    w.x = loaded.x;
    w.y = loaded.y;
    w.pt2 = pt2;
    w.nextWall = loaded.nextWall == -1 ? -1 : 0;
    w.nextSector = loaded.nextSector == -1 ? -1 : 0;
    return w;
}

// Every (sector, wall) pair in the order the search visits them — sectors by
// index, each sector's walls by index — keyed by the wall's two end points. A
// stable sort by key keeps that order within each key, so the first usable
// entry of a key is the first partner the full scan would find. Walls whose
// pt2 leaves the wall array have no end point and take no part.
struct WallKey {
    uint64_t start, end;  // each point as x in the high half, y in the low half
    auto operator<=>(const WallKey&) const = default;
};

uint64_t keyPoint(const Wall& w) {
    return (uint64_t(uint32_t(w.x)) << 32) | uint32_t(w.y);
}

struct KeyedWall {
    WallKey key;
    int32_t sector;
    int32_t wall;
};

// Only the points and pt2 make the keys: linking leaves them valid.
std::vector<KeyedWall> keyedWalls(const MapData& map) {
    const int64_t walls = wallCount(map);
    const int64_t sectors = sectorCount(map);
    std::vector<KeyedWall> entries;
    if (walls <= 0 || sectors <= 0)
        return entries;
    entries.reserve(static_cast<size_t>(walls));
    for (int32_t k = 0; k < sectors; ++k) {
        const Sector& s = map.sectors[k];
        const int64_t first = std::max<int64_t>(s.wallPtr, 0);
        const int64_t end = std::min<int64_t>(int64_t(s.wallPtr) + s.wallNum, walls);
        for (int64_t l = first; l < end; ++l) {
            const Wall& w = map.walls[l];
            if (w.pt2 < 0 || w.pt2 >= walls)
                continue;
            const Wall& e = map.walls[w.pt2];
            entries.push_back({{keyPoint(w), keyPoint(e)}, k, static_cast<int32_t>(l)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KeyedWall& a, const KeyedWall& b) { return a.key < b.key; });
    return entries;
}

void linkByKeys(MapData& map, const std::vector<KeyedWall>& entries, bool heightTest) {
    const int64_t walls = wallCount(map);
    const int64_t sectors = sectorCount(map);
    if (walls <= 0 || sectors <= 0)
        return;

    std::vector<bool> marked(static_cast<size_t>(walls), false);
    auto separated = [&](int32_t i, int32_t k) {
        const Sector& a = map.sectors[i];
        const Sector& b = map.sectors[k];
        return a.ceiling.z >= b.floor.z || b.ceiling.z >= a.floor.z;
    };

    // Levels made to break the converter hold thousands of walls on the same
    // two points. The search skips, as the scan does, the entries of this
    // sector, of separated sectors and of walls already linked, but without
    // visiting them one by one: a key's entries of one sector lie together
    // (blockEnd is where they end), and an entry whose wall is linked stays
    // so, so it is passed over once and then jumped (aliveFrom).
    const size_t count = entries.size();
    std::vector<size_t> blockEnd(count);
    for (size_t k = count; k-- > 0;) {
        const bool sameBlock = k + 1 < count && entries[k + 1].key == entries[k].key &&
                               entries[k + 1].sector == entries[k].sector;
        blockEnd[k] = sameBlock ? blockEnd[k + 1] : k + 1;
    }
    std::vector<size_t> next(count);
    for (size_t k = 0; k < count; ++k)
        next[k] = k;
    // The first entry from k on whose wall is not linked.
    auto aliveFrom = [&](size_t k) {
        size_t root = k;
        while (root < count && (next[root] != root || marked[entries[root].wall])) {
            if (next[root] == root)
                next[root] = root + 1;
            root = next[root];
        }
        while (k < count && k != root) {
            const size_t after = next[k];
            next[k] = root;
            k = after;
        }
        return root;
    };

    for (int32_t i = 0; i < sectors; ++i) {
        const Sector& s = map.sectors[i];
        const int64_t first = std::max<int64_t>(s.wallPtr, 0);
        const int64_t end = std::min<int64_t>(int64_t(s.wallPtr) + s.wallNum, walls);
        for (int64_t j = first; j < end; ++j) {
            if (marked[j])
                continue;
            const Wall& w = map.walls[j];
            if (w.pt2 < 0 || w.pt2 >= walls)
                continue;
            const Wall& e = map.walls[w.pt2];
            // The partner runs the other way: from this wall's end to its start.
            const WallKey wanted{keyPoint(e), keyPoint(w)};
            auto it =
                std::lower_bound(entries.begin(), entries.end(), wanted,
                                 [](const KeyedWall& a, const WallKey& k) { return a.key < k; });
            size_t k = aliveFrom(static_cast<size_t>(it - entries.begin()));
            while (k < count && entries[k].key == wanted) {
                const KeyedWall& entry = entries[k];
                if (entry.sector == i || (heightTest && separated(i, entry.sector))) {
                    k = aliveFrom(blockEnd[k]);
                    continue;
                }
                Wall& partner = map.walls[entry.wall];
                partner.nextWall = static_cast<int32_t>(j);
                partner.nextSector = i;
                map.walls[j].nextWall = entry.wall;
                map.walls[j].nextSector = entry.sector;
                marked[j] = true;
                marked[entry.wall] = true;
                break;
            }
        }
    }
}

}  // namespace

LoopSet setSectorLoops(const MapData& map, int32_t sector) {
    LoopSet set;
    printMessage(2, "[[ setSectorLoops ]]");
    const bool known = sector >= 0 && sector < sectorCount(map);
    const Sector empty;
    const Sector& s = known ? map.sectors[sector] : empty;
    printMessage(2, "sectorId: %i/%i", sector, map.numSectors - 1);
    printMessage(2, "wallNum: %i", s.wallNum);
    printMessage(2, "wallPtr: %i/%i", s.wallPtr, map.numWalls - 1);
    if (!known || s.wallNum <= 0 || s.wallPtr < 0 || s.wallPtr > wallCount(map) - 1 ||
        int64_t(s.wallPtr) + s.wallNum > wallCount(map)) {
        printMessage(2, "//");
        return set;
    }

    loopIsolate(map, set, sector);
    loopCycleWall(map, set);
    loopRange(map, set);
    loopClockOrder(map, set);
    loopOrderingList(map, set);

    // The verdict names the walls the sector has: the set counts only those of
    // usable loops, which is 0 whenever this fires.
    if (set.numWalls < 3) {
        printMessage(1, "sector[%i]: has only %i walls", sector, s.wallNum);
        releaseLoopSet(set);
    }
    if (set.numLoops == 0) {
        printMessage(1, "sector[%i]: no loop at all", sector);
        releaseLoopSet(set);
    } else if (set.numOuter == 0) {
        printMessage(1, "sector[%i]: no outer loop @(%i, %i)", sector,
                     roundToInt32(set.loops[0].range[0]), roundToInt32(set.loops[0].range[1]));
        releaseLoopSet(set);
    }
    printMessage(2, "//");
    return set;
}

void bridgeClean(MapData& map) {
    printMessage(2, "[[ bridgeClean ]]");
    printMessage(2, "numSectors: %i", map.numSectors);
    printMessage(2, "numWalls: %i", map.numWalls);
    printMessage(2, "version: %s", map.hasVersion ? map.version : std::string());
    printMessage(2, "palette: %s", map.hasPalette ? map.palette : std::string());
    if (map.numSectors == 0 || map.numWalls == 0) {
        printMessage(2, "//");
        return;
    }

    MapData rebuilt;
    // Room for as many walls as the loaded map has: a sound map needs no more.
    rebuilt.walls.reserve(static_cast<size_t>(wallCount(map)));
    LoopSet set;
    const int64_t sectors = sectorCount(map);
    for (int32_t i = 0; i < sectors; ++i) {
        releaseLoopSet(set);
        set = setSectorLoops(map, i);
        if (set.numLoops == 0)
            continue;
        // Sectors rebuilt from this loaded sector; an inner loop always
        // follows an outer one of the same sector in the ordering.
        bool hasSector = false;
        const int32_t last = set.numLoops - set.numUnordered - 1;
        for (int32_t pos = 0; pos <= last && pos < int32_t(set.ordering.size()); ++pos) {
            const uint32_t index = set.ordering[pos];
            printMessage(2, "Entry %i of %i; loop[%i]", pos, last, index);
            if (index >= set.loops.size())
                continue;
            const Loop& loop = set.loops[index];
            if (loop.numWalls < 3)
                continue;
            if (loop.clockwise) {
                Sector s;
                s.ceiling = map.sectors[i].ceiling;
                s.floor = map.sectors[i].floor;
                s.traits = map.sectors[i].traits;
                s.wallPtr = rebuilt.numWalls;
                std::copy(std::begin(set.pivot), std::end(set.pivot), s.pivot);
                printMessage(2, "Pivot (%i, %i) to (%i, %i)", s.pivot[0], s.pivot[1], s.pivot[2],
                             s.pivot[3]);
                rebuilt.sectors.push_back(s);
                ++rebuilt.numSectors;
                hasSector = true;
            }
            if (!hasSector)
                continue;
            const int32_t base = rebuilt.numWalls;
            const uint32_t n = loop.numWalls;
            for (uint32_t k = 0; k < n; ++k) {
                rebuilt.walls.push_back(rebuiltWall(map.walls[loop.walls[k]],
                                                    base + static_cast<int32_t>((k + 1) % n)));
            }
            rebuilt.numWalls += static_cast<int32_t>(n);
            rebuilt.sectors.back().wallNum += static_cast<int32_t>(n);
        }
    }
    releaseLoopSet(set);

    // The loaded walls and sectors have served: the names and mappings move
    // over, and what is left of the loaded map goes before the walls are linked.
    rebuilt.textureNames = std::move(map.textureNames);
    rebuilt.textureMappings = std::move(map.textureMappings);
    rebuilt.placements = std::move(map.placements);
    rebuilt.placementIndex = std::move(map.placementIndex);
    rebuilt.hasVersion = map.hasVersion && !map.version.empty();
    if (rebuilt.hasVersion)
        rebuilt.version = map.version;
    rebuilt.hasPalette = map.hasPalette && !map.palette.empty();
    if (rebuilt.hasPalette)
        rebuilt.palette = map.palette;
    rebuilt.startX = map.startX;
    rebuilt.startY = map.startY;
    rebuilt.play = std::move(map.play);
    std::copy(std::begin(map.boundsMin), std::end(map.boundsMin), rebuilt.boundsMin);
    std::copy(std::begin(map.boundsMax), std::end(map.boundsMax), rebuilt.boundsMax);
    std::copy(std::begin(map.boundsSize), std::end(map.boundsSize), rebuilt.boundsSize);
    releaseMap(map);

    computeBounds(rebuilt);
    // Both passes look the partners up among the same keys.
    const std::vector<KeyedWall> keys = keyedWalls(rebuilt);
    linkByKeys(rebuilt, keys, true);
    linkByKeys(rebuilt, keys, false);

    map = std::move(rebuilt);
    printMessage(2, "//");
}

void linkWalls(MapData& map, bool heightTest) {
    linkByKeys(map, keyedWalls(map), heightTest);
}

void computeBounds(MapData& map) {
    const int64_t walls = wallCount(map);
    if (walls <= 0)
        return;
    map.boundsSize[0] = map.boundsSize[1] = 0;
    map.boundsMin[0] = map.boundsMax[0] = map.walls[0].x;
    map.boundsMin[1] = map.boundsMax[1] = map.walls[0].y;
    if (walls < 2)
        return;
    for (int64_t j = 1; j < walls; ++j) {
        const Wall& w = map.walls[j];
        map.boundsMin[0] = std::min<double>(map.boundsMin[0], w.x);
        map.boundsMin[1] = std::min<double>(map.boundsMin[1], w.y);
        map.boundsMax[0] = std::max<double>(map.boundsMax[0], w.x);
        map.boundsMax[1] = std::max<double>(map.boundsMax[1], w.y);
    }
    map.boundsSize[0] = map.boundsMax[0] - map.boundsMin[0];
    map.boundsSize[1] = map.boundsMax[1] - map.boundsMin[1];
}
