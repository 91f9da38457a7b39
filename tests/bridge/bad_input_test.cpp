// Damaged geometry, one row per kind of damage: sectors whose walls lie
// outside the wall array, broken loops, points and links; what cannot be
// used is dropped or repaired and the rest converts.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"

namespace {

using namespace badInput;

// Sectors whose walls lie outside the wall array are dropped by the cleaning;
// a neighbour outside it gives no lower texture.
std::vector<Row> indexRows() {
    return {
        // Negative sizes.
        buildRow(
            "Build sector of -4 walls", [](auto& m) { m.sectorAt(0).wallNum = -4; },
            {"numSectors: 0 (-1)", "numWalls: 0 (-4)"}, 255),
        buildRow(
            "Build sector of -32768 walls beside a sound one",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallNum = -32768; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build sector starting at wall -1",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallPtr = -1; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),

        // Offsets past the end.
        buildRow(
            "Build sector starting past the walls",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallPtr = 30000; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build sector running past the walls",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallNum = 400; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build wall whose other side is past the walls",
            [](auto& m) {
                m.wallAt(0).nextWall = 30000;
                m.wallAt(0).stat = 2;  // lower texture from the other side
            },
            {"numSectors: 1"}, 0),
    };
}

TEST(BadInput, SectorAndWallIndexesOutsideTheWalls) {
    checkRows(indexRows());
}

// The square (0, 0) to (512, 512) walked with the given pt2 of each wall.
BuildMapBuilder squareWithPt2(int16_t a, int16_t b, int16_t c, int16_t d) {
    return wallsOf({{0, 0, a}, {512, 0, b}, {512, 512, c}, {0, 512, d}});
}

using LevPoints = std::vector<std::pair<double, double>>;

// A damaged sector 0 and a sound sector 1 far east of it; the walls of sector
// 0 as (left, right) vertex pairs, or none for the ring of its points.
Row levGeometry(const std::string& damage, const LevPoints& points,
                const std::vector<std::pair<int32_t, int32_t>>& pairs,
                std::vector<std::string> lines) {
    std::vector<LevWall> walls;
    for (const auto& [left, right] : pairs) {
        LevWall wall;
        wall.left = left;
        wall.right = right;
        walls.push_back(wall);
    }
    const std::string lev = LevText()
                                .header()
                                .textures({"WALL.BM"})
                                .numSectors(2)
                                .sector(0, points, 0.0, -16.0, walls)
                                .sector(1, {{64, -8}, {72, -8}, {72, 0}, {64, 0}})
                                .text();
    return {damage, file("room.lev", lev), kLevArgs, std::move(lines), 0};
}

// A slab of no area is reported and left out, for the floor and the ceiling.
const std::vector<std::string> kTooSmall = {
    "Sector[0] is too small to process", "Something went wrong with sector[0]",
    "Sector[0] is too small to process", "Something went wrong with sector[0]"};

std::vector<Row> geometryRows() {
    return {
        // pt2 chains that never come back to their first wall.
        buildGeometry("pt2 cycle that never returns to its first wall", squareWithPt2(1, 2, 3, 1),
                      {"numSectors: 2"}),
        buildGeometry("pt2 pointing to its own wall", squareWithPt2(1, 2, 2, 0), {"numSectors: 2"}),
        buildGeometry("pt2 past the walls", squareWithPt2(1, 2, 3, 30000), {"numSectors: 2"}),
        buildGeometry("pt2 of -1", squareWithPt2(1, 2, 3, -1), {"numSectors: 2"}),
        buildGeometry("pt2 into another sector", squareWithPt2(1, 2, 3, 5), {"numSectors: 2"}),
        buildGeometry("every pt2 0", squareWithPt2(0, 0, 0, 0),
                      {"numWalls: 7 (-1)", "Sector[0] is too small to process"}),

        // Outlines without area, or crossing themselves. A bow tie winds both
        // ways; the mean of its angles takes it for a hole, and a sector of
        // holes only is dropped.
        buildGeometry("self-intersecting sector (a bow tie)",
                      loopOf({{0, 0}, {512, 512}, {512, 0}, {0, 512}}),
                      {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        buildGeometry("self-intersecting sector (a pentagram)",
                      loopOf({{0, -500}, {294, 405}, {-476, -155}, {476, -155}, {-294, 405}}),
                      {"numSectors: 2", "0 warning(s), 0 error(s)"}),
        buildGeometry("zero-area sector (three points on a line)",
                      loopOf({{0, 0}, {256, 0}, {512, 0}}), kTooSmall),
        buildGeometry("zero-area sector (walls back and forth)",
                      loopOf({{0, 0}, {512, 0}, {1024, 0}, {512, 0}}), kTooSmall),
        buildGeometry("sector whose walls all start at one point",
                      loopOf({{100, 100}, {100, 100}, {100, 100}, {100, 100}}), kTooSmall),
        buildGeometry("sliver 1 unit high and 4096 wide", loopOf({{0, 0}, {4096, 0}, {2048, 1}}),
                      kTooSmall),
        buildGeometry("duplicate vertex (a corner twice)",
                      loopOf({{0, 0}, {0, 0}, {512, 0}, {512, 512}, {0, 512}}), {}),
        buildGeometry(
            "duplicate vertices (every corner twice)",
            loopOf(
                {{0, 0}, {0, 0}, {512, 0}, {512, 0}, {512, 512}, {512, 512}, {0, 512}, {0, 512}}),
            {}),
        buildGeometry(
            "zero-length walls around a spike",
            loopOf({{0, 0}, {256, 0}, {256, -256}, {256, 0}, {512, 0}, {512, 512}, {0, 512}}),
            {"numSectors: 2", "0 warning(s), 0 error(s)"}),
        buildGeometry("counter-clockwise outline only", loopOf(holeLoop(0, 0, 512)),
                      {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        buildGeometry("hole as large as its sector",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(
                              map.sector({squareLoop(0, 0, 512), holeLoop(0, 0, 512)}, 0, -16384));
                      }(),
                      {"numWalls: 8 (-4)"}),
        buildGeometry("hole crossing its sector's outline",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector(
                              {squareLoop(0, 0, 512), holeLoop(384, 128, 256)}, 0, -16384));
                      }(),
                      {"numWalls: 8 (-4)"}),
        buildGeometry("sector of zero height",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector({squareLoop(0, 0, 512)}, 0, 0));
                      }(),
                      {}),
        buildGeometry("ceiling below the floor",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector({squareLoop(0, 0, 512)}, -16384, 0));
                      }(),
                      {}),
        // Products of such coordinates overflow 32 bits; the brushes stay
        // within what map tools accept.
        buildGeometry("coordinates of 8 million units",
                      loopOf(squareLoop(-8000000, -8000000, 16000000)), {}),

