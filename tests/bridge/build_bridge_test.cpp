/*
 * Builds small maps in memory, reads them with loadBuild and checks what bridgeBuild makes of the
 * resulting BuildMap: version and palette texts, texture pool, planes, wall surfaces and texture
 * mappings. Edits to a BuildMapBuilder come before bytes(), whose result goes through the
 * fixture's load; bridgeBuild then returns a MapData. Surfaces in that result hold numbers that
 * point into tables of the same MapData, so a number has no meaning without its map. The mapping
 * tests also set runFlags in the shared run state before bridging. The angle and sector trait
 * checks call their functions directly and need no map.
 */
#include "bridge/build_bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/build_map_builder.h"
#include "support/captured_test.h"

namespace {

// The maps come from the Build map builder through loadBuild, as in a run.
class BridgeBuild : public CapturedTest {
  protected:
    // Returns loadBuild's status, which the tests compare with 0 before they bridge. The reader is
    // gone when this returns, and in several calls the byte vector is a temporary that goes soon
    // after, so build has to own whatever it keeps from them.
    static int32_t load(const std::vector<uint8_t>& bytes, BuildMap& build) {
        ByteReader reader;
        setReaderData(reader, bytes, "e1l1.map");
        return loadBuild(reader, build);
    }
};

BuildMapBuilder squareMap(int32_t version) {
    BuildMapBuilder builder(version);
    builder.sector({squareLoop(0, 0, 64)});
    return builder;
}

// Walks the pool by entry number, 0 to count - 1, so the list shows both the order of the entries
// and any duplicates. Surfaces store a different kind of number, which textureName resolves
// through poolGetAt.
std::vector<std::string> poolNames(const StringPool& pool) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < pool.count; ++i) {
        names.emplace_back(poolGet(pool, i));
    }
    return names;
}

std::string textureName(const MapData& map, int32_t texture) {
    const char* name = poolGetAt(map.textureNames, texture);
    return name ? name : "<none>";
}

struct VersionTextCase {
    int32_t version;
    const char* text;
    const char* palette;
};
// The plain numbers 3 to 7 share one palette name and the three Blood constants share another. A
// further version needs a row here to have its texts checked.
const VersionTextCase kVersionTexts[] = {
    {3, "Build v3", "palette.dat"},
    {4, "Build v4", "palette.dat"},
    {5, "Build v5", "palette.dat"},
    {6, "Build v6", "palette.dat"},
    {7, "Build v7", "palette.dat"},
    {BuildMapBuilder::kBlood600, "Build v6.00", "blood.pal"},
    {BuildMapBuilder::kBlood603, "Build v6.03", "blood.pal"},
    {BuildMapBuilder::kBlood700, "Build v7.00", "blood.pal"},
};

TEST_F(BridgeBuild, VersionAndPaletteTexts) {
    for (const VersionTextCase& c : kVersionTexts) {
        BuildMap build;
        ASSERT_EQ(load(squareMap(c.version).bytes(), build), 0) << c.text;
        const MapData map = bridgeBuild(build);
        EXPECT_TRUE(map.hasVersion) << c.text;
        EXPECT_EQ(map.version, c.text);
        EXPECT_TRUE(map.hasPalette) << c.text;
        EXPECT_EQ(map.palette, c.palette);
    }
}

TEST_F(BridgeBuild, OtherVersionsGiveNoTexts) {
    BuildMap build;
    ASSERT_EQ(load(squareMap(7).bytes(), build), 0);
    // The number is changed after loading, so the sectors stay as read for version 7 and only the
    // bridge sees the unfamiliar version.
    build.version = 0x060A;
    EXPECT_EQ(bridgeBuild(build).hasVersion, false);  // not one of the three Blood versions
    build.version = 9;
    const MapData map = bridgeBuild(build);
    EXPECT_FALSE(map.hasVersion);
    EXPECT_FALSE(map.hasPalette);
    // An unfamiliar version costs the map its texts but not its geometry.
    EXPECT_EQ(map.numSectors, 1);
}

TEST_F(BridgeBuild, TexturePoolHoldsEachTileOnceInOrderOfFirstUse) {
    BuildMapBuilder builder = squareMap(7);
    builder.sectorAt(0).ceilingTile = 5;
    builder.sectorAt(0).floorTile = 5;
    for (size_t i = 0; i < 4; ++i) {
        builder.wallAt(i).tile = 12;
    }
    BuildMap build;
    ASSERT_EQ(load(builder.bytes(), build), 0);
    const MapData map = bridgeBuild(build);
    EXPECT_EQ(poolNames(map.textureNames), (std::vector<std::string>{"5", "12"}));
    // The stored numbers are equal, not just the names: the second use of tile 5 gets the entry
    // that the first one made.
    EXPECT_EQ(map.sectors[0].ceiling.texture, map.sectors[0].floor.texture);
    EXPECT_EQ(textureName(map, map.walls[0].upper.texture), "12");
}

