/*
 * Builds small BM images in memory, passes them to loadJediArt and compares the canvases and
 * console lines that come out. The fixture holds one TextureList that all loads of a test share.
 * An image that is refused leaves the count at 0 and is told about in one line.
 */
#include "textures/bm.h"

#include "texture_test.h"

namespace {

using Rows = std::vector<std::vector<int>>;

class BmTest : public TextureTest {
  protected:
    Palette palette = greyPalette();
    TextureList list;

    void load(const std::vector<uint8_t>& bytes, const std::string& name = "ZASWALL1.BM") {
        ByteReader reader = readerOf(bytes, name);
        loadJediArt(reader, list, palette);
    }
};

TEST_F(BmTest, ColumnsAreStoredFromTheBottomUp) {
    load(BmBuilder(2, 2).pixels({1, 2, 3, 4}).bytes());
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(canvasName(list, list.items[0]), "ZASWALL1.BM");
    // Pixels come column by column from the bottom: 1 and 2 fill column 0, so 2 ends up in the top
    // row above 1.
    EXPECT_EQ(greyRows(list.items[0]), (Rows{{2, 4}, {1, 3}}));
    EXPECT_EQ(output(), "");
}

TEST_F(BmTest, AnimatedImageOfWidthOneIsOneColumn) {
    // The last two bytes lie beyond the 1 x 3 pixels and must not reach the canvas.
    load(BmBuilder(1, 3).pixels({7, 8, 9, 50, 51}).bytes());
    EXPECT_EQ(greyRows(list.items[0]), (Rows{{9}, {8}, {7}}));
}

TEST_F(BmTest, ShortImageIsSkipped) {
    load(BmBuilder(2, 2).pixels({5}).bytes());
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(output(), "loadJediArt:: ZASWALL1.BM is 2x2, 1 of 4 pixel bytes present, skipped\n");
}

TEST_F(BmTest, ImagesThatAddNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"compressed", BmBuilder(2, 2).compression(1).pixels({1, 2, 3, 4}).bytes(),
         "ZASWALL1.BM compression flag is 1 (unsupported yet)\n"},
        {"wrong signature", BmBuilder(2, 2).signature(0x2020'4D42).bytes(),
         "ZASWALL1.BM is not a BM file\n"},
        {"oversized", BmBuilder(5000, 5000).bytes(),
         "loadJediArt:: ZASWALL1.BM is 5000x5000, larger than 4096x4096, skipped\n"},
    };
    for (const auto& c : cases) {
        // The capture starts anew because each case compares the whole output.
        consoleCaptureBegin();
        load(c.bytes);
        EXPECT_EQ(output(), c.message) << c.what;
        EXPECT_EQ(list.count, 0) << c.what;
    }
}

}  // namespace
