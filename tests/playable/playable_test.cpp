// A level made ready to play: starts, lights, sky, open doors, named hidden
// faces, and the brushes joined into fewer.

#include "playable/playable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "area/clip.h"
#include "area/sector_area.h"
#include "bridge/conversion_run.h"
#include "playable/entities.h"
#include "playable/merge.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three rooms in a row, centred on the origin: a sky room of light 255, a
// closed door with a manual door line on its side, a room of light 96.
// Things: a start, a coop and a deathmatch start, and one monster.
std::vector<uint8_t> doorLevel() {
    DoomMapBuilder doom;
    const int32_t sky = doom.sector(-64, 64, "FLOOR4_8", "F_SKY1");
    const int32_t door = doom.sector(-64, -64);
    const int32_t dim = doom.sector(-64, 32);
    doom.sectorLight(sky, 255).sectorLight(dim, 96);
    const int32_t v0 = doom.vertex(-192, 64), v1 = doom.vertex(-64, 64);
    const int32_t v2 = doom.vertex(-48, 64), v3 = doom.vertex(80, 64);
    const int32_t v4 = doom.vertex(80, -64), v5 = doom.vertex(-48, -64);
    const int32_t v6 = doom.vertex(-64, -64), v7 = doom.vertex(-192, -64);
    auto wall = [&](int32_t a, int32_t b, int32_t sector) { doom.oneSided(a, b, sector); };
    wall(v0, v1, sky);
    wall(v6, v7, sky);
    wall(v7, v0, sky);
    wall(v1, v2, door);
    wall(v5, v6, door);
    wall(v2, v3, dim);
    wall(v3, v4, dim);
    wall(v4, v5, dim);
    const int32_t doorLine = doom.numLineDefs();
    doom.twoSided(static_cast<uint16_t>(v1), static_cast<uint16_t>(v6), sky, door);
    doom.twoSided(static_cast<uint16_t>(v2), static_cast<uint16_t>(v5), door, dim);
    doom.special(doorLine, 1, 0);  // DR door: opens the sector behind the line
    doom.thing(-128, 0, 90, 1).thing(-100, 0, 0, 2).thing(20, 0, 180, 11).thing(20, 20, 0, 3001);
    WadBuilder wad;
    doom.addTo(wad, "MAP01");
    return wad.bytes();
}

// A room of light 128 with two small sectors in its floor: a lamp of
// light 255 at (-128, -128) and a step of light 144 at (112, 112), both
// 16 units wide, too small for a light of the grid.
std::vector<uint8_t> lampLevel() {
    DoomMapBuilder doom;
    const int32_t room = doom.sector(0, 128);
    const int32_t lamp = doom.sector(0, 128, "TLITE6_1");
    const int32_t step = doom.sector(8, 128);
    doom.sectorLight(room, 128).sectorLight(lamp, 255).sectorLight(step, 144);
    doom.room({{-256, -256}, {-256, 256}, {256, 256}, {256, -256}}, room);
    auto inset = [&](int16_t x, int16_t y, int32_t sector) {
        const int32_t a = doom.vertex(x, y), b = doom.vertex(x, y + 16);
        const int32_t c = doom.vertex(x + 16, y + 16), d = doom.vertex(x + 16, y);
        const int32_t corners[] = {a, b, c, d, a};
        for (int k = 0; k < 4; ++k)
            doom.twoSided(static_cast<uint16_t>(corners[k]), static_cast<uint16_t>(corners[k + 1]),
                          sector, room);
    };
    inset(-128, -128, lamp);
    inset(112, 112, step);
    doom.thing(0, 0, 0, 1);
    WadBuilder wad;
    doom.addTo(wad, "MAP01");
    return wad.bytes();
}

// An outdoor sky room (floor 0, ceiling 128) with a closed sky sector
// beside it (floor = ceiling = 64), both closed by one-sided walls.
std::vector<uint8_t> skyWallLevel(int16_t closedHeight = 64, const char* roomCeiling = "F_SKY1") {
    DoomMapBuilder doom;
    const int32_t outdoor = doom.sector(0, 128, "FLOOR4_8", roomCeiling);
    const int32_t closed = doom.sector(closedHeight, closedHeight, "FLOOR4_8", "F_SKY1");
    const int32_t a = doom.vertex(-128, 64), b = doom.vertex(0, 64), c = doom.vertex(32, 64);
    const int32_t d = doom.vertex(32, -64), e = doom.vertex(0, -64), f = doom.vertex(-128, -64);
    doom.oneSided(a, b, outdoor).oneSided(e, f, outdoor).oneSided(f, a, outdoor);
    doom.oneSided(b, c, closed).oneSided(c, d, closed).oneSided(d, e, closed);
    doom.twoSided(static_cast<uint16_t>(b), static_cast<uint16_t>(e), outdoor, closed);
    doom.thing(-64, 0, 0, 1);
    WadBuilder wad;
    doom.addTo(wad, "MAP01");
    return wad.bytes();
}

struct Entity {
    std::string classname;
    double x = 0, y = 0, z = 0;
    int value = 0;
};

