/*
 * Checks how GOB files become lumps: which damage is refused and with what code and line, how much
 * of the directory must be present, and how names and offsets arrive in the set. GobBuilder makes
 * the files, and lumpRows shows the set after appending. An entry's range is not checked on
 * appending, only when the lump is loaded.
 */
#include <gtest/gtest.h>

#include "resource_test_util.h"

namespace {

using GobTest = ContainerTest;

TEST_F(GobTest, FaultsAreReportedAndAddNothing) {
    // The file must reach directory offset + 21 x count: with the count's own
    // four bytes, one byte more cut off than the count takes.
    std::vector<uint8_t> cut = GobBuilder().lump("A.LEV", {1}).lump("B.LEV", {2}).bytes();
    cut.resize(cut.size() - 5);
    // An offset below 8 lies in the header, a count of 0 lists nothing, and at offset 1000 there
    // is no count to read: all three give 109. A readable count that asks for more entries than
    // the file holds gives 107.
    expectFaults({
        {"missing.gob", std::nullopt, 101, "appendGOP:: missing.gob no found\n"},
        {"empty.gob", std::vector<uint8_t>{}, 107, "appendGOP:: empty.gob, lump overflow\n"},
        {"wrongsignature.gob", GobBuilder().signature(0x0A424F48).lump("A", {1}).bytes(), 114,
         "appendGOP:: unhandled error code 114\n"},
        {"directoryinheader.gob", GobBuilder().directoryOffset(7).lump("A", {1}).bytes(), 109,
         "appendGOP:: no directory found in directoryinheader.gob\n"},
        {"noentries.gob", GobBuilder().bytes(), 109,
         "appendGOP:: no directory found in noentries.gob\n"},
        {"countpastend.gob", GobBuilder().directoryOffset(1000).lump("A", {1}).bytes(), 109,
         "appendGOP:: no directory found in countpastend.gob\n"},
        {"entriespastend.gob", GobBuilder().entryCount(3).lump("A", {1}).bytes(), 107,
         "appendGOP:: entriespastend.gob, lump overflow\n"},
        {"lastentrycut.gob", cut, 107, "appendGOP:: lastentrycut.gob, lump overflow\n"},
    });
}

TEST_F(GobTest, LastNameCutShortInItsPaddingStillLoads) {
    std::vector<uint8_t> cut = GobBuilder().lump("A.LEV", {1}).lump("B.LEV", {2}).bytes();
    // With the directory at offset D the file ends at D + 4 + 2 x 21 = D + 46; cut to D + 42, it
    // just reaches the limit of D + 21 x 2.
    cut.resize(cut.size() - 4);
    dir.write("cut.gob", cut);
    ASSERT_EQ(appendCaptured(set, "cut.gob").code, 0);
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"a.lev", 8, 1, LUMP_FROM_GOB},
                                                   {"b.lev", 9, 1, LUMP_FROM_GOB}}));
}

TEST_F(GobTest, EntriesBecomeLowerCaseLumps) {
    GobBuilder()
        .lump("SECBASE.LEV", textBytes("LEV 2.1"))
        .lump("TEXTURE.GOL", {1, 2})
        .lump(" Pad.BM ", {3})
        .entry("FAR.BM", 5000, 10)
        .write(dir.path("dark.gob"));
    ASSERT_EQ(appendCaptured(set, "dark.gob").code, 0);
    // Data starts after the 8-byte header, then 8 + 7 = 15 and 15 + 2 = 17. FAR.BM keeps the
    // offset its entry states, though the file ends before it.
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"secbase.lev", 8, 7, LUMP_FROM_GOB},
                                                   {"texture.gol", 15, 2, LUMP_FROM_GOB},
                                                   {"pad.bm", 17, 1, LUMP_FROM_GOB},
                                                   {"far.bm", 5000, 10, LUMP_FROM_GOB}}));
    EXPECT_EQ(textOf("SecBase.Lev"), "LEV 2.1");
    EXPECT_EQ(loadCaptured(set, "far.bm").code, 107);
}

}  // namespace
