/*
 * Bridges small Doom and Hexen maps and checks the MapData that comes out: wall order, surface
 * names, heights, and which sectors and lines are skipped. DoomMapBuilder describes the level, the
 * fixture's load turns it into a DoomMap, and bridgeStuff fills the fixture's MapData from that.
 * Some tests stop earlier and inspect the BridgeList that bridgeGroupWalls gathers for one sector.
 * Expected numbers follow from the scaling: horizontal coordinates are multiplied by 16 with y
 * negated, heights by -256. Console text counts as a result too, and several tests compare it word
 * for word, including its order.
 */
#include "bridge/doom_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_test.h"
#include "support/doom_map_builder.h"

namespace {

// Both models are members, so TearDown releases them even when an ASSERT ends a test early, and it
// does so before the base class takes down its own part.
class DoomGroupTest : public CapturedTest {
  protected:
    void TearDown() override {
        releaseDoomMap(doom);
        releaseMap(map);
        CapturedTest::TearDown();
    }

    // ASSERT_EQ returns from the function it stands in, so this helper has to stay void. A failure
    // here ends the helper, not the test that called it.
    void load(const DoomMapBuilder& builder, bool hexen = false) {
        ASSERT_EQ(builder.load(doom, hexen), 0);
    }

    std::string texture(int32_t offset) const {
        const char* name = poolGetAt(map.textureNames, offset);
        return name ? name : "<none>";
    }

    // One wall's three surface names.
    std::vector<std::string> surfaces(int32_t wall) const {
        const Wall& w = map.walls[static_cast<size_t>(wall)];
        return {texture(w.upper.texture), texture(w.middle.texture), texture(w.lower.texture)};
    }

    DoomMap doom;
    MapData map;
};

using Ring = std::vector<std::pair<int16_t, int16_t>>;
// Clockwise with y up, so the room lies to the right of its lines, where the front side of a Doom
// linedef faces. The opposite order would turn the fronts outward.
const Ring kRoom = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};

TEST_F(DoomGroupTest, OneSidedRoomBecomesOneSectorInLoopOrder) {
    DoomMapBuilder builder;
    // The heights come out as -8 * -256 = 2048 and 120 * -256 = -30720, so up becomes negative.
    const int32_t room = builder.sector(-8, 120, "FLOOR4_8", "CEIL3_5");
    builder.room(kRoom, room, "STARTAN3");
    load(builder);
    bridgeStuff(doom, map);

    ASSERT_EQ(map.numSectors, 1);
    ASSERT_EQ(map.numWalls, 4);
    ASSERT_EQ(map.walls.size(), 4u);
    const Sector& s = map.sectors[0];
    EXPECT_EQ(s.wallPtr, 0);
    EXPECT_EQ(s.wallNum, 4);
    EXPECT_EQ(s.floor.z, 2048);
    EXPECT_EQ(s.ceiling.z, -30720);
    // Flats are lowercased and get the prefix "f_"; wall textures are lowercased only, as
    // "startan3" below shows.
    EXPECT_EQ(texture(s.floor.texture), "f_floor4_8");
    EXPECT_EQ(texture(s.ceiling.texture), "f_ceil3_5");
    EXPECT_EQ(placementOf(map, s.floor.placement).scale[0], 1.0);
    EXPECT_EQ(placementOf(map, s.ceiling.placement).scale[1], 1.0);
    // The ceiling flat is named first.
    EXPECT_EQ(s.ceiling.texture, 0);

    // Linedef 0 runs (0,0) -> (0,64); its segment runs end to start with y
    // negated: (0,-1024) -> (0,0). Walls follow predecessors.
    std::vector<std::pair<int32_t, int32_t>> points;
    // Wall 0 starts at (0,-1024). The segment that ends there is linedef 1 reversed, (1024,-1024)
    // -> (0,-1024), so its start becomes wall 1. Going on this way closes the loop, and the last
    // wall points back to 0.
    std::vector<int32_t> pt2;
    for (const Wall& w : map.walls) {
        points.emplace_back(w.x, w.y);
        pt2.push_back(w.pt2);
        EXPECT_EQ(w.nextWall, -1);
        EXPECT_EQ(w.nextSector, -1);
    }
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{
                          {0, -1024}, {1024, -1024}, {1024, 0}, {0, 0}}));
    EXPECT_EQ(pt2, (std::vector<int32_t>{1, 2, 3, 0}));
    // A one-sided line's upper surface is its middle texture.
    EXPECT_EQ(surfaces(0), (std::vector<std::string>{"startan3", "-", "-"}));
    EXPECT_EQ(map.version, "Doom");
    EXPECT_TRUE(map.hasVersion);
    EXPECT_EQ(map.palette, "playpal");
    // An empty console shows that nothing was skipped and that the walls linked without complaint.
    EXPECT_EQ(consoleCaptured(), "");
}

