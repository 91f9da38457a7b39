/*
 * Builds small WADs and single lumps, decodes them through the Doom texture functions and compares
 * pixel rows, return codes and console text. doomLoadTexName has to fill the TextureDirectory
 * first; findTextureDef then looks a definition up by name, and composeTexture draws its patches
 * on a canvas. Single patches and flats go straight to loadDoomArt, where the lump type given to
 * the reader decides how they are decoded. In the tables of rows, -1 stands for a pixel that
 * nothing has drawn.
 */
#include "textures/doom_textures.h"

#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/container_builders.h"
#include "support/temp_dir.h"
#include "texture_test.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// A WAD written to a temporary directory and opened as the run's resources.
struct DoomResources {
    // Members are destroyed in reverse order, so the set goes before the directory that holds its
    // file. Keep dir declared first.
    TempDir dir;
    ResourceSet set;
    explicit DoomResources(const WadBuilder& wad) {
        wad.write(dir.path("doom.wad"));
        appendContainer(set, dir.path("doom.wad"));
    }
};

// GRID: pixel (x, y) has index 10x + y + 1. HOLE: only its middle column, 99.
PatchBuilder grid() {
    PatchBuilder patch(3, 3);
    // Each column is one post that starts at row 0. Column 1 holds 11, 12, 13 from the top, and
    // row 0 reads 1, 11, 21.
    for (int x = 0; x < 3; ++x)
        patch.post(x, 0, {uint8_t(10 * x + 1), uint8_t(10 * x + 2), uint8_t(10 * x + 3)});
    return patch;
}

// GRID and HOLE are the only patches stored, both between the markers that make them patches. A
// test that lists another name in pnames gets a patch that is known by name but has no data.
WadBuilder patchWad(const std::vector<uint8_t>& pnames, const std::vector<uint8_t>& texture1) {
    WadBuilder wad;
    wad.lump("PNAMES", pnames).lump("TEXTURE1", texture1);
    wad.marker("P_START").lump("GRID", grid().bytes());
    wad.lump("HOLE", PatchBuilder(3, 3).post(1, 0, {99, 99, 99}).bytes()).marker("P_END");
    return wad;
}

class DoomTexturesTest : public TextureTest {
  protected:
    Palette palette = greyPalette();
    TextureDirectory directory;
};

TEST_F(DoomTexturesTest, DirectoryReadsPnamesAndEveryTextureLump) {
    // The progress lines compared below appear only at a raised verbosity; at the default, a
    // directory that loads well prints nothing.
    runState().settings.verbosity = 2;
    // {0, 0, 3} places patch 3, the fourth PNAMES entry, at the corner. If the second GRID were
    // not counted, the list would end at number 2 and WALL3 could not be reached.
    DoomResources doom(
        WadBuilder()
            .lump("PNAMES", pnamesBytes({"GRID", "Hole", "GRID", "WALL3"}))
            .lump("TEXTURE1", TextureLumpBuilder().texture("STARTAN3", 4, 4, {{0, 0, 3}}).bytes())
            .lump("TEXTURE2", TextureLumpBuilder().texture("OTHER", 8, 2, {}).bytes()));
    consoleCaptureBegin();
    ASSERT_EQ(doomLoadTexName(doom.set, directory), 0);
    // The search tries TEXTURE1, TEXTURE2 and so on until a lump is missing. TEXTURE3 is therefore
    // announced but has no "Found" line, and its absence is no error once TEXTURE1 was there.
    EXPECT_EQ(output(),
              "\n-- doomLoadTexName --\n"
              "  Found 4 references in PNAMES\n"
              "  Loading TEXTURE1\n"
              "  Found 1 wall textures\n"
              "  Loading TEXTURE2\n"
              "  Found 1 wall textures\n"
              "  Loading TEXTURE3\n");
    EXPECT_EQ(directory.numPatches, 4);
    EXPECT_EQ(directory.numDefinitions, 2);
    const TextureDef* def = findTextureDef(directory, "startan3");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def, findTextureDef(directory, "STARTAN3"));
    EXPECT_EQ(findTextureDef(directory, "nosuch"), nullptr);
    EXPECT_EQ(findTextureDef(directory, "grid"), nullptr) << "a patch name is no texture";
    // Patch numbers count PNAMES entries, the repeated GRID included.
    EXPECT_STREQ(poolGetAt(directory.names, directory.patchNames[def->patchIndex[0]]), "wall3");
    // The repeated name is pooled once, so both entries hold the same index.
    EXPECT_EQ(directory.patchNames[0], directory.patchNames[2]);
}

