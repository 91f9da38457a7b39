// A whole conversion as a run makes it: loadMap (load and clean), convertMap
// and mapFormat into a scratch file. The low two bits of the first byte choose
// the source held by the rest: 0 a Build or Blood map and 3 a Dark Forces
// level, each read as a loose file; 1 a Doom and 2 a Hexen map, whose
// LINEDEFS, SIDEDEFS, VERTEXES and SECTORS lumps come as splitInput parts and
// go into a WAD under a map marker (Hexen with a BEHAVIOR lump). Bit 2 writes
// the Quake dialect, otherwise Quake II; bit 3 aligns the textures.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "area/convert.h"
#include "base/run_state.h"
#include "bridge/load_map.h"
#include "fuzz_common.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/container_builders.h"
#include "writer/map_format.h"

namespace {

constexpr uint8_t kSourceBuild = 0;
constexpr uint8_t kSourceHexen = 2;
constexpr uint8_t kSourceJedi = 3;

// Fills the set with the source level; returns its name and sets its loader.
std::string prepareSource(const uint8_t* data, size_t size, ResourceSet& set,
                          SourceLoader& loadSource) {
    const uint8_t source = data[0] & 3;
    if (source == kSourceBuild || source == kSourceJedi) {
        const std::string name = source == kSourceBuild ? "fuzz.map" : "fuzz.lev";
        writeScratch(name, data + 1, size - 1);
        addLump(set, scratchPath(name), name, static_cast<uint32_t>(size - 1), 0, 0);
        loadSource = source == kSourceBuild ? loadBuildSource : loadJediSource;
        return name;
    }
    auto parts = splitInput(data + 1, size - 1, 4);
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
    loadSource = loadDoomSource;
    return "map01";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzRun run;
    ResourceSet set;
    SourceLoader loadSource = nullptr;
    const std::string source = prepareSource(data, size, set, loadSource);
    MapData map;
    if (data[0] & 8)
        runState().settings.runFlags |= FLAG_ALIGN_TEXTURES;
    if (loadMap(set, source, loadSource, map) == 0) {
        checkRebuiltMap(map);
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