TEST_F(BridgeBuild, PlanesAndWallSurfaces) {
    BuildMapBuilder builder(7);
    // After the loops come the floor height, 512, and the ceiling height, -256; a smaller z is
    // higher up. The outer square supplies walls 0 to 3 and the hole walls 4 to 7.
    builder.start(-640, 1280, 99).sector({squareLoop(0, 0, 64), holeLoop(16, 16, 16)}, 512, -256);
    BuildSector& s = builder.sectorAt(0);
    s.ceilingTile = 3;
    s.ceilingStat = 2 | 8;  // sloped, half scale
    s.ceilingSlope = -77;
    // Tile numbers are signed and a texture's name is the plain decimal text, so this one must
    // come out as "-4".
    s.floorTile = -4;
    s.floorStat = 1;  // neither bit: slope ignored, full scale
    s.floorSlope = 99;
    // Wall i gets tile 10 + i and overTile 100 + i, so a name in the result tells which wall and
    // which field it came from.
    const int16_t tiles[] = {10, 11, 12, 13, 14, 15, 16, 17};
    for (size_t i = 0; i < 8; ++i) {
        builder.wallAt(i).tile = tiles[i];
        builder.wallAt(i).overTile = static_cast<int16_t>(100 + i);
        builder.wallAt(i).nextWall = 6;    // a neighbour, taken only with stat bit 2
        builder.wallAt(i).nextSector = 0;  // links of the file are not carried over
    }
    builder.wallAt(0).stat = 16;  // masked: middle from overTile
    builder.wallAt(1).stat = 2;   // lower from wall 6
    // The two bits act independently: the middle is this wall's own overTile, 102, while the lower
    // is wall 6's tile, 16.
    builder.wallAt(2).stat = 2 | 16;
    builder.wallAt(3).stat = 2;
    builder.wallAt(3).nextWall = -1;  // no neighbour: own tile
    builder.wallAt(4).stat = 2;
    builder.wallAt(4).nextWall = 8;  // outside the wall array: own tile
    builder.wallAt(5).stat = 2;
    builder.wallAt(5).nextWall = -300;  // outside the wall array: own tile
    BuildMap build;
    ASSERT_EQ(load(builder.bytes(), build), 0);
    const MapData map = bridgeBuild(build);

    ASSERT_EQ(map.numSectors, 1);
    ASSERT_EQ(map.numWalls, 8);
    EXPECT_EQ(map.startX, -640.0);
    EXPECT_EQ(map.startY, 1280.0);
    const Sector& sector = map.sectors[0];
    EXPECT_EQ(sector.wallPtr, 0);
    EXPECT_EQ(sector.wallNum, 8);
    EXPECT_EQ(sector.ceiling.z, -256);
    EXPECT_EQ(sector.ceiling.slope, -77);
    EXPECT_EQ(placementOf(map, sector.ceiling.placement).scale[0], 0.5);
    EXPECT_EQ(placementOf(map, sector.ceiling.placement).scale[1], 0.5);
    EXPECT_EQ(textureName(map, sector.ceiling.texture), "3");
    EXPECT_EQ(sector.floor.z, 512);
    EXPECT_EQ(sector.floor.slope, 0);
    EXPECT_EQ(placementOf(map, sector.floor.placement).scale[0], 1.0);
    EXPECT_EQ(placementOf(map, sector.floor.placement).scale[1], 1.0);
    EXPECT_EQ(textureName(map, sector.floor.texture), "-4");
    for (int32_t pivot : sector.pivot) {
        EXPECT_EQ(pivot, 0);
    }

    struct Expected {
        const char* upper;
        const char* middle;
        const char* lower;
    };
    // Row i belongs to wall i. Walls 3, 4 and 5 have stat bit 2, but nextWall -1, 8 and -300 name
    // none of the 8 walls, so the lower texture falls back to their own tile. The pool order
    // checked at the end follows from this table: wall 1 adds "11" and then the borrowed "16",
    // which therefore stands before wall 2's "12", and wall 6 adds nothing new.
    const Expected expected[] = {
        {"10", "100", "10"},    {"11", "<none>", "16"}, {"12", "102", "16"},
        {"13", "<none>", "13"}, {"14", "<none>", "14"}, {"15", "<none>", "15"},
        {"16", "<none>", "16"}, {"17", "<none>", "17"},
    };
    for (size_t i = 0; i < 8; ++i) {
        const Wall& w = map.walls[i];
        EXPECT_EQ(textureName(map, w.upper.texture), expected[i].upper) << i;
        EXPECT_EQ(textureName(map, w.middle.texture), expected[i].middle) << i;
        if (std::string(expected[i].middle) == "<none>") {
            EXPECT_EQ(w.middle.texture, -1) << i;
        }
        EXPECT_EQ(textureName(map, w.lower.texture), expected[i].lower) << i;
        EXPECT_EQ(w.x, builder.walls()[i].x) << i;
        EXPECT_EQ(w.y, builder.walls()[i].y) << i;
        EXPECT_EQ(w.pt2, builder.walls()[i].pt2) << i;
        EXPECT_EQ(w.nextWall, -1) << i;
        EXPECT_EQ(w.nextSector, -1) << i;
        for (const SurfaceTexture* t : {&w.upper, &w.middle, &w.lower}) {
            const TexturePlacement& p = placementOf(map, t->placement);
            EXPECT_EQ(p.scale[0], 1.0);
            EXPECT_EQ(p.scale[1], 1.0);
            EXPECT_EQ(p.offset[0], 1.0);
            EXPECT_EQ(p.offset[1], 1.0);
            EXPECT_EQ(p.rotation, 0.0);
        }
    }
    // Ceiling before floor, then per wall upper, middle, lower.
    EXPECT_EQ(poolNames(map.textureNames),
              (std::vector<std::string>{"3", "-4", "10", "100", "11", "16", "12", "102", "13", "14",
                                        "15", "17"}));
}