std::vector<Entity> pointEntities(const std::string& text) {
    std::vector<Entity> out;
    const std::regex block(
        "\"classname\" \"([a-z_]+)\"\r\n\"origin\" \"(-?\\d+) (-?\\d+) (-?\\d+)\"\r\n(\"light\" "
        "\"(\\d+)\")?");
    for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it) {
        Entity e;
        e.classname = (*it)[1];
        e.x = std::stod((*it)[2]);
        e.y = std::stod((*it)[3]);
        e.z = std::stod((*it)[4]);
        if ((*it)[6].matched)
            e.value = std::stoi((*it)[6]);
        out.push_back(e);
    }
    return out;
}

class PlayableLevel : public ::testing::Test {
  protected:
    ConversionRun convert(bool quake1, const std::vector<uint8_t>& level = doorLevel(),
                          const std::vector<std::string>& more = {}) {
        dir.write("door.wad", level);
        std::vector<std::string> options = {"-P", "-ResFile", "door.wad"};
        if (quake1)
            options.push_back("-Quake1");
        options.insert(options.end(), more.begin(), more.end());
        options.insert(options.end(), {"-Level", "MAP01"});
        ConversionRun run = runConversion(dir, options, "out");
        text = readText(dir.path("out.map"));
        return run;
    }
    TempDir dir{true};
    std::string text;
};

TEST_F(PlayableLevel, StartsDoorsLightsAndSummary) {
    const ConversionRun run = convert(false);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.check.sound()) << run.check.report();
    EXPECT_NE(run.output.find("makePlayable:: 1 doors opened\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("makePlayable:: 1 things left out: only player starts are written\n"),
              std::string::npos);
    EXPECT_NE(run.output.find("brushes, "), std::string::npos);
    EXPECT_NE(run.output.find(", everything fits\n"), std::string::npos) << run.output;

    // The level's middle lies at (-56, 0, 0): it moves by one 64-unit step.
    const std::vector<Entity> entities = pointEntities(text);
    ASSERT_GE(entities.size(), 5u);
    EXPECT_EQ(entities[0].classname, "info_player_start");
    EXPECT_EQ(entities[0].x, -128 + 64);
    EXPECT_EQ(entities[0].z, -64 + 25);  // standing on the floor
    EXPECT_NE(text.find("\"angle\" \"90\""), std::string::npos);
    EXPECT_EQ(entities[1].classname, "info_player_coop");
    EXPECT_EQ(entities[2].classname, "info_player_deathmatch");

    // The door opens to the lowest ceiling around it (32) less 4.
    EXPECT_NE(text.find(" 28 ) /f_ceil3_5 0 0 0 1 1 0 0 0"), std::string::npos) << text;
    // Its tracks reach into the highest ceiling slab around it (64 + 8), so
    // that the void behind them stays shut above the door.
    const std::regex trackTop(
        "// sector\\[1\\], brush\\[\\d+\\]\r\n\\{\r\n\\( -?\\d+ -?\\d+ 72 \\)");
    EXPECT_TRUE(std::regex_search(text, trackTop)) << text;

    int brightest = 0, dimmest = 1 << 30;
    for (const Entity& e : entities) {
        if (e.classname != "light")
            continue;
        // The sky room lies left of the door (0 to 16), the dim room right.
        const bool left = e.x < 0;
        EXPECT_TRUE(left || e.x > 16) << e.x;
        EXPECT_LT(e.z, left ? 64 : 32) << "below the ceiling";
        EXPECT_GT(e.z, -64);
        (left ? brightest : dimmest) = e.value;
    }
    EXPECT_GT(brightest, dimmest);
    EXPECT_GT(dimmest, 0);
}

// At half the size, the start still stands 25 units above its floor and
// the lights hang below the ceilings: players and compilers measure in
// written units whatever the scale.
TEST_F(PlayableLevel, ScaledLevelKeepsPlayerSizedHeights) {
    const ConversionRun run = convert(false, doorLevel(), {"-Scale", "0.5"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.check.sound()) << run.check.report();
    const std::vector<Entity> entities = pointEntities(text);
    ASSERT_GE(entities.size(), 4u);
    EXPECT_EQ(entities[0].classname, "info_player_start");
    EXPECT_EQ(entities[0].x, (-128 + 64) / 2);
    EXPECT_EQ(entities[0].z, -64 / 2 + 25);
    int lights = 0;
    for (const Entity& e : entities) {
        if (e.classname != "light")
            continue;
        ++lights;
        const bool left = e.x < 0;
        EXPECT_LT(e.z, (left ? 64 : 32) / 2) << "below the ceiling";
        EXPECT_GT(e.z, -64 / 2);
    }
    EXPECT_GT(lights, 0);
    // The door opened to 28 is at 14; the floor slab's own texture scale
    // halves with the level, so the texture covers it as before.
    EXPECT_NE(text.find(" 14 ) /f_ceil3_5 0 0 0 0.5 0.5 0 0 0"), std::string::npos) << text;
}

// A level wider than the engines reach is told the largest scale that
// fits it, whatever scale it was written at.
TEST_F(PlayableLevel, TooWideLevelIsToldTheScaleThatFitsIt) {
    DoomMapBuilder doom;
    doom.room({{-4600, -64}, {-4600, 64}, {4600, 64}, {4600, -64}}, doom.sector(0, 128));
    doom.thing(0, 0, 0, 1);
    WadBuilder wad;
    doom.addTo(wad, "MAP01");
    struct Case {
        std::vector<std::string> options;
        const char* summaryEnd;
    };
    const Case cases[] = {
        {{}, "did not fit: 506 units past 4096, -Scale 0.89 fits it\n"},
        {{"-Scale", "0.89"}, "everything fits\n"},
        {{"-Scale", "2"}, "did not fit: 5108 units past 4096, -Scale 0.89 fits it\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.push_back("-Replace");
        const ConversionRun run = convert(false, wad.bytes(), options);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.summaryEnd), std::string::npos) << run.output;
    }
}

