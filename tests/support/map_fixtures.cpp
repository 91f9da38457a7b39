/*
 * Assembles a MapData step by step through chainable calls and offers lookups over the finished
 * map. Each sector() call appends one consecutive run of walls and records its start and length;
 * slopes() then acts on the sector added last, so it has to follow that call. take() ends the
 * chain by moving the map out.
 */
#include "support/map_fixtures.h"

#include <algorithm>
#include <string>

#include "base/string_pool.h"
#include "bridge/build_bridge.h"
#include "map/build_map.h"

namespace {

int32_t textureRef(MapData& map, const std::string& name) {
    if (name.empty())
        return -1;
    return poolAdd(map.textureNames, name);
}

Plane flatPlane(int32_t texture, int32_t z) {
    Plane p;
    p.placement = PLACEMENT_PLAIN;
    p.texture = texture;
    p.z = z;
    return p;
}

}  // namespace

FixtureLoop squareLoop(int32_t x, int32_t y, int32_t size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

FixtureLoop holeLoop(int32_t x, int32_t y, int32_t size) {
    return reversedLoop(squareLoop(x, y, size));
}

FixtureLoop reversedLoop(FixtureLoop loop) {
    std::reverse(loop.begin(), loop.end());
    return loop;
}

MapFixture::MapFixture() {
    version("Build v7");
    palette("palette.dat");
}

MapFixture& MapFixture::sector(const std::vector<FixtureLoop>& loops, int32_t floorZ,
                               int32_t ceilingZ, const std::string& wallTexture,
                               const std::string& floorTexture, const std::string& ceilingTexture) {
    Sector s;
    s.ceiling = flatPlane(textureRef(map_, ceilingTexture), ceilingZ);
    s.floor = flatPlane(textureRef(map_, floorTexture), floorZ);
    s.wallPtr = map_.numWalls;
    const int32_t wallTex = textureRef(map_, wallTexture);
    for (const FixtureLoop& loop : loops) {
        const int32_t first = map_.numWalls;
        const int32_t n = static_cast<int32_t>(loop.size());
        for (int32_t k = 0; k < n; ++k) {
            Wall w;
            w.upper = buildSurface(map_, wallTex);
            w.middle = buildSurface(map_, -1);
            w.lower = buildSurface(map_, wallTex);
            w.x = loop[k].first;
            w.y = loop[k].second;
            // The next point of the same loop, as an index into all walls; the modulo brings the
            // last wall back to first. For a four-point hole after a four-point outline in the
            // first sector, first is 4 and the walls get 5, 6, 7 and 4.
            w.pt2 = first + (k + 1) % n;
            map_.walls.push_back(w);
        }
        // The next loop takes its first index from numWalls, so it must match walls.size() again
        // by then.
        map_.numWalls += n;
        s.wallNum += n;
    }
    map_.sectors.push_back(s);
    ++map_.numSectors;
    return *this;
}

MapFixture& MapFixture::slopes(int16_t floorSlope, int16_t ceilingSlope) {
    if (map_.sectors.empty())
        return *this;
    Sector& s = map_.sectors.back();
    s.floor.slope = floorSlope;
    s.ceiling.slope = ceilingSlope;
    // Without walls there is no line to turn about, and the pivot stays as it was. For
    // squareLoop(0, 0, 64) it becomes (0, 0) and (64, 0).
    if (s.wallNum > 0) {
        const Wall& first = map_.walls[s.wallPtr];
        const Wall& next = map_.walls[first.pt2];
        s.pivot[0] = first.x;
        s.pivot[1] = first.y;
        s.pivot[2] = next.x;
        s.pivot[3] = next.y;
    }
    return *this;
}

MapFixture& MapFixture::version(const std::string& text) {
    map_.hasVersion = !text.empty();
    map_.version = text;
    return *this;
}

MapFixture& MapFixture::palette(const std::string& text) {
    map_.hasPalette = !text.empty();
    map_.palette = text;
    return *this;
}

MapData MapFixture::take() {
    MapData out = std::move(map_);
    // A move leaves plain counts such as numSectors as they were, so a fresh MapData puts counts
    // and arrays back in step. The constructor's version and palette are not set again.
    map_ = MapData();
    return out;
}

std::vector<FixtureWall> sectorWalls(const MapData& map, int32_t sector) {
    std::vector<FixtureWall> out;
    if (sector < 0 || sector >= map.numSectors)
        return out;
    const Sector& s = map.sectors[sector];
    for (int32_t j = s.wallPtr; j < s.wallPtr + s.wallNum && j < map.numWalls; ++j) {
        const Wall& w = map.walls[j];
        // Relative pt2 values make sectors comparable wherever their walls are stored: pt2 5 with
        // wallPtr 4 gives 1.
        out.push_back({w.x, w.y, w.pt2 - s.wallPtr});
    }
    return out;
}

int32_t findWall(const MapData& map, int32_t sector, int32_t x, int32_t y) {
    if (sector < 0 || sector >= map.numSectors)
        return -1;
    const Sector& s = map.sectors[sector];
    for (int32_t j = s.wallPtr; j < s.wallPtr + s.wallNum && j < map.numWalls; ++j) {
        if (map.walls[j].x == x && map.walls[j].y == y)
            return j;
    }
    return -1;
}

// Needs sector 0's walls to start at index 0 and as many walls of sector 1 right behind them: with
// four walls, wall 1 is linked to wall 5. The links run from sector 0 only.
void lookOntoTwins(MapData& map) {
    const int32_t n = map.sectors[0].wallNum;
    for (int32_t w = 0; w < n; ++w) {
        map.walls[w].nextWall = n + w;
        map.walls[w].nextSector = 1;
        map.walls[n + w].lower.texture = poolAdd(map.textureNames, "low" + std::to_string(w));
        map.walls[n + w].upper.texture = poolAdd(map.textureNames, "up" + std::to_string(w));
    }
}
