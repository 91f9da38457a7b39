// How converted Freedoom levels show their walls, measured from the written
// face lines as the Quake tools project textures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/conversion_run.h"
#include "resources/res_load.h"
#include "support/build_map_builder.h"
#include "support/doom_alignment.h"
#include "support/freedoom.h"
#include "support/lev_text.h"
#include "support/texture_builders.h"

namespace {

struct LevelCase {
    const char* wad;
    const char* map;
};
const LevelCase kLevels[] = {
    {"/usr/share/games/doom/freedoom2.wad", "MAP01"},
    {"/usr/share/games/doom/freedoom1.wad", "E1M1"},
};

// The text of the written map.
std::string convertLevel(const LevelCase& level, const std::vector<std::string>& extra) {
    TempDir dir;
    // The target is the last argument, so the options come first.
    std::vector<std::string> options = extra;
    for (const char* option : {"-ResFile", level.wad, "-Level", level.map})
        options.push_back(option);
    resetRunState();
    const ConversionRun run = runConversion(dir, options, dir.path("out"));
    EXPECT_EQ(run.status, 0) << run.output;
    return dir.readText("out.map");
}

DoomAlignment convertAndMeasure(const LevelCase& level, const std::vector<std::string>& extra) {
    return measureDoomAlignment(level.wad, level.map, convertLevel(level, extra));
}

// At least 98 % of the parts, in every respect.
void expectAligned(const DoomAlignment& f, const char* map) {
    const double least = 0.98 * f.parts;
    EXPECT_GE(f.rightName, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightDirection, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightColumn, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightRow, least) << map << ": " << describe(f);
}

TEST(Alignment, FreedoomWallsShowTheirOwnSidesTextures) {
    for (const LevelCase& level : kLevels) {
        if (!std::filesystem::exists(level.wad))
            GTEST_SKIP() << level.wad << " is not installed";
        const DoomAlignment f = convertAndMeasure(level, {});
        EXPECT_GT(f.parts, 900) << level.map;
        EXPECT_GE(f.rightName, 0.98 * f.parts) << level.map << ": " << describe(f);
        // Unaligned, a side may still be merged with the one beside it in the
        // same line, and show its texture.
        EXPECT_LT(f.partsWrittenDash, 0.01 * f.parts) << level.map << ": " << describe(f);
    }
}

TEST(Alignment, AlignedFreedoomWallsLookAsInTheLevel) {
    for (const LevelCase& level : kLevels) {
        if (!std::filesystem::exists(level.wad))
            GTEST_SKIP() << level.wad << " is not installed";
        for (const char* format : {"", "-Quake1"}) {
            std::vector<std::string> extra = {"-AlignTextures"};
            if (*format)
                extra.push_back(format);
            const DoomAlignment f = convertAndMeasure(level, extra);
            expectAligned(f, level.map);
            EXPECT_EQ(f.partsWrittenDash, 0) << level.map;
        }
    }
}

// A playable level is moved to the origin by whole flats and its pieces are
// joined: every wall must still show its texture where it showed it unmoved.
TEST(Alignment, PlayableFreedoomWallsLookAsInTheLevel) {
    for (const LevelCase& level : kLevels) {
        if (!std::filesystem::exists(level.wad))
            GTEST_SKIP() << level.wad << " is not installed";
        const std::string unmoved = convertLevel(level, {"-AlignTextures"});
        const std::string playable = convertLevel(level, {"-Playable"});
        // Whole flats; the outermost corners may differ by up to three units,
        // as a playable Quake II level moves the sides that have no whole
        // points out to ones that have.
        MapMove moved = mapMoveBetween(unmoved, playable);
        for (double* d : {&moved.x, &moved.y, &moved.z}) {
            const double flats = std::nearbyint(*d / 64) * 64;
            EXPECT_LT(std::fabs(*d - flats), 3) << level.map << ": moved by " << *d;
            *d = flats;
        }
        expectAligned(measureDoomAlignment(level.wad, level.map, playable, nullptr, moved),
                      level.map);
    }
}

// Cutting sides where their texture changes must leave every brush sound.
TEST(Alignment, EveryAlignedFreedoomMapWritesSoundBrushes) {
    for (const std::string& wad : freedoomWads()) {
        if (!std::filesystem::exists(wad))
            GTEST_SKIP() << wad << " is not installed";
        ResourceSet set;
        StringPool list;
        poolAdd(list, wad);
        resLoad(set, list);
        for (const std::string& map : wadMapNames(set)) {
            TempDir dir(true);  // and working in it
            resetRunState();
            const ConversionRun run =
                runConversion(dir, {"-AlignTextures", "-ResFile", wad, "-Level", map}, "out");
            EXPECT_EQ(run.status, 0) << map;
            EXPECT_TRUE(run.check.sound()) << map << "\n" << run.check.report();
            EXPECT_FALSE(run.check.brushes.empty()) << map;
        }
        releaseResources(set);
        poolRelease(list);
    }
}

// --- Build levels ---

// Where a surface is seen from, in the level's own axes.
struct Facing {
    double x, y, z;
};
// Build: y grows south and heights down.
constexpr Facing kSouth{0, 1, 0}, kNorth{0, -1, 0}, kEast{1, 0, 0}, kWest{-1, 0, 0}, kUp{0, 0, -1},
    kDown{0, 0, 1};

// The texel a level's rules give a point (x, y, z in the level's own units)
// of the surface showing one tile, seen from one side, modulo the tile's size.
struct TexelCase {
    const char* what;
    const char* texture;
    Facing facing;
    double x, y, z;
    double column, row;
    int width, height;
};

// The texels the faces named after the tile whose plane holds the point give
// it, each modulo the tile's size; none when no face holds it.
std::vector<std::pair<double, double>> writtenTexels(const std::string& mapText, const TexelCase& c,
                                                     double (*toWritten)(int, double)) {
    const double p[3] = {toWritten(0, c.x), toWritten(1, c.y), toWritten(2, c.z)};
    std::vector<std::pair<double, double>> texels;
    std::istringstream lines(mapText);
    for (std::string line; std::getline(lines, line);) {
        double q[3][3];
        char name[128];
        if (std::sscanf(line.c_str(), "( %lf %lf %lf ) ( %lf %lf %lf ) ( %lf %lf %lf ) %127s",
                        &q[0][0], &q[0][1], &q[0][2], &q[1][0], &q[1][1], &q[1][2], &q[2][0],
                        &q[2][1], &q[2][2], name) != 10)
            continue;
        std::string base = name;
        base = base.substr(base.rfind('/') + 1);
        if (base != c.texture)
            continue;
        double a[3], b[3], n[3];
        for (int k = 0; k < 3; ++k)
            a[k] = q[0][k] - q[1][k], b[k] = q[2][k] - q[1][k];
        n[0] = a[1] * b[2] - a[2] * b[1];
        n[1] = a[2] * b[0] - a[0] * b[2];
        n[2] = a[0] * b[1] - a[1] * b[0];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double facing[3] = {toWritten(0, c.facing.x), toWritten(1, c.facing.y),
                                  toWritten(2, c.facing.z)};
        double off = 0, towards = 0;
        for (int k = 0; k < 3; ++k) {
            off += n[k] / length * (p[k] - q[1][k]);
            towards += n[k] * facing[k];
        }
        // The face must lie on the point and look where the surface is seen from.
        if (std::fabs(off) > 1e-6 || !(towards > 0))
            continue;
        double s = 0, t = 0;
        EXPECT_TRUE(faceTexel(line, p[0], p[1], p[2], s, t)) << line;
        auto wrap = [](double v, int size) { return v - size * std::floor(v / size); };
        texels.emplace_back(wrap(s, c.width), wrap(t, c.height));
    }
    return texels;
}

void expectTexels(const std::string& mapText, const TexelCase (&cases)[], size_t count,
                  double (*toWritten)(int, double)) {
    for (size_t i = 0; i < count; ++i) {
        const TexelCase& c = cases[i];
        const auto texels = writtenTexels(mapText, c, toWritten);
        EXPECT_FALSE(texels.empty()) << c.what << ": no face of " << c.texture;
        for (const auto& [s, t] : texels) {
            // Shifts are whole texels: a column may lie half a texel off.
            EXPECT_NEAR(s, c.column, 0.5) << c.what;
            EXPECT_NEAR(t, c.row, 1e-6) << c.what;
        }
    }
}

double buildToWritten(int axis, double v) {
    const double factor[3] = {1 / 16.0, -1 / 16.0, -1 / 256.0};
    return v * factor[axis];
}

// Two rooms: the west one (0..1024, floor 0, ceiling -16384) and the east one
// (1024..2048), 16 units higher and 16 lower, seen through wall 1. Each
// surface shows a tile of its own.
std::vector<uint8_t> buildRoomsMap() {
    BuildMapBuilder builder(7);
    builder.sector({squareLoop(0, 0, 1024)}, 0, -16384);
    // The east room starts with its side of the opening, running north.
    builder.sector({{{1024, 1024}, {1024, 0}, {2048, 0}, {2048, 1024}}}, -4096, -12288);
    struct WallLook {
        int16_t tile, stat;
        uint8_t repeatX, repeatY, panX, panY;
    };
    const WallLook looks[] = {
        {10, 0, 8, 8, 5, 64},      // north: plain, panned
        {14, 2, 16, 8, 1, 0},      // the opening: its bottom taken from wall 4
        {12, 8 | 4, 4, 16, 3, 0},  // south: x-flipped, on the floor
        {13, 256, 8, 8, 0, 32},    // west: y-flipped
        {15, 4, 8, 8, 7, 128},     // the opening from the east: from its own ceiling
        {16, 0, 8, 8, 0, 0},      {16, 0, 8, 8, 0, 0}, {16, 0, 8, 8, 0, 0},
    };
    for (int w = 0; w < 8; ++w) {
        BuildWall& wall = builder.wallAt(static_cast<size_t>(w));
        wall.tile = looks[w].tile;
        wall.stat = looks[w].stat;
        wall.repeatX = looks[w].repeatX;
        wall.repeatY = looks[w].repeatY;
        wall.panX = looks[w].panX;
        wall.panY = looks[w].panY;
    }
    builder.wallAt(1).nextSector = 1, builder.wallAt(1).nextWall = 4;
    builder.wallAt(4).nextSector = 0, builder.wallAt(4).nextWall = 1;
    BuildSector& west = builder.sectorAt(0);
    west.floorTile = 20, west.floorPanX = 64;
    west.ceilingTile = 21;
    BuildSector& east = builder.sectorAt(1);
    east.floorTile = 22, east.floorStat = 64 | 8 | 16,
    east.floorPanX = 128;  // relative, half, x-flip
    east.ceilingTile = 23, east.ceilingStat = 4 | 32, east.ceilingPanY = 64;  // swapped, y-flip
    return builder.bytes();
}

std::vector<uint8_t> buildRoomsArt() {
    ArtBuilder art(10);
    const std::pair<uint16_t, uint16_t> sizes[] = {
        {64, 48}, {8, 8},   {64, 64}, {64, 64},  {64, 64}, {96, 100}, {64, 64},  // 10 to 16
        {8, 8},   {8, 8},   {8, 8},                                              // 17 to 19
        {64, 64}, {64, 64}, {64, 64}, {32, 128},                                 // 20 to 23
    };
    for (const auto& [width, height] : sizes)
        art.filledTile(width, height, 1);
    return art.bytes();
}

// What Build draws, worked out by hand from its rules. Walls: xrepeat x 8
// columns over the whole wall, from its first point (x-flipped: back from
// its second), plus xpanning; yrepeat / 2048 rows per height unit from the
// anchor, plus ypanning in 256ths of the picture's height rounded up to a
// power of two; y-flipped, rows run the other way. Floors: a texel to 16
// units (8 at half scale), columns along x, rows along -y, or along the
// first wall and across it; swapped, flipped, then panned in 256ths of the
// picture's sides.
const TexelCase kBuildTexels[] = {
    {"plain wall at its start under the ceiling", "10", kSouth, 0, 0, -16384, 5, 16, 64, 48},
    {"plain wall halfway, 32 rows down (panned by 64 / 256 of 64)", "10", kSouth, 512, 0, -8192, 37,
     0, 64, 48},
    {"x-flipped wall at its start, on the floor", "12", kNorth, 1024, 1024, 0, 35, 0, 64, 64},
    {"x-flipped wall three quarters along, 32 rows up", "12", kNorth, 256, 1024, -4096, 11, 32, 64,
     64},
    {"y-flipped wall under the ceiling", "13", kEast, 0, 1024, -16384, 0, 56, 64, 64},
    {"y-flipped wall halfway, 8 rows down", "13", kEast, 0, 512, -14336, 32, 48, 64, 64},
    {"above the opening, at the neighbour's ceiling", "14", kWest, 1024, 0, -12288, 1, 0, 64, 64},
    {"above the opening, a quarter along at the ceiling", "14", kWest, 1024, 256, -16384, 33, 48,
     64, 64},
    {"below the opening, the next wall's look, from the own ceiling", "15", kWest, 1024, 0, -4096,
     7, 12, 96, 100},
    {"below the opening, halfway, on the floor", "15", kWest, 1024, 512, 0, 71, 28, 96, 100},
    {"floor panned by 64 / 256 of 64", "20", kUp, 160, 320, 0, 26, 44, 64, 64},
    {"floor elsewhere", "20", kUp, 800, 48, 0, 2, 61, 64, 64},
    {"floor along its first wall, half size, x-flipped, panned", "22", kUp, 1184, 704, -4096, 56,
     20, 64, 64},
    {"the same floor far along", "22", kUp, 1984, 64, -4096, 40, 56, 64, 64},
    {"ceiling swapped and y-flipped, panned by 64 / 256 of 128", "23", kDown, 1184, 704, -12288, 20,
     86, 32, 128},
    {"the same ceiling elsewhere", "23", kDown, 2000, 16, -12288, 31, 35, 32, 128},
};

TEST(Alignment, BuildSurfacesShowTheTexelsBuildDraws) {
    TempDir dir(true);
    dir.write("rooms.map", buildRoomsMap());
    dir.write("TILES000.ART", buildRoomsArt());
    resetRunState();
    const ConversionRun run = runConversion(dir, {"-AlignTextures", "-Level", "rooms.map"}, "out");
    ASSERT_EQ(run.status, 0) << run.output;
    expectTexels(dir.readText("out.map"), kBuildTexels, std::size(kBuildTexels), buildToWritten);
}

// --- Dark Forces levels ---

// Dark Forces: x east, z north, altitudes grow downward.
double jediToWritten(int axis, double v) {
    const double factor[3] = {8, 8, -8};
    return v * factor[axis];
}
constexpr Facing kJediEast{1, 0, 0}, kJediWest{-1, 0, 0}, kJediUp{0, 0, -1}, kJediDown{0, 0, 1};

// A room (0..16 by 0..16, floor 0, ceiling -16) and east of it an alcove
// whose floor lies 2 units higher and ceiling 4 lower, seen through the
// room's east wall. Rings run clockwise seen from above, each wall from its
// left vertex to its right one.
std::vector<uint8_t> jediRoomsLevel() {
    auto ring = [](int32_t middle) {
        std::vector<LevWall> walls(4);
        for (int32_t i = 0; i < 4; ++i) {
            walls[i].left = i;
            walls[i].right = (i + 1) % 4;
            walls[i].middle.texture = middle;
        }
        return walls;
    };
    std::vector<LevWall> room = ring(2);
    room[0].middle = {1, 0.5, 0.25, 0};  // west, (0, 0) to (0, 16)
    room[2].adjoin = 1;                  // east, (16, 16) to (16, 0)
    room[2].top = {3, 1, 0.5, 0};
    room[2].bottom = {4, 0, 1, 0};
    std::vector<LevWall> alcove = ring(2);
    alcove[3].adjoin = 0;  // (16, 0) to (16, 16)
    return LevText()
        .header()
        .textures({"DEFAULT.BM", "WESTMID.BM", "SIDEMID.BM", "OPENTOP.BM", "OPENBOT.BM",
                   "ROOMFLR.BM", "ROOMCEIL.BM"})
        .numSectors(2)
        .sector(0, {{0, 0}, {0, 16}, {16, 16}, {16, 0}}, 0.0, -16.0, room, {5, 2, 3, 0},
                {6, 0.5, 0, 0})
        .sector(1, {{16, 16}, {32, 16}, {32, 0}, {16, 0}}, -2.0, -12.0, alcove)
        .bytes();
}

// The rules as this converter reads them (not compared with the game):
// eight texels to a unit; walls count columns from the left vertex plus the x
// offset, and rows up from the bottom of their part (a solid wall's and the
// step's below an opening: the sector's floor; the step above it: the
// neighbour's ceiling) plus the y offset; floors and ceilings count columns
// east and rows south from the origin, plus the offsets. Rows are written
// from the image's top, so a row counted up is negative; sizes 64 here.
const TexelCase kJediTexels[] = {
    {"solid wall at its left end, on the floor", "westmid", kJediEast, 0, 0, 0, 4, 62, 64, 64},
    {"solid wall along and up", "westmid", kJediEast, 0, 6, -4, 52, 30, 64, 64},
    {"above the opening, at the neighbour's ceiling", "opentop", kJediWest, 16, 16, -12, 8, 60, 64,
     64},
    {"above the opening, along and up", "opentop", kJediWest, 16, 12, -14, 40, 44, 64, 64},
    {"below the opening, on the floor", "openbot", kJediWest, 16, 16, 0, 0, 56, 64, 64},
    {"below the opening, along and up", "openbot", kJediWest, 16, 4, -1, 32, 48, 64, 64},
    {"floor", "roomflr", kJediUp, 4, 4, 0, 48, 8, 64, 64},
    {"floor elsewhere", "roomflr", kJediUp, 10, 1, 0, 32, 32, 64, 64},
    {"ceiling", "roomceil", kJediDown, 4, 4, -16, 36, 32, 64, 64},
};

TEST(Alignment, DarkForcesSurfacesShowTheirOffsets) {
    TempDir dir(true);
    dir.write("rooms.lev", jediRoomsLevel());
    resetRunState();
    const ConversionRun run = runConversion(dir, {"-AlignTextures", "-Level", "rooms.lev"}, "out");
    ASSERT_EQ(run.status, 0) << run.output;
    expectTexels(dir.readText("out.map"), kJediTexels, std::size(kJediTexels), jediToWritten);
}

}  // namespace
