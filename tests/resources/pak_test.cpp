/*
 * Checks how PAK files become lumps: a damaged header or directory must be refused with its own
 * code and line, and a good file must yield lower-case names that keep their folders. PakBuilder
 * makes the containers, and the lumps are read back from the fixture's set.
 */
#include <gtest/gtest.h>

#include "resource_test_util.h"

namespace {

using PakTest = ContainerTest;

TEST_F(PakTest, FaultsAreReportedAndAddNothing) {
    // Entries take 64 bytes, so a directory size of 100 is refused with 109 even though two whole
    // entries are stored, while 128 with one entry stored gives 107. Offset 0xFFFFFFF0 plus 64
    // would wrap to 48 in 32 bits and seem to lie inside the file.
    expectFaults({
        {"missing.pak", std::nullopt, 101, "appendPAK:: missing.pak no found\n"},
        {"empty.pak", std::vector<uint8_t>{}, 107, "appendPAK:: empty.pak, lump overflow\n"},
        {"wrongsignature.pak", PakBuilder().signature("PAK0").lump("a", {1}).bytes(), 115,
         "appendPAK:: wrongsignature.pak is not a valid PAK file\n"},
        {"directoryinheader.pak", PakBuilder().directoryOffset(11).lump("a", {1}).bytes(), 109,
         "appendPAK:: no directory found in directoryinheader.pak\n"},
        {"emptydirectory.pak", PakBuilder().bytes(), 109,
         "appendPAK:: no directory found in emptydirectory.pak\n"},
        {"size100.pak", PakBuilder().directorySize(100).lump("a", {1}).lump("b", {2}).bytes(), 109,
         "appendPAK:: no directory found in size100.pak\n"},
        {"directorypastend.pak", PakBuilder().directorySize(128).lump("a", {1}).bytes(), 107,
         "appendPAK:: directorypastend.pak, lump overflow\n"},
        {"offsetpastend.pak", PakBuilder().directoryOffset(0xFFFFFFF0u).lump("a", {1}).bytes(), 107,
         "appendPAK:: offsetpastend.pak, lump overflow\n"},
    });
}

TEST_F(PakTest, EntriesKeepTheirFoldersInLowerCase) {
    PakBuilder()
        .lump("maps/E1M1.bsp", textBytes("bsp"))
        .lump("gfx/Palette.lmp", {1, 2, 3})
        .write(dir.path("pak0.pak"));
    ASSERT_EQ(appendCaptured(set, "PAK0.PAK").code, 0);
    // Data starts after the 12-byte header, and the second lump follows at 12 + 3 = 15.
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"maps/e1m1.bsp", 12, 3, LUMP_FROM_WAD_PAK},
                                                   {"gfx/palette.lmp", 15, 3, LUMP_FROM_WAD_PAK}}));
    EXPECT_EQ(textOf("MAPS/E1M1.BSP"), "bsp");
}

}  // namespace
