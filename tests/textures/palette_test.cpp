/*
 * Checks how loadPalette turns raw bytes into 256 opaque colours and how nearestColor maps a
 * colour back to an index. Loading decides from the largest byte whether components are six-bit,
 * refuses lumps shorter than 768 bytes and ignores what follows the first palette. Matching first
 * rounds the query down to a cell colour and then looks for the nearest entry, so an exact entry
 * can lose.
 */
#include "textures/palette.h"

#include "texture_test.h"

namespace {

class PaletteTest : public TextureTest {};

// Components must stay within 0 to 255: they are added, so a larger one would carry into the next
// channel.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u + (r << 16) + (g << 8) + b;
}

TEST_F(PaletteTest, SixBitPalettesAreWidenedByTwoBits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t expected;  // colour 1
        const char* message;
    };
    // Widening multiplies by four: 63 becomes 252 and 21 becomes 84. One component of 64 anywhere,
    // here in colour 9, leaves the whole palette as it is.
    const Case cases[] = {
        {"largest 63 is scaled", PaletteBuilder().color(1, 63, 0, 21).bytes(), rgb(252, 0, 84),
         "converting pal to ACT\n"},
        {"a single 64 is not", PaletteBuilder().color(1, 63, 0, 21).color(9, 0, 64, 0).bytes(),
         rgb(63, 0, 21), ""},
    };
    for (const auto& c : cases) {
        consoleCaptureBegin();
        Palette palette;
        EXPECT_EQ(loadPalette(palette, readerOf(c.bytes, "pal")), 0) << c.what;
        EXPECT_EQ(palette.numColors, 256) << c.what;
        EXPECT_EQ(palette.colors[1], c.expected) << c.what;
        EXPECT_EQ(palette.colors[0], 0xFF000000u) << c.what << ": colours are opaque";
        EXPECT_EQ(output(), c.message) << c.what;
    }
}

TEST_F(PaletteTest, ShortLumpIsNoPalette) {
    Palette palette;
    // 256 colours of three bytes need 768, so 767 is the longest lump that must be refused.
    EXPECT_EQ(loadPalette(palette, readerOf(PaletteBuilder().greyRamp().bytes(767), "x.pal")), 1);
    EXPECT_EQ(output(), "x.pal isn't a palette\n");
    EXPECT_EQ(palette.numColors, 0);
    EXPECT_TRUE(palette.colors.empty());
}

TEST_F(PaletteTest, LongLumpGivesItsFirstPalette) {
    // A PLAYPAL: fourteen palettes one after the other.
    std::vector<uint8_t> playpal = PaletteBuilder().greyRamp().bytes(10752);
    // The later palettes hold only 200, so reading from the wrong place would show in the colours
    // checked below.
    for (size_t i = 768; i < playpal.size(); ++i)
        playpal[i] = 200;
    Palette palette;
    ASSERT_EQ(loadPalette(palette, readerOf(playpal, "playpal")), 0);
    EXPECT_EQ(palette.colors[100], rgb(100, 100, 100));
    EXPECT_EQ(palette.colors[255], rgb(255, 255, 255));
}

// Each query pairs an entry equal to the query colour with an entry equal to
// the query's cell colour (components rounded down to multiples of 15): the
// cell entry must win.
TEST_F(PaletteTest, NearestColorMatchesTheCellColour) {
    Palette palette;
    loadPalette(palette, readerOf(PaletteBuilder()
                                      .color(0, 0, 0, 0)
                                      .color(1, 14, 14, 14)
                                      .color(2, 16, 29, 31)
                                      .color(3, 15, 15, 30)
                                      .color(4, 240, 240, 240)
                                      .color(5, 255, 255, 255)
                                      .color(6, 100, 50, 200)
                                      .color(7, 100, 50, 200)
                                      .color(255, 255, 0, 255)
                                      .bytes(),
                                  "pal"));
    struct Case {
        uint32_t r, g, b;
        uint8_t expected;
    };
    // For (16, 29, 31), 29 is cut to 15 and 31 to 30, which is entry 3 exactly, although entry 2
    // equals the query.
    const Case cases[] = {
        {255, 255, 255, 5},  // cell (255, 255, 255)
        {14, 14, 14, 0},     // cell (0, 0, 0), not entry 1
        {16, 29, 31, 3},     // cell (15, 15, 30), not entry 2
        {100, 50, 200, 6},   // entries 6 and 7 tie: the lower index
        {255, 0, 255, 255},  // the last entry takes part
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearestColor(palette, c.r, c.g, c.b), c.expected)
            << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_EQ(palette.tableSize, 65536);
}

TEST_F(PaletteTest, EmptyPaletteGivesZeroAndBuildsNothing) {
    Palette palette;
    // 0 is also a valid index, so the result alone doesn't tell a caller that the palette was
    // empty.
    EXPECT_EQ(nearestColor(palette, 200, 10, 10), 0);
    EXPECT_EQ(palette.tableSize, 0);
    EXPECT_TRUE(palette.conversionTable.empty());
}

}  // namespace
