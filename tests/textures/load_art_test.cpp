/*
 * Runs whole exports through loadArt and checks the files, packages, return codes and console text
 * they leave behind. A test writes a container to the temporary directory, opens it into set, puts
 * a palette and texture names into map and then calls loadArt with the gather function of the
 * game. The Build and Doom fixtures prepare a GRP and a WAD in SetUp, while the Dark Forces tests
 * write their own GOB. set and map live as long as the test, so several exports in one test work
 * on the same names unless the map is released between them.
 */
#include "textures/load_art.h"

#include <algorithm>
#include <filesystem>

#include "base/run_settings.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/container_builders.h"
#include "writer_test.h"

namespace {

class LoadArtTest : public WriterTest {
  protected:
    ResourceSet set;
    MapData map;

    void open(const std::string& container) {
        ASSERT_EQ(appendContainer(set, dir.path(container)), 0);
    }
    // Names are added to those the map already has. To start from an empty list, call releaseMap
    // first.
    void useMap(const std::string& palette, const std::vector<std::string>& names) {
        map.hasPalette = true;
        map.palette = palette;
        for (const auto& name : names)
            poolAdd(map.textureNames, name);
    }
    // Names of the files in a directory of the temporary directory, sorted.
    std::vector<std::string> files(const std::string& directory) const {
        // A directory that does not exist gives an empty list, so a test can expect "no files"
        // whether or not the export created it.
        std::vector<std::string> out;
        if (!std::filesystem::is_directory(dir.path(directory)))
            return out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path(directory))) {
            out.push_back(entry.path().filename().string());
        }
        // The directory is listed in no particular order. Sorting goes by byte value: "300.tga"
        // comes before "5.tga", and upper case before lower case.
        std::sort(out.begin(), out.end());
        return out;
    }
    // An empty text is found in any output, which the table of Build cases makes use of.
    bool printed(const std::string& text) const { return output().find(text) != std::string::npos; }
};

using Names = std::vector<std::string>;

// An 8-bit PCX picture: header, pixel data, then the marker and 768 colours.
std::vector<uint8_t> pcxWithPalette() {
    // Four header bytes are set; the rest of the 128-byte header and 200 bytes of picture data are
    // zero. With the marker, the colours begin at byte 128 + 200 + 1 = 329 and run to the end.
    std::vector<uint8_t> bytes = {0x0A, 5, 1, 8};
    bytes.resize(128 + 200, 0);
    bytes.push_back(0x0C);
    std::vector<uint8_t> palette = PaletteBuilder().greyRamp().bytes();
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    return bytes;
}

// ---------------------------------------------------------------- Build

class BuildArtTest : public LoadArtTest {
  protected:
    void SetUp() override {
        LoadArtTest::SetUp();
        // The first file covers tiles 0 to 255 and the second 256 to 511, though only 0 to 5 and
        // 256 to 300 are filled. Tiles take their numbers in the order they are added: the 2 x 2
        // tile is number 0, and tiles 1 to 5 are single pixels with their own number as colour.
        auto first = ArtBuilder(0).localEnd(255).filledTile(2, 2, 10);
        for (int t = 1; t <= 5; ++t)
            first.filledTile(1, 1, uint8_t(t));
        auto second = ArtBuilder(256).localEnd(511);
        for (int t = 256; t <= 300; ++t)
            second.filledTile(1, 1, 7);
        GrpBuilder()
            .lump("PALETTE.DAT", PaletteBuilder().greyRamp().bytes())
            .lump("TILES000.ART", first.bytes())
            .lump("TILES001.ART", second.bytes())
            .lump("SHORT.PAL", PaletteBuilder().bytes(767))
            .lump("EMPTY.PAL", {})
            .lump("COLORMAP.PCX", pcxWithPalette())
            .write(dir.path("game.grp"));
        open("game.grp");
    }
};

