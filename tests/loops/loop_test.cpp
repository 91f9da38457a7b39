/*
 * Checks the analysis that turns the walls of a sector into ordered loops. The steps share one
 * LoopSet and build on each other: loopIsolate follows pt2 from wall to wall and fills the loops,
 * loopCycleWall rotates each to a fixed start, loopRange and loopClockOrder add bounding box and
 * direction, and loopOrderingList uses both to sort the outer loops and put inner ones behind
 * them. Tests run all five through analyse or only the steps they need, and look at the set or at
 * the printed messages.
 */
#include "loops/loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loops/messages.h"
#include "support/map_fixtures.h"

namespace {

using AppendLoopWall = LoopsTest;
using LoopAnalysis = LoopsTest;
using LoopCycleWall = LoopsTest;
using LoopIsolate = LoopsTest;
using LoopOrderingList = LoopsTest;

// The five steps in their order, as the sector loops are built.
LoopSet analyse(const MapData& map, int32_t sector = 0) {
    LoopSet set;
    loopIsolate(map, set, sector);
    loopCycleWall(map, set);
    loopRange(map, set);
    loopClockOrder(map, set);
    loopOrderingList(map, set);
    return set;
}

std::vector<uint32_t> loopWalls(const LoopSet& set, int32_t loop) {
    return set.loops[loop].walls;
}

TEST_F(AppendLoopWall, GrowsTheSetToTheLoopIndex) {
    LoopSet set;
    // Index 2 on an empty set also creates loops 0 and 1, both without walls, so the loop indexes
    // have no gap.
    appendLoopWall(set, 2, 7);
    appendLoopWall(set, 2, 9);
    ASSERT_EQ(set.numLoops, 3);
    EXPECT_EQ(set.loops[0].numWalls, 0u);
    EXPECT_EQ(set.loops[2].walls, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(set.loops[2].numWalls, 2u);
    releaseLoopSet(set);
    EXPECT_EQ(set.numLoops, 0);
    EXPECT_TRUE(set.loops.empty());
    releaseLoopSet(set);
    EXPECT_EQ(set.numLoops, 0);
}

TEST_F(LoopAnalysis, ClockwiseSquareIsTheOnlyOuterLoop) {
    const MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
    const LoopSet set = analyse(map);
    ASSERT_EQ(set.numLoops, 1);
    EXPECT_TRUE(set.loops[0].clockwise);
    EXPECT_EQ(set.ordering, (std::vector<uint32_t>{0}));
    EXPECT_EQ(set.numOuter, 1);
    EXPECT_EQ(set.numUnordered, 0);
    EXPECT_EQ(set.numWalls, 4);
    // Starts at its largest x, smallest y among those: (10, 0).
    EXPECT_EQ(loopWalls(set, 0), (std::vector<uint32_t>{1, 2, 3, 0}));
    const double range[4] = {0, 0, 10, 10};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(set.loops[0].range[k], range[k]) << k;
    // The pivot is the first wall as loaded, from (0, 0) to (10, 0). The rotation, which moves the
    // start of the loop to (10, 0), does not change it.
    EXPECT_EQ(set.pivot[0], 0);
    EXPECT_EQ(set.pivot[2], 10);
}

TEST_F(LoopAnalysis, CounterClockwiseSquareAloneEmptiesTheSet) {
    const MapData map = MapFixture().sector({holeLoop(0, 0, 10)}).take();
    LoopSet set;
    // The message appears even at verbosity 0. The set comes back without loops and not with one
    // unordered loop, so it looks like that of a sector without walls.
    const std::string shown = messagesAt(0, [&] { set = analyse(map); });
    EXPECT_EQ(shown, "loopOrderingList:: something went terribly wrong\n");
    EXPECT_EQ(set.numLoops, 0);
    EXPECT_TRUE(set.loops.empty());
    EXPECT_EQ(set.numUnordered, 0);
}

TEST_F(LoopAnalysis, PillarFollowsItsRoom) {
    const MapData map = MapFixture().sector({holeLoop(16, 16, 16), squareLoop(0, 0, 64)}).take();
    const LoopSet set = analyse(map);
    ASSERT_EQ(set.numLoops, 2);
    EXPECT_FALSE(set.loops[0].clockwise);
    EXPECT_TRUE(set.loops[1].clockwise);
    // The entries are loop indexes. The loops stay where loopIsolate put them, and this list alone
    // puts the room, loop 1, before the pillar, loop 0.
    EXPECT_EQ(set.ordering, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(set.numOuter, 1);
    EXPECT_EQ(set.numUnordered, 0);
    EXPECT_EQ(set.numWalls, 8);
}

TEST_F(LoopCycleWall, StartsAtLargestXThenSmallestY) {
    struct Case {
        FixtureLoop loop;
        std::vector<uint32_t> walls;
    };
    const Case cases[] = {
        // Largest x shared by (5,0), (5,-3) and (5,7): start at (5,-3).
        {{{5, 0}, {5, 7}, {-5, 7}, {-5, -3}, {5, -3}}, {4, 0, 1, 2, 3}},
        // Equal points: the earliest.
        {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, {1, 2, 3, 4, 0}},
        // Already starting at it: unchanged.
        {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const MapData map = MapFixture().sector({c.loop}).take();
        LoopSet set;
        loopIsolate(map, set, 0);
        loopCycleWall(map, set);
        EXPECT_EQ(loopWalls(set, 0), c.walls) << c.loop[0].first << "," << c.loop[0].second;
    }
}

TEST_F(LoopAnalysis, TwoWallLoopIsRejectedButKept) {
    const MapData map = MapFixture().sector({squareLoop(0, 0, 10), {{20, 0}, {30, 0}}}).take();
    const LoopSet set = analyse(map);
    ASSERT_EQ(set.numLoops, 2);
    EXPECT_EQ(set.loops[1].numWalls, 2u);
    // The two walls of the rejected loop are left out of this sum, so it is 4 although the sector
    // has 6 walls. The loop itself keeps its index.
    EXPECT_EQ(set.numWalls, 4);
    EXPECT_EQ(set.numUnordered, 1);
    EXPECT_EQ(set.ordering, (std::vector<uint32_t>{0}));
}

TEST_F(LoopAnalysis, InnerLoopPartlyOutsideIsLeftOut) {
    const MapData map = MapFixture().sector({squareLoop(0, 0, 64), holeLoop(56, 16, 16)}).take();
    // The inner loop spans x from 56 to 72 and so crosses the room's edge at 64. Here numLoops -
    // numUnordered = 2 - 1 tells that one ordering entry is in use; the 0 in the second is no
    // reference to loop 0.
    const LoopSet set = analyse(map);
    EXPECT_EQ(set.numOuter, 1);
    EXPECT_EQ(set.numUnordered, 1);
    EXPECT_FALSE(set.loops[1].placed);
    // The ordering keeps a slot per valid loop; only the first is used.
    EXPECT_EQ(set.ordering, (std::vector<uint32_t>{0, 0}));
}

TEST_F(LoopOrderingList, OuterLoopsByMaxXThenMinYThenIndex) {
    struct Case {
        const char* name;
        std::vector<FixtureLoop> loops;
        std::vector<uint32_t> ordering;
    };
    // In the last case loops 0, 1 and 2 have a maxX of 60, 30 and 100, so the outline comes first
    // and loop 0 second. The hole fits into both boxes and goes directly behind loop 0.
    const Case cases[] = {
        {"largest maxX first",
         {squareLoop(0, 0, 10), squareLoop(40, 0, 10), squareLoop(20, 0, 10)},
         {1, 2, 0}},
        {"equal maxX: smaller minY first",
         {squareLoop(0, 20, 10), squareLoop(0, 0, 10), squareLoop(20, 0, 5)},
         {2, 1, 0}},
        {"equal maxX and minY: index order",
         {{{5, 0}, {10, 0}, {10, 4}, {5, 4}}, squareLoop(0, 0, 10)},
         {0, 1}},
        // A hole inside two outer loops goes with the innermost of them: the
        // outline around everything would take it for a second time.
        {"hole with the innermost enclosing outer loop",
         {squareLoop(10, 10, 50), holeLoop(20, 20, 10), squareLoop(0, 0, 100)},
         {2, 0, 1}},
    };
    for (const Case& c : cases) {
        const MapData map = MapFixture().sector(c.loops).take();
        const LoopSet set = analyse(map);
        EXPECT_EQ(set.ordering, c.ordering) << c.name;
        EXPECT_EQ(set.numUnordered, 0) << c.name;
    }
}

TEST_F(LoopIsolate, ChainThatDoesNotCloseStaysAsLastLoop) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 10), {{20, 0}, {30, 0}, {30, 10}}}).take();
    map.walls[6].pt2 = 5;  // 4 -> 5 -> 6 -> 5: never back to 4
    LoopSet set;
    const std::string shown = messagesAt(2, [&] { loopIsolate(map, set, 0); });
    // The message counts closed loops, while numLoops also includes the open chain, hence 1
    // against 2. Wall 5 is not entered again when the walk comes back to it.
    EXPECT_NE(shown.find("Found 1 loop(s) in sector[0]\n"), std::string::npos) << shown;
    ASSERT_EQ(set.numLoops, 2);
    EXPECT_EQ(loopWalls(set, 1), (std::vector<uint32_t>{4, 5, 6}));
}

