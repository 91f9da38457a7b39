/*
 * Rebuilds small maps in place through bridgeClean, computeBounds and linkWalls and reads the same
 * map back. bridgeClean gives each outer loop a sector of its own, drops sectors without a usable
 * loop, renumbers the rest and links the walls, first with the height test and then without it.
 * Walls are compared as x, y and pt2, where pt2 counts from the first wall of the sector.
 * linkWalls also runs against a plain full scan on random maps, and bridgeClean on randomly
 * damaged ones.
 */
#include "loops/bridge_clean.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "loops/messages.h"
#include "support/map_fixtures.h"

namespace {

using BridgeClean = LoopsTest;
using ComputeBounds = LoopsTest;
using LinkWalls = LoopsTest;

using Walls = std::vector<FixtureWall>;

TEST_F(BridgeClean, TwoPiecesOfOneSectorBecomeTwoSectors) {
    MapData map =
        MapFixture()
            .sector({squareLoop(0, 0, 10)})
            .sector({squareLoop(100, 0, 10), squareLoop(200, 0, 10)}, 50, -500, "7", "8", "9")
            .take();
    bridgeClean(map);
    ASSERT_EQ(map.numSectors, 3);
    ASSERT_EQ(map.numWalls, 12);
    // The piece with the larger maxX comes first; each starts at its largest x.
    EXPECT_EQ(sectorWalls(map, 1), (Walls{{210, 0, 1}, {210, 10, 2}, {200, 10, 3}, {200, 0, 0}}));
    EXPECT_EQ(sectorWalls(map, 2), (Walls{{110, 0, 1}, {110, 10, 2}, {100, 10, 3}, {100, 0, 0}}));
    EXPECT_EQ(map.sectors[1].wallPtr, 4);
    EXPECT_EQ(map.sectors[2].wallPtr, 8);
    // Both pieces take heights, textures and pivot from the sector they were cut from. For the
    // piece at x = 200 this gives a pivot from (100, 0) to (110, 0), which lies outside its own
    // outline.
    for (int32_t s : {1, 2}) {
        const Sector& sector = map.sectors[s];
        EXPECT_EQ(sector.floor.z, 50);
        EXPECT_EQ(sector.ceiling.z, -500);
        EXPECT_STREQ(poolGetAt(map.textureNames, sector.floor.texture), "8");
        EXPECT_STREQ(poolGetAt(map.textureNames, sector.ceiling.texture), "9");
        // The pivot of the loaded sector: its first wall and that wall's pt2.
        EXPECT_EQ(std::vector<int32_t>(sector.pivot, sector.pivot + 4),
                  (std::vector<int32_t>{100, 0, 110, 0}));
    }
    EXPECT_EQ(std::vector<int32_t>(map.sectors[0].pivot, map.sectors[0].pivot + 4),
              (std::vector<int32_t>{0, 0, 10, 0}));
}

// The pillar is stored first in the source sector, so its place behind the room comes from the
// loop ordering and not from the order of the input.
TEST_F(BridgeClean, PillarFollowsItsRoomWithItsOwnRing) {
    MapData map = MapFixture().sector({holeLoop(16, 16, 16), squareLoop(0, 0, 64)}).take();
    bridgeClean(map);
    ASSERT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.sectors[0].wallNum, 8);
    // Room and pillar share one sector but stay two closed rings: the room's last wall leads back
    // to 0, the pillar's last wall back to 4. A 4 on the room's last wall would run the two
    // outlines together.
    EXPECT_EQ(sectorWalls(map, 0), (Walls{{64, 0, 1},
                                          {64, 64, 2},
                                          {0, 64, 3},
                                          {0, 0, 0},
                                          {32, 16, 5},
                                          {16, 16, 6},
                                          {16, 32, 7},
                                          {32, 32, 4}}));
}

