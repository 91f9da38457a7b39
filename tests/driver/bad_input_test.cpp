// A run as a whole: no output of it takes the place of one of its inputs,
// debug.log goes only into a regular file, and memory that runs out ends the
// run with a message.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"
#include "support/brush_checker.h"

namespace {

using namespace badInput;

// No output of a run may take the place of one of its inputs: the run stops
// before it writes anything, with one line naming both, and the input stays.
TEST(BadInput, OutputsNeverReplaceInputs) {
    struct Case {
        std::string what;
        Fixture make;
        std::vector<std::string> args;
        std::string line;
        std::string input;
    };
    const Fixture doomGame = doomArt([](DoomArt&) {});
    const Fixture buildGame = buildArt(greyPalette(), goodArt());
    const Case cases[] = {
        {"texture package over the resource file",
         doomGame,
         {"-ResFile", "doom.wad", "-Level", "E1M1", kTarget, "-textureWAD3", "doom", "-Replace"},
         "main:: texture package doom.wad would replace the resource file doom.wad",
         "doom.wad"},
        {"texture package over the resource file, named with blanks and capitals",
         doomGame,
         {"-ResFile", " DOOM.WAD", "-Level", "E1M1", kTarget, "-textureWAD3", "doom", "-Replace"},
         "main:: texture package doom.wad would replace the resource file doom.wad",
         "doom.wad"},
        {"texture package over the palette",
         both(buildGame, file("pal.wad", greyPalette())),
         {"-textureWAD2", "pal", "pal.wad", "-Level", "room.map", kTarget, "-Replace"},
         "main:: texture package pal.wad would replace the palette pal.wad",
         "pal.wad"},
        {"texture file over the palette",
         both(buildGame, file("0.wal", greyPalette())),
         {"-textureWAL", ".", "0.wal", "-Level", "room.map", kTarget, "-Replace"},
         "main:: texture file ./0.wal would replace the palette 0.wal",
         "0.wal"},
        {"texture file over the palette the level names",
         [](const TempDir& d) {
             d.write("dark.gob",
                     GobBuilder()
                         .lump("ROOM.LEV", LevText()
                                               .header("WALL.TGA")
                                               .textures({"WALL.BM"})
                                               .numSectors(1)
                                               .sector(0, {{0, -8}, {8, -8}, {8, 0}, {0, 0}})
                                               .bytes())
                         .lump("WALL.BM", goodBm())
                         .bytes());
             d.write("wall.tga", greyPalette());
         },
         {"-textureTGA", ".", "-ResFile", "dark.gob", "-Level", "room.lev", kTarget, "-Replace"},
         "main:: texture file ./wall.tga would replace the palette wall.tga",
         "wall.tga"},
        {"debug.log over the palette",
         both(buildGame, file("debug.log", greyPalette())),
         {"-textureWAD2", "tex", "debug.log", "-DebugLog", "-Level", "room.map", kTarget,
          "-Replace"},
         "main:: debug.log would replace the palette debug.log",
         "debug.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(true);
        c.make(dir);
        const std::vector<uint8_t> before = dir.readBytes(c.input);
        const Outcome outcome = runIsolated(c.args);
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(missingLine(outcome.output, {c.line}), "") << outcome.output;
        EXPECT_EQ(dir.readBytes(c.input), before);
        EXPECT_FALSE(dir.exists(kTargetFile));
    }
}

// The converted map that a run writes under the level's own name does not
// hide the container's level on the next run, whatever that run's target.
TEST(BadInput, ConvertedMapDoesNotHideTheContainersLevel) {
    TempDir dir(true);
    dir.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    for (const char* target : {"room", "room", "other"}) {
        const Outcome outcome =
            runIsolated({"-ResFile", "game.grp", "-Level", "room.map", target, "-Replace"});
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 0) << target << "\n" << outcome.output;
    }
    const MapCheck check = checkMapFile(dir.path("other.map"));
    EXPECT_TRUE(check.sound()) << check.report();
    EXPECT_EQ(dir.readText("other.map"), dir.readText("room.map"));
}

// debug.log as a link, to a file or to none, is not written through.
TEST(BadInput, DebugLogIsWrittenOnlyIntoARegularFile) {
    for (const char* linked : {"victim.txt", "nowhere.txt"}) {
        SCOPED_TRACE(linked);
        TempDir dir(true);
        looseMap(dir, buildRoom());
        dir.write("victim.txt", std::string("keep me"));
        ASSERT_EQ(::symlink(linked, dir.path("debug.log").c_str()), 0);
        const Outcome outcome = runIsolated({"-DebugLog", "-Level", "room.map", kTarget});
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(missingLine(outcome.output,
                              {"debugLog:: debug.log is not a regular file, not written"}),
                  "")
            << outcome.output;
        EXPECT_EQ(dir.readText("victim.txt"), "keep me");
        EXPECT_FALSE(dir.exists("nowhere.txt"));
    }
}

// Memory that runs out ends the run with a message and 255, not an abort.
TEST(BadInput, MemoryThatRunsOutEndsTheRunWith255) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    TempDir dir(true);
    doomArt([](DoomArt& a) {
        a.texture1 = TextureLumpBuilder().texture("STARTAN3", 4096, 4096, {{0, 0, 0}}).bytes();
    })(dir);
    const Outcome outcome = runIsolated(
        withTextures("-textureTGA", {"-ResFile", "doom.wad", "-Level", "E1M1", kTarget}), 0,
        rlim_t(32) << 20);
    ASSERT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(missingLine(outcome.output, {"main:: out of memory"}), "") << outcome.output;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
#endif
}

}  // namespace
