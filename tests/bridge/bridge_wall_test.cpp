#include "bridge/bridge_wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/captured_test.h"

namespace {

BridgeWall segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    BridgeWall wall;
    wall.x1 = x1;
    wall.y1 = y1;
    wall.x2 = x2;
    wall.y2 = y2;
    return wall;
}

using Points = std::vector<std::pair<int32_t, int32_t>>;

// A closed ring of segments through the points, in order.
void addRing(BridgeList& list, const Points& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& [x1, y1] = points[i];
        const auto& [x2, y2] = points[(i + 1) % points.size()];
        list.push_back(segment(x1, y1, x2, y2));
    }
}

// A line with the sector on both sides: a segment each way.
void addBothWays(BridgeList& list, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    list.push_back(segment(x1, y1, x2, y2));
    list.push_back(segment(x2, y2, x1, y1));
}

BridgeList square(int32_t x, int32_t y, int32_t size) {
    BridgeList list;
    addRing(list, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
    return list;
}

std::vector<std::vector<uint32_t>> candidatesOf(const BridgeList& list) {
    std::vector<std::vector<uint32_t>> out;
    for (const BridgeWall& w : list)
        out.push_back(w.candidates);
    return out;
}

std::vector<int32_t> nextOf(const BridgeList& list) {
    std::vector<int32_t> out;
    for (const BridgeWall& w : list)
        out.push_back(w.next);
    return out;
}

// Link, Solver and the sort on segments that close in exactly one way.
void solveAndSort(BridgeList& list) {
    ASSERT_EQ(Link(list), 1u);
    ASSERT_TRUE(Solver(list, 1));
    bridgeSectorWallSort(list);
}

class BridgeWallTest : public CapturedTest {
  protected:
    static std::string output() { return consoleCaptured(); }
};

struct LinkCase {
    const char* name;
    BridgeList list;
    uint64_t combinations;
    std::vector<std::vector<uint32_t>> candidates;
    std::string messages;
};

std::vector<LinkCase> linkCases() {
    std::vector<LinkCase> cases;
    cases.push_back({"square", square(0, 0, 64), 1, {{3}, {0}, {1}, {2}}, ""});
    {
        BridgeList two = square(0, 0, 64);
        BridgeList other = square(128, 0, 64);
        two.insert(two.end(), other.begin(), other.end());
        cases.push_back({"two squares", two, 1, {{3}, {0}, {1}, {2}, {7}, {4}, {5}, {6}}, ""});
    }
    {
        // A line with the room on both sides, hanging from a corner: its two
        // segments meet only each other, and a segment's reverse is never its
        // candidate, so the far one is left without a predecessor.
        BridgeList spike = square(0, 0, 64);
        addBothWays(spike, 0, 0, 32, 32);
        cases.push_back({"segment and its reverse",
                         spike,
                         0,
                         {{3, 5}, {0}, {1}, {2}, {3}, {}},
                         "Link:: unable to link wall[5] to anything\n"});
    }
    {
        BridgeList chain;
        chain.push_back(segment(0, 0, 64, 0));
        chain.push_back(segment(64, 0, 64, 64));
        chain.push_back(segment(64, 64, 8, 8));
        cases.push_back({"magnetized gap",
                         chain,
                         1,
                         {{2}, {0}, {1}},
                         "Link:: magnetized wall[0] to wall[2] (64 units away)\n"});
    }
    for (int32_t length : {65535, 65536}) {
        // The first segment's end lies `length` from the last one's start.
        BridgeList chain;
        chain.push_back(segment(0, -10, 0, 0));
        chain.push_back(segment(0, 0, length, 0));
        chain.push_back(segment(length, 0, 5, -10));
        if (length == 65535) {
            cases.push_back({"free segment exactly 65535 away",
                             chain,
                             1,
                             {{2}, {0}, {1}},
                             "Link:: magnetized wall[0] to wall[2] (65535 units away)\n"});
        } else {
            cases.push_back({"free segment farther than 65535",
                             chain,
                             0,
                             {{}, {0}, {1}},
                             "Link:: unable to link wall[0] to anything\n"});
        }
    }
    {
        // Two triangles touching at the origin: the two segments leaving it
        // can each follow either segment arriving there.
        BridgeList bowTie;
        addRing(bowTie, {{0, 0}, {64, 0}, {64, 64}});
        addRing(bowTie, {{0, 0}, {-64, 0}, {-64, -64}});
        cases.push_back({"four segments meeting at a point",
                         bowTie,
                         4,
                         {{2, 5}, {0}, {1}, {2, 5}, {3}, {4}},
                         ""});
    }
    return cases;
}

TEST_F(BridgeWallTest, LinkCases) {
    for (LinkCase& c : linkCases()) {
        restartCapture();
        EXPECT_EQ(Link(c.list), c.combinations) << c.name;
        EXPECT_EQ(candidatesOf(c.list), c.candidates) << c.name;
        EXPECT_EQ(output(), c.messages) << c.name;
    }
}

struct DanglingCase {
    const char* name;
    BridgeList list;
    int32_t dropped;
    size_t left;
};

TEST_F(BridgeWallTest, DanglingSegmentsAreDroppedUntilNoneIsLeft) {
    std::vector<DanglingCase> cases;
    cases.push_back({"closed square", square(0, 0, 64), 0, 4});
    {
        BridgeList spike = square(0, 0, 64);
        addBothWays(spike, 0, 0, 32, 32);
        cases.push_back({"line hanging from a corner, both ways", spike, 2, 4});
    }
    {
        // Two lines in a row: the inner pair goes first, then the outer one.
        BridgeList chain = square(0, 0, 64);
        addBothWays(chain, 0, 0, 16, 16);
        addBothWays(chain, 16, 16, 32, 16);
        cases.push_back({"chain hanging from a corner", chain, 4, 4});
    }
    {
        BridgeList free = square(0, 0, 64);
        addBothWays(free, 16, 16, 48, 16);
        cases.push_back({"free-floating line", free, 2, 4});
    }
    for (DanglingCase& c : cases) {
        EXPECT_EQ(dropDanglingSegments(c.list), c.dropped) << c.name;
        ASSERT_EQ(c.list.size(), c.left) << c.name;
        EXPECT_EQ(c.list[1].x1, 64) << c.name;  // the square keeps its order
        EXPECT_EQ(Link(c.list), 1u) << c.name;
    }
}

TEST_F(BridgeWallTest, LinkSetsRadixOfOpenSegments) {
    BridgeList bowTie;
    addRing(bowTie, {{0, 0}, {64, 0}, {64, 64}});
    addRing(bowTie, {{0, 0}, {-64, 0}, {-64, -64}});
    ASSERT_EQ(Link(bowTie), 4u);
    EXPECT_EQ(bowTie[0].radix, 1u);
    EXPECT_EQ(bowTie[3].radix, 2u);
}

TEST_F(BridgeWallTest, ShortListsDoNothing) {
    BridgeList two;
    addBothWays(two, 0, 0, 64, 0);
    EXPECT_EQ(Link(two), 0u);
    EXPECT_FALSE(Solver(two, 1));
    bridgeSectorWallSort(two);
    EXPECT_TRUE(two.empty());
}

TEST_F(BridgeWallTest, SquareSolvesThroughItsOneCombinationAndSortsIntoOneLoop) {
    BridgeList list = square(0, 0, 64);
    ASSERT_EQ(Link(list), 1u);
    ASSERT_TRUE(Solver(list, 1));
    for (const BridgeWall& w : list) {
        EXPECT_TRUE(w.candidates.empty());
        EXPECT_EQ(w.numCandidates, 0);
        EXPECT_EQ(w.used, 0);
    }
    bridgeSectorWallSort(list);
    // The walk follows predecessors: old 0, then 3, 2, 1.
    EXPECT_EQ(nextOf(list), (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(list[1].x1, 0);
    EXPECT_EQ(list[1].y1, 64);
}

TEST_F(BridgeWallTest, SortPutsEachCycleInConsecutivePositions) {
    // Two triangles whose segments alternate in the list.
    BridgeList list;
    const Points a = {{0, 0}, {64, 0}, {64, 64}};
    const Points b = {{200, 0}, {264, 0}, {264, 64}};
    for (size_t i = 0; i < 3; ++i) {
        list.push_back(
            segment(a[i].first, a[i].second, a[(i + 1) % 3].first, a[(i + 1) % 3].second));
        list.push_back(
            segment(b[i].first, b[i].second, b[(i + 1) % 3].first, b[(i + 1) % 3].second));
    }
    solveAndSort(list);
    EXPECT_EQ(nextOf(list), (std::vector<int32_t>{1, 2, 0, 4, 5, 3}));
    // First the cycle through old 0 (old 0, 4, 2), then the one through old 1.
    std::vector<int32_t> xs;
    for (const BridgeWall& w : list)
        xs.push_back(w.x1);
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 64, 64, 200, 264, 264}));
    EXPECT_EQ(list[1].y1, 64);
    EXPECT_EQ(list[4].y1, 64);
}