TEST_F(PlayableLevel, LampsGetALightOfTheirOwn) {
    const ConversionRun run = convert(false, lampLevel());
    ASSERT_EQ(run.status, 0) << run.output;
    auto inside = [](const Entity& e, double x, double y) {
        return e.x >= x && e.x <= x + 16 && e.y >= y && e.y <= y + 16;
    };
    int lamps = 0;
    for (const Entity& e : pointEntities(text)) {
        if (e.classname != "light")
            continue;
        // Nothing in the step: it is barely brighter than the room, whose
        // lights reach it.
        EXPECT_FALSE(inside(e, 112, 112)) << e.x << " " << e.y;
        if (!inside(e, -128, -128))
            continue;
        ++lamps;
        EXPECT_EQ(e.x, -120);
        EXPECT_EQ(e.y, -120);
        // Low above its floor, which gets the lamp's own level; the level
        // moved down by 64 to centre it.
        const double floor = -64;
        EXPECT_GT(e.z, floor);
        EXPECT_LE(e.z, floor + 16);
        EXPECT_GE(e.value - (e.z - floor), 255);
    }
    EXPECT_EQ(lamps, 1) << text;
}

TEST_F(PlayableLevel, LightsOfTallRoomsStandInTheLargestHull) {
    // Quake I fills a collision hull from the outside only when an entity
    // stands in its open space; the largest reaches 24 below its origin and
    // 64 above. The room is 128 high, from -64 to 64 once centred.
    const ConversionRun run = convert(false, lampLevel());
    ASSERT_EQ(run.status, 0) << run.output;
    int lights = 0;
    for (const Entity& e : pointEntities(text)) {
        if (e.classname != "light" || (e.x == -120 && e.y == -120))
            continue;
        ++lights;
        EXPECT_LE(e.z, 64 - 64) << e.x << " " << e.y;
        EXPECT_GE(e.z, -64 + 24) << e.x << " " << e.y;
    }
    EXPECT_GT(lights, 0);
}

TEST_F(PlayableLevel, QuakeTwoSkyAndHiddenFaces) {
    const ConversionRun run = convert(false);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(text.find("caulk"), std::string::npos);
    EXPECT_EQ(text.find(" - "), std::string::npos);
    EXPECT_NE(text.find("\"sky\" \"unit1_\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"light\" \"16\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("/sky1 0 0 0 1 1 0 4 0"), std::string::npos);
    EXPECT_NE(text.find("/nodraw 0 0 0 1 1 0 128 0"), std::string::npos);
    // Every face with no texture of its own is the no-draw face.
    const std::regex hidden("/nodraw [^\r]*");
    for (std::sregex_iterator it(text.begin(), text.end(), hidden), end; it != end; ++it)
        EXPECT_EQ(it->str(), "/nodraw 0 0 0 1 1 0 128 0");
}

TEST_F(PlayableLevel, QuakeOneSkyBrushIsAllSky) {
    const ConversionRun run = convert(true);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(text.find("caulk"), std::string::npos);
    EXPECT_NE(text.find(" skip 0 0 0 1 1\r\n"), std::string::npos);
    // A brush with one face named sky... has them all so named.
    const std::regex brush("\\{\r\n((?:\\( [^\r]*\r\n)+)\\}");
    int skyBrushes = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), brush), end; it != end; ++it) {
        const std::string faces = (*it)[1];
        const size_t count = std::count(faces.begin(), faces.end(), '\n');
        size_t sky = 0;
        for (size_t at = faces.find(") sky"); at != std::string::npos;
             at = faces.find(") sky", at + 1))
            ++sky;
        EXPECT_TRUE(sky == 0 || sky == count) << faces;
        skyBrushes += sky > 0;
    }
    EXPECT_GT(skyBrushes, 0);
}

// The brushes the file gives a sector, in file order, as their face lines.
std::vector<std::string> sectorBrushes(const std::string& text, int32_t sector) {
    std::vector<std::string> out;
    const std::regex brush(
        "// sector\\[(\\d+)\\], brush\\[\\d+\\]\r\n\\{\r\n((?:\\( [^\r]*\r\n)+)\\}");
    for (std::sregex_iterator it(text.begin(), text.end(), brush), end; it != end; ++it) {
        if (std::stoi((*it)[1]) == sector)
            out.push_back((*it)[2]);
    }
    return out;
}

