/*
 * Checks genMipMap, which turns a canvas and a palette into four levels of palette indices stored
 * back to back in a MipSet. Both sides of the canvas are first rounded up to a multiple of 16, in
 * the canvas itself, and each level then halves the sides of the one before. Colours become
 * indices by way of nearestColor, so expected values follow its cell colours rather than the exact
 * pixel. The tests move from sizes and offsets to pixel placement, hand-worked averages, a full
 * comparison with a slow block average, and refused input.
 */
#include "textures/mipmap.h"

#include "texture_test.h"

namespace {

class MipMapTest : public TextureTest {
  protected:
    Palette palette = greyPalette();
};

TEST_F(MipMapTest, SizesAndOffsets) {
    struct Case {
        uint32_t width, height;
        uint32_t mipWidth, mipHeight, size;
        uint32_t offsets[4];
        bool resized;
    };
    // For 64 x 100 the height becomes 112, so the levels take 7168 + 1792 + 448 + 112 = 9520
    // bytes, and each offset is the sum of the level sizes before it.
    const Case cases[] = {
        {64, 64, 64, 64, 5440, {0, 4096, 5120, 5376}, false},
        {64, 100, 64, 112, 9520, {0, 7168, 8960, 9408}, true},
        {30, 30, 32, 32, 1360, {0, 1024, 1280, 1344}, true},
        {1, 1, 16, 16, 340, {0, 256, 320, 336}, true},
    };
    for (const auto& c : cases) {
        // Restarts the capture, so that output() holds the messages of this case alone.
        consoleCaptureBegin();
        Canvas canvas = filledCanvas(c.width, c.height, grey(9));
        MipSet mipSet;
        ASSERT_EQ(genMipMap(canvas, palette, mipSet), 0);
        std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(mipSet.width, c.mipWidth) << at;
        EXPECT_EQ(mipSet.height, c.mipHeight) << at;
        EXPECT_EQ(canvas.width, c.mipWidth) << at << ": the canvas itself is enlarged";
        EXPECT_EQ(mipSet.size, c.size) << at;
        EXPECT_EQ(mipSet.data.size(), c.size) << at;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mipSet.offsets[k], c.offsets[k]) << at << " level " << k;
        EXPECT_EQ(output(), c.resized ? "genMipMap:: canvas resized\n" : "") << at;
    }
}

TEST_F(MipMapTest, EnlargementKeepsPixelsInPlace) {
    Canvas canvas = filledCanvas(1, 1, grey(200));
    MipSet mipSet;
    ASSERT_EQ(genMipMap(canvas, palette, mipSet), 0);
    EXPECT_EQ(canvas.pixels[0], grey(200));
    EXPECT_EQ(canvas.pixels[1], 0u);
    // The width is 16 by now, so index 16 is the start of the second row: added pixels stay 0,
    // which means undrawn.
    EXPECT_EQ(canvas.pixels[16], 0u);
    // Level 3 of a 16 x 16 image holds 2 x 2 bytes: the first block averages
    // one grey-200 pixel with 63 undrawn (black) ones to (3, 3, 3), cell 0.
    ASSERT_EQ(mipSet.size - mipSet.offsets[3], 4u);
    EXPECT_EQ(mipSet.data[mipSet.offsets[3]], 0);
    EXPECT_EQ(mipSet.data[0], 195) << "level 0: 200 falls in the cell of 195";
}

TEST_F(MipMapTest, LevelsAreBoxAverages) {
    Palette reds;
    loadPalette(reds, readerOf(PaletteBuilder().color(1, 120, 0, 0).color(2, 255, 0, 0).bytes(),
                               "red.pal"));
    Canvas canvas = filledCanvas(16, 16, 0xFF000000u);
    canvas.pixels[0] = canvas.pixels[1] = 0xFFFF0000u;  // top row of the first 2 x 2 block
    MipSet mipSet;
    ASSERT_EQ(genMipMap(canvas, reds, mipSet), 0);
    EXPECT_EQ(mipSet.data[0], 2) << "level 0 is the canvas itself";
    // 510 / 4 is cut to 127, whose cell colour is 120, exactly entry 1.
    EXPECT_EQ(mipSet.data[mipSet.offsets[1]], 1)
        << "(255, 0, 0) twice and black twice average to (127, 0, 0)";
    EXPECT_EQ(mipSet.data[mipSet.offsets[1] + 1], 0);
}

// Each level against the average of its whole block, worked out pixel by
// pixel, on canvases wider and taller than square, with colours in every
// channel that differ from pixel to pixel.
TEST_F(MipMapTest, EveryLevelIsTheAverageOfItsBlock) {
    Palette colours;
    PaletteBuilder builder;
    for (uint32_t i = 0; i < 256; ++i)
        builder.color(i, (i * 37) % 256, (i * 91) % 256, (i * 13) % 256);
    loadPalette(colours, readerOf(builder.bytes(), "colours.pal"));
    for (auto [width, height] : {std::pair{48u, 32u}, std::pair{16u, 64u}}) {
        Canvas canvas = filledCanvas(width, height, 0);
        // The odd multiplier keeps the low 24 bits different for each pixel; unsigned overflow
        // just wraps. Both sizes are multiples of 16, so genMipMap leaves the canvas size alone
        // and the loops below can use width and height.
        for (uint32_t i = 0; i < canvas.pixels.size(); ++i)
            canvas.pixels[i] = 0xFF000000u + ((i * 2654435761u) & 0xFFFFFF);
        MipSet mipSet;
        ASSERT_EQ(genMipMap(canvas, colours, mipSet), 0);
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t n = 1u << k;
            for (uint32_t r = 0; r < height / n; ++r) {
                for (uint32_t j = 0; j < width / n; ++j) {
                    uint32_t red = 0, green = 0, blue = 0;
                    for (uint32_t y = r * n; y < r * n + n; ++y) {
                        for (uint32_t x = j * n; x < j * n + n; ++x) {
                            const uint32_t pixel = canvasPixel(canvas, x, y);
                            red += colorRed(pixel);
                            green += colorGreen(pixel);
                            blue += colorBlue(pixel);
                        }
                    }
                    // Sums are divided once, over the whole block. Averaging the previous level
                    // instead would round twice: 2 x 2 blocks summing to 3, 3, 3 and 7 give 0 that
                    // way, but 16 / 16 = 1 here.
                    const uint8_t expected =
                        nearestColor(colours, red / (n * n), green / (n * n), blue / (n * n));
                    ASSERT_EQ(mipSet.data[mipSet.offsets[k] + r * (width / n) + j], expected)
                        << width << "x" << height << " level " << k << " block " << j << "," << r;
                }
            }
        }
    }
}

TEST_F(MipMapTest, RefusedCanvases) {
    Canvas empty;
    Palette none;
    Canvas canvas = filledCanvas(16, 16, grey(1));
    MipSet mipSet;
    // The return value tells the cause: 1 for a canvas without pixels, 2 for a palette without
    // colours. Neither call may leave data in the set.
    EXPECT_EQ(genMipMap(empty, palette, mipSet), 1);
    EXPECT_EQ(genMipMap(canvas, none, mipSet), 2);
    EXPECT_TRUE(mipSet.data.empty());
}

}  // namespace