// A sector is dropped when the analysis leaves no loop, or when it leaves loops but no outer one.
// One counter-clockwise loop alone belongs to the first group, because the ordering step empties
// the set; two of them belong to the second.
TEST_F(BridgeClean, UnusableSectorsAreDroppedWithTheirVerdicts) {
    struct Case {
        const char* name;
        std::vector<FixtureLoop> loops;
        const char* shown;  // at verbosity 1
    };
    const Case cases[] = {
        {"2-wall loop",
         {{{20, 0}, {30, 0}}},
         "sector[1]: has only 2 walls\nsector[1]: no loop at all\n"},
        {"open pair of walls and nothing else",
         {{{20, 0}, {30, 0}}, {{40, 0}, {50, 0}}},
         "sector[1]: has only 4 walls\nsector[1]: no loop at all\n"},
        {"only counter-clockwise loops",
         {holeLoop(20, 4, 10), holeLoop(40, 6, 10)},
         "sector[1]: no outer loop @(20, 4)\n"},
        {"a single counter-clockwise loop",
         {holeLoop(20, 4, 10)},
         "loopOrderingList:: something went terribly wrong\n"
         "sector[1]: has only 4 walls\nsector[1]: no loop at all\n"},
    };
    for (const Case& c : cases) {
        MapData map = MapFixture()
                          .sector({squareLoop(0, 0, 10)})
                          .sector(c.loops)
                          .sector({squareLoop(100, 0, 10)}, 0, -16384, "5")
                          .take();
        const std::string shown = messagesAt(1, [&] { bridgeClean(map); });
        EXPECT_EQ(shown, c.shown) << c.name;
        // The sectors after the dropped one are renumbered without gaps.
        ASSERT_EQ(map.numSectors, 2) << c.name;
        ASSERT_EQ(map.numWalls, 8) << c.name;
        EXPECT_EQ(map.sectors[1].wallPtr, 4) << c.name;
        EXPECT_EQ(sectorWalls(map, 1),
                  (Walls{{110, 0, 1}, {110, 10, 2}, {100, 10, 3}, {100, 0, 0}}))
            << c.name;
        EXPECT_STREQ(poolGetAt(map.textureNames, map.walls[4].upper.texture), "5") << c.name;
    }
}

// Wall 3 is the last of the chain, so all four walls are reached before the walk stops. The new
// pt2 follows from the place in the loop: the wall at (0, 10) leads to entry 3, where the source
// said 70000.
TEST_F(BridgeClean, BrokenLoopOfADamagedMapIsClosedAsAnOpenChain) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
    map.walls[3].pt2 = 70000;  // outside the wall array
    bridgeClean(map);
    ASSERT_EQ(map.numSectors, 1);
    EXPECT_EQ(sectorWalls(map, 0), (Walls{{10, 0, 1}, {10, 10, 2}, {0, 10, 3}, {0, 0, 0}}));
}

TEST_F(BridgeClean, CarriesTheMapWideFieldsOver) {
    MapFixture fixture;
    fixture.sector({squareLoop(-5, 3, 10)}, 0, -100, "wall", "floor", "ceiling");
    fixture.map().startX = 12;
    fixture.map().startY = -7;
    fixture.map().walls[0].nextWall = 3;  // a link of the source: only its presence is kept
    fixture.map().walls[0].nextSector = 0;
    MapData map = fixture.take();
    bridgeClean(map);
    EXPECT_EQ(map.version, "Build v7");
    EXPECT_TRUE(map.hasVersion);
    EXPECT_EQ(map.palette, "palette.dat");
    EXPECT_EQ(map.startX, 12);
    EXPECT_EQ(map.startY, -7);
    // The name was added as floor and is searched as FLOOR, so the lookup ignores case. The count
    // of 3 below shows that the rebuild adds no second copy of a name.
    EXPECT_EQ(poolFind(map.textureNames, "FLOOR"), map.sectors[0].floor.texture);
    EXPECT_EQ(map.textureNames.count, 3u);
    // The walls' placement (offset 1, 1) is read from the table that came over.
    ASSERT_EQ(map.placements.size(), 1u);
    EXPECT_EQ(placementOf(map, map.walls[0].upper.placement).offset[0], 1.0);
    // Loaded wall 0 is the rebuilt wall 3: no partner, so it keeps the 0 mark.
    EXPECT_EQ(map.walls[3].nextWall, 0);
    EXPECT_EQ(map.walls[3].nextSector, 0);
    EXPECT_EQ(map.walls[0].nextWall, -1);
    EXPECT_EQ(map.boundsMin[0], -5);
    EXPECT_EQ(map.boundsMin[1], 3);
    EXPECT_EQ(map.boundsMax[0], 5);
    EXPECT_EQ(map.boundsMax[1], 13);
    EXPECT_EQ(map.boundsSize[0], 10);
    EXPECT_EQ(map.boundsSize[1], 10);

    MapData unnamed = MapFixture().version("").palette("").sector({squareLoop(0, 0, 10)}).take();
    bridgeClean(unnamed);
    EXPECT_FALSE(unnamed.hasVersion);
    EXPECT_FALSE(unnamed.hasPalette);
}

