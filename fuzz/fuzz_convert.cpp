// A whole conversion as a run makes it: loadMap (load and clean), the texture
// export, convertMap and mapFormat into a scratch file. The low two bits of
// the first byte choose the source: 0 a Build or Blood map and 3 a Dark
// Forces level, each read as a loose file; 1 a Doom and 2 a Hexen map, whose
// LINEDEFS, SIDEDEFS, VERTEXES and SECTORS lumps come as splitInput parts and
// go into a WAD under a map marker (Hexen with a BEHAVIOR lump). Bit 2 writes
// the Quake dialect, otherwise Quake II; bit 3 aligns the textures. Bits 4 to 6, when not 0, choose
// the texture kind plus one; the rest of the input then holds a further part for the pictures: the
// art file (Build), the BM image of every texture (Dark Forces), or PNAMES, TEXTURE1, the patch of
// every PNAMES entry and the flat of every flat (Doom). The palette is a fixed one under the name
// the map asks for.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "area/convert.h"
#include "base/run_state.h"
#include "bridge/load_map.h"
#include "driver/families.h"
#include "fuzz_common.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/container_builders.h"
#include "support/texture_builders.h"
#include "textures/load_art.h"
#include "writer/map_format.h"

namespace {

constexpr uint8_t kSourceBuild = 0;
constexpr uint8_t kSourceHexen = 2;
constexpr uint8_t kSourceJedi = 3;
constexpr size_t kDoomLumps = 4;
constexpr size_t kDoomPictures = 4;  // PNAMES, TEXTURE1, patch, flat
constexpr uint32_t kPnamesEntry = 8;

// The texture kind the first byte asks for, or -1 for none.
int32_t textureKindOf(uint8_t first) {
    const int32_t bits = (first >> 4) & 7;
    return bits >= 1 && bits <= 5 ? bits - 1 : -1;
}

// A scratch file holding the bytes, added to the set under each name.
void addScratchLump(ResourceSet& set, const std::string& file, const std::vector<uint8_t>& bytes,
                    const std::vector<std::string>& names, uint8_t flags = 0) {
    writeScratch(file, bytes.data(), bytes.size());
    for (const std::string& name : names)
        addLump(set, scratchPath(file), name, static_cast<uint32_t>(bytes.size()), 0, flags);
}

std::vector<std::string> textureNames(const MapData& map, bool flats) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < map.textureNames.count; ++i) {
        const std::string name = poolGet(map.textureNames, i) ? poolGet(map.textureNames, i) : "";
        const bool flat = name.size() >= 2 && (name[0] == 'f' || name[0] == 'F') && name[1] == '_';
        if (flat == flats)
            names.push_back(name);
    }
    return names;
}

// The names of the PNAMES part, as far as it holds them.
std::vector<std::string> patchNames(const std::vector<uint8_t>& pnames) {
    std::vector<std::string> names;
    for (size_t at = 4; at + kPnamesEntry <= pnames.size() && names.size() < 64;
         at += kPnamesEntry) {
        std::string name(reinterpret_cast<const char*>(&pnames[at]), kPnamesEntry);
        names.push_back(name.substr(0, name.find('\0')));
    }
    return names;
}

// Fills the set with the source level; returns its name and sets the mode.
// The picture parts are left in pictures.
std::string prepareSource(const uint8_t* data, size_t size, ResourceSet& set, int32_t& mode,
                          std::vector<std::vector<uint8_t>>& pictures) {
    const uint8_t source = data[0] & 3;
    const bool textures = textureKindOf(data[0]) >= 0;
    if (source == kSourceBuild || source == kSourceJedi) {
        const std::string name = source == kSourceBuild ? "fuzz.map" : "fuzz.lev";
        std::vector<uint8_t> level(data + 1, data + size);
        if (textures) {
            pictures = splitInput(data + 1, size - 1, 2);
            level = pictures[0];
            pictures.erase(pictures.begin());
        }
        addScratchLump(set, name, level, {name});
        mode = source == kSourceBuild ? MODE_BUILD : MODE_JEDI;
        return name;
    }
    auto parts = splitInput(data + 1, size - 1, kDoomLumps + (textures ? kDoomPictures : 0));
    WadBuilder wad;
    wad.marker("MAP01");
    wad.lump("THINGS", {});
    wad.lump("LINEDEFS", parts[0]);
    wad.lump("SIDEDEFS", parts[1]);
    wad.lump("VERTEXES", parts[2]);
    wad.lump("SECTORS", parts[3]);
    if (source == kSourceHexen)
        wad.lump("BEHAVIOR", textBytes(std::string("ACS\0\0\0\0\0", 8)));
    const std::vector<uint8_t> bytes = wad.bytes();
    writeScratch("fuzz.wad", bytes.data(), bytes.size());
    appendContainer(set, scratchPath("fuzz.wad"));
    pictures.assign(parts.begin() + kDoomLumps, parts.end());
    mode = MODE_DOOM;
    return "map01";
}

// The palette and the pictures under the names the loaded map asks for; the
// name of the palette.
std::string preparePictures(ResourceSet& set, int32_t mode, const MapData& map,
                            const std::vector<std::vector<uint8_t>>& pictures) {
    addScratchLump(set, "fuzz.pal", PaletteBuilder().greyRamp().bytes(), {map.palette});
    if (mode == MODE_BUILD) {
        addScratchLump(set, "tiles000.art", pictures.at(0), {"TILES000.ART"});
    } else if (mode == MODE_JEDI) {
        std::vector<std::string> names;
        for (const std::string& name : textureNames(map, false))
            names.push_back(name + ".bm");
        addScratchLump(set, "image.bm", pictures.at(0), names);
    } else {
        addScratchLump(set, "pnames", pictures.at(0), {"pnames"});
        addScratchLump(set, "texture1", pictures.at(1), {"texture1"});
        addScratchLump(set, "patch", pictures.at(2), patchNames(pictures.at(0)), LUMP_PATCH);
        addScratchLump(set, "flat", pictures.at(3), textureNames(map, true), LUMP_FLAT);
    }
    return map.palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzRun run;
    ResourceSet set;
    int32_t mode = 0;
    std::vector<std::vector<uint8_t>> pictures;
    const std::string source = prepareSource(data, size, set, mode, pictures);
    MapData map;
    if (data[0] & 8)
        runState().settings.runFlags |= FLAG_ALIGN_TEXTURES;
    const LevelFamily& family = *familyOf(static_cast<WorkingMode>(mode));
    if (loadMap(set, source, family.loadSource, map) == 0) {
        checkRebuiltMap(map);
        const int32_t kind = textureKindOf(data[0]);
        if (kind >= 0) {
            const std::string palette = preparePictures(set, mode, map, pictures);
            // The kinds that need a destination palette get the same one.
            const bool destination =
                kind == TEXTURE_MIP || kind == TEXTURE_WAL || kind == TEXTURE_WAD2;
            std::filesystem::remove_all(scratchPath("tex"));
            loadArt(set, scratchPath("tex"), destination ? palette : "", family.gatherTextures, map,
                    static_cast<TextureKind>(kind));
        }
        convertMap(map, false, false, false);
        checkConvertedMap(map);
        const bool quake1 = (data[0] & 4) != 0;
        std::filesystem::remove(scratchPath("out.map"));
        if (mapFormat(scratchPath("out.map"), "", map, quake1) == 0) {
            std::ifstream written(scratchPath("out.map"), std::ios::binary);
            std::ostringstream text;
            text << written.rdbuf();
            checkMapSyntax(text.str(), quake1);
        }
    }
    releaseMap(map);
    releaseResources(set);
    return 0;
}
