#pragma once
// Builds a MapData in memory, without a file: sectors given as lists of
// loops, each loop a list of points in ring order. Each sector's walls are
// stored consecutively, loop after loop, and pt2 closes every loop. Links are
// left at -1, as the loaders leave them.
//
//   MapData map = MapFixture()
//                     .sector({squareLoop(0, 0, 64), holeLoop(16, 16, 16)}, 0, -8192)
//                     .sector({squareLoop(64, 0, 64)})
//                     .take();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/map_data.h"

using FixturePoint = std::pair<int32_t, int32_t>;
using FixtureLoop = std::vector<FixturePoint>;

// Axis-aligned square from (x, y) with the given side, clockwise on screen
// (y down): (x, y), (x + size, y), (x + size, y + size), (x, y + size).
FixtureLoop squareLoop(int32_t x, int32_t y, int32_t size);
// The same square walked the other way: the winding of a hole.
FixtureLoop holeLoop(int32_t x, int32_t y, int32_t size);
// The points of a loop in the opposite order.
FixtureLoop reversedLoop(FixtureLoop loop);

class MapFixture {
  public:
    // An empty Build-like map: version "Build v7", palette "palette.dat".
    MapFixture();

    // Adds a sector whose walls are the given loops. Heights grow downward, so
    // a ceiling lies above its floor when ceilingZ < floorZ. Textures are
    // names added to textureNames ("" for none, -1).
    MapFixture& sector(const std::vector<FixtureLoop>& loops, int32_t floorZ = 0,
                       int32_t ceilingZ = -16384, const std::string& wallTexture = "0",
                       const std::string& floorTexture = "1",
                       const std::string& ceilingTexture = "2");
    // Slopes of the last sector's planes, with the pivot that bridgeClean
    // would give it (first wall's point and its pt2 wall's point).
    MapFixture& slopes(int16_t floorSlope, int16_t ceilingSlope);
    // Version and palette texts; "" gives none.
    MapFixture& version(const std::string& text);
    MapFixture& palette(const std::string& text);

    MapData& map() { return map_; }
    // Hands over the map built so far (the fixture is left empty).
    MapData take();

  private:
    MapData map_;
};

// One sector's walls, as (x, y, pt2 relative to wallPtr) triples, for tests
// that compare rebuilt wall arrays.
struct FixtureWall {
    int32_t x, y, pt2;
    bool operator==(const FixtureWall&) const = default;
};
std::vector<FixtureWall> sectorWalls(const MapData& map, int32_t sector);

// Index of the wall of that sector whose first point is (x, y); -1 when none.
int32_t findWall(const MapData& map, int32_t sector, int32_t x, int32_t y);

// Sector 1 repeating sector 0's walls: every wall of sector 0 is made to look
// onto its twin, whose steps and lintels get textures of their own ("low0",
// "up0", ...).
void lookOntoTwins(MapData& map);
