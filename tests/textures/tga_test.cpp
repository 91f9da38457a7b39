/*
 * Checks writeTga: an 18-byte header, then 32-bit pixels from the bottom row up, with the rules
 * for empty canvases, existing files and paths that can't be opened.
 */
#include "textures/tga.h"

#include "writer_test.h"

namespace {

class TgaTest : public WriterTest {};

TEST_F(TgaTest, HeaderThenBottomRowFirst) {
    Canvas canvas;
    resetCanvas(canvas, 2, 2);
    // Each pixel is stored low byte first, so 0xFF102030 becomes 30 20 10 FF; an undrawn pixel
    // stays four zero bytes.
    canvas.pixels = {0xFF102030, 0xFF405060,  // top row
                     0xFF708090, 0};          // bottom row; the right pixel undrawn
    writeTga("a.tga", canvas);
    const std::vector<uint8_t> expected = {
        0,    0,    2,    0,    0,    0,    0,    0,    0, 0, 0, 0, 2, 0, 2, 0, 32, 0,  // header
        0x90, 0x80, 0x70, 0xFF, 0,    0,    0,    0,     // bottom row
        0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF,  // top row
    };
    EXPECT_EQ(dir.readBytes("a.tga"), expected);
    EXPECT_EQ(output(), "");
}

TEST_F(TgaTest, CanvasWithoutPixelsWritesNothing) {
    writeTga("empty.tga", Canvas{});
    EXPECT_FALSE(dir.exists("empty.tga"));
}

TEST_F(TgaTest, ExistingFileIsReplacedOnlyWhenAllowed) {
    Canvas canvas = filledCanvas(1, 1, 0xFF000001);
    dir.write("old.tga", std::string("old"));
    // The key answers the question about replacing old.tga. No key is fed for the second call,
    // where FLAG_REPLACE allows the overwrite.
    consoleFeedKeys("n");
    writeTga("old.tga", canvas);
    EXPECT_EQ(dir.readText("old.tga"), "old") << "answer No keeps the file";
    runState().settings.runFlags |= FLAG_REPLACE;
    writeTga("old.tga", canvas);
    // 18 header bytes and one pixel of 4.
    EXPECT_EQ(dir.readBytes("old.tga").size(), 22u);
}

TEST_F(TgaTest, UnwritableFileIsReportedByName) {
    writeTga("missing/a.tga", filledCanvas(1, 1, 0xFF000001));
    EXPECT_EQ(output(), "writeTga:: cannot write missing/a.tga (No such file or directory)\n");
}

}  // namespace
