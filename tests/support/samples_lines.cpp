#include "support/samples_lines.h"

#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/lev_text.h"

namespace {

// Map units per Doom unit and per Dark Forces unit, for the floor areas.
constexpr double kDoomUnit = 16.0;
constexpr double kJediUnit = 128.0;

}  // namespace

SampleLevel doomRoomsSample() {
    DoomMapBuilder doom;
    const int32_t hall = doom.sector(0, 128, "FLOOR4_8", "CEIL3_5");
    const int32_t step = doom.sector(16, 128, "FLOOR5_1", "CEIL3_5");
    const int32_t nook = doom.sector(0, 96, "FLAT5_4", "FLAT1");

    // Doom's y points up; every one-sided line is listed with its room on the
    // right. The hall's walls are split where a neighbour's opening begins.
    auto v = [&](int16_t x, int16_t y) { return static_cast<uint16_t>(doom.vertex(x, y)); };
    const uint16_t h0 = v(0, 0), h1 = v(0, 1024), h2 = v(1024, 1024), h3 = v(1024, 768),
                   h4 = v(1024, 256), h5 = v(1024, 0), h6 = v(768, 0), h7 = v(256, 0);
    auto wall = [&](uint16_t a, uint16_t b, int32_t sector, const char* texture) {
        doom.line(a, b, static_cast<uint16_t>(doom.side(sector, "-", texture, "-")));
    };
    wall(h0, h1, hall, "STARTAN3");
    wall(h1, h2, hall, "STARTAN3");
    wall(h2, h3, hall, "STARTAN3");
    doom.twoSided(h3, h4, hall, step);
    wall(h4, h5, hall, "STARTAN3");
    wall(h5, h6, hall, "STARTAN3");
    doom.twoSided(h6, h7, hall, nook);
    wall(h7, h0, hall, "STARTAN3");
    doom.room({{384, 384}, {640, 384}, {640, 640}, {384, 640}}, hall, "SUPPORT2");

    const uint16_t s0 = v(1536, 768), s1 = v(1536, 256);
    wall(h3, s0, step, "BROWN1");
    wall(s0, s1, step, "BROWN1");
    wall(s1, h4, step, "BROWN1");

    const uint16_t n0 = v(768, -384), n1 = v(256, -384);
    wall(h6, n0, nook, "BROWN96");
    wall(n0, n1, nook, "BROWN96");
    wall(n1, h7, nook, "BROWN96");

    WadBuilder wad;
    wad.signature("PWAD");
    doom.addTo(wad, "E1M1");

    SampleLevel level;
    level.name = "doomrooms";
    level.files.push_back({"doomrooms.wad", wad.bytes()});
    level.options = {"-ResFile", "doomrooms.wad", "-Level", "E1M1"};
    const double doomArea = 1024.0 * 1024 - 256.0 * 256 + 512.0 * 512 + 512.0 * 384;
    level.floorArea = doomArea * kDoomUnit * kDoomUnit;
    return level;
}

SampleLevel jediRoomsSample() {
    // Dark Forces' z points north; rings run clockwise seen from above, each
    // wall from its left vertex to its right one. The room's outline is split
    // where the alcove's opening begins; the pillar is a second ring of walls.
    // The opening is one wall of each sector, adjoined to the other: seen from
    // the room, ALCTOP shows above it and ALCBOT below it (the alcove's floor
    // is higher and its ceiling lower); solid walls show their MID texture.
    std::vector<std::pair<double, double>> room = {{0, 0},  {0, 32},  {32, 32}, {32, 24}, {32, 8},
                                                   {32, 0}, {12, 12}, {20, 12}, {20, 20}, {12, 20}};
    std::vector<LevWall> roomWalls;
    // TOP and BOT of a solid wall are never seen: the level's default texture.
    constexpr int32_t kUnused = 0;
    auto ring = [](std::vector<LevWall>& walls, int32_t first, int32_t count, int32_t texture) {
        for (int32_t i = 0; i < count; ++i) {
            LevWall w;
            w.left = first + i;
            w.right = first + (i + 1) % count;
            w.middle.texture = texture;
            w.top.texture = kUnused;
            w.bottom.texture = kUnused;
            walls.push_back(w);
        }
    };
    ring(roomWalls, 0, 6, 1);
    ring(roomWalls, 6, 4, 2);  // its vertices run the other way round
    roomWalls[3].adjoin = 1;   // (32, 24) to (32, 8)
    roomWalls[3].top.texture = 4;
    roomWalls[3].bottom.texture = 5;

    std::vector<LevWall> alcoveWalls;
    ring(alcoveWalls, 0, 4, 3);
    alcoveWalls[3].adjoin = 0;  // (32, 8) to (32, 24)

    LevText text;
    text.header("SECBASE.PAL")
        .textures({"DEFAULT.BM", "WALL01.BM", "PILLAR.BM", "ALCOVE.BM", "ALCTOP.BM", "ALCBOT.BM"})
        .numSectors(2)
        .sector(0, room, 0.0, -16.0, roomWalls)
        .sector(1, {{32, 24}, {48, 24}, {48, 8}, {32, 8}}, -1.0, -12.0, alcoveWalls);

    GobBuilder gob;
    gob.lump("ROOMS.LEV", text.bytes());

    SampleLevel level;
    level.name = "jedirooms";
    level.files.push_back({"rooms.gob", gob.bytes()});
    level.options = {"-ResFile", "rooms.gob", "-Level", "rooms.lev"};
    const double jediArea = 32.0 * 32 - 8.0 * 8 + 16.0 * 16;
    level.floorArea = jediArea * kJediUnit * kJediUnit;
    return level;
}