// Only runs that align textures read the mappings: every other run keeps
// none, with every surface's mapping -1.
TEST_F(DoomGroupTest, WallMappingsAreKeptOnlyWhenTexturesAreAligned) {
    DoomMapBuilder builder;
    builder.room(kRoom, builder.sector(0, 128, "FLOOR4_8", "CEIL3_5"), "STARTAN3");
    load(builder);
    for (bool align : {false, true}) {
        // The flag is read while bridging, so it has to be set before the call.
        runState().settings.runFlags = align ? FLAG_ALIGN_TEXTURES : 0;
        bridgeStuff(doom, map);
        ASSERT_EQ(map.walls.size(), 4u);
        // 4 walls with 3 surfaces each make 12. Surfaces named "-" are counted too: they get a
        // mapping like the textured ones.
        EXPECT_EQ(map.textureMappings.size(), align ? 12u : 0u);
        for (const Wall& w : map.walls) {
            for (const SurfaceTexture* t : {&w.upper, &w.middle, &w.lower})
                EXPECT_EQ(t->mapping >= 0, align) << "align " << align;
        }
        // The same DoomMap is bridged again in the next round, so the first result has to be
        // released before map is filled anew.
        releaseMap(map);
    }
}

TEST_F(DoomGroupTest, TwoSidedLineBoundsEachSectorWithItsOwnSide) {
    DoomMapBuilder builder;
    const int32_t a = builder.sector(0, 128);
    const int32_t b = builder.sector(16, 96);
    // Two rooms side by side sharing the line x = 64, front side in a.
    const int32_t v0 = builder.vertex(0, 0), v1 = builder.vertex(0, 64),
                  v2 = builder.vertex(64, 64), v3 = builder.vertex(64, 0),
                  v4 = builder.vertex(128, 64), v5 = builder.vertex(128, 0);
    auto one = [&](int32_t from, int32_t to, int32_t sector) {
        builder.oneSided(from, to, sector);
    };
    one(v0, v1, a);
    one(v1, v2, a);
    one(v3, v0, a);
    // This line runs down from (64,64) to (64,0), so its right side, the front, faces a in the
    // west and its back faces b in the east.
    builder.line(static_cast<uint16_t>(v2), static_cast<uint16_t>(v3),
                 static_cast<uint16_t>(builder.side(a, "UPFRONT", "-", "-")),
                 static_cast<uint16_t>(builder.side(b, "-", "GRATE", "LOWBACK")));
    one(v2, v4, b);
    one(v4, v5, b);
    one(v5, v3, b);
    load(builder);

    BridgeList front, back;
    bridgeGroupWalls(doom, a, front);
    bridgeGroupWalls(doom, b, back);
    ASSERT_EQ(front.size(), 4u);
    ASSERT_EQ(back.size(), 4u);
    // The lists follow linedef order: the shared line was added after three lines of a and before
    // those of b, so it is last in one list and first in the other. The front's sector gets it
    // from end to start, the back's from start to end.
    const BridgeWall& f = front[3];
    const BridgeWall& k = back[0];
    EXPECT_EQ((std::vector<int32_t>{f.x1, f.y1, f.x2, f.y2}),
              (std::vector<int32_t>{1024, 0, 1024, -1024}));
    EXPECT_EQ((std::vector<int32_t>{k.x1, k.y1, k.x2, k.y2}),
              (std::vector<int32_t>{1024, -1024, 1024, 0}));
    EXPECT_EQ((std::vector<std::string>{f.textureA.name, f.textureB.name, f.textureC.name}),
              (std::vector<std::string>{"upfront", "-", "-"}));
    // Seen from b, the step down to a's floor is b's lower texture; a wall
    // with a back side keeps its upper texture first.
    EXPECT_EQ((std::vector<std::string>{k.textureA.name, k.textureB.name, k.textureC.name}),
              (std::vector<std::string>{"-", "grate", "lowback"}));
    bridgeStuff(doom, map);
    EXPECT_EQ(map.numSectors, 2);
    // Seven linedefs give eight walls, because the shared one is counted once for each sector.
    EXPECT_EQ(map.numWalls, 8);
}

