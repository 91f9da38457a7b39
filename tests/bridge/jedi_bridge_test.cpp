/*
 * Writes level text with LevText, reads it with loadLevText and turns the result into a MapData
 * with bridgeStuff, then checks walls, textures and console messages. The fixture holds both the
 * level and the map, so a test fills them through convert and inspects them afterwards. A separate
 * table test passes hand-filled sectors to jediSectorTraits. The expected numbers fix the units:
 * 128 map units to a level unit across, with y negated, and 2048 to a level unit of altitude, with
 * the sign kept.
 */
#include "bridge/jedi_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_test.h"
#include "support/lev_text.h"

namespace {

class JediBridgeTest : public CapturedTest {
  protected:
    void TearDown() override {
        releaseJediLevel(level);
        releaseMap(map);
        CapturedTest::TearDown();
    }

    void convert(const LevText& text) {
        // ASSERT_EQ needs a function returning void, and its failure leaves convert alone:
        // bridgeStuff is skipped, but the calling test carries on with an unfilled map.
        ASSERT_EQ(loadLevText(text.text(), level), 0);
        bridgeStuff(level, map);
    }

    std::string texture(int32_t offset) const {
        // A null name is replaced because a std::string must not be built from a null pointer; a
        // failed lookup then shows as a readable mismatch.
        const char* name = poolGetAt(map.textureNames, offset);
        return name ? name : "<none>";
    }

    JediLevel level;
    MapData map;
};

// A square from (0,0) to (8,8) in level units, walls listed out of order.
std::vector<LevWall> shuffledSquare() {
    std::vector<LevWall> walls(4);
    const int32_t order[4] = {2, 0, 3, 1};
    for (int32_t i = 0; i < 4; ++i) {
        // Gives the walls 2-3, 0-1, 3-0 and 1-2: a closed loop, but not in list order, so the
        // bridge has to chain them by their vertices.
        walls[static_cast<size_t>(i)].left = order[i];
        walls[static_cast<size_t>(i)].right = (order[i] + 1) % 4;
    }
    return walls;
}

const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};

TEST_F(JediBridgeTest, SquareInAnyOrderBecomesOneLoop) {
    runState().settings.runFlags = FLAG_ALIGN_TEXTURES;  // mappings are kept for aligned textures
    std::vector<LevWall> walls = shuffledSquare();
    walls[0].top = {1, 0, 0, 0};
    walls[0].middle = {2, 0.5, 1.5, 2};
    walls[0].bottom = {3, 0, 0, 0};
    walls[1] = walls[0];
    walls[1].left = 0;
    walls[1].right = 1;
    walls[1].adjoin = 7;  // the wall from vertex 1 to 0 opens into sector 7
    LevText text;
    text.header("SECBASE.PAL")
        .textures({"DEFAULT.BM", "TOP.BM", "MID.BM", "BOT.BM"})
        .numSectors(1)
        .sector(0, kSquare, 0.0, -16.0, walls);
    convert(text);

    ASSERT_EQ(map.numSectors, 1);
    ASSERT_EQ(map.numWalls, 4);
    // The ceiling altitude -16 gives -16 * 2048 = -32768: more negative is higher, in the level
    // and in the map.
    EXPECT_EQ(map.sectors[0].ceiling.z, -32768);
    EXPECT_EQ(map.sectors[0].floor.z, 0);
    EXPECT_EQ(texture(map.sectors[0].ceiling.texture), "default");
    std::vector<int32_t> pt2;
    for (const Wall& w : map.walls)
        pt2.push_back(w.pt2);
    EXPECT_EQ(pt2, (std::vector<int32_t>{1, 2, 3, 0}));
    // Each wall ends where the next one starts.
    for (size_t k = 0; k < 4; ++k) {
        const Wall& w = map.walls[k];
        // The sides run along the axes, so one difference is zero and the sum is the side's
        // length: 8 * 128 = 1024.
        EXPECT_EQ(std::abs(w.x - map.walls[static_cast<size_t>(w.pt2)].x) +
                      std::abs(w.y - map.walls[static_cast<size_t>(w.pt2)].y),
                  1024);
    }
    // A solid wall shows MID; an adjoined one TOP above the opening and BOT
    // below it; MID stays the middle surface of both.
    std::vector<std::vector<std::string>> roles;
    for (const Wall& w : map.walls) {
        if (texture(w.middle.texture) != "mid")
            continue;
        roles.push_back({texture(w.upper.texture), texture(w.lower.texture)});
        const TexturePlacement& middle = placementOf(map, w.middle.placement);
        EXPECT_EQ(middle.offset[0], 0.5);
        EXPECT_EQ(middle.offset[1], 1.5);
        EXPECT_EQ(middle.rotation, 2.0);
        EXPECT_EQ(middle.scale[0], 1.0);
    }
    std::sort(roles.begin(), roles.end());
    // The solid wall's texture: eight texels to a level unit from its left
    // vertex (8, 8) towards its right one (8, 0), offsets in level units, the
    // image standing on the floor (altitude 0).
    const Wall* solid = nullptr;
    for (const Wall& w : map.walls) {
        if (texture(w.upper.texture) == "mid")
            solid = &w;
    }
    ASSERT_NE(solid, nullptr);
    ASSERT_GE(solid->upper.mapping, 0);
    const TextureMapping& m = map.textureMappings[static_cast<size_t>(solid->upper.mapping)];
    auto texel = [](const double(&c)[4], double x, double y, double z) {
        return c[0] * x + c[1] * y + c[2] * z + c[3];
    };
    // At 8 texels to a unit, u is 4 at the left vertex, map point (1024, -1024), and 4 + 64 = 68
    // at the right one, 8 units on. On the floor v is -12, and one unit up, where z is -2048, it
    // is -20.
    EXPECT_DOUBLE_EQ(texel(m.u, 1024, -1024, 0), 8 * 0.5);
    EXPECT_DOUBLE_EQ(texel(m.u, 1024, 0, 0), 8 * 0.5 + 64);
    EXPECT_DOUBLE_EQ(texel(m.v, 1024, 0, 0), -8 * 1.5);
    EXPECT_DOUBLE_EQ(texel(m.v, 1024, 0, -2048), -8 * 1.5 - 8) << "a unit higher, a row up";
    EXPECT_EQ(roles, (std::vector<std::vector<std::string>>{{"mid", "bot"}, {"top", "bot"}}));
    EXPECT_EQ(map.version, "Jedi v2.1");
    EXPECT_EQ(map.palette, "secbase.pal");
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(JediBridgeTest, VertexCoordinatesScaleAndRound) {
    LevText text;
    text.header().textures({"A.BM"}).numSectors(1).sector(0, {{1.5, 0}, {2.5, 0}, {2.5, 1}}, 0.0,
                                                          -16.0);
    convert(text);
    ASSERT_EQ(map.numWalls, 3);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const Wall& w : map.walls)
        points.emplace_back(w.x, w.y);
    std::sort(points.begin(), points.end());
    // 1.5 * 128 = 192 and 2.5 * 128 = 320, while y = 1 becomes -128. Sorting frees the check from
    // the wall the loop starts at.
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{192, 0}, {320, -128}, {320, 0}}));
}

