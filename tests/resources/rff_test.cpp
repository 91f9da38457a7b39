/*
 * Checks how RFF files become lumps and how their scrambled parts are restored. RffBuilder writes
 * files of several versions, with and without the scrambled mark on an entry, and loading must
 * return the bytes that were put in. The last test calls unscrambleBytes directly and pins down
 * its key, length and step, on which the directory and the lumps both depend.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "resource_test_util.h"
#include "resources/unscramble.h"

namespace {

using RffTest = ContainerTest;

std::vector<uint8_t> counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The values start at 3 and wrap after 255, so index 253 holds 0. Neighbouring bytes always
    // differ, which makes a shifted or wrongly changed byte visible.
    std::iota(bytes.begin(), bytes.end(), uint8_t{3});
    return bytes;
}

TEST_F(RffTest, FaultsAreReportedAndAddNothing) {
    // A count of 2 with one entry stored, a huge count and an offset near the signed 32-bit limit
    // all have to end as 107, without the size calculation wrapping into range.
    expectFaults({
        {"missing.rff", std::nullopt, 101, "appendRFF:: missing.rff no found\n"},
        {"empty.rff", std::vector<uint8_t>{}, 107, "appendRFF:: empty.rff, lump overflow\n"},
        {"wrongsignature.rff", RffBuilder().signature(0x1A464653).lump("A", "MAP", {1}).bytes(),
         112, "appendRFF:: wrongsignature.rff is not a valid RFF file\n"},
        {"version4.rff", RffBuilder().version(0, 4).lump("A", "MAP", {1}).bytes(), 110,
         "appendRFF:: version4.rff version unsupported\n"},
        {"nofiles.rff", RffBuilder().bytes(), 109,
         "appendRFF:: no directory found in nofiles.rff\n"},
        {"directorypastend.rff", RffBuilder().fileCount(2).lump("A", "MAP", {1}).bytes(), 107,
         "appendRFF:: directorypastend.rff, lump overflow\n"},
        {"hugecount.rff", RffBuilder().fileCount(0xFFFFFFFFu).lump("A", "MAP", {1}).bytes(), 107,
         "appendRFF:: hugecount.rff, lump overflow\n"},
        {"directoryoffsetpastend.rff",
         RffBuilder().directoryOffset(0x7FFFFFF0).lump("A", "MAP", {1}).bytes(), 107,
         "appendRFF:: directoryoffsetpastend.rff, lump overflow\n"},
    });
}

// The major version is the second version byte; only version 3 scrambles.
TEST_F(RffTest, VersionWordAndScrambledEntries) {
    struct Case {
        // The minor version comes first, as in the call to version() below, while the file name
        // puts the major first: {1, 3} gives v31.rff.
        uint8_t minor, major;
        int expectedFlags;
    };
    const Case cases[] = {
        {1, 3, LUMP_FROM_RFF | LUMP_SCRAMBLED},
        {0, 3, LUMP_FROM_RFF | LUMP_SCRAMBLED},
        {0, 2, LUMP_FROM_RFF},
    };
    for (const Case& c : cases) {
        std::string file = "v";
        file += std::to_string(c.major);
        file += std::to_string(c.minor);
        file += ".rff";
        RffBuilder(c.major)
            .version(c.minor, c.major)
            .lump("E1M1", "MAP", {1, 2, 3}, RffBuilder::kEntryScrambled)
            .lump("PLAIN", "", {4}, 0x01)
            .write(dir.path(file));
        // Each version needs a fresh set, since in a shared one the second e1m1.map would be
        // dropped as a duplicate.
        ResourceSet one;
        ASSERT_EQ(appendCaptured(one, file).code, 0) << file;
        // In version 2 the entry's scrambled mark is ignored. The flag 0x01 on PLAIN is not that
        // mark, and its empty extension still leaves the dot in the name.
        EXPECT_EQ(lumpRows(one), (std::vector<LumpRow>{{"e1m1.map", 16, 3, c.expectedFlags},
                                                       {"plain.", 19, 1, LUMP_FROM_RFF}}))
            << file;
        // Whatever the version, the bytes come back as they were stored.
        EXPECT_EQ(loadCaptured(one, "E1M1.MAP").bytes, (std::vector<uint8_t>{1, 2, 3})) << file;
        releaseResources(one);
    }
}

TEST_F(RffTest, OnlyTheHeadOfAScrambledLumpIsScrambled) {
    // Directory offset well away from 0, so that its key matters.
    RffBuilder()
        .lump("SHORT", "RAW", counting(100), RffBuilder::kEntryScrambled)
        .lump("LONG", "RAW", counting(1000), RffBuilder::kEntryScrambled)
        .lump("Tile", "ART", counting(300))
        .write(dir.path("blood.rff"));

    ASSERT_EQ(appendCaptured(set, "blood.rff").code, 0);
    EXPECT_EQ(lumpRows(set),
              (std::vector<LumpRow>{{"short.raw", 16, 100, LUMP_FROM_RFF | LUMP_SCRAMBLED},
                                    {"long.raw", 116, 1000, LUMP_FROM_RFF | LUMP_SCRAMBLED},
                                    {"tile.art", 1116, 300, LUMP_FROM_RFF}}));
    // 100 and 1000 bytes lie on either side of the length 256 used with unscrambleBytes below.
    // Data changed past the head, or left scrambled within it, would differ from the counting
    // pattern.
    EXPECT_EQ(loadCaptured(set, "short.raw").bytes, counting(100));
    EXPECT_EQ(loadCaptured(set, "long.raw").bytes, counting(1000));
    EXPECT_EQ(loadCaptured(set, "tile.art").bytes, counting(300));
}

TEST(UnscrambleBytes, KeyLengthAndStep) {
    // Zero bytes make the result show the key stream itself: byte i is combined with the low byte
    // of (key + i) / step.
    std::vector<uint8_t> zeros(8, 0);

    std::vector<uint8_t> directory = zeros;  // a version 3 directory at offset 1000
    // Length 0 means the whole buffer. 1000 / 2 = 500, whose low byte is 244, and with step 2 each
    // value serves two bytes.
    unscrambleBytes(directory.data(), 8, 1000, 0, 2);
    EXPECT_EQ(directory, (std::vector<uint8_t>{244, 244, 245, 245, 246, 246, 247, 247}));

    std::vector<uint8_t> head = zeros;
    unscrambleBytes(head.data(), 8, 0, 256, 2);  // longer than the buffer: the whole buffer
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 3, 3}));

    std::vector<uint8_t> part = zeros;
    unscrambleBytes(part.data(), 8, 5, 3, 0);  // step 0 is step 1
    EXPECT_EQ(part, (std::vector<uint8_t>{5, 6, 7, 0, 0, 0, 0, 0}));

    std::vector<uint8_t> negative = zeros;
    // A negative length also covers the whole buffer. The quotients are -3 / 2 = -1, -2 / 2 = -1,
    // then -1 / 2 = 0, so 0 appears three times before 1 follows.
    unscrambleBytes(negative.data(), 8, -3, -1, 2);  // division truncates toward zero
    EXPECT_EQ(negative, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 1, 1, 2}));

    std::vector<uint8_t> wrapping = zeros;
    // From the third byte on the key has passed 0x7FFFFFFF, and its low byte goes on from FF to
    // 00. Length 4 leaves the rest alone.
    unscrambleBytes(wrapping.data(), 8, 0x7FFFFFFE, 4, 1);  // the key wraps, no overflow
    EXPECT_EQ(wrapping, (std::vector<uint8_t>{0xFE, 0xFF, 0x00, 0x01, 0, 0, 0, 0}));

    std::vector<uint8_t> twice = counting(300);
    unscrambleBytes(twice.data(), 300, 77, 256, 2);
    // The second call with the same arguments undoes the first, so one function serves both ways.
    // The last 300 - 256 = 44 bytes are outside the length.
    unscrambleBytes(twice.data(), 300, 77, 256, 2);
    EXPECT_EQ(twice, counting(300));

    unscrambleBytes(nullptr, 10, 0, 10, 1);  // nothing to do, nothing touched
    unscrambleBytes(zeros.data(), 0, 1, 10, 1);
    EXPECT_EQ(zeros, std::vector<uint8_t>(8, 0));
}

}  // namespace