// The heights of the level faces with the texture.
std::vector<double> levelFaces(const std::string& faces, const std::string& texture) {
    std::vector<double> out;
    const std::regex face(
        "\\( \\S+ \\S+ (\\S+) \\) \\( \\S+ \\S+ (\\S+) \\) \\( \\S+ \\S+ (\\S+) \\) " + texture +
        " ");
    for (std::sregex_iterator it(faces.begin(), faces.end(), face), end; it != end; ++it) {
        if ((*it)[1] == (*it)[2] && (*it)[2] == (*it)[3])
            out.push_back(std::stod((*it)[1]));
    }
    return out;
}

TEST_F(PlayableLevel, ClosedSkySectorHasAirUnderItsSky) {
    // Quake I: over the closed sector's floor the lowest sky lies 64 units
    // up, where its own sky brush stood on its floor. (Sky walls reach
    // below floors.)
    ConversionRun run = convert(true, skyWallLevel());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(
        run.output.find("makePlayable:: 1 closed or low sky sectors raised to the sky around them"),
        std::string::npos)
        << run.output;
    const std::vector<std::string> closed = sectorBrushes(text, 1);
    ASSERT_FALSE(closed.empty()) << text;
    const std::vector<double> floor = levelFaces(closed[0], "f_floor4_8");
    ASSERT_EQ(floor.size(), 1u) << closed[0];
    double sky = HUGE_VAL;
    for (double z : levelFaces(text, "sky1")) {
        if (z >= floor[0])
            sky = std::min(sky, z);
    }
    EXPECT_EQ(sky - floor[0], 64) << text;
    // Quake II: the closed sector's solid walls show the sky with its flag.
    run = convert(false, skyWallLevel(), {"-Replace"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex skyWall(
        "\\( \\S+ \\S+ 1 \\) \\( \\S+ \\S+ 1 \\) \\( \\S+ \\S+ 0 \\) /sky1 0 0 0 1 1 0 4 0");
    const auto walls = std::distance(std::sregex_iterator(text.begin(), text.end(), skyWall),
                                     std::sregex_iterator());
    EXPECT_EQ(walls, 3) << text;
}

TEST_F(PlayableLevel, ClosedSkySectorLevelWithTheSkyHasNoSkyBrush) {
    // The closed sector's floor lies level with the sky beside it: its sky
    // brush would stand in the void and its floor faces only the void.
    for (const bool quake1 : {true, false}) {
        const ConversionRun run = convert(quake1, skyWallLevel(128), {"-Replace"});
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> closed = sectorBrushes(text, 1);
        ASSERT_FALSE(closed.empty()) << text;
        const std::string sky = quake1 ? "sky1" : "/sky1";
        const std::string hidden = quake1 ? "skip" : "/nodraw";
        for (const std::string& faces : closed) {
            EXPECT_TRUE(levelFaces(faces, sky).empty()) << faces;
            EXPECT_TRUE(levelFaces(faces, quake1 ? "f_floor4_8" : "/f_floor4_8").empty()) << faces;
        }
        // Its floor's top, hidden, lies where the sky of the room beside begins.
        double outdoorSky = HUGE_VAL;
        for (const std::string& faces : sectorBrushes(text, 0)) {
            for (double z : levelFaces(faces, sky))
                outdoorSky = std::min(outdoorSky, z);
        }
        const std::vector<double> top = levelFaces(closed[0], hidden);
        ASSERT_FALSE(top.empty()) << closed[0];
        EXPECT_EQ(*std::max_element(top.begin(), top.end()), outdoorSky) << text;
    }
}

TEST_F(PlayableLevel, ClosedSkySectorBesideNoSkyIsSolid) {
    // Beside a room under a solid ceiling, Doom draws the room's upper wall
    // and nothing of the closed sector's sky: no sky brush stands there.
    for (const bool quake1 : {true, false}) {
        const ConversionRun run = convert(quake1, skyWallLevel(64, "CEIL5_1"), {"-Replace"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(
                      "makePlayable:: 1 closed sky sectors with no sky beside them kept solid\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("raised to the sky"), std::string::npos) << run.output;
        EXPECT_EQ(text.find(quake1 ? ") sky" : "/sky"), std::string::npos) << text;
        EXPECT_EQ(text.find(" 4 0\r\n"), std::string::npos) << "no face flagged sky";
    }
}

TEST(PlayableRules, OnlySkiesSomeSkyBesideCanShowStaySky) {
    // Sector 0 the sky sector, 1 beside it; heights grow downward.
    struct Case {
        const char* name;
        int16_t height;  // of sector 0; 0 is closed
        bool besideSky, besideAtAll, staysSky;
    };
    const Case cases[] = {
        {"closed beside a solid ceiling", 0, false, true, false},
        {"closed beside a sky", 0, true, true, true},
        {"closed with no neighbour", 0, false, false, false},
        {"open beside a solid ceiling", 64, false, true, true},
    };
    for (const Case& c : cases) {
        MapData map;
        map.version = "Doom";
        map.sectors.resize(2);
        map.numSectors = 2;
        map.sectors[0].ceiling.z = -c.height * 256;
        map.sectors[1].ceiling.z = -128 * 256;
        map.sectors[0].traits.sky = true;
        map.sectors[1].traits.sky = c.besideSky;
        map.sectors[0].wallNum = 1;
        map.walls.resize(1);
        map.numWalls = 1;
        map.walls[0].nextSector = c.besideAtAll ? 1 : -1;
        EXPECT_EQ(solidUnseenSkies(map), c.staysSky ? 0 : 1) << c.name;
        EXPECT_EQ(map.sectors[0].traits.sky, c.staysSky) << c.name;
        EXPECT_EQ(map.sectors[1].traits.sky, c.besideSky) << c.name;
    }
}

// --- Joining pieces ---

Shape rectangle(double x, double y, double width, double height) {
    Shape shape;
    // Clockwise on screen with y down.
    for (auto [px, py] :
         {std::pair{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}) {
        ShapeVertex v;
        v.x = px;
        v.y = py;
        v.edge.texture = -1;
        shape.vertices.push_back(v);
    }
    shape.numVertices = 4;
    return shape;
}

// One room's floor (or ceiling) slab, one rectangle; heights grow downward.
struct RoomSlab {
    double x, y, width, height;
    double z;
    int32_t flat = 1;
    int32_t stepTexture = -1;  // the side along the rectangle's lower edge (y + height)
};

Area slab(int32_t sector, int32_t kind, const RoomSlab& room) {
    Area area;
    area.kind = kind;
    area.sector = sector;
    const double far = kind == AREA_FLOOR ? room.z + 2048 : room.z - 2048;
    BrushFace& seen = kind == AREA_FLOOR ? area.top : area.bottom;
    BrushFace& hidden = kind == AREA_FLOOR ? area.bottom : area.top;
    for (int k = 0; k < 3; ++k) {
        seen.points[k] = {16.0 * (k == 1), 16.0 * (k == 2), room.z};
        hidden.points[k] = {16.0 * (k == 1), 16.0 * (k == 2), far};
    }
    seen.surface.texture = room.flat;
    hidden.surface.texture = -1;
    area.shapes = {rectangle(room.x, room.y, room.width, room.height)};
    area.shapes[0].vertices[2].edge.texture = room.stepTexture;
    area.numShapes = 1;
    return area;
}

MapData slabLevel(int32_t kind, const std::vector<RoomSlab>& rooms) {
    MapData map;
    for (size_t r = 0; r < rooms.size(); ++r)
        map.areas.push_back(slab(static_cast<int32_t>(r), kind, rooms[r]));
    map.numAreas = static_cast<int32_t>(map.areas.size());
    map.sectors.resize(rooms.size());
    map.numSectors = static_cast<int32_t>(rooms.size());
    return map;
}

constexpr double kRoom = 1024;

// The rooms on the left are the larger, so that a joined piece's middle
// lies over them: a join whose middle lies elsewhere keeps one piece of its
// own too.
TEST(JoinPieces, FloorsJoinWhereTheirHullStaysInSolid) {
    struct Case {
        const char* what;
        std::vector<RoomSlab> rooms;
        int64_t brushes;
    };
    const double k = kRoom;
    const RoomSlab a{0, 0, 2 * k, k, 0}, b{3 * k, 0, k / 2, k, 0};
    const RoomSlab big{0, 0, 2 * k, 2 * k, 0}, right{2 * k, 0, k, k, 0}, below{0, 2 * k, k, k, 0};
    const Case kCases[] = {
        {"side by side", {a, {2 * k, 0, k, k, 0}}, 1},
        {"apart, across the void", {a, b}, 1},
        {"a higher floor between", {a, {2 * k, 0, k, k, -256}, b}, 2},
        {"a lower floor between", {a, {2 * k, 0, k, k, 256}, b}, 3},
        {"another flat between at one height", {a, {2 * k, 0, k, k, 0, 2}, b}, 3},
        {"an L round the void", {big, right, below}, 1},
        {"an L round a lower floor", {big, right, below, {2 * k, k, k, k, 256}}, 3},
        {"joined across the void, the middle over none", {{0, 0, k, k, 0}, {2 * k, 0, k, k, 0}}, 2},
    };
    for (const Case& c : kCases) {
        MapData map = slabLevel(AREA_FLOOR, c.rooms);
        const BrushCount before = countBrushes(map);
        const int32_t saved = joinPieces(map, false);
        const BrushCount after = countBrushes(map);
        EXPECT_EQ(after.brushes, c.brushes) << c.what;
        EXPECT_EQ(before.brushes - after.brushes, saved) << c.what;
        for (const Area& area : map.areas) {
            for (const Shape& shape : area.shapes) {
                EXPECT_TRUE(shapeIsConvexClockwise(shape)) << c.what;
                // Three corners in a row would give the brush two sides in
                // one plane.
                const size_t n = shape.vertices.size();
                for (size_t i = 0; i < n; ++i) {
                    const ShapeVertex& p = shape.vertices[i];
                    const ShapeVertex& q = shape.vertices[(i + 1) % n];
                    const ShapeVertex& r = shape.vertices[(i + 2) % n];
                    EXPECT_NE((q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x), 0) << c.what;
                }
            }
        }
    }
}

// Two floors at one height over a lower one that runs under both: the side
// the lower room sees is one face of the joined brush, so only steps of one
// look let them join.
TEST(JoinPieces, SidesSeenFromALowerFloorKeepTheirTexture) {
    const std::pair<int32_t, int64_t> kCases[] = {{7, 2}, {8, 3}};
    for (const auto& [second, brushes] : kCases) {
        MapData map = slabLevel(AREA_FLOOR, {{0, 0, 2 * kRoom, kRoom, 0, 1, 7},
                                             {3 * kRoom, 0, kRoom / 2, kRoom, 0, 1, second},
                                             {0, kRoom, 3.5 * kRoom, kRoom, 256}});
        joinPieces(map, false);
        EXPECT_EQ(countBrushes(map).brushes, brushes) << second;
        if (brushes != 2)
            continue;
        ASSERT_EQ(map.areas[0].numShapes, 1);
        const Shape& joined = map.areas[0].shapes[0];
        int32_t along = -2;
        for (int32_t i = 0; i < joined.numVertices; ++i) {
            const ShapeVertex& p = joined.vertices[i];
            const ShapeVertex& q = joined.vertices[(i + 1) % joined.numVertices];
            if (p.y == kRoom && q.y == kRoom)
                along = p.edge.texture;
            else
                EXPECT_EQ(p.edge.texture, -1) << "a side nobody sees";
        }
        EXPECT_EQ(along, 7);
    }
}

// Two sky ceilings with a lower plain one between, all three beside a
// higher room that sees the plain one's side: Quake II puts that side on the
// joined sky brush, Quake I keeps each brush all sky or all solid.
TEST(JoinPieces, QuakeOneSkyBrushTakesNoSolidSide) {
    for (const bool quake1 : {false, true}) {
        MapData map = slabLevel(AREA_CEILING, {{0, 0, 2 * kRoom, kRoom, -4096},
                                               {2 * kRoom, 0, kRoom, kRoom, -2048, 2, 7},
                                               {3 * kRoom, 0, kRoom / 2, kRoom, -4096},
                                               {0, kRoom, 3.5 * kRoom, kRoom, -8192, 3}});
        map.sectors[0].traits.sky = map.sectors[2].traits.sky = true;
        joinPieces(map, quake1);
        EXPECT_EQ(countBrushes(map).brushes, quake1 ? 4 : 3) << quake1;
    }
}

// Two rooms side by side at one floor height, the larger on the left, so
// that the joined floor stands over it; their ceilings differ. A Quake I sky
// ceiling is sky on top too, so a sky room whose floor went into the other's
// brush gets one of its own floor pieces back, first and inside that brush.
TEST(JoinPieces, QuakeOneSkyRoomKeepsAFloorOfItsOwn) {
    struct Case {
        const char* what;
        bool quake1;
        int32_t skyRoom;  // -1: none
        int64_t floors;
    };
    const Case kCases[] = {
        {"Quake I, the smaller room sky", true, 1, 2},
        {"Quake I, the larger room sky", true, 0, 1},
        {"Quake I, no sky", true, -1, 1},
        {"Quake II, the smaller room sky", false, 1, 1},
    };
    const RoomSlab rooms[] = {{0, 0, 2 * kRoom, kRoom, 0}, {2 * kRoom, 0, kRoom, kRoom, 0}};
    for (const Case& c : kCases) {
        MapData map;
        for (int32_t kind : {AREA_FLOOR, AREA_CEILING}) {
            for (int32_t r = 0; r < 2; ++r) {
                RoomSlab room = rooms[r];
                if (kind == AREA_CEILING) {
                    room.z = -4096;
                    room.flat = 2 + r;
                }
                map.areas.push_back(slab(r, kind, room));
            }
        }
        map.numAreas = static_cast<int32_t>(map.areas.size());
        map.sectors.resize(2);
        map.numSectors = 2;
        if (c.skyRoom >= 0)
            map.sectors[static_cast<size_t>(c.skyRoom)].traits.sky = true;
        const BrushCount before = countBrushes(map);
        const int32_t saved = joinPieces(map, c.quake1);
        EXPECT_EQ(before.brushes - countBrushes(map).brushes, saved) << c.what;
        ASSERT_EQ(map.areas[0].numShapes, 1) << c.what;
        EXPECT_EQ(map.areas[0].shapes[0].numVertices, 4) << c.what;
        EXPECT_EQ(map.areas[0].numShapes + map.areas[1].numShapes, c.floors) << c.what;
        if (c.floors == 1)
            continue;
        // The room's own rectangle, inside the joined floor.
        ASSERT_EQ(map.areas[1].numShapes, 1) << c.what;
        const Shape& own = map.areas[1].shapes[0];
        ASSERT_EQ(own.numVertices, 4) << c.what;
        for (const ShapeVertex& v : own.vertices) {
            EXPECT_GE(v.x, 2 * kRoom) << c.what;
            EXPECT_LE(v.x, 3 * kRoom) << c.what;
            EXPECT_GE(v.y, 0) << c.what;
            EXPECT_LE(v.y, kRoom) << c.what;
        }
    }
}

TEST(JoinPieces, SlabsReachOneDepth) {
    MapData map =
        slabLevel(AREA_FLOOR, {{0, 0, kRoom, kRoom, 0}, {4 * kRoom, 0, kRoom, kRoom, 4096}});
    joinPieces(map, false);
    for (const Area& area : map.areas) {
        for (const Point3& p : area.bottom.points)
            EXPECT_EQ(p.z, 4096 + 2048);  // heights grow downward
    }
}

// Wall brushes O1, O2, C, B along y = 0, the visible side C -> B facing the
// room above it on screen, the back below.
Shape wallBrush(double from, double to, int32_t texture) {
    Shape shape;
    const double pts[4][2] = {{from, 32}, {to, 32}, {to, 0}, {from, 0}};
    for (const auto& p : pts) {
        ShapeVertex v;
        v.x = p[0];
        v.y = p[1];
        v.edge.texture = -1;
        shape.vertices.push_back(v);
    }
    shape.vertices[2].edge.texture = texture;
    shape.numVertices = 4;
    return shape;
}

TEST(JoinPieces, WallsJoinInTheVoid) {
    struct Case {
        const char* what;
        std::vector<RoomSlab> rooms;
        std::vector<Shape> walls;
        int64_t brushes;
    };
    const RoomSlab wide{0, -kRoom, 3 * kRoom, kRoom, 0};
    const RoomSlab left{0, -kRoom, kRoom, kRoom, 0}, right{2 * kRoom, -kRoom, kRoom, kRoom, 0};
    const Case kCases[] = {
        {"one straight wall, one look",
         {wide},
         {wallBrush(3 * kRoom, 2 * kRoom, 1), wallBrush(2 * kRoom, kRoom, 1),
          wallBrush(kRoom, 0, 1)},
         1},
        {"another look in the middle",
         {wide},
         {wallBrush(3 * kRoom, 2 * kRoom, 1), wallBrush(2 * kRoom, kRoom, 2),
          wallBrush(kRoom, 0, 1)},
         3},
        {"two rooms in a row",
         {left, right},
         {wallBrush(kRoom, 0, 1), wallBrush(3 * kRoom, 2 * kRoom, 1)},
         1},
        {"a room behind the gap",
         {left, right, {kRoom, 0, kRoom, kRoom, 0}},
         {wallBrush(kRoom, 0, 1), wallBrush(3 * kRoom, 2 * kRoom, 1)},
         2},
    };
    for (const Case& c : kCases) {
        MapData map = slabLevel(AREA_FLOOR, c.rooms);
        Area walls;
        walls.kind = AREA_WALL;
        walls.shapes = c.walls;
        walls.numShapes = static_cast<int32_t>(c.walls.size());
        map.areas.push_back(walls);
        map.numAreas = static_cast<int32_t>(map.areas.size());
        joinPieces(map, false);
        int64_t wallBrushes = 0;
        forEachPiece(
            map, [&](const Area& area, const Shape&) { wallBrushes += area.kind == AREA_WALL; });
        EXPECT_EQ(wallBrushes, c.brushes) << c.what;
    }
}

// --- Rules ---

TEST(PlayableRules, LargestFittingScale) {
    struct Case {
        double reach, scale;
        const char* factor;
    };
    const Case cases[] = {
        {4370, 1, "0.93"},          {4096, 1, "1"}, {8192, 1, "0.5"},
        {5000, 0.5, "0.4"},         {1024, 1, "4"}, {4096 / 0.2901, 1, "0.29"},
        {4096 / 0.5699, 1, "0.56"}, {1e9, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(largestFittingScale(c.reach, c.scale), c.factor) << c.reach << " " << c.scale;
}

TEST(PlayableRules, DoomSkyByLevel) {
    const std::pair<const char*, const char*> kCases[] = {
        {"MAP01", "sky1"}, {"map11", "sky1"}, {"MAP12", "sky2"}, {"MAP20", "sky2"},
        {"MAP21", "sky3"}, {"MAP32", "sky3"}, {"E1M1", "sky1"},  {"e3m4", "sky3"},
        {"E4M1", "sky4"},  {"START", "sky1"},
    };
    for (const auto& [level, sky] : kCases)
        EXPECT_EQ(doomSkyName(level), sky) << level;
}

TEST(PlayableRules, BrighterLevelsReachFarther) {
    EXPECT_GT(lightValue(255, 128, 48), lightValue(160, 128, 48));
    EXPECT_GT(lightValue(160, 128, 48), lightValue(96, 128, 48));
    // A wider grid needs each light to reach farther for the same level.
    EXPECT_GT(lightValue(160, 256, 48), lightValue(160, 128, 48));
    // A light high above the floor reaches down by its height: the floor of
    // a tall room of level 255 stays brighter than a low one of level 96.
    EXPECT_EQ(lightValue(255, 128, 400) - lightValue(255, 128, 48), 352);
    EXPECT_GT(lightValue(255, 128, 400) - 400, lightValue(96, 128, 48) - 48);
}

TEST(PlayableRules, OnlyClosedDoorsOpen) {
    // Sector 0 a closed door between 1 (ceiling 100) and 2 (ceiling 80);
    // sector 3 is closed but no door. Heights grow downward.
    MapData map;
    map.sectors.resize(4);
    map.numSectors = 4;
    const int32_t ceilings[] = {0, -100 * 256, -80 * 256, 0};
    for (int32_t s = 0; s < 4; ++s) {
        map.sectors[s].floor.z = 0;
        map.sectors[s].ceiling.z = ceilings[s];
        map.sectors[s].wallPtr = s * 2;
        map.sectors[s].wallNum = 2;
    }
    map.sectors[0].traits.door = true;
    map.walls.resize(8);
    map.walls[0].nextSector = 1;
    map.walls[1].nextSector = 2;
    map.walls[6].nextSector = 0;
    map.numWalls = 8;
    EXPECT_EQ(openDoors(map), 1);
    EXPECT_EQ(map.sectors[0].ceiling.z, -76 * 256);
    EXPECT_EQ(map.sectors[3].ceiling.z, 0);
    EXPECT_EQ(openDoors(map), 0) << "an open door stays as it is";
}

// A closed sky sector (floor = ceiling = 64, the "sky wall" of Doom levels),
// or a sky room too low to hold anything, between a sky room of ceiling 128,
// a lower sky room of ceiling 100, and a room under a solid ceiling; heights
// as Doom gives them (up), stored growing downward. Doom draws no upper wall
// between two sky ceilings: the sector goes up to the highest sky beside it,
// unless the solid room would then see into it.
struct SkyRoomCase {
    const char* name;
    int16_t floor, height;             // of the sky sector; 0 high is closed
    int16_t solidFloor, solidCeiling;  // the room under a solid ceiling
    int16_t expected;                  // the sky sector's ceiling after
    bool buried;                       // level with the sky: no sky brush, floor hidden
};
const SkyRoomCase kSkyRooms[] = {
    {"solid room lies below", 64, 0, 0, 48, 128, false},
    {"solid room would see in", 64, 0, 0, 96, 64, false},
    {"solid room's floor stops it", 64, 0, 96, 160, 96, false},
    {"already level with the sky", 128, 0, 0, 48, 128, true},
    {"above the sky around", 160, 0, 0, 48, 160, false},
    {"4 units high", 64, 4, 0, 48, 128, false},
    {"4 units high, solid room would see in", 64, 4, 0, 96, 68, false},
    {"16 units high holds its ceiling", 64, 16, 0, 48, 80, false},
    {"4 units high, level with the sky", 124, 4, 0, 48, 128, false},
};

TEST(PlayableRules, ClosedSkySectorsRiseToTheSkyAroundThem) {
    for (const SkyRoomCase& c : kSkyRooms) {
        MapData map;
        map.version = "Doom";
        map.sectors.resize(4);
        map.numSectors = 4;
        const int16_t floors[] = {c.floor, 0, 0, c.solidFloor};
        const int16_t ceilings[] = {static_cast<int16_t>(c.floor + c.height), 128, 100,
                                    c.solidCeiling};
        for (int32_t s = 0; s < 4; ++s) {
            map.sectors[s].floor.z = -floors[s] * 256;
            map.sectors[s].ceiling.z = -ceilings[s] * 256;
            map.sectors[s].traits.sky = s < 3;
            map.sectors[s].ceiling.texture = 7;
        }
        // The closed sector's walls: to each neighbour, and one solid wall.
        map.sectors[0].wallNum = 4;
        map.walls.resize(4);
        map.numWalls = 4;
        for (int32_t w = 0; w < 3; ++w) {
            map.walls[w].nextSector = w + 1;
            map.walls[w].nextWall = 4 + w;  // not held: only its side matters
        }
        const bool raised = c.expected != c.floor + c.height;
        EXPECT_EQ(raiseSkyRooms(map, false), raised ? 1 : 0) << c.name;
        EXPECT_EQ(map.sectors[0].ceiling.z, -c.expected * 256) << c.name;
        EXPECT_EQ(map.play.buriedSkies, c.buried ? std::vector<int32_t>{0} : std::vector<int32_t>{})
            << c.name;
        // Raised, its solid wall and the upper wall toward the lower sky
        // show sky; the walls toward the higher sky and the solid room keep
        // their own.
        const int32_t sky = raised ? 7 : 0;
        EXPECT_EQ(map.walls[3].upper.texture, sky) << c.name;
        EXPECT_EQ(map.walls[3].upper.flags, raised ? SURF_SKY : 0) << c.name;
        EXPECT_EQ(map.walls[1].upper.texture, raised && c.expected > 100 ? 7 : 0) << c.name;
        EXPECT_EQ(map.walls[0].upper.texture, 0) << c.name;
        EXPECT_EQ(map.walls[2].upper.texture, 0) << c.name;
    }
}

}  // namespace