// No loader is involved here: a default BuildMap goes straight to the bridge, which must accept
// zero sectors and walls and put no names of its own into the pool.
TEST_F(BridgeBuild, EmptyBuildMapGivesAnEmptyMap) {
    const MapData map = bridgeBuild(BuildMap{});
    EXPECT_EQ(map.numSectors, 0);
    EXPECT_EQ(map.numWalls, 0);
    EXPECT_TRUE(map.sectors.empty());
    EXPECT_FALSE(map.hasVersion);
    EXPECT_EQ(map.textureNames.count, 0u);
}

}  // namespace

namespace {

// The start's facing: Build turns clockwise with y down, the written map
// counter-clockwise with y up.
TEST(BuildPlayable, StartAngleInMapDegrees) {
    // A full turn is 2048 Build units. 512 is a quarter turn clockwise, so 360 - 90 = 270, and 256
    // gives 360 - 45 = 315. A whole turn must wrap to 0, not 360, and the negative -512 must wrap
    // to 90.
    const std::pair<int32_t, int32_t> kCases[] = {
        {0, 0}, {512, 270}, {1024, 180}, {1536, 90}, {2048, 0}, {-512, 90}, {256, 315},
    };
    for (const auto& [build, degrees] : kCases)
        EXPECT_EQ(buildAngleDegrees(build), degrees) << build;
}

TEST(BuildPlayable, SectorLightSkyAndDoors) {
    struct Case {
        int8_t shade;
        int16_t ceilingStat;
        int16_t lowTag;
        int32_t light;
        bool sky, door;
    };
    // The light values fit 255 - 4 * shade, capped at 255: shade 16 gives 255 - 64 = 191, 63 gives
    // 255 - 252 = 3, and -8 would give 287 but stays at 255. The lowest bit of ceilingStat marks a
    // sky. Low tags 20 and 22 make a door while 21 between them doesn't, so doors can't be tested
    // as a range.
    const Case kCases[] = {
        {0, 0, 0, 255, false, false},  {63, 0, 0, 3, false, false},  {-8, 0, 0, 255, false, false},
        {16, 1, 0, 191, true, false},  {0, 0, 20, 255, false, true}, {0, 0, 22, 255, false, true},
        {0, 0, 21, 255, false, false},
    };
    for (const Case& c : kCases) {
        BuildSector sector;
        sector.ceilingShade = c.shade;
        sector.ceilingStat = c.ceilingStat;
        sector.lowTag = c.lowTag;
        const SectorTraits traits = buildSectorTraits(sector);
        // The cast makes a failure print a number; an int8_t would be streamed as a character.
        EXPECT_EQ(traits.light, c.light) << int(c.shade);
        EXPECT_EQ(traits.sky, c.sky) << c.ceilingStat;
        EXPECT_EQ(traits.door, c.door) << c.lowTag;
    }
}

// Where a wall's texture lies: xrepeat times eight columns across the whole
// wall from its first point (x-flipped, from its second), then xpanning;
// yrepeat / 2048 rows to a height unit from the ceiling (the floor when
// aligned to the bottom).
TEST_F(BridgeBuild, WallMappingsFollowRepeatPanningFlipAndAlignment) {
    runState().settings.runFlags = FLAG_ALIGN_TEXTURES;  // mappings are kept for aligned textures
    struct Case {
        int16_t stat;
        double columnAtStart, columnAtEnd;  // first and second point of wall 0
        int32_t anchor;                     // height of row 0
    };
    // With repeatX 8 the wall spans 8 * 8 = 64 columns, and panX 4 shifts them to run from 4 to
    // 68; flipped, they run from 68 down to 4. The anchors are the sector's own heights, -16384
    // for the ceiling and 0 for the floor.
    const Case cases[] = {
        {0, 4, 4 + 64, -16384},
        {8, 64 + 4, 4, -16384},  // x-flip: counted back from the second point
        {4, 4, 4 + 64, 0},       // aligned to the bottom: on the floor
    };
    for (const Case& c : cases) {
        BuildMapBuilder builder(7);
        builder.sector({squareLoop(0, 0, 1024)}, 0, -16384);
        BuildWall& wall = builder.wallAt(0);
        wall.repeatX = 8;
        wall.repeatY = 16;
        wall.panX = 4;
        wall.stat = c.stat;
        BuildMap build;
        ASSERT_EQ(load(builder.bytes(), build), 0);
        const MapData map = bridgeBuild(build);
        // A surface without a mapping holds -1, which the cast below would turn into a huge index,
        // so the test has to end here in that case.
        ASSERT_GE(map.walls[0].upper.mapping, 0) << c.stat;
        const TextureMapping& m =
            map.textureMappings[static_cast<size_t>(map.walls[0].upper.mapping)];
        const BuildWall& first = build.walls[0];
        const BuildWall& second = build.walls[static_cast<size_t>(first.pt2)];
        // Evaluates one row of a mapping: a factor each for x, y and z, plus a constant. The
        // points go in unscaled, in Build units; m.u yields the column and m.v the row.
        auto at = [](const double(&k)[4], double x, double y, double z) {
            return k[0] * x + k[1] * y + k[2] * z + k[3];
        };
        EXPECT_DOUBLE_EQ(at(m.u, first.x, first.y, 0), c.columnAtStart) << c.stat;
        EXPECT_DOUBLE_EQ(at(m.u, second.x, second.y, 0), c.columnAtEnd) << c.stat;
        EXPECT_DOUBLE_EQ(at(m.v, 0, 0, c.anchor), 0) << c.stat;
        // z grows downward, so adding 2048 moves down the wall: 2048 * 16 / 2048 = 16 rows below
        // the anchor.
        EXPECT_DOUBLE_EQ(at(m.v, 0, 0, c.anchor + 2048), 16) << c.stat << ": rows grow downward";
        // Walls without repeats (the other three here) get no mapping.
        EXPECT_EQ(map.walls[1].upper.mapping, -1);
    }
}

}  // namespace

namespace {

// Found by fuzzing: corners at the far ends of the coordinate range made the
// wall's direction overflow before it became a double.
TEST_F(BridgeBuild, WallMappingOfCornersFarApartIsFinite) {
    runState().settings.runFlags = FLAG_ALIGN_TEXTURES;  // mappings are kept for aligned textures
    BuildMapBuilder builder(7);
    builder.sector({squareLoop(0, 0, 1024)}, 0, -16384);
    // From here to wall 1's x of 327680 the distance is 2147811324, more than the 2147483647 an
    // int32_t can hold, so the corners have to be widened before they are subtracted.
    builder.wallAt(0).x = -2147483644;
    builder.wallAt(1).x = 327680;
    builder.wallAt(0).repeatX = 8;
    builder.wallAt(0).repeatY = 8;
    BuildMap build;
    ASSERT_EQ(load(builder.bytes(), build), 0);
    const MapData map = bridgeBuild(build);
    ASSERT_GE(map.walls[0].upper.mapping, 0);
    const TextureMapping& m = map.textureMappings[static_cast<size_t>(map.walls[0].upper.mapping)];
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(m.u[i])) << i;
}

}  // namespace