TEST_F(BuildArtTest, TilesComeFromEveryArtFileNeeded) {
    struct Case {
        const char* what;
        Names textures;
        Names files;
        Names artFilesRead;
        const char* notFound;  // the loadLump line that ends the scan, if any
    };
    // Tile 300 lies in the range 256 to 511, so the second file is read too; with 5 and 0 the scan
    // ends after the first. Tile 700 is beyond both, and the scan goes on until tiles002.art is
    // not found. That ends it without an error, and tile 5 is still exported.
    const Case cases[] = {
        {"two art files",
         {"300", "0", "5"},
         {"0.tga", "300.tga", "5.tga"},
         {"tiles000.art", "tiles001.art"},
         ""},
        {"one art file", {"5", "0"}, {"0.tga", "5.tga"}, {"tiles000.art"}, ""},
        {"a tile beyond the last file",
         {"5", "700"},
         {"5.tga"},
         {"tiles000.art", "tiles001.art"},
         "loadLump:: tiles002.art no found\n"},
    };
    // Each art file read shows its "source:" line, with its name as the GRP stores it.
    runState().settings.verbosity = 4;
    for (const auto& c : cases) {
        // The cases share the map and the output directory. Both are cleared so that names and
        // files of the case before do not count for this one.
        releaseMap(map);
        useMap("palette.dat", c.textures);
        std::filesystem::remove_all(dir.path("out"));
        consoleCaptureBegin();
        EXPECT_EQ(loadArt(set, "out", "", gatherBuildTiles, map, TEXTURE_TGA), 0) << c.what;
        EXPECT_EQ(files("out"), c.files) << c.what;
        Names read;
        for (const char* art : {"tiles000.art", "tiles001.art", "tiles002.art"}) {
            if (printed(std::string("source: ") + art))
                read.push_back(art);
        }
        EXPECT_EQ(read, c.artFilesRead) << c.what;
        // For the cases with an empty notFound, this line does the checking: no missing lump may
        // be reported at all. The next check then holds for any output.
        EXPECT_EQ(printed("no found"), *c.notFound != 0) << c.what;
        EXPECT_TRUE(printed(c.notFound)) << c.what;
        // Tile 5 is in every case and is a single pixel: an 18-byte header and 4 bytes of colour.
        EXPECT_EQ(dir.readBytes("out/5.tga").size(), 18u + 4u) << c.what;
    }
}

TEST_F(BuildArtTest, PalettesThatFailEndTheExport) {
    struct Case {
        const char* what;
        const char* source;
        const char* destination;
        const char* line;
    };
    // A palette needs 256 * 3 = 768 bytes, and SHORT.PAL has one fewer. EMPTY.PAL exists, so it is
    // reported as no palette rather than as not found.
    const Case cases[] = {
        {"no source palette", "blood.pal", "", "loadLump:: blood.pal no found\n"},
        {"no destination palette", "palette.dat", "quake.lmp", "loadLump:: quake.lmp no found\n"},
        {"destination too short", "palette.dat", "short.pal", "short.pal isn't a palette\n"},
        {"empty destination", "palette.dat", "empty.pal", "empty.pal isn't a palette\n"},
    };
    for (const auto& c : cases) {
        releaseMap(map);
        useMap(c.source, {"0"});
        consoleCaptureBegin();
        EXPECT_EQ(loadArt(set, "out", c.destination, gatherBuildTiles, map, TEXTURE_MIP), -1)
            << c.what;
        EXPECT_TRUE(printed(c.line)) << c.what << "\n" << output();
        EXPECT_TRUE(printed("loadArt:: textures not written\n")) << c.what;
        // Both palettes are settled before any tile file is opened, so a failure leaves no output
        // directory either.
        EXPECT_FALSE(printed("tiles000")) << c.what << ": nothing is read";
    }
    EXPECT_FALSE(dir.exists("out"));
}

// A picture's colours sit at its end, where a palette is not read from.
TEST_F(BuildArtTest, PcxPictureAsPaletteSaysWhereItsColoursAre) {
    useMap("palette.dat", {"0"});
    consoleCaptureBegin();
    loadArt(set, "out", "colormap.pcx", gatherBuildTiles, map, TEXTURE_MIP);
    EXPECT_TRUE(
        printed("loadArt:: colormap.pcx is a PCX picture: its palette is its last 768 "
                "bytes (tail -c 768 colormap.pcx > palette.lmp)\n"))
        << output();
    consoleCaptureBegin();
    // The counterpart: a real palette as destination must not bring up the advice about pictures.
    loadArt(set, "out", "palette.dat", gatherBuildTiles, map, TEXTURE_MIP);
    EXPECT_FALSE(printed("PCX")) << output();
}

TEST_F(BuildArtTest, KindsNeedingADestinationPaletteWriteNothingWithoutOne) {
    useMap("palette.dat", {"0", "5"});
    // Giving no destination palette is not an error, unlike naming one that cannot be loaded: the
    // result is 0 and the textures are left out. A package is still created, with its header and
    // no entries.
    EXPECT_EQ(loadArt(set, "out", "", gatherBuildTiles, map, TEXTURE_MIP), 0);
    EXPECT_EQ(files("out"), Names{});
    EXPECT_EQ(loadArt(set, "pack", "", gatherBuildTiles, map, TEXTURE_WAD2), 0);
    EXPECT_EQ(dir.readBytes("pack.wad").size(), 12u) << "header only";
}

