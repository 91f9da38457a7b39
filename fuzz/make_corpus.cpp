// Writes the seed corpora of the fuzz targets: a few small valid inputs per
// target, made by the same builders as the test fixtures, into
// DIRECTORY/<target>/. Inputs of the targets that take several parts are laid
// out the way splitInput reads them.
//   make_corpus DIRECTORY
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "support/build_map_builder.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/lev_text.h"
#include "support/sample_levels.h"
#include "support/samples_lines.h"
#include "support/texture_builders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One corpus file: target names the subdirectory, name the file inside it, and bytes is the whole
// content. main builds the path from the first two, so a target and name pair must not be used
// twice.
struct Seed {
    std::string target;
    std::string name;
    Bytes bytes;
};

// Puts one selector byte in front of a payload, for the targets whose first byte chooses a format,
// a mode or a flag.
Bytes prefixed(uint8_t first, const Bytes& rest) {
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Returns a copy, so the bytes stay valid after a sample passed as a temporary is gone. The index
// is checked by at.
Bytes sampleFile(const SampleLevel& level, size_t index = 0) {
    return level.files.at(index).bytes;
}

// Two rooms side by side, one with a square pillar: outer and inner loops,
// a shared wall and a Blood extension block when extra is set.
Bytes twoRoomBuildMap(int32_t version, bool extensions) {
    BuildMapBuilder map(version);
    map.sector({squareLoop(0, 0, 1024), holeLoop(256, 256, 256)}, 0, -16384);
    map.sector({squareLoop(1024, 0, 512)}, -1024, -12288);
    if (extensions) {
        // Must come after both sector calls, as lastSector is then the second room. One sector,
        // one wall and, below, the sprite are marked, so each kind of record occurs both with and
        // without an extension where the map has more than one of it.
        map.lastSector().extra = 1;
        map.wallAt(0).extra = 1;
    }
    BuildSprite sprite;
    sprite.x = 128;
    sprite.y = 128;
    sprite.extra = extensions ? 1 : 0;
    map.sprite(sprite);
    return map.bytes();
}

// Three rooms whose walls, floors and ceilings use tiles 0 to 17.
Bytes sixteenTileMap() {
    // Each room takes six numbers in a row: room 0 has floor 0, ceiling 1 and walls 2 to 5, room 1
    // starts at 6, and room 2 ends at 17. The "artbomb" seed pairs this map with 16 tiles, so the
    // last two numbers have no tile added for them there.
    BuildMapBuilder map(7);
    int16_t tile = 0;
    for (int32_t room = 0; room < 3; ++room) {
        map.sector({squareLoop(room * 1024, 0, 512)}, 0, -16384);
        map.lastSector().floorTile = tile++;
        map.lastSector().ceilingTile = tile++;
        // The four walls just added are the last four of the map, whatever the rooms before them
        // put there.
        for (size_t w = map.walls().size() - 4; w < map.walls().size(); ++w)
            map.wallAt(w).tile = tile++;
    }
    return map.bytes();
}

// A sloped room, for the plane and height code of the conversion.
Bytes slopedBuildMap() {
    BuildMapBuilder map(7);
    map.sector({{{0, 0}, {2048, 0}, {2048, 2048}, {1024, 3072}, {0, 2048}}}, 0, -32768);
    // Build heeds a slope value only when the plane's stat has the sloped bit, so the bit and the
    // slope are set together for the floor and for the ceiling.
    map.lastSector().floorStat = buildLayout::planeSloped;
    map.lastSector().floorSlope = -512;
    map.lastSector().ceilingStat = buildLayout::planeSloped;
    map.lastSector().ceilingSlope = 256;
    return map.bytes();
}

// The lumps are kept apart rather than joined at once, because the texture seeds of fuzz_convert
// append further parts to the same list.
struct DoomLumps {
    Bytes lineDefs, sideDefs, vertexes, sectors;
};

// The hexen flag reaches only the linedefs; the other three lumps are made the same way for both
// formats. The initialisers must follow the order of the fields in DoomLumps.
DoomLumps lumpsOf(const DoomMapBuilder& doom, bool hexen) {
    return {doom.lineDefs(hexen), doom.sideDefs(), doom.vertexes(), doom.sectors()};
}

// The corners run clockwise with y up, which puts the front (right) side of each line inside the
// room: going from (0, 0) to (0, 256), the right hand points to positive x.
DoomMapBuilder oneRoomDoom() {
    DoomMapBuilder doom;
    const int32_t room = doom.sector(0, 128);
    doom.room({{0, 0}, {0, 256}, {256, 256}, {256, 0}}, room);
    return doom;
}

// A hall with a pillar and a raised step behind a two-sided line.
DoomMapBuilder twoRoomDoom() {
    DoomMapBuilder doom;
    const int32_t hall = doom.sector(0, 128);
    // Against the hall's 0 to 128 this sector spans 16 to 112, so the line between them has both a
    // lower and an upper step, each 16 units high.
    const int32_t step = doom.sector(16, 112, "FLOOR5_1");
    const uint16_t a = static_cast<uint16_t>(doom.vertex(0, 0));
    const uint16_t b = static_cast<uint16_t>(doom.vertex(0, 256));
    const uint16_t c = static_cast<uint16_t>(doom.vertex(256, 256));
    const uint16_t d = static_cast<uint16_t>(doom.vertex(256, 0));
    const uint16_t e = static_cast<uint16_t>(doom.vertex(512, 256));
    const uint16_t f = static_cast<uint16_t>(doom.vertex(512, 0));
    doom.line(a, b, static_cast<uint16_t>(doom.side(hall)));
    doom.line(b, c, static_cast<uint16_t>(doom.side(hall)));
    // From c (256, 256) down to d (256, 0) the right side faces the hall, so the hall is the front
    // and the step the back. This line closes both sectors, which is why the step needs just three
    // more lines of its own.
    doom.twoSided(c, d, hall, step);
    doom.line(d, a, static_cast<uint16_t>(doom.side(hall)));
    doom.line(c, e, static_cast<uint16_t>(doom.side(step)));
    doom.line(e, f, static_cast<uint16_t>(doom.side(step)));
    doom.line(f, d, static_cast<uint16_t>(doom.side(step)));
    // Wound the other way from the hall's outline, so that the front sides face out of the pillar
    // into the hall.
    doom.room({{96, 96}, {160, 96}, {160, 160}, {96, 160}}, hall, "SUPPORT2");
    return doom;
}

// The order of the parts is the format: splitInput hands them out by position. The "doomtex" and
// "patchbomb" seeds spell out the same order by hand, so a change here has to be made there too.
Bytes doomParts(const DoomLumps& lumps) {
    return joinParts({lumps.lineDefs, lumps.sideDefs, lumps.vertexes, lumps.sectors});
}

// The level text of the Dark Forces sample: the GOB holds it alone, between
// the 8-byte header and the directory whose offset the header gives.
Bytes jediSampleLevel() {
    const Bytes gob = sampleFile(jediRoomsSample());
    // The offset is little-endian: bytes 16, 2, 0, 0 give 16 + 2 * 256 = 528, and the level is
    // then bytes 8 to 527. The top byte is widened to unsigned before its shift, because a value
    // of 128 or more shifted by 24 would not fit an int.
    const uint32_t directory = gob[4] | gob[5] << 8 | gob[6] << 16 | uint32_t(gob[7]) << 24;
    return Bytes(gob.begin() + 8, gob.begin() + directory);
}

// The sectors meet along x = 8, which sector 0 walks from (8, 8) to (8, 0) and sector 1 walks back
// when its outline closes. The number given to numSectors has to agree with the sector calls.
Bytes jediLevel() {
    return LevText()
        .header("SECBASE.PAL")
        .textures({"DEFAULT.BM", "WALL01.BM"})
        .numSectors(2)
        .sector(0, {{0, 0}, {0, 8}, {8, 8}, {8, 0}})
        .sector(1, {{8, 8}, {16, 8}, {16, 0}, {8, 0}}, -1.0, -12.0)
        .bytes();
}

// Steps by 7 modulo 256: 1, 8, 15 and so on. As 7 is odd, 256 pixels hold every index exactly
// once, and index 0 first turns up at pixel 73 (73 * 7 + 1 = 512), so the smaller pictures do
// without it.
std::vector<uint8_t> countingPixels(size_t count) {
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    return pixels;
}

// Tile 0 needs 4 * 3 = 12 pixels, which is the count asked for. An empty tile sits between two
// with pixels, and localEnd names an end past the three tiles added.
Bytes artFile() {
    return ArtBuilder(0)
        .tile(4, 3, countingPixels(12))
        .emptyTile()
        .filledTile(8, 2, 9)
        .localEnd(4)
        .bytes();
}

// No count is written: the length of the part tells how many numbers there are, at two bytes each.
Bytes requestedTiles(const std::vector<uint16_t>& numbers) {
    Bytes bytes;
    for (uint16_t number : numbers)
        appendU16(bytes, number);
    return bytes;
}

// Row plus column of a picture 64 wide, a diagonal ramp that would show swapped or shifted rows.
// The last pixel of a 64 x 64 flat, 4095, gives 63 + 63 = 126, so nothing wraps.
uint8_t flatIndex(size_t i) {
    return static_cast<uint8_t>(i / 64 + i % 64);
}

Bytes textureWad() {
    WadBuilder wad;
    wad.signature("PWAD");
    // Textures name their patches by index into this list. WALL00 is listed twice on purpose of
    // coverage: index 0 serves STARTAN3 and index 2 serves BIGDOOR, and both lead to the same
    // lump.
    wad.lump("PNAMES", pnamesBytes({"WALL00", "WALL01", "WALL00"}));
    wad.lump("TEXTURE1", TextureLumpBuilder()
                             .texture("STARTAN3", 16, 8, {{0, 0, 0}, {6, 2, 1}})
                             .texture("BIGDOOR", 8, 8, {{-2, -2, 2}})
                             .bytes());
    wad.lump("TEXTURE2", TextureLumpBuilder().texture("SKY1", 8, 4, {{0, 0, 1}}).bytes());
    wad.marker("P_START");
    wad.lump("WALL00", PatchBuilder(8, 8).solid(3).bytes());
    // Two posts for four columns leave some columns without any pixels, so the patch has
    // see-through parts, unlike the solid WALL00.
    wad.lump("WALL01", PatchBuilder(4, 6).post(0, 1, {1, 2, 3}).post(2, 0, {4}).bytes());
    wad.marker("P_END");
    wad.marker("F_START");
    wad.lump("FLOOR4_8", flatBytes(flatIndex));
    wad.marker("F_END");
    return wad.bytes();
}

// Builds every seed in memory; nothing is written until main walks the finished list.
std::vector<Seed> seeds() {
    std::vector<Seed> list;
    auto add = [&](const std::string& target, const std::string& name, Bytes bytes) {
        list.push_back({target, name, std::move(bytes)});
    };

    // Containers.
    {
        WadBuilder wad;
        oneRoomDoom().addTo(wad, "E1M1");
        twoRoomDoom().addTo(wad, "MAP01", true);
        add("fuzz_container_wad", "maps", wad.bytes());
        add("fuzz_container_wad", "textures", textureWad());
        add("fuzz_container_wad", "doomrooms", sampleFile(doomRoomsSample()));
    }
    add("fuzz_container_grp", "two",
        GrpBuilder()
            .lump("ROOMS.MAP", sampleFile(buildRoomsSample()))
            .lump("PALETTE.DAT", PaletteBuilder().greyRamp().bytes())
            .bytes());
    // An archive with no entries at all, the smallest input of this kind.
    add("fuzz_container_grp", "empty", GrpBuilder().bytes());
    add("fuzz_container_rff", "v3",
        RffBuilder(3)
            .lump("ROOMS", "MAP", twoRoomBuildMap(BuildMapBuilder::kBlood603, false),
                  RffBuilder::kEntryScrambled)
            .lump("TILES000", "ART", artFile())
            .bytes());
    add("fuzz_container_rff", "v2", RffBuilder(2).lump("E1M1", "MAP", slopedBuildMap()).bytes());
    add("fuzz_container_gob", "level",
        GobBuilder()
            .lump("ROOMS.LEV", jediLevel())
            .lump("WALL01.BM", BmBuilder(4, 4).pixels(countingPixels(16)).bytes())
            .bytes());
    add("fuzz_container_gob", "jedirooms", sampleFile(jediRoomsSample()));
    add("fuzz_container_pak", "two",
        PakBuilder()
            .lump("maps/rooms.map", sampleFile(buildRoomsSample()))
            .lump("gfx/palette.lmp", PaletteBuilder().greyRamp().bytes())
            .bytes());

    // Build and Blood maps, every version the loader reads.
    for (int32_t version : {3, 4, 5, 6, 7}) {
        add("fuzz_build_map", "v" + std::to_string(version), twoRoomBuildMap(version, false));
    }
    add("fuzz_build_map", "blood600", twoRoomBuildMap(BuildMapBuilder::kBlood600, true));
    add("fuzz_build_map", "blood603", twoRoomBuildMap(BuildMapBuilder::kBlood603, false));
    add("fuzz_build_map", "blood700", twoRoomBuildMap(BuildMapBuilder::kBlood700, true));
    add("fuzz_build_map", "rooms", sampleFile(buildRoomsSample()));

    // Doom and Hexen map lumps: a flag byte (bit 0 Hexen), then four parts.
    add("fuzz_doom_map", "room", prefixed(0, doomParts(lumpsOf(oneRoomDoom(), false))));
    add("fuzz_doom_map", "two", prefixed(0, doomParts(lumpsOf(twoRoomDoom(), false))));
    add("fuzz_doom_map", "hexen", prefixed(1, doomParts(lumpsOf(twoRoomDoom(), true))));

    add("fuzz_jedi_level", "two", jediLevel());
    add("fuzz_jedi_level", "jedirooms", jediSampleLevel());
    add("fuzz_jedi_level", "one",
        LevText()
            .header()
            .textures({"DEFAULT.BM"})
            .numSectors(1)
            .sector(0, {{0, 0}, {0, 4}, {4, 4}, {4, 0}})
            .bytes());

    // A palette, then the colour looked up in it.
    {
        Bytes grey = PaletteBuilder().greyRamp().color(1, 255, 0, 0).bytes();
        appendBytes(grey, {255, 10, 10});
        add("fuzz_palette", "grey", grey);
        // All components stay within 0 to 63, the six-bit range, while the grey palette above also
        // has 255. The colour looked up is on the 0 to 255 scale in both seeds.
        Bytes sixBit = PaletteBuilder().color(0, 63, 0, 0).color(5, 10, 20, 30).bytes();
        appendBytes(sixBit, {200, 100, 50});
        add("fuzz_palette", "sixbit", sixBit);
    }

    add("fuzz_build_art", "all", joinParts({requestedTiles({0, 1, 2, 3, 4}), artFile()}));
    // Number 9 lies beyond the end that artFile declares, so this seed asks for one tile the file
    // has and one it lacks.
    add("fuzz_build_art", "some", joinParts({requestedTiles({2, 9}), artFile()}));

    add("fuzz_doom_textures", "textures", textureWad());

    add("fuzz_jedi_art", "image", BmBuilder(4, 4).pixels(countingPixels(16)).bytes());
    add("fuzz_jedi_art", "wide", BmBuilder(16, 2).pixels(countingPixels(32)).bytes());

    // Texture export: a format byte, then images (16-bit width and height, indices).
    for (uint8_t kind = 0; kind < 5; ++kind) {
        // Width and height are little-endian, so 16, 0, 16, 0 announces 16 x 16 and has to be
        // followed by exactly 256 indices; the second picture's 3 x 5 takes 15.
        Bytes images{kind, 16, 0, 16, 0};
        appendBytes(images, countingPixels(256));
        appendBytes(images, {3, 0, 5, 0});
        Bytes odd = countingPixels(15);
        // The counting pattern reaches only 14 * 7 + 1 = 99 in 15 pixels, so index 255 has to be
        // put into the small picture by hand.
        odd[4] = 255;
        appendBytes(images, odd);
        add("fuzz_texture_export", "kind" + std::to_string(kind), images);
    }

    // Whole conversions: a mode byte (low bits: 0 Build, 1 Doom, 2 Hexen,
    // 3 Dark Forces; bit 2 Quake), then the level or the four Doom parts.
    add("fuzz_convert", "build", prefixed(0, sampleFile(buildRoomsSample())));
    // Mode 4 is source 0, Build, with the Quake bit; the "hexen" seed's 6 is likewise 2 + 4.
    add("fuzz_convert", "sloped", prefixed(4, slopedBuildMap()));
    add("fuzz_convert", "blood", prefixed(0, twoRoomBuildMap(BuildMapBuilder::kBlood700, true)));
    add("fuzz_convert", "doom", prefixed(1, doomParts(lumpsOf(twoRoomDoom(), false))));
    add("fuzz_convert", "hexen", prefixed(6, doomParts(lumpsOf(oneRoomDoom(), true))));
    add("fuzz_convert", "jedi", prefixed(3, jediLevel()));
    add("fuzz_convert", "jedirooms", prefixed(3, jediSampleLevel()));
    // With the texture export: bits 4 to 6 hold the kind plus one, and the
    // pictures come as one more part (four for Doom).
    const auto withKind = [](uint8_t source, int kind) {
        return static_cast<uint8_t>(source | (kind + 1) << 4);
    };
    const Bytes room = sampleFile(buildRoomsSample());
    add("fuzz_convert", "buildtga", prefixed(withKind(0, 0), joinParts({room, artFile()})));
    add("fuzz_convert", "buildwad3", prefixed(withKind(0, 4), joinParts({room, artFile()})));
    add("fuzz_convert", "jediwal",
        prefixed(withKind(3, 2),
                 joinParts({jediLevel(), BmBuilder(4, 4).pixels(countingPixels(16)).bytes()})));
    {
        const DoomLumps lumps = lumpsOf(twoRoomDoom(), false);
        const Bytes texture1 = TextureLumpBuilder()
                                   .texture("STARTAN3", 16, 8, {{0, 0, 0}, {6, 2, 1}})
                                   .texture("SUPPORT2", 8, 8, {{-2, -2, 1}})
                                   .bytes();
        add("fuzz_convert", "doomtex",
            prefixed(withKind(1, 3),
                     joinParts({lumps.lineDefs, lumps.sideDefs, lumps.vertexes, lumps.sectors,
                                pnamesBytes({"WALL00", "WALL01"}), texture1,
                                PatchBuilder(4, 6).post(0, 1, {1, 2, 3}).post(2, 0, {4}).bytes(),
                                flatBytes(flatIndex)})));
        // The bombs: tiles and a patch of 4096 x 4096 that no data backs,
        // the patch named 3000 times by one texture.
        ArtBuilder tiles(0);
        // Each tile claims 4096 * 4096 = 16,777,216 pixels but is given none, so 16 of them
        // announce 268,435,456 bytes in a very small input.
        for (int t = 0; t < 16; ++t)
            tiles.tile(4096, 4096, {});
        add("fuzz_convert", "artbomb",
            prefixed(withKind(0, 4), joinParts({sixteenTileMap(), tiles.bytes()})));
        const Bytes patchBomb =
            TextureLumpBuilder()
                .texture("STARTAN3", 4096, 64, std::vector<PatchPlacement>(3000, {0, 0, 0}))
                .bytes();
        add("fuzz_convert", "patchbomb",
            prefixed(withKind(1, 0),
                     joinParts({lumps.lineDefs, lumps.sideDefs, lumps.vertexes, lumps.sectors,
                                pnamesBytes({"WALL00"}), patchBomb,
                                PatchBuilder(4096, 4096).bytes(), flatBytes(flatIndex)})));
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const Seed& seed : seeds()) {
        // Repeated for each seed, which does no harm as an existing directory is not an error. A
        // real failure throws and ends the program. Files already in the directory are not
        // removed, so a renamed seed leaves its old file behind.
        std::filesystem::create_directories(root / seed.target);
        writeBytesFile((root / seed.target / seed.name).string(), seed.bytes);
    }
    return 0;
}
