/*
 * Checks loadBuildArt on art files built in memory: which requested tiles reach the list, how
 * their pixels are turned into rows, and what is printed for a tile or file that is refused. The
 * fixture's list is shared by the calls within a test, as when a program goes through several art
 * files. The expected return value is 0 while requested tiles are still to be found, and 1 when
 * the scan can stop, either because all were found or because the file is unusable. The last test
 * covers the naming of the art files.
 */
#include "textures/art.h"

#include "support/container_builders.h"
#include "texture_test.h"

namespace {

// An art file whose header claims a different last tile than its tables hold.
std::vector<uint8_t> withLocalEnd(std::vector<uint8_t> art, uint32_t localEnd) {
    // Byte 12 comes after the version, the tile count and the first tile, 4 bytes each. The tables
    // behind the header stay as they were.
    patchU32(art, 12, localEnd);
    return art;
}

class ArtTest : public TextureTest {
  protected:
    // With this palette the values greyRows gives are the indices stored in the file, so expected
    // rows can be written as file bytes.
    Palette palette = greyPalette();
    TextureList list;

    int32_t load(const std::vector<uint8_t>& bytes, const std::vector<int32_t>& requested,
                 const std::string& name = "tiles000.art") {
        ByteReader reader = readerOf(bytes, name);
        return loadBuildArt(reader, requested, list, palette);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& canvas : list.items)
            out.push_back(canvasName(list, canvas));
        return out;
    }
};

TEST_F(ArtTest, RequestedTilesAreFoundAcrossArtFiles) {
    auto first = ArtBuilder(0).localEnd(255);
    auto second = ArtBuilder(256).localEnd(511);
    for (int t = 0; t <= 5; ++t)
        first.filledTile(2, 2, uint8_t(t));
    // Tile 300 gets the index 300 - 256 = 44, the value expected at the end. Tiles 301 to 511 are
    // in the range but 0 x 0.
    for (int t = 256; t <= 300; ++t)
        second.filledTile(1, 1, uint8_t(t - 256));
    EXPECT_EQ(load(first.bytes(), {5, 300}), 0) << "tile 300 is still to be found";
    EXPECT_EQ(names(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(load(second.bytes(), {5, 300}, "tiles001.art"), 1) << "every tile found";
    EXPECT_EQ(names(), (std::vector<std::string>{"5", "300"}));
    EXPECT_EQ(greyRows(list.items[0]), (std::vector<std::vector<int>>{{5, 5}, {5, 5}}));
    EXPECT_EQ(greyRows(list.items[1]), (std::vector<std::vector<int>>{{44}}));
}

TEST_F(ArtTest, PixelsAreStoredColumnByColumn) {
    load(ArtBuilder(0).tile(2, 3, {1, 2, 3, 4, 5, 6}).bytes(), {0});
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0].width, 2u);
    EXPECT_EQ(list.items[0].height, 3u);
    // The columns are 1, 2, 3 and 4, 5, 6, so the first row takes the first byte of each: 1, 4.
    EXPECT_EQ(greyRows(list.items[0]), (std::vector<std::vector<int>>{{1, 4}, {2, 5}, {3, 6}}));
}

TEST_F(ArtTest, EmptyTilesAreFoundWithoutCanvas) {
    auto art = ArtBuilder(0).emptyTile().tile(1, 2, {7, 8}).emptyTile().bytes();
    EXPECT_EQ(load(art, {0, 1}), 1) << "an empty tile does not end the scan early";
    EXPECT_EQ(names(), (std::vector<std::string>{"1"}));
    // Loading adds to the list, so tile 1 has to go before the count is checked for tile 2 alone.
    releaseTextureList(list);
    EXPECT_EQ(load(art, {2}), 1) << "the last requested tile, empty, ends it";
    EXPECT_EQ(list.count, 0);
}

// A size is trusted only as far as the file holds its pixels: a tile cut
// short, by one byte or by all of them, is skipped.
TEST_F(ArtTest, ShortTileIsSkipped) {
    load(ArtBuilder(0).tile(2, 2, {9, 9, 9}).bytes(), {0});
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(output(), "loadBuildArt:: 0 is 2x2, 3 of 4 pixel bytes present, skipped\n");
}

TEST_F(ArtTest, UnusableFilesStopTheScan) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"version 2", ArtBuilder(0).filledTile(1, 1, 1).version(2).bytes(),
         "tiles000.art is not version 1\n"},
        {"empty range", ArtBuilder(10).localEnd(9).bytes(),
         "tiles000.art is not a valid ART file\n"},
        // A range of a billion tiles in a file of a few bytes: refused before
        // any table is allocated.
        {"range past the file", withLocalEnd(ArtBuilder(0).filledTile(1, 1, 1).bytes(), 1000000000),
         "tiles000.art is not a valid ART file\n"},
    };
    for (const auto& c : cases) {
        // Starts a new capture for each case, so that output() holds the message of this one only.
        consoleCaptureBegin();
        EXPECT_EQ(load(c.bytes, {0}), 1) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
        EXPECT_EQ(list.count, 0) << c.what;
    }
}

TEST_F(ArtTest, OversizedTileIsSkippedWithItsName) {
    // Tile 1 has no pixels either; the message expected shows that its size is judged before its
    // missing bytes. Only the width is over the limit here, which is enough.
    auto art = ArtBuilder(0).tile(1, 1, {3}).tile(5000, 4000, {}).bytes();
    EXPECT_EQ(load(art, {0, 1}), 1);
    EXPECT_EQ(output(), "loadBuildArt:: 1 is 5000x4000, larger than 4096x4096, skipped\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"0"}));
}

TEST_F(ArtTest, ArtFileNamesHaveAtLeastThreeDigits) {
    EXPECT_EQ(artFileName(0), "TILES000.ART");
    EXPECT_EQ(artFileName(12), "TILES012.ART");
    EXPECT_EQ(artFileName(1000), "TILES1000.ART");
}

}  // namespace