TEST_F(DoomGroupTest, LineWithTheSectorOnBothSidesGivesItBothDirections) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room(kRoom, room);
    const int32_t p = builder.vertex(16, 16), q = builder.vertex(48, 48);
    builder.line(static_cast<uint16_t>(p), static_cast<uint16_t>(q),
                 static_cast<uint16_t>(builder.side(room, "FRONTUP")),
                 static_cast<uint16_t>(builder.side(room, "BACKUP")));
    load(builder);
    BridgeList list;
    bridgeGroupWalls(doom, room, list);
    // Four walls of the room, plus two from the single line inside it.
    ASSERT_EQ(list.size(), 6u);
    // The back side's direction comes first. It runs from start to end, (16,16) -> (48,48), which
    // scales to (256,-256) -> (768,-768); the front's is the reverse.
    const BridgeWall& a = list[4];
    const BridgeWall& b = list[5];
    EXPECT_EQ((std::vector<int32_t>{a.x1, a.y1, a.x2, a.y2}),
              (std::vector<int32_t>{256, -256, 768, -768}));
    EXPECT_EQ((std::vector<int32_t>{b.x1, b.y1, b.x2, b.y2}),
              (std::vector<int32_t>{768, -768, 256, -256}));
    // Each direction shows its own sidedef, neither exchanged: the line has a back side.
    EXPECT_EQ(a.textureA.name, "backup");
    EXPECT_EQ(b.textureA.name, "frontup");
    EXPECT_EQ(Link(list), 0u);  // neither of the two is the other's candidate
}

TEST_F(DoomGroupTest, SkippedSectorsAreLeftOutOfTheNumbering) {
    DoomMapBuilder builder;
    // Gets just two lines, too few to enclose an area, and is dropped before any linking is tried.
    const int32_t thin = builder.sector(0, 64);
    const int32_t room = builder.sector(0, 128);
    const int32_t open = builder.sector(0, 128);
    const int32_t a = builder.vertex(512, 0), b = builder.vertex(512, 64),
                  c = builder.vertex(576, 0);
    builder.line(static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                 static_cast<uint16_t>(builder.side(thin)));
    builder.line(static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                 static_cast<uint16_t>(builder.side(thin)));
    builder.room(kRoom, room, "BROWN1");
    // A room missing its last wall, the gap too wide to be bridged.
    const int32_t p0 = builder.vertex(0, 8000), p1 = builder.vertex(0, 8064),
                  p2 = builder.vertex(5000, 8064), p3 = builder.vertex(5000, 8000);
    // Reversed, the third line starts at p3, and no segment ends there since the closing line is
    // absent. That is why the message names wall[2]. The ends are 5000 map units apart.
    for (auto [from, to] : {std::pair{p0, p1}, std::pair{p1, p2}, std::pair{p2, p3}}) {
        builder.line(static_cast<uint16_t>(from), static_cast<uint16_t>(to),
                     static_cast<uint16_t>(builder.side(open)));
    }
    load(builder);
    bridgeStuff(doom, map);
    EXPECT_EQ(consoleCaptured(),
              "bridgeStuff:: skipping sector[0] (only has 2 walls)\n"
              "Link:: unable to link wall[2] to anything\n"
              "bridgeStuff:: skipping sector[2] (shape not closed)\n");
    // The messages use the Doom sector numbers 0 and 2, while the surviving sector 1 moves down to
    // index 0 of the model. "brown1" proves that it is the right one.
    ASSERT_EQ(map.numSectors, 1);
    EXPECT_EQ(surfaces(map.sectors[0].wallPtr)[0], "brown1");
}

