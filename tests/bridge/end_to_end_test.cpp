// Doom, Hexen and Dark Forces levels converted by the whole program.

#include <gtest/gtest.h>

#include "bridge/conversion_run.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/samples_lines.h"

namespace {

// Output units are map units / 16 on both horizontal axes.
constexpr double kAreaPerOutputUnit = 256.0;

void expectConverts(const SampleLevel& level, const char* version) {
    TempDir dir(true);
    for (const SampleFile& file : level.files)
        dir.write(file.name, file.bytes);
    const ConversionRun full = runConversion(dir, level.options, level.name);
    ASSERT_EQ(full.status, 0) << full.output;
    EXPECT_NE(full.output.find(std::string("mapVersion: ") + version), std::string::npos);
    EXPECT_NE(full.output.find("0 warning(s), 0 error(s)"), std::string::npos) << full.output;
    EXPECT_TRUE(full.check.sound()) << full.check.report();
    EXPECT_GT(full.check.brushes.size(), 0u);

    std::vector<std::string> floorsOnly = level.options;
    floorsOnly.insert(floorsOnly.begin(), {"-SkipWall", "-SkipCeiling"});
    const ConversionRun floors = runConversion(dir, floorsOnly, "floors");
    ASSERT_EQ(floors.status, 0);
    EXPECT_NEAR(floors.check.footprintArea() * kAreaPerOutputUnit / level.floorArea, 1.0, 1e-9);
}

TEST(EndToEnd, DoomSample) {
    expectConverts(doomRoomsSample(), "Doom");
}

TEST(EndToEnd, DarkForcesSample) {
    expectConverts(jediRoomsSample(), "Jedi v2.1");
}

TEST(EndToEnd, HexenMapInAWad) {
    // Hexen maps keep an empty map marker; their BEHAVIOR lump marks them.
    DoomMapBuilder doom;
    const int32_t room = doom.sector(0, 128);
    doom.room({{0, 0}, {0, 256}, {256, 256}, {256, 0}}, room);
    doom.room({{64, 64}, {192, 64}, {192, 192}, {64, 192}}, room, "SUPPORT2");
    WadBuilder wad;
    doom.addTo(wad, "MAP01", true);
    SampleLevel level;
    level.name = "hexen";
    level.files.push_back({"hexen.wad", wad.bytes()});
    level.options = {"-ResFile", "hexen.wad", "-Level", "MAP01"};
    level.floorArea = (256.0 * 256 - 128.0 * 128) * 256;
    expectConverts(level, "Hexen");
}

TEST(EndToEnd, RoomWithAFreeFloatingLine) {
    // A two-sided line with the room on both sides, touching nothing: its two
    // segments only meet each other, so the room closes once they are dropped.
    DoomMapBuilder doom;
    const int32_t room = doom.sector(0, 128);
    doom.room({{0, 0}, {0, 256}, {256, 256}, {256, 0}}, room);
    const int32_t a = doom.vertex(64, 128), b = doom.vertex(192, 128);
    doom.twoSided(static_cast<uint16_t>(a), static_cast<uint16_t>(b), room, room);
    WadBuilder wad;
    doom.addTo(wad, "E1M1");
    SampleLevel level;
    level.name = "floating";
    level.files.push_back({"floating.wad", wad.bytes()});
    level.options = {"-DebugVerbose", "1", "-ResFile", "floating.wad", "-Level", "E1M1"};
    level.floorArea = 256.0 * 256 * 256;
    expectConverts(level, "Doom");

    TempDir dir(true);
    dir.write("floating.wad", wad.bytes());
    const ConversionRun run = runConversion(dir, level.options, "out");
    EXPECT_NE(run.output.find("bridgeStuff:: sector[0], dropped 2 dangling walls, linking again\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