TEST_F(BridgeWallTest, TwoSquaresSortIntoTwoLoops) {
    BridgeList list = square(0, 0, 64);
    BridgeList other = square(128, 0, 64);
    list.insert(list.end(), other.begin(), other.end());
    solveAndSort(list);
    EXPECT_EQ(nextOf(list), (std::vector<int32_t>{1, 2, 3, 0, 5, 6, 7, 4}));
}

TEST_F(BridgeWallTest, SolverTakesTheFirstConsistentCombination) {
    BridgeList bowTie;
    addRing(bowTie, {{0, 0}, {64, 0}, {64, 64}});
    addRing(bowTie, {{0, 0}, {-64, 0}, {-64, -64}});
    ASSERT_EQ(Link(bowTie), 4u);
    ASSERT_TRUE(Solver(bowTie, 4));
    // k = 0 gives both leaving segments the same predecessor; k = 1 is the
    // figure eight through the shared point.
    EXPECT_EQ(nextOf(bowTie), (std::vector<int32_t>{5, 0, 1, 2, 3, 4}));
    EXPECT_EQ(output(), "");
}

TEST_F(BridgeWallTest, SolverFailsWhenTwoFixedSegmentsShareAPredecessor) {
    // b and c both start where only a ends; a can follow either of the two
    // segments that come back to its start.
    BridgeList list;
    list.push_back(segment(0, 0, 64, 0));    // a
    list.push_back(segment(64, 0, 64, 64));  // b
    list.push_back(segment(64, 0, 128, 0));  // c
    list.push_back(segment(64, 64, 0, 0));   // after b
    list.push_back(segment(128, 0, 0, 0));   // after c
    const uint64_t n = Link(list);
    ASSERT_EQ(n, 2u);
    EXPECT_FALSE(Solver(list, n));
    for (const BridgeWall& w : list)
        EXPECT_TRUE(w.candidates.empty());
}

