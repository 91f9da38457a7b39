// Writes that fail half way.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"
#include "support/brush_checker.h"

namespace {

using namespace badInput;

// A disk that fills up while the map and the textures are written: the
// writes that fail say so, the run ends with 255, and no temporary file is
// left. With room for neither, the files of the earlier run stay whole; with
// room for the map but not for a texture, the map is written.
TEST(BadInput, WritesThatFailKeepTheEarlierFilesWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Bytes art;
        rlim_t limit;
        std::vector<std::string> lines;
        bool mapWritten;
    };
    const Case cases[] = {
        {"room for neither",
         {"-textureWAD3", "tex", "-Level", "room.map", kTarget, "-Replace"},
         goodArt(),
         kEarlierMap.size() + kEarlierTextures.size(),
         {"writeWad:: cannot write tex.wad (File too large)",
          "writeQuakeMap:: cannot write out.map: File too large"},
         false},
        {"room for the map only",
         {"-textureTGA", "tex", "-Level", "room.map", kTarget, "-Replace"},
         ArtBuilder(0).filledTile(64, 64, 3).bytes(),
         8192,
         {"writeTga:: cannot write tex/0.tga (File too large)",
          "loadArt:: 1 of 1 textures not written"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(true);
        dir.write(kTargetFile, kEarlierMap);
        dir.write(kTextureFile, kEarlierTextures);
        buildArt(greyPalette(), c.art)(dir);
        const Outcome outcome = runIsolated(c.args, c.limit);
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(missingLine(outcome.output, c.lines), "") << outcome.output;
        if (c.mapWritten) {
            EXPECT_TRUE(checkMapFile(dir.path(kTargetFile)).sound());
        } else {
            EXPECT_EQ(dir.readText(kTargetFile), kEarlierMap);
        }
        EXPECT_EQ(dir.readText(kTextureFile), kEarlierTextures);
        EXPECT_FALSE(dir.exists("tex/0.tga"));
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

// A run that writes no map, because there is nothing to write, ends with 255
// and leaves the map of an earlier run as it was.
TEST(BadInput, NothingToWriteEndsWith255) {
    checkRows({{"nothing to write",
                file("room.map", buildRoom()),
                {"-SkipWall", "-SkipFloor", "-SkipCeiling", "-Level", "room.map"},
                {"writeQuakeMap:: no area to write"},
                255}});
}

}  // namespace
