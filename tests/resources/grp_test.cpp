/*
 * Checks how GRP files become lumps: the code and line for each kind of damage, and the names,
 * offsets and bytes of a good file. GrpBuilder makes the containers, expectFaults runs the damaged
 * ones against sets of their own, and lumpRows shows the result of the good one.
 */
#include <gtest/gtest.h>

#include "resource_test_util.h"

namespace {

using GrpTest = ContainerTest;

TEST_F(GrpTest, FaultsAreReportedAndAddNothing) {
    std::vector<uint8_t> truncated = GrpBuilder().lump("a.art", {1, 2}).lump("b.art", {3}).bytes();
    // The header and two entries take 16 + 2 x 16 = 48 bytes, and only 36 are left.
    truncated.resize(16 + 16 + 4);  // the second entry is cut off
    // The huge count guards the size check against wrapping: in 32 bits, 16 + 16 x 0xFFFFFFFF
    // comes to 0, which would seem to fit into the file.
    expectFaults({
        {"missing.grp", std::nullopt, 101, "appendGRP:: missing.grp no found\n"},
        {"empty.grp", std::vector<uint8_t>{}, 107, "appendGRP:: empty.grp, lump overflow\n"},
        {"lowercasesignature.grp", GrpBuilder().signature("quorvantelix").lump("a", {1}).bytes(),
         111, "appendGRP:: lowercasesignature.grp is not a valid GRP file\n"},
        {"shortheader.grp", textBytes("Quorv"), 111,
         "appendGRP:: shortheader.grp is not a valid GRP file\n"},
        {"nofiles.grp", GrpBuilder().bytes(), 109,
         "appendGRP:: no directory found in nofiles.grp\n"},
        {"directorypastend.grp", truncated, 107,
         "appendGRP:: directorypastend.grp, lump overflow\n"},
        {"hugecount.grp", GrpBuilder().fileCount(0xFFFFFFFFu).lump("a", {1}).bytes(), 107,
         "appendGRP:: hugecount.grp, lump overflow\n"},
    });
}

TEST_F(GrpTest, DirectoryIsNotAContainer) {
    dir.makeDirectory("folder.grp");
    // With nullopt expectFaults writes no file, so the directory made above is what the reader
    // meets.
    expectFaults({{"folder.grp", std::nullopt, 101, "appendGRP:: folder.grp no found\n"}});
}

TEST_F(GrpTest, EntriesLieBackToBackAfterTheDirectory) {
    GrpBuilder()
        .lump("TILES000.ART", std::vector<uint8_t>(10, 7))
        .lump(" Pal.Dat", std::vector<uint8_t>(20, 8))
        .lump("ABCDEFGHIJKL", {1})  // twelve characters, no terminator
        .entry("PASTEND.MAP", 50)
        .write(dir.path("duke.grp"));

    ASSERT_EQ(appendCaptured(set, "duke.grp").code, 0);
    // An entry holds a size but no offset, so offsets are summed up: data starts at 16 + 4 x 16 =
    // 80, then come 90, 110 and 111. PASTEND.MAP is listed although its 50 bytes are absent; only
    // loading it fails.
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"tiles000.art", 80, 10, LUMP_FROM_GRP},
                                                   {"pal.dat", 90, 20, LUMP_FROM_GRP},
                                                   {"abcdefghijkl", 110, 1, LUMP_FROM_GRP},
                                                   {"pastend.map", 111, 50, LUMP_FROM_GRP}}));
    EXPECT_EQ(loadCaptured(set, "Tiles000.Art").bytes, std::vector<uint8_t>(10, 7));
    EXPECT_EQ(loadCaptured(set, "PAL.DAT").bytes, std::vector<uint8_t>(20, 8));
    EXPECT_EQ(loadCaptured(set, "pastend.map").code, 107);
}

}  // namespace