TEST_F(BridgeWallTest, PatienceMessagesAboveHalfAMillionCombinations) {
    for (uint64_t n : {uint64_t{524288}, uint64_t{524289}}) {
        restartCapture();
        BridgeList bowTie;
        addRing(bowTie, {{0, 0}, {64, 0}, {64, 64}});
        addRing(bowTie, {{0, 0}, {-64, 0}, {-64, -64}});
        ASSERT_EQ(Link(bowTie), 4u);
        ASSERT_TRUE(Solver(bowTie, n));
        const std::string text = output();
        if (n == 524288) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(text.rfind("Solver:: found 524288 combinations, this may take a while...\n"
                                 "Solver:: solved in ",
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find(" s... thank you for your patience\n"), std::string::npos);
        }
    }
}

TEST_F(BridgeWallTest, CombinationsBeyond32BitsAreCountedAndSolved) {
    // 25 squares in a diagonal row, each touching the next at a corner: 24
    // points where four segments meet, 4 combinations each, 2^48 in all.
    BridgeList list;
    for (int32_t i = 0; i < 25; ++i)
        addRing(list, {{i * 64, i * 64},
                       {i * 64 + 64, i * 64},
                       {i * 64 + 64, i * 64 + 64},
                       {i * 64, i * 64 + 64}});
    const uint64_t n = Link(list);
    ASSERT_EQ(n, uint64_t{1} << 48);
    ASSERT_TRUE(Solver(list, n));
    EXPECT_EQ(output().rfind("Solver:: found 281474976710655 combinations, this may take a "
                             "while...\nSolver:: solved in ",
                             0),
              0u);
    std::vector<int> chosen(list.size(), 0);
    for (const BridgeWall& w : list)
        ++chosen[static_cast<size_t>(w.next)];
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 1), static_cast<long>(list.size()));
}