TEST_F(DoomTexturesTest, DirectoryErrors) {
    std::vector<std::string> names350(350, "P");
    auto texture1 = TextureLumpBuilder().texture("T", 4, 4, {}).bytes();
    struct Case {
        const char* what;
        WadBuilder wad;
        int32_t code;
        const char* message;
    };
    // In the second case PNAMES claims 351 names and carries 350: one entry too few is enough for
    // 306. The third case has a TEXTURE2 and still ends in 307, because the search begins at
    // TEXTURE1 and stops there.
    const Case cases[] = {
        {"count matches",
         WadBuilder().lump("PNAMES", pnamesBytes(names350)).lump("TEXTURE1", texture1), 0, ""},
        {"PNAMES count mismatch",
         WadBuilder().lump("PNAMES", pnamesBytes(names350, 351)).lump("TEXTURE1", texture1), 306,
         "doomLoadTex:: PNAMES corrupted\n"},
        {"no TEXTURE1", WadBuilder().lump("PNAMES", pnamesBytes({"P"})).lump("TEXTURE2", texture1),
         307, "doomLoadTex:: No wall patches found\n"},
        {"no PNAMES", WadBuilder().lump("TEXTURE1", texture1), 103,
         "loadLump:: pnames no found\ndoomLoadTex:: pnames no found\n"},
    };
    for (const auto& c : cases) {
        DoomResources doom(c.wad);
        consoleCaptureBegin();
        EXPECT_EQ(doomLoadTexName(doom.set, directory), c.code) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
        // All cases load into the same directory. A load that fails must also leave it without the
        // definition that the first case put there.
        EXPECT_EQ(directory.numDefinitions, c.code == 0 ? 1 : 0) << c.what;
    }
}

// Counts read from a damaged TEXTURE1 may promise far more than the lump
// holds; only what it holds is read.
TEST_F(DoomTexturesTest, TextureLumpCutShort) {
    auto manyPatches =
        TextureLumpBuilder().texture("BIG", 4, 4, {{0, 0, 0}}).claimedPatchCount(30000).bytes();
    auto manyTextures = TextureLumpBuilder().texture("A", 4, 4, {}).bytes();
    // The texture count is the first number of the lump. The lump is 4 bytes of count, 4 of offset
    // and a 22-byte record, so (30 - 4) / 4 leaves 6 whole offsets to read.
    patchU32(manyTextures, 0, 1000000000);
    struct Case {
        std::vector<uint8_t> texture1;
        const char* firstLine;
        int32_t definitions;
    };
    // The 30-byte lump has room for 6 offsets; those read from the record
    // bytes point at garbage, which is read like any record.
    const Case cases[] = {
        {manyPatches, "doomLoadTexName:: big is cut short, 1 of 30000 patches read\n", 1},
        {manyTextures,
         "doomLoadTexName:: TEXTURE1 is cut short, 6 of 1000000000 wall textures read\n", 6},
    };
    for (const auto& c : cases) {
        DoomResources doom(
            WadBuilder().lump("PNAMES", pnamesBytes({"P"})).lump("TEXTURE1", c.texture1));
        consoleCaptureBegin();
        EXPECT_EQ(doomLoadTexName(doom.set, directory), 0);
        // Only the first line is compared, since the garbage records may print lines of their own.
        // Without any line break, npos + 1 wraps to 0 and the comparison is made with an empty
        // string, which fails.
        EXPECT_EQ(output().substr(0, output().find('\n') + 1), c.firstLine);
        EXPECT_EQ(directory.numDefinitions, c.definitions);
    }
}

TEST_F(DoomTexturesTest, PatchPostsAreClippedToThePatch) {
    auto bytes = PatchBuilder(3, 4)
                     .post(0, 2, {1, 2, 3, 4})  // runs two rows past the bottom
                     .post(1, 0, {5})
                     .post(1, 1, {})  // sets nothing
                     .post(1, 3, {6})
                     .post(2, 200, {7})  // starts below the bottom
                     .bytes();
    ByteReader reader = readerOf(bytes, "PATCH", LUMP_PATCH);
    Canvas canvas;
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 0);
    EXPECT_EQ(output(), "");
    // Column 0 keeps 1 and 2 in rows 2 and 3 and loses 3 and 4, which would fall on rows 4 and 5.
    // Column 2 stays undrawn, as row 200 is far below a height of 4.
    EXPECT_EQ(greyRows(canvas), (Rows{{-1, 5, -1}, {-1, -1, -1}, {1, -1, -1}, {2, 6, -1}}));
}

