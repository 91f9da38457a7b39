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

namespace {

using namespace badInput;

// A disk that fills up while the map and the texture package are written:
// both writes fail and say so, the run ends with 255, and the files of the
// earlier run stay whole, with no temporary file left beside them.
TEST(BadInput, WritesThatFailKeepTheEarlierFilesWhole) {
    TempDir dir(true);
    dir.write(kTargetFile, kEarlierMap);
    dir.write(kTextureFile, kEarlierTextures);
    buildArt(greyPalette(), goodArt())(dir);
    const Outcome outcome =
        runIsolated({"-textureWAD3", "tex", "-Level", "room.map", kTarget, "-Replace"},
                    kEarlierMap.size() + kEarlierTextures.size());
    ASSERT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(missingLine(outcome.output, {"writeWad:: cannot write tex.wad (File too large)",
                                           "writeQuakeMap:: cannot write out.map: File too large"}),
              "")
        << outcome.output;
    EXPECT_EQ(dir.readText(kTargetFile), kEarlierMap);
    EXPECT_EQ(dir.readText(kTextureFile), kEarlierTextures);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

}  // namespace