// A sector with too few walls is dropped from a map that has walls elsewhere. Here the count stays
// at 1, so with no wall at all the rebuild does not take place.
TEST_F(BridgeClean, MapWithoutWallsIsLeftUnchanged) {
    MapData map = MapFixture().sector({}).take();
    map.startX = 4;
    bridgeClean(map);
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.startX, 4);
    EXPECT_EQ(map.boundsSize[0], 0);
}

TEST_F(BridgeClean, MessagesOfOneSector) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
    const std::string shown = messagesAt(2, [&] { bridgeClean(map); });
    const size_t isolate = shown.find("\n    -- loopIsolate --");
    const size_t ordering = shown.find("    Ofst=1, sp->numLoops=1\n");
    // Both marks must be found before the text is cut: substr throws std::out_of_range for a start
    // of npos, and a length of npos would compare the whole output.
    ASSERT_NE(isolate, std::string::npos) << shown;
    ASSERT_NE(ordering, std::string::npos) << shown;
    // Everything around the loop analysis, whose own lines are tested with it.
    EXPECT_EQ(shown.substr(0, isolate), R"(
-- bridgeClean --
  numSectors: 1
  numWalls: 4
  version: Build v7
  palette: palette.dat

  -- setSectorLoops --
    sectorId: 0/0
    wallNum: 4
    wallPtr: 0/3
)");
    EXPECT_EQ(shown.substr(ordering), R"(    Ofst=1, sp->numLoops=1
  Entry 0 of 0; loop[0]
  Pivot (0, 0) to (10, 0)
)");
}

TEST_F(ComputeBounds, OneWallHasNoSize) {
    MapData map = MapFixture().sector({{{7, -2}}}).take();
    // A stale size, so that the 0 expected below must have been written and cannot be left over
    // from a fresh map.
    map.boundsSize[0] = 99;
    computeBounds(map);
    EXPECT_EQ(map.boundsMin[0], 7);
    EXPECT_EQ(map.boundsMax[1], -2);
    EXPECT_EQ(map.boundsSize[0], 0);
    EXPECT_EQ(map.boundsSize[1], 0);
}

struct Link {
    int32_t nextWall, nextSector;
    bool operator==(const Link&) const = default;
};

// Finds the wall by its start point, because indexes change when bridgeClean rotates the loops.
// The -99 pair differs from the -1 pair of an unlinked wall, so a wall that is not there cannot
// pass for one without a neighbour.
Link linkOf(const MapData& map, int32_t sector, int32_t x, int32_t y) {
    const int32_t wall = findWall(map, sector, x, y);
    if (wall < 0)
        return {-99, -99};
    return {map.walls[wall].nextWall, map.walls[wall].nextSector};
}

TEST_F(LinkWalls, SharedWallsLinkBothWays) {
    MapData map =
        MapFixture().sector({squareLoop(0, 0, 64)}).sector({squareLoop(64, 0, 64)}).take();
    linkWalls(map, true);
    // Sector 0's wall (64,0)->(64,64) and sector 1's (64,64)->(64,0).
    EXPECT_EQ(linkOf(map, 0, 64, 0), (Link{findWall(map, 1, 64, 64), 1}));
    EXPECT_EQ(linkOf(map, 1, 64, 64), (Link{findWall(map, 0, 64, 0), 0}));
    EXPECT_EQ(linkOf(map, 0, 0, 0), (Link{-1, -1}));
}