TEST_F(DoomTexturesTest, DamagedColumnsEndAtTheData) {
    auto bytes = PatchBuilder(3, 2).post(0, 0, {4, 4}).columnOffset(1, 100000).bytes();
    bytes.pop_back();  // column 2, the last, loses its end marker
    ByteReader reader = readerOf(bytes, "PATCH", LUMP_PATCH);
    Canvas canvas;
    // Damage costs only the column it is in: column 1 points past the end of the data and column 2
    // never ends, yet column 0 is complete and the result is still 0.
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 0);
    EXPECT_EQ(greyRows(canvas), (Rows{{4, -1, -1}, {4, -1, -1}}));
}

TEST_F(DoomTexturesTest, Flats) {
    // The pattern repeats after 251 bytes rather than 64, so swapping rows and columns shows: row
    // 3, column 5 is byte 197 and holds 198, while row 5, column 3 is byte 323 and holds 73.
    // Adding 1 keeps index 0 out of the data, which sets the filling of a short flat apart from
    // it.
    auto flat = flatBytes([](size_t i) { return uint8_t(i % 251 + 1); });
    ByteReader reader = readerOf(flat, "f_FLOOR", LUMP_FLAT);
    Canvas canvas;
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 0);
    ASSERT_EQ(canvas.width, 64u);
    ASSERT_EQ(canvas.height, 64u);
    EXPECT_EQ(canvas.pixels[64 * 3 + 5], grey((64 * 3 + 5) % 251 + 1)) << "row 3, column 5";

    // A flat needs 64 x 64 = 4096 bytes. With 4000 the call returns 304, but the bytes present are
    // decoded and the last 96 pixels get index 0.
    flat.resize(4000);
    reader = readerOf(flat, "f_SHORT", LUMP_FLAT);
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 304);
    EXPECT_EQ(output(), "loadDoomArt:: f_SHORT is not a valid flat texture\n");
    ASSERT_EQ(canvas.pixels.size(), 4096u) << "decoded all the same";
    EXPECT_EQ(canvas.pixels[3999], grey(3999 % 251 + 1));
    for (size_t i = 4000; i < 4096; ++i)
        ASSERT_EQ(canvas.pixels[i], grey(0)) << i;
}

TEST_F(DoomTexturesTest, LumpOutsideTheMarkersIsNoTexture) {
    ByteReader reader = readerOf(grid().bytes(), "PLAIN", LUMP_FROM_WAD_PAK);
    Canvas canvas;
    // The canvas gets a size beforehand so that a reset during the refused call would show.
    resetCanvas(canvas, 1, 1);
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 305);
    EXPECT_EQ(output(), "loadDoomArt:: PLAIN is not a supported Doom texture\n");
    EXPECT_EQ(canvas.pixels.size(), 1u) << "the canvas is left as it was";
}

TEST_F(DoomTexturesTest, OversizedPatchIsSkipped) {
    // One side over the limit is enough: the height of 4000 would fit, the width of 5000 does not.
    // Skipping is not an error, so the result is 0.
    ByteReader reader = readerOf(PatchBuilder(5000, 4000).bytes(), "BIG", LUMP_PATCH);
    Canvas canvas;
    EXPECT_EQ(loadDoomArt(reader, canvas, palette), 0);
    EXPECT_EQ(output(), "loadDoomArt:: BIG is 5000x4000, larger than 4096x4096, skipped\n");
    EXPECT_TRUE(canvas.pixels.empty());
}