// The combination search exactly as the counting order defines it: k from 0,
// the first open segment's choice changing fastest, the first k whose choices
// are all distinct wins.
struct Outcome {
    bool ok = false;
    std::vector<int32_t> next;
};

Outcome enumerate(BridgeList list, uint64_t n) {
    Outcome outcome;
    const size_t count = list.size();
    std::vector<uint8_t> fixed(count, 0);
    std::vector<size_t> open;
    for (size_t i = 0; i < count; ++i) {
        BridgeWall& w = list[i];
        if (w.numCandidates == 1) {
            w.next = static_cast<int32_t>(w.candidates[0]);
            list[w.candidates[0]].used = 1;
            fixed[w.candidates[0]] = 1;
        } else {
            open.push_back(i);
        }
    }
    for (uint64_t k = 0; k < n; ++k) {
        bool ok = true;
        for (size_t w : open) {
            BridgeWall& wall = list[w];
            const uint32_t c =
                wall.candidates[(k / wall.radix) % static_cast<uint64_t>(wall.numCandidates)];
            if (list[c].used) {
                ok = false;
                break;
            }
            wall.next = static_cast<int32_t>(c);
            list[c].used = 1;
        }
        for (size_t i = 0; ok && i < count; ++i) {
            if (!list[i].used || list[i].next == -1)
                ok = false;
        }
        if (ok) {
            outcome.ok = true;
            outcome.next = nextOf(list);
            return outcome;
        }
        for (size_t i = 0; i < count; ++i)
            list[i].used = fixed[i];
        for (size_t w : open)
            list[w].next = -1;
    }
    return outcome;
}

TEST_F(BridgeWallTest, SolverAgreesWithTheFullEnumeration) {
    // Random sectors made of closed walks over a 3 x 3 grid, so that many
    // walks cross at the same points; some get a segment more or less.
    std::mt19937 random(20240601);
    int solvable = 0, unsolvable = 0, branching = 0;
    for (int trial = 0; trial < 600; ++trial) {
        BridgeList list;
        const int walks = 1 + static_cast<int>(random() % 3);
        for (int w = 0; w < walks; ++w) {
            const int length = 3 + static_cast<int>(random() % 4);
            Points points;
            for (int p = 0; p < length; ++p) {
                std::pair<int32_t, int32_t> point;
                do {
                    point = {static_cast<int32_t>(random() % 3) * 64,
                             static_cast<int32_t>(random() % 3) * 64};
                } while (!points.empty() && point == points.back());
                points.push_back(point);
            }
            if (points.front() == points.back())
                points.pop_back();
            if (points.size() >= 2)
                addRing(list, points);
        }
        if (trial % 5 == 1 && !list.empty())
            list.erase(list.begin() + random() % list.size());
        if (trial % 5 == 2)
            list.push_back(segment(0, 0, 128, 64));
        std::shuffle(list.begin(), list.end(), random);

        const uint64_t n = Link(list);
        if (n == 0 || n > 100000)
            continue;
        if (n > 1)
            ++branching;
        const Outcome expected = enumerate(list, n);
        const bool ok = Solver(list, n);
        ASSERT_EQ(ok, expected.ok) << "trial " << trial;
        if (ok) {
            ++solvable;
            ASSERT_EQ(nextOf(list), expected.next) << "trial " << trial;
        } else {
            ++unsolvable;
        }
    }
    EXPECT_GT(solvable, 50);
    EXPECT_GT(unsolvable, 5);
    EXPECT_GT(branching, 50);
}

}  // namespace