// Heights grow downward: a sector lies above another when its floor is not
// below the other's ceiling.
TEST_F(LinkWalls, HeightTestPassThenPlainPass) {
    // B and C cover the same square, so A's right wall has two candidates and only the height
    // decides. A's ceiling of -1000 is above neither B's floor of -2000 nor level with it, so the
    // two are apart; A and C both span 0 to -1000 and overlap.
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 64)}, 0, -1000)       // A
                      .sector({squareLoop(64, 0, 64)}, -2000, -3000)  // B, above A
                      .sector({squareLoop(64, 0, 64)}, 0, -1000)      // C, beside A
                      .take();
    const int32_t a = findWall(map, 0, 64, 0);
    const int32_t b = findWall(map, 1, 64, 64);
    const int32_t c = findWall(map, 2, 64, 64);

    MapData tested = map;
    linkWalls(tested, true);
    EXPECT_EQ(linkOf(tested, 0, 64, 0), (Link{c, 2}));
    EXPECT_EQ(linkOf(tested, 2, 64, 64), (Link{a, 0}));
    EXPECT_EQ(linkOf(tested, 1, 64, 64), (Link{-1, -1}));

    // The plain pass starts unmarked: A takes B, the first in index order; B
    // takes A; C finds A taken and keeps its link from the first pass.
    linkWalls(tested, false);
    EXPECT_EQ(linkOf(tested, 0, 64, 0), (Link{b, 1}));
    EXPECT_EQ(linkOf(tested, 1, 64, 64), (Link{a, 0}));
    // Links need not be mutual after the second pass: C still points at A, while A now points at
    // B.
    EXPECT_EQ(linkOf(tested, 2, 64, 64), (Link{a, 0}));

    // bridgeClean runs both passes in that order.
    bridgeClean(map);
    EXPECT_EQ(linkOf(map, 0, 64, 0), (Link{findWall(map, 1, 64, 64), 1}));
    EXPECT_EQ(linkOf(map, 1, 64, 64), (Link{findWall(map, 0, 64, 0), 0}));
    EXPECT_EQ(linkOf(map, 2, 64, 64), (Link{findWall(map, 0, 64, 0), 0}));
}

TEST_F(LinkWalls, SectorsApartInHeightAreStillLinkedByThePlainPass) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 64)}, 0, -1000)
                      .sector({squareLoop(64, 0, 64)}, -1000, -3000)  // floor on A's ceiling
                      .take();
    // Touching counts as apart: the lower ceiling and the upper floor are both -1000, and the
    // height test refuses a link on equality too.
    linkWalls(map, true);
    EXPECT_EQ(linkOf(map, 0, 64, 0), (Link{-1, -1}));
    linkWalls(map, false);
    EXPECT_EQ(linkOf(map, 0, 64, 0), (Link{findWall(map, 1, 64, 64), 1}));
}

// The search as the full scan does it: every wall of every sector against
// every unmarked wall of every other sector, in index order.
void linkWallsByScan(MapData& map, bool heightTest) {
    // The marks last for one call, while the links stay in the map. A second pass can therefore
    // replace a link of the first, and a wall for which it finds no partner keeps the old one.
    std::vector<bool> marked(map.numWalls, false);
    for (int32_t i = 0; i < map.numSectors; ++i) {
        const Sector& si = map.sectors[i];
        for (int32_t j = si.wallPtr; j < si.wallPtr + si.wallNum; ++j) {
            if (marked[j])
                continue;
            const Wall& wj = map.walls[j];
            // pt2 is used as an index without a check, so the scan needs a map whose pt2 values
            // are valid, as randomMap makes them.
            const Wall& ej = map.walls[wj.pt2];
            bool found = false;
            for (int32_t k = 0; k < map.numSectors && !found; ++k) {
                if (k == i)
                    continue;
                const Sector& sk = map.sectors[k];
                for (int32_t l = sk.wallPtr; l < sk.wallPtr + sk.wallNum; ++l) {
                    if (marked[l])
                        continue;
                    const Wall& wl = map.walls[l];
                    const Wall& el = map.walls[wl.pt2];
                    // The partner runs the opposite way. For a wall from (64, 0) to (64, 64) it
                    // has to start at (64, 64) and end at (64, 0).
                    if (wl.x != ej.x || wl.y != ej.y || el.x != wj.x || el.y != wj.y)
                        continue;
                    if (heightTest && (si.ceiling.z >= sk.floor.z || sk.ceiling.z >= si.floor.z)) {
                        continue;
                    }
                    map.walls[l].nextWall = j;
                    map.walls[l].nextSector = i;
                    map.walls[j].nextWall = l;
                    map.walls[j].nextSector = k;
                    // With both walls marked, neither can be chosen again in this pass, so the
                    // first free match in index order wins and a later wall has to look further.
                    marked[j] = marked[l] = true;
                    found = true;
                    break;
                }
            }
        }
    }
}