TEST_F(DoomTexturesTest, PatchesAreDrawnClippedToTheTexture) {
    struct Case {
        const char* name;
        std::vector<PatchPlacement> patches;  // patch 0 GRID, 1 HOLE
        Rows expected;
    };
    // With GRID at (-1, -1), texture pixel (0, 0) shows patch pixel (1, 1), which is 10 + 1 + 1 =
    // 12. At (2, 1) the third patch column falls outside a width of 4. In "overlap" the later HOLE
    // replaces the middle column with 99 and lets GRID show through its undrawn columns.
    const Case cases[] = {
        {"negative",
         {{-1, -1, 0}},
         {{12, 22, -1, -1}, {13, 23, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        {"edges",
         {{2, 1, 0}},
         {{-1, -1, -1, -1}, {-1, -1, 1, 11}, {-1, -1, 2, 12}, {-1, -1, 3, 13}}},
        {"pastedge", {{4, 0, 0}, {0, 4, 0}}, Rows(4, std::vector<int>(4, -1))},
        {"overlap",
         {{0, 0, 0}, {0, 0, 1}},
         {{1, 99, 21, -1}, {2, 99, 22, -1}, {3, 99, 23, -1}, {-1, -1, -1, -1}}},
    };
    TextureLumpBuilder texture1;
    for (const auto& c : cases)
        texture1.texture(c.name, 4, 4, c.patches);
    DoomResources doom(patchWad(pnamesBytes({"GRID", "HOLE"}), texture1.bytes()));
    ASSERT_EQ(doomLoadTexName(doom.set, directory), 0);
    for (const auto& c : cases) {
        Canvas canvas;
        ASSERT_NE(findTextureDef(directory, c.name), nullptr) << c.name;
        EXPECT_TRUE(composeTexture(doom.set, directory, *findTextureDef(directory, c.name), canvas,
                                   palette));
        EXPECT_EQ(greyRows(canvas), c.expected) << c.name;
    }
    EXPECT_EQ(output(), "");
}

TEST_F(DoomTexturesTest, PatchesThatCannotBeDrawn) {
    auto texture1 = TextureLumpBuilder()
                        .texture("lost", 2, 2, {{0, 0, 1}})
                        .texture("badindex", 2, 2, {{0, 0, 7}})
                        .texture("huge", 5000, 5000, {{0, 0, 0}})
                        .bytes();
    DoomResources doom(patchWad(pnamesBytes({"GRID", "GONE"}), texture1));
    ASSERT_EQ(doomLoadTexName(doom.set, directory), 0);
    struct Case {
        const char* name;
        bool made;
        const char* message;
    };
    // A patch that is missing or has a number outside PNAMES costs only that patch: the texture is
    // still made, with the pixels undrawn. A texture over the size limit is not made at all, and
    // its canvas is not looked at below.
    const Case cases[] = {
        {"lost", true,
         "loadLump:: gone no found\nloadDoomArt:: gone is not a supported Doom texture\n"},
        {"badindex", true, "composeTexture:: badindex uses patch 7, PNAMES holds 2\n"},
        {"huge", false, "composeTexture:: huge is 5000x5000, larger than 4096x4096, skipped\n"},
    };
    for (const auto& c : cases) {
        consoleCaptureBegin();
        Canvas canvas;
        ASSERT_NE(findTextureDef(directory, c.name), nullptr) << c.name;
        EXPECT_EQ(composeTexture(doom.set, directory, *findTextureDef(directory, c.name), canvas,
                                 palette),
                  c.made)
            << c.name;
        EXPECT_EQ(output(), c.message) << c.name;
        if (c.made) {
            EXPECT_EQ(greyRows(canvas), Rows(2, std::vector<int>(2, -1))) << c.name;
        }
    }
}

// Textures that share patches, made with the patches kept between them: the
// same pixels as made one by one, and a patch that cannot be loaded is told
// about for every texture that uses it.
TEST_F(DoomTexturesTest, SharedPatchesAreDecodedOnceWithTheSamePixelsAndMessages) {
    auto texture1 = TextureLumpBuilder()
                        .texture("first", 4, 4, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}})
                        .texture("second", 4, 4, {{1, 0, 0}, {0, 1, 2}})
                        .texture("third", 4, 4, {{-1, -1, 0}, {1, 0, 1}})
                        .bytes();
    DoomResources doom(patchWad(pnamesBytes({"GRID", "HOLE", "GONE"}), texture1));
    ASSERT_EQ(doomLoadTexName(doom.set, directory), 0);
    const char* names[] = {"first", "second", "third"};
    // The uses of all textures have to be counted before the first one is composed with the cache,
    // since the counts decide when a decoded patch can go. Here GRID is used three times, HOLE and
    // GONE twice each.
    PatchCache cache;
    for (const char* name : names)
        countPatchUses(*findTextureDef(directory, name), cache);
    for (const char* name : names) {
        const TextureDef& definition = *findTextureDef(directory, name);
        consoleCaptureBegin();
        // The texture is first made without the cache. Its pixels and its messages are what the
        // cached run has to repeat, including the messages about GONE, which has no lump.
        Canvas alone;
        EXPECT_TRUE(composeTexture(doom.set, directory, definition, alone, palette));
        const std::string aloneSays = output();
        consoleCaptureBegin();
        Canvas shared;
        EXPECT_TRUE(composeTexture(doom.set, directory, definition, shared, palette, &cache));
        EXPECT_EQ(greyRows(shared), greyRows(alone)) << name;
        EXPECT_EQ(output(), aloneSays) << name;
    }
    // Each patch went with the last texture that used it.
    EXPECT_TRUE(cache.decoded.empty());
}

}  // namespace
