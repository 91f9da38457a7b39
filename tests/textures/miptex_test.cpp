/*
 * Checks writeMipTex, which writes one canvas as a single texture file holding a header and the
 * four mip levels. The file extension picks between the MIP and the WAL header, and the level
 * offsets in it count from the start of the file. Whole files are compared with bytes built by
 * expectedFile, while the larger texture is checked by size and offsets only. The last tests cover
 * a refused canvas and a path that can't be opened.
 */
#include "textures/miptex.h"

#include "writer_test.h"

namespace {

class MipTexTest : public WriterTest {
  protected:
    // The writer does not create directories, so tex must exist before a test writes into it.
    void SetUp() override {
        WriterTest::SetUp();
        dir.makeDirectory("tex");
    }
};

// A 16 x 16 texture of grey index 30 as a MIP (header 40, name 16) or WAL
// (header 100, name 32) file.
std::vector<uint8_t> expectedFile(const std::string& nameField, bool wal) {
    uint32_t header = wal ? 100 : 40;
    std::vector<uint8_t> out;
    appendName(out, nameField, wal ? 32 : 16);
    appendU32(out, 16);
    appendU32(out, 16);
    for (uint32_t offset : {0u, 256u, 320u, 336u})
        appendU32(out, offset + header);
    if (wal) {
        appendName(out, "", 32);  // animation name
        for (int i = 0; i < 3; ++i)
            appendU32(out, 0);
    }
    // 256 + 64 + 16 + 4 = 340 pixels. A flat canvas averages to itself, and 30 is a multiple of
    // 15, so nearestColor gives back index 30 on each level.
    out.insert(out.end(), 340, 30);
    return out;
}

TEST_F(MipTexTest, LayoutFollowsTheExtension) {
    struct Case {
        const char* fileName;
        const char* nameField;
        bool wal;
    };
    const Case cases[] = {
        {"tex/123.wal", "tex/123.wal", true},
        {"tex/123.mip", "tex/123.mip", false},
        {"tex/456.WAL", "tex/456.WAL", false},                // only ".wal" makes a WAL file
        {"tex/abcdefghijkl.mip", "tex/abcdefghijkl", false},  // 20 characters cut to 16
    };
    for (const auto& c : cases) {
        Canvas canvas = filledCanvas(16, 16, grey(30));
        writeMipTex(c.fileName, canvas, palette);
        EXPECT_EQ(dir.readBytes(c.fileName), expectedFile(c.nameField, c.wal)) << c.fileName;
    }
}

TEST_F(MipTexTest, NameFieldMayDifferFromTheFileName) {
    Canvas canvas = filledCanvas(16, 16, grey(30));
    // The last argument replaces the file name in the name field only; the file still lands at the
    // first path.
    writeMipTex("tex/sw1_x.mip", canvas, palette, "tex/sw1/x.mip");
    EXPECT_EQ(dir.readBytes("tex/sw1_x.mip"), expectedFile("tex/sw1/x.mip", false));
}

TEST_F(MipTexTest, LevelOffsetsOfA64By64Texture) {
    Canvas canvas = filledCanvas(64, 64, grey(30));
    writeMipTex("tex/a.mip", canvas, palette);
    writeMipTex("tex/a.wal", canvas, palette);
    auto mip = dir.readBytes("tex/a.mip");
    auto wal = dir.readBytes("tex/a.wal");
    EXPECT_EQ(mip.size(), 40u + 5440u);
    EXPECT_EQ(wal.size(), 100u + 5440u);
    const uint32_t mipOffsets[] = {40, 4136, 5160, 5416};
    const uint32_t walOffsets[] = {100, 4196, 5220, 5476};
    for (int k = 0; k < 4; ++k) {
        // The offsets follow the name and two sizes: 16 + 8 = 24 in a MIP, 32 + 8 = 40 in a WAL.
        EXPECT_EQ(readU32At(mip, 24 + 4 * k), mipOffsets[k]);
        EXPECT_EQ(readU32At(wal, 40 + 4 * k), walOffsets[k]);
    }
}

TEST_F(MipTexTest, RefusedCanvasWritesNothing) {
    Palette none;
    Canvas canvas = filledCanvas(16, 16, grey(30));
    writeMipTex("tex/a.mip", canvas, none);
    EXPECT_FALSE(dir.exists("tex/a.mip"));
    EXPECT_EQ(output(), "");
}

TEST_F(MipTexTest, UnwritableFileIsReportedByName) {
    Canvas canvas = filledCanvas(16, 16, grey(30));
    writeMipTex("missing/a.wal", canvas, palette);
    EXPECT_EQ(output(), "writeMipTex:: cannot write missing/a.wal (No such file or directory)\n");
}

}  // namespace