// Small grids, so that many walls meet on one position, in both directions
// and in several sectors at once, with loops of every length down to one.
MapData randomMap(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    MapFixture fixture;
    const int sectors = pick(1, 8);
    for (int s = 0; s < sectors; ++s) {
        std::vector<FixtureLoop> loops(pick(1, 3));
        for (FixtureLoop& loop : loops) {
            const int n = pick(1, 5);
            for (int k = 0; k < n; ++k)
                loop.push_back({pick(0, 2), pick(0, 2)});
        }
        // The ceiling lies between 100 below the floor and 300 above it: for a floor at 0 that is
        // 100 to -300. Flat and upside-down sectors thus take part in the height test.
        const int floorZ = pick(-3, 3) * 100;
        fixture.sector(loops, floorZ, floorZ - pick(-1, 3) * 100);
    }
    MapData map = fixture.take();
    // Old links are -1 or 0, so a wall without a partner shows whether its earlier value was kept.
    for (Wall& w : map.walls)
        w.nextWall = w.nextSector = pick(-1, 0);
    return map;
}

TEST_F(LinkWalls, SameLinksAsTheFullScanOnRandomMaps) {
    std::mt19937 random(20240521);
    int64_t linked = 0;
    for (int round = 0; round < 1000; ++round) {
        const MapData map = randomMap(random);
        // The third entry runs both passes on one map, as bridgeClean does, so links left by the
        // height pass are compared too.
        for (const std::vector<bool>& passes : {std::vector<bool>{true}, {false}, {true, false}}) {
            MapData indexed = map;
            MapData scanned = map;
            for (bool heightTest : passes) {
                linkWalls(indexed, heightTest);
                linkWallsByScan(scanned, heightTest);
            }
            for (int32_t j = 0; j < map.numWalls; ++j) {
                ASSERT_EQ(indexed.walls[j].nextWall, scanned.walls[j].nextWall)
                    << "round " << round << " wall " << j;
                ASSERT_EQ(indexed.walls[j].nextSector, scanned.walls[j].nextSector)
                    << "round " << round << " wall " << j;
                // Counts walls whose link differs from the source. Without the final check on this
                // sum, maps that share no walls would let the comparison pass without testing
                // anything.
                linked += indexed.walls[j].nextWall != map.walls[j].nextWall;
            }
        }
    }
    EXPECT_GT(linked, 1000);  // the maps do share walls
}

// Whatever a damaged map holds, the rebuilt one is sound: sectors of at least
// 3 consecutive walls, every pt2 and link inside the arrays.
TEST_F(BridgeClean, DamagedMapsGiveASoundMap) {
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 1000; ++round) {
        MapData map = randomMap(random);
        for (int damage = pick(1, 4); damage > 0; --damage) {
            switch (pick(0, 2)) {
                case 0:
                    map.walls[pick(0, map.numWalls - 1)].pt2 = pick(-3, map.numWalls + 3);
                    break;
                case 1:
                    map.sectors[pick(0, map.numSectors - 1)].wallPtr += pick(-3, 3);
                    break;
                default:
                    map.sectors[pick(0, map.numSectors - 1)].wallNum += pick(-3, 3);
                    break;
            }
        }
        bridgeClean(map);
        ASSERT_EQ(map.numWalls, int32_t(map.walls.size())) << round;
        ASSERT_EQ(map.numSectors, int32_t(map.sectors.size())) << round;
        // The start that the coming sector must have. Comparing wallPtr with this running sum
        // rules out gaps and overlaps, and the comparison after the loop rules out walls that
        // belong to no sector.
        int32_t next = 0;
        for (int32_t s = 0; s < map.numSectors; ++s) {
            const Sector& sector = map.sectors[s];
            ASSERT_EQ(sector.wallPtr, next) << round;
            ASSERT_GE(sector.wallNum, 3) << round;
            next += sector.wallNum;
            ASSERT_LE(next, map.numWalls) << round;
            for (int32_t j = sector.wallPtr; j < next; ++j) {
                const Wall& w = map.walls[j];
                ASSERT_TRUE(w.pt2 >= sector.wallPtr && w.pt2 < next) << round;
                // The partner is not asked to point back, since the second linking pass can leave
                // one-sided links.
                ASSERT_TRUE(w.nextWall >= -1 && w.nextWall < map.numWalls) << round;
                ASSERT_TRUE(w.nextSector >= -1 && w.nextSector < map.numSectors) << round;
            }
        }
        ASSERT_EQ(next, map.numWalls) << round;
    }
}

}  // namespace