// Every file is tried; the export then fails with one line that counts them.
TEST_F(BuildArtTest, UnwritableFilesAreReportedAndFailTheExport) {
    useMap("palette.dat", {"0", "5"});
    // A plain file named "out" keeps a directory of that name from being made, so opening any file
    // under it fails.
    dir.write("out", std::string("a file where the directory should be"));
    EXPECT_EQ(loadArt(set, "out", "", gatherBuildTiles, map, TEXTURE_TGA), -1);
    EXPECT_TRUE(printed("writeTga:: cannot write out/0.tga (Not a directory)\n")) << output();
    EXPECT_TRUE(printed("writeTga:: cannot write out/5.tga (Not a directory)\n")) << output();
    EXPECT_TRUE(printed("loadArt:: 2 of 2 textures not written\n")) << output();
    // There is no directory "missing", so the package cannot be created, and all of its textures
    // count as not written.
    EXPECT_EQ(loadArt(set, "missing/pack", "", gatherBuildTiles, map, TEXTURE_WAD3), -1);
    EXPECT_TRUE(printed("loadArt:: 2 of 2 textures not written\n")) << output();
}

// ---------------------------------------------------------------- Doom

class DoomArtTest : public LoadArtTest {
  protected:
    void SetUp() override {
        LoadArtTest::SetUp();
        // WALL is 8 x 8. In SW1/X it is placed at (4, 4), which leaves a border of 4 undrawn
        // pixels on each side of the 16 x 16 texture. The slash in the name cannot stand in a file
        // name. Each row of the flat is filled with its own row number, so a misplaced row shows.
        auto texture1 = TextureLumpBuilder()
                            .texture("STARTAN3", 16, 16, {{0, 0, 0}})
                            .texture("SW1/X", 16, 16, {{4, 4, 0}})
                            .bytes();
        WadBuilder()
            .lump("PLAYPAL", PaletteBuilder().greyRamp().bytes(768 * 14))
            .lump("PNAMES", pnamesBytes({"WALL"}))
            .lump("TEXTURE1", texture1)
            .marker("P_START")
            .lump("WALL", PatchBuilder(8, 8).solid(40).bytes())
            .marker("P_END")
            .marker("F_START")
            .lump("FLOOR4_8", flatBytes([](size_t i) { return uint8_t(i / 64); }))
            .marker("F_END")
            .write(dir.path("doom.wad"));
        open("doom.wad");
        // The list mixes both cases and a name the WAD does not define. Files take the map's
        // spelling: "sw1/x" finds SW1/X, but its file is sw1_x.
        useMap("playpal", {"STARTAN3", "f_FLOOR4_8", "nosuch", "sw1/x"});
    }
};

// The export holds at most 256 MiB of pixels, whichever reader makes them:
// four 4096 x 4096 textures fill it, and what comes after is skipped.
TEST_F(LoadArtTest, TheExportKeepsWithinItsBudget) {
    TextureLumpBuilder texture1;
    std::vector<std::string> names;
    // At 4 bytes a pixel, one of these textures takes 4096 * 4096 * 4 bytes = 64 MiB, so four come
    // to exactly 256. The 8 x 8 patch keeps the WAD itself small.
    for (int n = 1; n <= 5; ++n) {
        names.push_back("BIG" + std::to_string(n));
        texture1.texture(names.back(), 4096, 4096, {{0, 0, 0}});
    }
    names.push_back("f_FLOOR4_8");
    WadBuilder()
        .lump("PLAYPAL", PaletteBuilder().greyRamp().bytes())
        .lump("PNAMES", pnamesBytes({"WALL"}))
        .lump("TEXTURE1", texture1.bytes())
        .marker("P_START")
        .lump("WALL", PatchBuilder(8, 8).solid(40).bytes())
        .marker("P_END")
        .marker("F_START")
        .lump("FLOOR4_8", flatBytes([](size_t) { return uint8_t(1); }))
        .marker("F_END")
        .write(dir.path("big.wad"));
    open("big.wad");
    useMap("playpal", names);
    // MIP files without a destination palette: everything is made, nothing written.
    EXPECT_EQ(loadArt(set, "out", "", gatherDoomTextures, map, TEXTURE_MIP), 0);
    // The fourth texture fills the budget to the last byte and is still accepted. After that
    // nothing is left, not even for a 64 x 64 flat.
    EXPECT_FALSE(printed("big4"));
    EXPECT_TRUE(
        printed("composeTexture:: big5 is 4096x4096, beyond the texture budget of 256 MiB, "
                "skipped\n"))
        << output();
    EXPECT_TRUE(
        printed("loadDoomArt:: f_FLOOR4_8 is 64x64, beyond the texture budget of 256 MiB, "
                "skipped\n"))
        << output();
}