// A damaged map must not lead the walk outside the sector or the wall array:
// the chain stops at the broken wall and stays open.
TEST_F(LoopIsolate, BrokenLinksEndTheChain) {
    struct Case {
        const char* name;
        int32_t wall, pt2;
        std::vector<uint32_t> open;
    };
    // Sector 0 owns walls 0 to 3, so a pt2 of 5 is inside the array but still ends the chain. The
    // wall with the broken pt2 belongs to the chain, and the walls behind it end up in no loop:
    // with wall 1 broken, 2 and 3 are left over.
    const Case cases[] = {
        {"pt2 past the wall array", 2, 1000, {0, 1, 2}},
        {"negative pt2", 1, -1, {0, 1}},
        {"pt2 into another sector", 3, 5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        MapData map =
            MapFixture().sector({squareLoop(0, 0, 10)}).sector({squareLoop(10, 0, 10)}).take();
        map.walls[c.wall].pt2 = c.pt2;
        LoopSet set;
        loopIsolate(map, set, 0);
        ASSERT_EQ(set.numLoops, 1) << c.name;
        EXPECT_EQ(loopWalls(set, 0), c.open) << c.name;
    }
    // A first wall whose pt2 is broken gives a pivot of its own point twice.
    MapData map = MapFixture().sector({squareLoop(3, 4, 10)}).take();
    map.walls[0].pt2 = 99;
    LoopSet set;
    loopIsolate(map, set, 0);
    EXPECT_EQ(std::vector<int32_t>(set.pivot, set.pivot + 4), (std::vector<int32_t>{3, 4, 3, 4}));
}

TEST_F(LoopIsolate, SectorRunOutsideTheWallArrayGivesNoLoops) {
    struct Case {
        const char* name;
        int32_t wallPtr, wallNum;
    };
    // The array has 4 walls. A start of 2 with 10 walls would end at 12, so the sector is refused
    // as a whole and not cut down to the walls that exist.
    const Case cases[] = {
        {"wallNum past the end", 2, 10}, {"wallPtr past the end", 9, 1},
        {"negative wallPtr", -2, 4},     {"no walls", 0, 0},
        {"negative wallNum", 0, -3},
    };
    for (const Case& c : cases) {
        MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
        map.sectors[0].wallPtr = c.wallPtr;
        map.sectors[0].wallNum = c.wallNum;
        const LoopSet set = analyse(map);
        EXPECT_EQ(set.numLoops, 0) << c.name;
    }
    const MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
    for (int32_t sector : {-1, 1})
        EXPECT_EQ(analyse(map, sector).numLoops, 0) << sector;
}

TEST_F(LoopAnalysis, MessagesOfEveryStep) {
    // A room, a 2-wall remnant and a pillar.
    const MapData map =
        MapFixture()
            .sector({squareLoop(0, 0, 64), {{70, 0}, {80, 0}}, holeLoop(16, 16, 16)})
            .take();
    const std::string shown = messagesAt(2, [&] { analyse(map); });
    // The 2-wall loop gets no range and no clockwise line, and its walls are not in the sum: 10 -
    // 2 = 8. It still counts in numLoops, so the last line shows 2 ordered loops beside a total of
    // 3.
    EXPECT_EQ(shown, R"(
-- loopIsolate --
  sector[0], wallNum=10, wallPtr=0
  Pivot (0, 0) to (64, 0)
  Found 3 loop(s) in sector[0]
  Loop[0] has 4 walls
  Loop[1] has 2 walls
  Loop[2] has 4 walls

-- loopCycleWall --
  Processing 3 loop(s)

-- loopRange --
  Processing 3 loop(s)
  Loop[0].range=(0, 0)(64, 64)
  Loop[2].range=(16, 16)(32, 32)
  sp->numWalls = 8

-- loopClockOrder --
  Processing 3 loop(s)
  Loop[0].clockwise=255 (.numWalls=4)
  Loop[2].clockwise=0 (.numWalls=4)

-- loopOrderingList --
  Rejecting loop[1] (.numWalls = 2)
  Found 2 valid loop(s) out of 3
  Sorting 2 loop(s)
  Moving outerloops ahead
  Adding loop[0] (as outer) to final ordering list (rank 0)
  Adding loop[2] (as inner) to final ordering list (rank 1)
  Ofst=2, sp->numLoops=3
)");
}

TEST_F(LoopAnalysis, EmptySetOnlyOpensAndClosesBlocks) {
    const MapData map = MapFixture().sector({squareLoop(0, 0, 10)}).take();
    LoopSet set;
    // Without loopIsolate the set has no loops. Each step still prints its heading, but not the
    // line with the number of loops.
    const std::string shown = messagesAt(2, [&] {
        loopCycleWall(map, set);
        loopRange(map, set);
        loopClockOrder(map, set);
        loopOrderingList(map, set);
    });
    EXPECT_EQ(shown,
              "\n-- loopCycleWall --\n\n-- loopRange --\n\n-- loopClockOrder --\n\n-- "
              "loopOrderingList --\n");
}

}  // namespace