TEST_F(JediBridgeTest, BrokenSectorsAndWalls) {
    std::vector<LevWall> twoWalls = {{0, 1, {}, {}, {}}, {1, 0, {}, {}, {}}};
    std::vector<LevWall> badVertex = shuffledSquare();
    badVertex.push_back({9, 0, {}, {}, {}});
    std::vector<LevWall> farTexture = shuffledSquare();
    for (LevWall& w : farTexture)
        w.middle.texture = 40;
    LevText text;
    text.line("LEV 2.1")  // and no palette
        .textures({"A.BM"})
        .numSectors(3)
        .sector(0, kSquare, 0, -16, twoWalls)
        .sector(1, kSquare, 0, -16, badVertex)
        .sector(2, kSquare, 0, -16, farTexture);
    convert(text);
    EXPECT_EQ(consoleCaptured(),
              "bridgeStuff:: skipping sector[0] (only has 2 walls)\n"
              "bridgeStuff:: skipping wall[4] of sector[1] (vertex 9 out of range)\n");
    ASSERT_EQ(map.numSectors, 2);
    // Sector 0 is dropped and sector 1 keeps walls 0 to 3, so index 4 is the first wall of the
    // level's sector 2, whose texture index 40 lies beyond the one-entry list.
    EXPECT_EQ(texture(map.walls[4].upper.texture), "");
    EXPECT_FALSE(map.hasPalette);
}

TEST_F(JediBridgeTest, LevelWithoutVersionGivesNoVersion) {
    LevText text;
    text.numSectors(1).sector(0, kSquare);
    convert(text);
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_FALSE(map.hasVersion);
}

TEST_F(JediBridgeTest, LevelWithoutSectorsGivesAnEmptyModel) {
    LevText text;
    text.header();
    convert(text);
    // The text does have a header, yet without sectors the bridge takes over neither version nor
    // palette.
    EXPECT_FALSE(map.hasVersion);
    EXPECT_FALSE(map.hasPalette);
    EXPECT_EQ(map.numSectors, 0);
}

}  // namespace

namespace {

// A sector's AMBIENT and FLAGS lines: light, the exterior (sky) and door flags.
TEST(JediPlayable, SectorLightSkyAndDoors) {
    struct Case {
        int32_t ambient, flags, light;
        bool sky, door;
    };
    // Light is ambient held to 0..31 and scaled to 255: 15 * 255 / 31 = 123.4 gives 123, while 40
    // counts as 31 and -5 as 0. Flag bit 1 means sky and bit 2 door, so 3 sets both and 8 neither.
    const Case kCases[] = {
        {31, 0, 255, false, false}, {0, 1, 0, true, false},   {15, 2, 123, false, true},
        {40, 3, 255, true, true},   {-5, 8, 0, false, false},
    };
    for (const Case& c : kCases) {
        JediSector sector;
        sector.ambient = c.ambient;
        sector.flags = c.flags;
        const SectorTraits traits = jediSectorTraits(sector);
        EXPECT_EQ(traits.light, c.light) << c.ambient;
        EXPECT_EQ(traits.sky, c.sky) << c.flags;
        EXPECT_EQ(traits.door, c.door) << c.flags;
    }
}

}  // namespace