TEST_F(DoomArtTest, WallTexturesAndFlatsInEveryKind) {
    struct Case {
        TextureKind kind;
        const char* palette;
        Names files;
    };
    const Case cases[] = {
        {TEXTURE_TGA, "", {"STARTAN3.tga", "f_FLOOR4_8.tga", "sw1_x.tga"}},
        {TEXTURE_MIP, "playpal", {"STARTAN3.mip", "f_FLOOR4_8.mip", "sw1_x.mip"}},
        {TEXTURE_WAL, "playpal", {"STARTAN3.wal", "f_FLOOR4_8.wal", "sw1_x.wal"}},
        {static_cast<TextureKind>(7),
         "",
         {"STARTAN3.tga", "f_FLOOR4_8.tga", "sw1_x.tga"}},  // unknown kinds write TGA
    };
    for (const auto& c : cases) {
        // Without this, the files of the previous kind would be listed along with the new ones.
        std::filesystem::remove_all(dir.path("out"));
        consoleCaptureBegin();
        EXPECT_EQ(loadArt(set, "out", c.palette, gatherDoomTextures, map, c.kind), 0) << c.kind;
        EXPECT_EQ(files("out"), c.files) << c.kind;
        EXPECT_FALSE(printed("nosuch")) << "an undefined wall texture is skipped silently";
    }
    // The name field holds the file's own name: the "/" became "_" in both.
    EXPECT_EQ(readFieldAt(dir.readBytes("out/sw1_x.tga"), 0, 1), "");
    std::filesystem::remove_all(dir.path("out"));
    loadArt(set, "out", "playpal", gatherDoomTextures, map, TEXTURE_WAL);
    // A WAL starts with a 32-byte name field, which holds the output path along with the file
    // name.
    EXPECT_EQ(readFieldAt(dir.readBytes("out/sw1_x.wal"), 0, 32), "out/sw1_x.wal");
}

TEST_F(DoomArtTest, ComposedPixelsReachTheFile) {
    loadArt(set, "out", "", gatherDoomTextures, map, TEXTURE_TGA);
    auto tga = dir.readBytes("out/sw1_x.tga");
    ASSERT_EQ(tga.size(), 18u + 16 * 16 * 4);
    // The 8 x 8 patch at (4, 4): rows 4 to 11 (TGA rows 11 to 4 from the bottom).
    auto pixel = [&](int x, int y) { return readU32At(tga, 18 + 4 * ((15 - y) * 16 + x)); };
    // The first and last drawn pixels and their neighbours just outside fix the patch's place
    // exactly. An undrawn pixel is 0 in all four bytes, alpha included.
    EXPECT_EQ(pixel(4, 4), grey(40));
    EXPECT_EQ(pixel(11, 11), grey(40));
    EXPECT_EQ(pixel(3, 4), 0u) << "undrawn";
    EXPECT_EQ(pixel(12, 11), 0u) << "undrawn";
    auto flat = dir.readBytes("out/f_FLOOR4_8.tga");
    // Row 9 from the top is stored row 54, so the pixel is number 54 * 64 + 5 = 3461 and starts at
    // byte 18 + 4 * 3461 = 13862.
    EXPECT_EQ(readU32At(flat, 18 + 4 * ((63 - 9) * 64 + 5)), grey(9)) << "row 9 of the flat";
}

TEST_F(DoomArtTest, PackagesHoldEveryTexture) {
    struct Case {
        TextureKind kind;
        const char* palette;
        size_t size;
    };
    // Three 16 x 16 or larger textures: 340, 340 and the 64 x 64 flat's 5,440 bytes of levels.
    const Case cases[] = {
        {TEXTURE_WAD2, "playpal", 12 + 3 * 40 + 340 + 340 + 5440 + 3 * 32},
        {TEXTURE_WAD3, "", 12 + 3 * 812 + 340 + 340 + 5440 + 3 * 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadArt(set, "textures", c.palette, gatherDoomTextures, map, c.kind), 0);
        auto bytes = dir.readBytes("textures.wad");
        // The WAD2 comes to 12 + 120 + 6120 + 96 = 6348 bytes: header, three texture headers,
        // levels and directory. A 16 x 16 texture has 256 + 64 + 16 + 4 = 340 bytes of levels. The
        // 812 of WAD3 are the same 40 bytes and 772 more for the palette each texture carries.
        EXPECT_EQ(bytes.size(), c.size) << c.kind;
        EXPECT_EQ(readU32At(bytes, 4), 3u) << c.kind;
        // The third 32-byte entry ends 96 bytes into the directory, and its name fills the last 16
        // of them.
        EXPECT_EQ(readFieldAt(bytes, readU32At(bytes, 8) + 3 * 32 - 16, 16), "sw1_x")
            << "the entry has the name the faces use";
        // Both kinds go to textures.wad, so the second round has to replace the package of the
        // first.
        runState().settings.runFlags |= FLAG_REPLACE;
    }
}