TEST_F(DoomGroupTest, HexenMapsAreNamedHexen) {
    DoomMapBuilder builder;
    builder.room(kRoom, builder.sector(0, 128));
    load(builder, true);
    bridgeStuff(doom, map);
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.version, "Hexen");
    EXPECT_EQ(map.palette, "playpal");
}

TEST_F(DoomGroupTest, NumbersOutsideTheirArraysSkipTheLine) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room(kRoom, room);
    const int32_t p = builder.vertex(16, 16);
    builder.line(static_cast<uint16_t>(p), 40000, 0);  // 1: vertex past the array
    builder.line(0, 1, 33000);                         // 2: front sidedef past the array
    // A back sidedef number past the array drops the whole line, although its front, sidedef 0, is
    // valid. A valid back sidedef that faces a missing sector is treated more mildly, as a later
    // test shows.
    builder.line(0, 1, 0, 500);                        // 3: back sidedef past the array
    // The room took sidedefs 0 to 3, so this one is number 4 in the message.
    const int32_t lost = builder.side(7);              // faces no sector
    builder.line(0, static_cast<uint16_t>(p), static_cast<uint16_t>(lost));  // 8: no front
    builder.line(2, 3, DoomMapBuilder::kNone, 0);  // no front side: left out silently
    load(builder);
    bridgeStuff(doom, map);
    // The sidedef message comes first although its line was added after the three bad ones:
    // sidedefs are checked before linedefs. The line that uses sidedef 4 gets no message of its
    // own.
    EXPECT_EQ(consoleCaptured(),
              "bridgeStuff:: skipping sidedef[4] (sector 7 out of range)\n"
              "bridgeStuff:: skipping linedef[4] (vertex 40000 out of range)\n"
              "bridgeStuff:: skipping linedef[5] (sidedef 33000 out of range)\n"
              "bridgeStuff:: skipping linedef[6] (sidedef 500 out of range)\n");
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.numWalls, 4);
}

TEST_F(DoomGroupTest, VertexNumbersAbove32767AreUsed) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    // These fill numbers 0 to 32767, so the room's first vertex is 32768, which would turn
    // negative in a signed 16-bit number.
    for (int32_t i = 0; i < 32768; ++i)
        builder.vertex(-100, -100);  // unused
    builder.room(kRoom, room);       // vertices 32768 to 32771
    load(builder);
    ASSERT_EQ(doom.lineDefs[0].startVertex, 32768);
    bridgeStuff(doom, map);
    EXPECT_EQ(consoleCaptured(), "");
    ASSERT_EQ(map.numWalls, 4);
    // Wall 1 starts at vertex 32770, which is (64,64), and 64 * 16 = 1024. A wrongly read number
    // would not lead to this point.
    EXPECT_EQ(map.walls[1].x, 1024);
}

TEST_F(DoomGroupTest, BackSideFacingNoSectorCountsAsNone) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room(kRoom, room);
    // Make the room's first line two-sided with a back facing sector 9.
    load(builder);
    // The loaded DoomMap is edited directly. A copy of an existing sidedef keeps its texture names
    // and changes nothing but the sector it faces.
    DoomSideDef lost = doom.sideDefs[0];
    lost.sector = 9;
    doom.sideDefs.push_back(lost);
    // The count is stored apart from the vector, so both must grow together; the new sidedef's
    // index is then numSideDefs - 1.
    ++doom.numSideDefs;
    doom.lineDefs[0].leftSide = static_cast<uint16_t>(doom.numSideDefs - 1);
    BridgeList list;
    bridgeGroupWalls(doom, room, list);
    ASSERT_EQ(list.size(), 4u);
    // With a usable back side the upper texture would come first, so the middle one here shows
    // that the line was taken as one-sided.
    EXPECT_EQ(list[0].textureA.name, "startan3");  // one-sided: middle texture first
}

// Nothing is loaded, so bridgeStuff gets a default DoomMap and must leave even the version and
// palette unset.
TEST_F(DoomGroupTest, MapWithoutItsArraysGivesAnEmptyModel) {
    bridgeStuff(doom, map);
    EXPECT_EQ(map.numSectors, 0);
    EXPECT_FALSE(map.hasVersion);
    EXPECT_FALSE(map.hasPalette);
}

}  // namespace
