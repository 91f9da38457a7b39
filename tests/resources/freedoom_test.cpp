/*
 * Loads the real freedoom WADs, where installed, and checks the names, flags, sizes and contents
 * of their lumps. requireIwad first compares the directory count in the header with the table, and
 * a missing or different file skips the test. The WAD is then appended to the fixture's set, and
 * single lumps are loaded from it, their bytes compared through an fnv1a hash.
 */
#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "resource_test_util.h"

namespace {

// Debian's freedoom 0.12.1; another release has other lumps, and the figures
// below would not apply to it.
struct Iwad {
    const char* path;
    uint32_t directoryEntries;
    // The first WAD loses 3081 - 3027 = 54 entries that way, the second 3649 - 3599 = 50.
    uint32_t lumps;  // markers left out, later duplicates dropped
    const char* linedefs;
    uint32_t linedefsSize;
    uint32_t linedefsHash;
};

const Iwad kIwads[] = {
    {"/usr/share/games/doom/freedoom1.wad", 3081, 3027, "E1M1/LINEDEFS", 11368, 0x5a0b36ca},
    {"/usr/share/games/doom/freedoom2.wad", 3649, 3599, "MAP01/LINEDEFS", 14966, 0x89ed8fc0},
};

uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

// Skips unless the file is the release the figures were taken from.
void requireIwad(const Iwad& iwad) {
    std::vector<uint8_t> header;
    InputFile file;
    if (file.open(iwad.path) != InputFile::Status::Ok || !file.read(0, 12, header)) {
        GTEST_SKIP() << iwad.path << " is not installed";
    }
    // The count is little-endian at offset 4: bytes 09 0C 00 00 give 3081. The top byte is widened
    // first, since shifting it by 24 as an int could reach the sign bit.
    uint32_t entries = header[4] | header[5] << 8 | header[6] << 16 | uint32_t{header[7]} << 24;
    if (entries != iwad.directoryEntries) {
        GTEST_SKIP() << iwad.path << " is another freedoom release";
    }
}

class FreedoomTest : public ContainerTest, public ::testing::WithParamInterface<Iwad> {};

TEST_P(FreedoomTest, LoadsEveryLumpWithItsGroup) {
    const Iwad& iwad = GetParam();
    requireIwad(iwad);
    // GTEST_SKIP inside requireIwad returns from that helper only, so the test has to leave by
    // itself.
    if (IsSkipped())
        return;

    // Named in capitals: the lower-cased path must still find the file.
    std::string upper = iwad.path;
    upper.replace(upper.rfind("freedoom"), 8, "FreeDoom");
    ASSERT_EQ(appendCaptured(set, upper).code, 0);
    EXPECT_EQ(set.numLumps, iwad.lumps);

    LoadedLump linedefs = loadCaptured(set, iwad.linedefs);
    ASSERT_EQ(linedefs.code, 0);
    EXPECT_EQ(linedefs.reader.name, iwad.linedefs);
    EXPECT_EQ(linedefs.reader.flags, LUMP_FROM_WAD_PAK);
    EXPECT_EQ(linedefs.bytes.size(), iwad.linedefsSize);
    EXPECT_EQ(fnv1a(linedefs.bytes), iwad.linedefsHash);

    LoadedLump playpal = loadCaptured(set, "playpal");
    EXPECT_EQ(playpal.reader.flags, LUMP_FROM_WAD_PAK);
    EXPECT_EQ(playpal.bytes.size(), 14u * 768u);
    EXPECT_EQ(fnv1a(playpal.bytes), 0xa723f618u);

    LoadedLump flat = loadCaptured(set, "f_floor0_1");
    EXPECT_EQ(flat.reader.name, "f_FLOOR0_1");
    EXPECT_EQ(flat.reader.flags, LUMP_FLAT | LUMP_FROM_WAD_PAK);
    EXPECT_EQ(flat.bytes.size(), 4096u);
    EXPECT_EQ(fnv1a(flat.bytes), 0x4ff64fadu);

    // A patch starts with its width, height and offsets.
    LoadedLump patch = loadCaptured(set, "wall00_1");
    EXPECT_EQ(patch.reader.flags, LUMP_PATCH | LUMP_FROM_WAD_PAK);
    // Asserted, because copying the first eight bytes below would run past the end of a shorter
    // vector.
    ASSERT_EQ(patch.bytes.size(), 10056u);
    EXPECT_EQ(fnv1a(patch.bytes), 0x7ecb54d2u);
    EXPECT_EQ(std::vector<uint8_t>(patch.bytes.begin(), patch.bytes.begin() + 8),
              (std::vector<uint8_t>{64, 0, 144, 0, 32, 0, 139, 0}));

    EXPECT_TRUE(lumpExists(set, "sprites/trooa1"));
    EXPECT_FALSE(lumpExists(set, "trooa1"));
    EXPECT_FALSE(lumpExists(set, "f_start"));
}

// GoogleTest wants a distinct name per parameter and allows no slashes in it, so the path cannot
// serve; a third WAD would need a third name here.
INSTANTIATE_TEST_SUITE_P(Iwads, FreedoomTest, ::testing::ValuesIn(kIwads), [](const auto& info) {
    return std::string(info.index == 0 ? "One" : "Two");
});

}  // namespace