        // Line-based maps: segments that meet nothing, or have no length.
        doomGeometry("linedef of length 0",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(1, 1, static_cast<uint16_t>(doom.side(s)));
                     },
                     {}),
        doomGeometry(
            "duplicate vertices (a corner twice)",
            [](DoomMapBuilder& doom) {
                doom.room({{0, 0}, {0, 256}, {0, 256}, {256, 256}, {256, 0}}, doom.sector(0, 128));
            },
            {}),
        doomGeometry("self-intersecting sector (a bow tie)",
                     [](DoomMapBuilder& doom) {
                         doom.room({{0, 0}, {256, 256}, {256, 0}, {0, 256}}, doom.sector(0, 128));
                     },
                     {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        doomGeometry("zero-area sector (one line each way)",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         const int32_t a = doom.vertex(0, 0);
                         const int32_t b = doom.vertex(256, 0);
                         doom.line(uint16_t(a), uint16_t(b), uint16_t(doom.side(s)));
                         doom.line(uint16_t(b), uint16_t(a), uint16_t(doom.side(s)));
                     },
                     {"bridgeStuff:: skipping sector[0] (only has 2 walls)"}),
        doomGeometry("sector that never closes (three walls of four)",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         for (int16_t i = 0; i < 4; ++i)
                             doom.vertex(i == 0 || i == 1 ? 0 : 256, i == 0 || i == 3 ? 0 : 256);
                         for (uint16_t i = 0; i < 3; ++i)
                             doom.line(i, uint16_t(i + 1), uint16_t(doom.side(s)));
                     },
                     {"Link:: magnetized wall[2] to wall[0] (4096 units away)"}),
        doomGeometry("sector of 16 triangles meeting at one point",
                     [](DoomMapBuilder& doom) { triangleFan(doom, 16); }, {}),
        doomGeometry("linedef naming a vertex past the vertices",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 999, uint16_t(doom.side(s)));
                     },
                     {"bridgeStuff:: skipping linedef[4] (vertex 999 out of range)"}),
        doomGeometry("linedef naming a sidedef past the sidedefs",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, 999);
                     },
                     {"bridgeStuff:: skipping linedef[4] (sidedef 999 out of range)"}),
        doomGeometry("sidedef facing a sector past the sectors",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, uint16_t(doom.side(77)));
                     },
                     {"bridgeStuff:: skipping sidedef[4] (sector 77 out of range)"}),
        doomGeometry("linedef without a front side",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, DoomMapBuilder::kNone, uint16_t(doom.side(s)));
                     },
                     {}),

        levGeometry("LEV wall naming a vertex the sector does not have",
                    {{0, -8}, {8, -8}, {8, 0}, {0, 0}}, {{1, 0}, {2, 1}, {3, 2}, {9, 3}},
                    {"bridgeStuff:: skipping wall[3] of sector[0] (vertex 9 out of range)",
                     "Link:: magnetized wall[0] to wall[2] (1024 units away)"}),
        levGeometry("LEV wall of length 0", {{0, -8}, {8, -8}, {8, 0}, {0, 0}},
                    {{1, 0}, {1, 1}, {2, 1}, {3, 2}, {0, 3}}, {}),
        levGeometry("LEV zero-area sector", {{0, 0}, {4, 0}, {8, 0}}, {}, kTooSmall),
        levGeometry("LEV duplicate vertices", {{0, -8}, {8, -8}, {8, -8}, {8, 0}, {0, 0}}, {}, {}),
        levGeometry("LEV self-intersecting sector", {{0, -8}, {8, 0}, {8, -8}, {0, 0}}, {},
                    {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
    };
}

TEST(BadInput, DamagedGeometryConverts) {
    checkRows(geometryRows());
}

// A wall belongs to the loops of one sector: a sector claiming walls that an
// earlier one owns would have every sector of a damaged map convert the same
// thousands of walls again.
TEST(BadInput, SectorsSharingWallsAreSkipped) {
    BuildMapBuilder shared(7);
    room(shared);
    shared.emptySector();
    shared.lastSector().wallPtr = 0;
    shared.lastSector().wallNum = 4;
    checkRows({{"two sectors claiming the same walls",
                file("room.map", shared.bytes()),
                kBuildArgs,
                {"bridgeBuild:: Sector[1] claims walls of Sector[0], skipped"},
                0}});
}

}  // namespace
