// Damaged textures, one row per kind of damage: palettes, art, Doom texture
// lumps and BM files that are missing, cut or of no size.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"

namespace {

using namespace badInput;

// Builds the rows from good game files in which one thing is damaged, so that the messages and the
// status expected can be put down to that damage. A row gives its title, the set-up of its
// directory, the arguments, the messages and the exit status, and where needed file names and a
// flag. Unusable palettes and name lists are expected to end with 255, while a bad single image
// leaves the status at 0.
std::vector<Row> textureRows() {
    // The palette rows export to a WAD package, the image rows to TGA, where a texture is a file
    // of its own that a row can name.
    const auto wad3Build = withTextures("-textureWAD3", kBuildArgs);
    const auto tgaBuild = withTextures("-textureTGA", kBuildArgs);
    const auto wad3Doom = withTextures("-textureWAD3", kDoomArgs);
    const auto tgaDoom = withTextures("-textureTGA", kDoomArgs);
    const auto wad3Jedi = withTextures("-textureWAD3", kJediArgs);
    const auto tgaJedi = withTextures("-textureTGA", kJediArgs);
    // Files are named after the tile number or the lower-case texture name; the flat FLOOR4_8
    // carries the prefix f_, which keeps it apart from a wall of the same name.
    const std::vector<std::string> tile = {"tex/0.tga"};
    const std::vector<std::string> wall = {"tex/startan3.tga"};
    const std::vector<std::string> doomAll = {"tex/startan3.tga", "tex/f_floor4_8.tga"};
    const std::vector<std::string> bm = {"tex/wall.tga"};
    const std::string notValidArt = "TILES000.ART is not a valid ART file";
    const std::string kNoTextures = "loadArt:: textures not written";
    // The four header fields of an art file in order: version 1, count 0, first tile -2147483648,
    // last tile 2147483647. The range holds 2^32 tiles, a number that wraps to 0 in 32 bits. It is
    // written by hand because ArtBuilder would add size tables for the whole range.
    Bytes hugeRange;
    for (uint32_t value : {1u, 0u, 0x80000000u, 0x7FFFFFFFu})
        appendU32(hugeRange, value);
    // A good lump of 40 bytes: count 4, offset 4, record 22 and one patch reference of 10. Rows
    // below overwrite its count at byte 0 or its only offset at byte 4. With the count at
    // 2147483647, the 36 bytes after it hold 36 / 4 = 9 offsets, hence the 9 textures in the
    // expected message.
    Bytes texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 0}}).bytes();

    // The cuts are chosen by the layout of each format. An art header takes 16 bytes, so a cut at
    // 16 leaves no size tables and one at 18 leaves 2 bytes of them. A patch cut at 20 keeps its
    // 8-byte header and 3 of 64 column offsets. A BM header takes 32 bytes, so a cut at 8 falls
    // inside it and one at 40 leaves 8 pixel bytes. A palette of 767 bytes is one short, and a
    // PNAMES count of 5 claims 40 bytes of names where 8 are present.
    return {
        // Palettes.
        {"empty palette",
         buildArt(Bytes{}, goodArt()),
         wad3Build,
         {"palette.dat isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"palette of 767 bytes",
         buildArt(greyPalette(767), goodArt()),
         wad3Build,
         {"palette.dat isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"no palette",
         buildArt(std::nullopt, goodArt()),
         wad3Build,
         {"loadLump:: palette.dat no found", kNoTextures},
         255,
         {},
         true},
        {"empty destination palette",
         [=](const TempDir& d) {
             // buildArt gives a function that fills a directory; it is called here at once, so
             // that the source palette and the art are good and only the destination palette is at
             // fault.
             buildArt(greyPalette(), goodArt())(d);
             // The file exists but is empty, so the message expected is that it isn't a palette,
             // not that it was not found.
             d.write("dst.pal", Bytes{});
         },
         {"-textureWAD2", "tex", "dst.pal", "-Level", "room.map"},
         {"dst.pal isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"empty PLAYPAL",
         doomArt([](DoomArt& a) { a.playpal = Bytes{}; }),
         wad3Doom,
         {"PLAYPAL isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"empty Dark Forces palette",
         jediArt(Bytes{}, goodBm()),
         wad3Jedi,
         {"secbase.pal isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"no Dark Forces palette",
         jediArt(std::nullopt, goodBm()),
         wad3Jedi,
         {"loadLump:: secbase.pal no found", kNoTextures},
         255,
         {},
         true},

        // Build art.
        {"empty ART file",
         buildArt(greyPalette(), Bytes{}),
         tgaBuild,
         {"TILES000.ART is not version 1"},
         0,
         tile},
        {"ART file of version 2",
         buildArt(greyPalette(), ArtBuilder(0).version(2).emptyTile().bytes()),
         tgaBuild,
         {"TILES000.ART is not version 1"},
         0,
         tile},
        {"ART file cut after its header",
         buildArt(greyPalette(), cut(goodArt(), 16)),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART file cut inside its size tables",
         buildArt(greyPalette(), cut(goodArt(), 18)),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile range ending before it starts",
         buildArt(greyPalette(), ArtBuilder(0).localEnd(-5).bytes()),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile range of 2^32 tiles",
         buildArt(greyPalette(), hugeRange),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile of 0 x 0",
         buildArt(greyPalette(), ArtBuilder(0).emptyTile().bytes()),
         tgaBuild,
         {},
         0,
         tile},
        {"ART tile of 0 x 16",
         buildArt(greyPalette(), ArtBuilder(0).tile(0, 16, {}).bytes()),
         tgaBuild,
         {},
         0,
         tile},
        {"ART tile of 65535 x 65535 without its pixels",
         buildArt(greyPalette(), ArtBuilder(0).tile(65535, 65535, {}).bytes()),
         tgaBuild,
         {"loadBuildArt:: 0 is 65535x65535, larger than 4096x4096, skipped"},
         0,
         tile},

        // Doom textures.
        {"no PNAMES",
         doomArt([](DoomArt& a) { a.pnames.reset(); }),
         tgaDoom,
         {"loadLump:: pnames no found", kNoTextures},
         255,
         doomAll,
         true},
        {"PNAMES counting 5 of 1 names",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL00"}, 5); }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"PNAMES counting -1 names",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL00"}, -1); }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"empty PNAMES",
         doomArt([](DoomArt& a) { a.pnames = Bytes{}; }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"no TEXTURE1",
         doomArt([](DoomArt& a) { a.texture1.reset(); }),
         tgaDoom,
         {"doomLoadTex:: No wall patches found", kNoTextures},
         255,
         doomAll,
         true},
        {"empty TEXTURE1",
         doomArt([](DoomArt& a) { a.texture1 = Bytes{}; }),
         tgaDoom,
         {"doomLoadTex:: No wall patches found", kNoTextures},
         255,
         doomAll,
         true},
        {"TEXTURE1 counting 2147483647 textures",
         doomArt([=](DoomArt& a) { a.texture1 = withU32(texture1, 0, 0x7FFFFFFF); }),
         tgaDoom,
         {"doomLoadTexName:: TEXTURE1 is cut short, 9 of 2147483647 wall textures read"},
         0},
        {"TEXTURE1 record past the end",
         doomArt([=](DoomArt& a) { a.texture1 = withU32(texture1, 4, 100000); }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of 0 x 0",
         doomArt([](DoomArt& a) {
             // The patch reference is kept, so the size is the only thing wrong. No message is
             // expected: a texture of no size is passed over silently.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 0, 0, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of -64 x 64",
         doomArt([](DoomArt& a) {
             // The field is a signed 16-bit number; read as unsigned, -64 would be a width of
             // 65472. It is expected to be treated like a size of 0, without a message.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", -64, 64, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of 32767 x 32767",
         doomArt([](DoomArt& a) {
             // The largest size the signed 16-bit fields can hold. Unlike a size of 0 or less, one
             // over the limit is reported, with the texture's name in lower case.
             a.texture1 =
                 TextureLumpBuilder().texture("STARTAN3", 32767, 32767, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 is 32767x32767, larger than 4096x4096, skipped"},
         0,
         wall},
        {"texture claiming 30000 patches",
         doomArt([](DoomArt& a) {
             // The one reference held ends at byte 40, which is also the end of the lump, so the
             // second of the 30000 claimed would start past it. The message tells how many were
             // read.
             a.texture1 = TextureLumpBuilder()
                              .texture("STARTAN3", 64, 64, {{0, 0, 0}})
                              .claimedPatchCount(30000)
                              .bytes();
         }),
         tgaDoom,
         {"doomLoadTexName:: startan3 is cut short, 1 of 30000 patches read"},
         0},
        {"texture naming patch 999",
         doomArt([](DoomArt& a) {
             // PNAMES holds one name here, so 0 is the only valid patch number. This row tests the
             // upper bound.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 999}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 uses patch 999, PNAMES holds 1"},
         0},
        {"texture naming patch -1",
         doomArt([](DoomArt& a) {
             // The lower bound: a check for numbers that are too large would let -1 through if it
             // were compared as signed.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, -1}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 uses patch -1, PNAMES holds 1"},
         0},
        {"patch of 0 x 0",
         doomArt([](DoomArt& a) { a.patch = PatchBuilder(0, 0).bytes(); }),
         tgaDoom,
         {},
         0},
        {"patch of -1 x 64",
         doomArt([](DoomArt& a) { a.patch = PatchBuilder(-1, 64).bytes(); }),
         tgaDoom,
         {},
         0},
        {"patch column past the end",
         doomArt([](DoomArt& a) {
             // Changes the table entry of column 3, at byte 8 + 4 x 3 = 20. The whole patch has 8
             // + 256 + 64 x 69 = 4680 bytes, so 100000 lies far behind its end, while the other 63
             // columns stay readable.
             a.patch = PatchBuilder(64, 64).solid(5).columnOffset(3, 100000).bytes();
         }),
         tgaDoom,
         {},
         0},
        {"patch cut inside its column offsets",
         doomArt([](DoomArt& a) { a.patch = cut(PatchBuilder(64, 64).solid(5).bytes(), 20); }),
         tgaDoom,
         {},
         0},
        {"patch missing",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL99"}); }),
         tgaDoom,
         {"loadLump:: wall99 no found", "loadDoomArt:: wall99 is not a supported Doom texture"},
         0},
        {"flat of 0 bytes",
         doomArt([](DoomArt& a) { a.flat = Bytes{}; }),
         tgaDoom,
         {"loadDoomArt:: f_CEIL3_5 is not a supported Doom texture",
          "loadDoomArt:: f_FLOOR4_8 is not a supported Doom texture"},
         0,
         {"tex/f_ceil3_5.tga", "tex/f_floor4_8.tga"}},
        {"flat of 4000 bytes",
         doomArt([](DoomArt& a) { a.flat = cut(a.flat, 4000); }),
         tgaDoom,
         {"loadDoomArt:: f_CEIL3_5 is not a valid flat texture",
          "loadDoomArt:: f_FLOOR4_8 is not a valid flat texture"},
         0},

        // Dark Forces images.
        {"BM of 0 bytes", jediArt(greyPalette(), Bytes{}), tgaJedi, {}, 0, bm},
        {"BM of 0 x 0", jediArt(greyPalette(), BmBuilder(0, 0).bytes()), tgaJedi, {}, 0, bm},
        {"BM of -8 x 8", jediArt(greyPalette(), BmBuilder(-8, 8).bytes()), tgaJedi, {}, 0, bm},
        {"BM of 32767 x 32767 without its pixels",
         jediArt(greyPalette(), BmBuilder(32767, 32767).bytes()),
         tgaJedi,
         {"loadJediArt:: wall.bm is 32767x32767, larger than 4096x4096, skipped"},
         0,
         bm},
        {"compressed BM",
         jediArt(greyPalette(), BmBuilder(8, 8).compression(2).bytes()),
         tgaJedi,
         {"wall.bm compression flag is 2 (unsupported yet)"},
         0,
         bm},
        {"BM with a wrong signature",
         jediArt(greyPalette(), BmBuilder(8, 8).signature(0x12345678).bytes()),
         tgaJedi,
         {"wall.bm is not a BM file"},
         0,
         bm},
        {"BM cut inside its header", jediArt(greyPalette(), cut(goodBm(), 8)), tgaJedi, {}, 0},
        {"BM cut inside its pixels", jediArt(greyPalette(), cut(goodBm(), 40)), tgaJedi, {}, 0},
    };
}

TEST(BadInput, DamagedTexturesLeaveTheMapAndEarlierFiles) {
    checkRows(textureRows());
}

// Images of no size give no texture: when a level has no other, the export
// stores nothing, and the package of an earlier run is not replaced by an
// empty one.
std::vector<Row> emptyImageRows() {
    // A WAD export gathers the textures in one package, so here the question is whether the
    // package is written at all, not which image files are.
    const auto wad3 = [](const std::vector<std::string>& args) {
        return withTextures("-textureWAD3", args);
    };
    // The rows leave out the last two fields and expect no message and status 0: a level without
    // usable images is not a failure.
    return {
        {"ART tile of 0 x 0",
         buildArt(greyPalette(), ArtBuilder(0).emptyTile().bytes()),
         wad3(kBuildArgs),
         {},
         0},
        {"BM of 0 x 0", jediArt(greyPalette(), BmBuilder(0, 0).bytes()), wad3(kJediArgs), {}, 0},
        {"Doom texture of 0 x 0 and flats of 0 bytes",
         doomArt([](DoomArt& a) {
             // Walls and flats both have to be empty, as a single usable one would give the
             // package something to hold.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 0, 0, {{0, 0, 0}}).bytes();
             a.flat = Bytes{};
         }),
         wad3(kDoomArgs),
         {},
         0},
    };
}

TEST(BadInput, EmptyImagesLeaveAnEarlierPackage) {
    checkRows(emptyImageRows());
}

// ---------------------------------------------------------------- textures not written

// A texture export that cannot write its files fails the run (255) with one
// line that counts them; the map is written all the same.
std::vector<Row> unwrittenTextureRows() {
    // Both rows use the same undamaged game, so only the place of the output can make them fail.
    const Fixture game = buildArt(greyPalette(), goodArt());
    // The first row puts a plain file where the folder tex is needed, the second names a folder
    // that does not exist. The words in brackets are the system's own for these two errors. The
    // game gives one texture, hence 1 of 1 in the line that counts them.
    return {
        {"texture folder that is a file",
         both(game, file("tex", std::string("a file"))),
         withTextures("-textureTGA", kBuildArgs),
         {"writeTga:: cannot write tex/0.tga (Not a directory)",
          "loadArt:: 1 of 1 textures not written"},
         255,
         {},
         true},
        {"texture package in a missing folder",
         game,
         {"-textureWAD3", "none/tex", "-Level", "room.map"},
         {"writeWad:: cannot write none/tex.wad (No such file or directory)",
          "loadArt:: 1 of 1 textures not written"},
         255,
         {},
         true},
    };
}

TEST(BadInput, TexturesNotWrittenFailTheRun) {
    checkRows(unwrittenTextureRows());
}

// ---------------------------------------------------------------- inputs that cost gigabytes

// Files of a few hundred bytes that declare gigabytes of pixels: a size is
// trusted only as far as the data behind it goes, and each patch is decoded
// once.
std::vector<Row> costlyInputRows() {
    const auto wad3 = [](const std::vector<std::string>& args) {
        return withTextures("-textureWAD3", args);
    };
    // 16 tiles of 4096 x 4096 declare 16 x 16,777,216 bytes, 256 MiB, in a file of 16 + 16 x 8 =
    // 144 bytes. 4096 is the largest side allowed, so the size limit does not catch them and the
    // check against the bytes present has to.
    ArtBuilder bomb(0);
    for (int t = 0; t < 16; ++t)
        bomb.tile(4096, 4096, {});
    TextureLumpBuilder patchBomb;
    // The same patch at the same place 6000 times. Decoding it anew for each reference would mean
    // 6000 x 16,777,216 pixels, about 100 billion.
    patchBomb.texture("STARTAN3", 4096, 64, std::vector<PatchPlacement>(6000, {0, 0, 0}));
    // Every reference at its own place, so that none repeats another.
    std::vector<PatchPlacement> spread;
    // x runs from 0 to 4095 and then starts again one row lower: reference 4095 is at (4095, 0),
    // 4096 at (0, 1) and the last, 5999, at (1903, 1). They all lie inside the 4096 x 64 texture,
    // so none can be passed over as being outside it.
    for (int16_t i = 0; i < 6000; ++i)
        spread.push_back({int16_t(i % 4096), int16_t(i / 4096), 0});
    // The art and BM rows expect a message that gives the bytes present against the bytes needed;
    // the two Doom rows expect none, since an empty patch is valid. All four expect status 0.
    return {
        {"ART tiles of 4096 x 4096 without their pixels",
         buildArt(greyPalette(), bomb.bytes()),
         wad3(kBuildArgs),
         {"loadBuildArt:: 0 is 4096x4096, 0 of 16777216 pixel bytes present, skipped"},
         0},
        {"BM of 4096 x 4096 without its pixels",
         jediArt(greyPalette(), BmBuilder(4096, 4096).bytes()),
         wad3(kJediArgs),
         {"loadJediArt:: wall.bm is 4096x4096, 0 of 16777216 pixel bytes present, skipped"},
         0},
        {"texture naming an empty 4096 x 4096 patch 6000 times",
         doomArt([=](DoomArt& a) {
             a.texture1 = patchBomb.bytes();
             // Without posts a column is the single byte 255, so the patch has its full declared
             // size but only 8 + 4096 x 4 + 4096 = 20488 bytes and no pixel to draw.
             a.patch = PatchBuilder(4096, 4096).bytes();
         }),
         withTextures("-textureTGA", kDoomArgs),
         {},
         0},
        {"texture naming an empty 4096 x 4096 patch at 6000 places",
         doomArt([=](DoomArt& a) {
             // Replaces the repeated references by the spread ones and keeps the patch the same,
             // so that recognising equal references is not enough to pass this row.
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 4096, 64, spread).bytes();
             a.patch = PatchBuilder(4096, 4096).bytes();
         }),
         withTextures("-textureTGA", kDoomArgs),
         {},
         0},
    };
}

TEST(BadInput, PicturesThatWouldCostGigabytes) {
    checkRows(costlyInputRows());
}

}  // namespace