TEST_F(DoomArtTest, DirectoryErrorEndsTheExport) {
    // A set of its own, because the fixture's set already holds a WAD with a TEXTURE1 and the
    // error would not occur.
    ResourceSet bare;
    WadBuilder()
        .lump("PLAYPAL", PaletteBuilder().greyRamp().bytes())
        .lump("PNAMES", pnamesBytes({"WALL"}))
        .write(dir.path("bare.wad"));
    appendContainer(bare, dir.path("bare.wad"));
    // The directory's own code comes back through loadArt unchanged, whereas a palette that fails
    // gives -1.
    EXPECT_EQ(loadArt(bare, "out", "", gatherDoomTextures, map, TEXTURE_TGA), 307);
    EXPECT_TRUE(printed("doomLoadTex:: No wall patches found\n"));
    EXPECT_TRUE(printed("loadArt:: textures not written\n"));
    EXPECT_FALSE(dir.exists("out"));
}

// ---------------------------------------------------------------- Dark Forces

TEST_F(LoadArtTest, DarkForcesImagesByName) {
    // Components in this palette run from 0 to 63. The conversion multiplies them by 4, so a red
    // of 63 becomes 252, or 0xFC in the pixel checked below.
    std::vector<uint8_t> sixBit = PaletteBuilder().color(1, 63, 0, 0).color(2, 0, 63, 0).bytes();
    GobBuilder()
        .lump("SECBASE.PAL", sixBit)
        .lump("ZASWALL1.BM", BmBuilder(16, 16).pixels(std::vector<uint8_t>(256, 1)).bytes())
        .lump("EMPTY.BM", {})
        .write(dir.path("dark.gob"));
    open("dark.gob");
    useMap("secbase.pal", {"zaswall1", "missing", "empty"});
    // An image that is missing or cannot be read is told about and left out; the export still
    // succeeds with the one that remains.
    EXPECT_EQ(loadArt(set, "out", "", gatherJediImages, map, TEXTURE_TGA), 0);
    EXPECT_TRUE(printed("converting secbase.pal to ACT\n"));
    EXPECT_TRUE(printed("loadLump:: missing.bm no found\n"));
    EXPECT_TRUE(printed("empty.bm is not a BM file\n")) << "a lump that is found is read";
    // Named as the faces name the texture.
    EXPECT_EQ(files("out"), Names{"zaswall1.tga"});
    EXPECT_EQ(readU32At(dir.readBytes("out/zaswall1.tga"), 18), 0xFFFC0000u) << "(252, 0, 0)";

    loadArt(set, "dark", "", gatherJediImages, map, TEXTURE_WAD3);
    auto wad = dir.readBytes("dark.wad");
    EXPECT_EQ(readFieldAt(wad, 12, 16), "zaswall1");
    // The first texture starts after the 12-byte header. Its 40-byte header and 256 + 64 + 16 + 4
    // bytes of levels make 380, then come 2 bytes of colour count, and colour 1 lies 3 bytes into
    // the palette.
    EXPECT_EQ(wad[12 + 380 + 2 + 3], 252) << "colour 1 of the source palette, red";
}

// An image of no size is no texture: with nothing else to export, the package
// of an earlier run stays as it was.
TEST_F(LoadArtTest, ImagesOfNoSizeWriteNoPackage) {
    GobBuilder()
        .lump("SECBASE.PAL", PaletteBuilder().greyRamp().bytes())
        .lump("ZASWALL1.BM", BmBuilder(0, 0).bytes())
        .write(dir.path("dark.gob"));
    open("dark.gob");
    useMap("secbase.pal", {"zaswall1"});
    dir.write("dark.wad", std::string("earlier"));
    // With replacing allowed, the existing file is no obstacle. If its text is still there
    // afterwards, that is because no package was written.
    runState().settings.runFlags |= FLAG_REPLACE;
    EXPECT_EQ(loadArt(set, "dark", "", gatherJediImages, map, TEXTURE_WAD3), 0);
    EXPECT_EQ(dir.readText("dark.wad"), "earlier");
}

}  // namespace
