/*
 * Checks that the tile sizes read from ART files end up under the right tile numbers. Each test
 * builds file bytes in memory, wraps them in a reader, passes it to readArtTileSizes and then
 * looks sizes up with tileSize. One BuildTileSizes can gather several files in turn, and the order
 * of those calls decides which file settles a tile that both hold.
 */
#include "map/build_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/texture_builders.h"

namespace {

ByteReader readerOf(const std::vector<uint8_t>& bytes) {
    ByteReader reader;
    setReaderData(reader, bytes, "tiles000.art");
    return reader;
}

// Works on its own copy, so one good file serves several cases. The four bytes at offset must
// already exist, since nothing here grows the vector.
std::vector<uint8_t> withField(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

TEST(BuildArt, SizesOfTheTilesTheFilesHoldFirstFileFirst) {
    BuildTileSizes tiles;
    ByteReader first = readerOf(ArtBuilder(10).filledTile(64, 48, 1).emptyTile().bytes());
    ASSERT_TRUE(readArtTileSizes(first, tiles));
    // Tile 11 was held (empty) by the first file: the second does not resize it.
    ByteReader second = readerOf(ArtBuilder(11).filledTile(8, 8, 1).filledTile(16, 32, 1).bytes());
    ASSERT_TRUE(readArtTileSizes(second, tiles));
    struct Expected {
        int32_t tile;
        uint16_t width, height;
    };
    // Tile 12 is the second entry of the second file (11 + 1). Neither file holds 9, -1 or 40000,
    // and looking those up gives 0 by 0.
    for (const Expected& e : {Expected{10, 64, 48}, Expected{11, 0, 0}, Expected{12, 16, 32},
                              Expected{9, 0, 0}, Expected{-1, 0, 0}, Expected{40000, 0, 0}}) {
        const TileSize size = tileSize(tiles, e.tile);
        EXPECT_EQ(size.width, e.width) << e.tile;
        EXPECT_EQ(size.height, e.height) << e.tile;
    }
}

TEST(BuildArt, TilesOutsideTheMapsNumbersAreLeftOut) {
    BuildTileSizes tiles;
    // These entries are tiles -1 and 0. The first is dropped but still takes its place, so tile 0
    // gets 8 by 16 and not 4 by 4.
    ByteReader reader = readerOf(ArtBuilder(-1).filledTile(4, 4, 1).filledTile(8, 16, 1).bytes());
    ASSERT_TRUE(readArtTileSizes(reader, tiles));
    EXPECT_EQ(tileSize(tiles, 0).height, 16);
    // Tiles 32767 and 32768: the first is the highest number that is kept.
    ByteReader high = readerOf(ArtBuilder(32767).filledTile(4, 4, 1).filledTile(8, 8, 1).bytes());
    ASSERT_TRUE(readArtTileSizes(high, tiles));
    EXPECT_EQ(tileSize(tiles, 32767).width, 4);
}

// A file whose sizes cannot be trusted gives none.
TEST(BuildArt, UnusableFilesGiveNoSizes) {
    const std::vector<uint8_t> good = ArtBuilder(0).filledTile(4, 4, 1).bytes();
    struct Case {
        const char* fault;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"version 2", withField(good, 0, 2)},
        {"last tile before the first", withField(good, 12, -1)},
        {"tables longer than the file", withField(good, 12, 2000000000)},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        BuildTileSizes tiles;
        ByteReader reader = readerOf(c.bytes);
        EXPECT_FALSE(readArtTileSizes(reader, tiles)) << c.fault;
        EXPECT_EQ(tileSize(tiles, 0).width, 0) << c.fault;
    }
}

}  // namespace
