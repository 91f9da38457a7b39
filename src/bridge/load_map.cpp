#include "bridge/load_map.h"

#include <array>

#include "base/print.h"
#include "base/run_state.h"
#include "bridge/build_bridge.h"
#include "bridge/doom_group.h"
#include "bridge/jedi_bridge.h"
#include "loops/bridge_clean.h"
#include "map/build_map.h"
#include "map/doom_map.h"
#include "map/jedi_level.h"

namespace {

// The families whose level is one lump: read it, decode it into the family's
// raw form, turn that into the map, and release the raw form.
template <typename Raw, typename Decode, typename Bridge, typename Release>
void loadOneLump(const ResourceSet& set, const std::string& sourceName, MapData& map, Decode decode,
                 Bridge bridge, Release release, bool (*isLevel)(const ByteReader&) = nullptr) {
    ByteReader reader;
    if (loadLump(set, sourceName, reader) != 0) {
        return;
    }
    // A loose file that is no level of the family (the converted map an
    // earlier run wrote under the level's own name) does not hide the level
    // a container holds under that name.
    if (isLevel && !isLevel(reader) && lumpIsLoose(set, sourceName) &&
        lumpBehindLoose(set, sourceName) && loadLumpBehindLoose(set, sourceName, reader) != 0) {
        return;
    }
    Raw raw;
    decode(reader, raw);
    releaseReader(reader);
    bridge(raw, map);
    release(raw);
}

void printCountChange(const char* label, int32_t count, int32_t before) {
    const int32_t d = count - before;
    const std::string text = label;
    if (d == 0) {
        printMessage(0, text + "%i", count);
    } else if (d < 0) {
        printMessage(0, text + "%i (%i)", count, d);
    } else {
        printMessage(0, text + "%i (+%i)", count, d);
    }
}

}  // namespace

void loadBuildSource(const ResourceSet& set, const std::string& sourceName, MapData& map) {
    // Only aligned surfaces need the tiles' sizes: their panning counts in
    // shares of the picture.
    BuildTileSizes tiles;
    if (runState().settings.runFlags & FLAG_ALIGN_TEXTURES)
        tiles = loadBuildTileSizes(set);
    loadOneLump<BuildMap>(
        set, sourceName, map, loadBuild,
        [&tiles](const BuildMap& build, MapData& to) { to = bridgeBuild(build, tiles); },
        releaseBuildMap, looksLikeBuildMap);
}

void loadJediSource(const ResourceSet& set, const std::string& sourceName, MapData& map) {
    loadOneLump<JediLevel>(
        set, sourceName, map, jediLoad,
        [](JediLevel& level, MapData& to) { bridgeStuff(level, to); }, releaseJediLevel);
}

void loadDoomSource(const ResourceSet& set, const std::string& sourceName, MapData& map) {
    static constexpr std::array<const char*, 4> kLumps = {"/linedefs", "/sidedefs", "/vertexes",
                                                          "/sectors"};
    std::array<ByteReader, 4> readers;
    for (size_t i = 0; i < kLumps.size(); ++i) {
        if (loadLump(set, sourceName + kLumps[i], readers[i]) != 0) {
            for (size_t j = 0; j < i; ++j) {
                releaseReader(readers[j]);
            }
            break;
        }
    }
    DoomMap doom;
    loadDoom(readers[0], readers[1], readers[2], readers[3], doom);
    for (ByteReader& reader : readers) {
        releaseReader(reader);
    }
    // Things matter only to a playable level: its player starts.
    if ((runState().settings.runFlags & FLAG_PLAYABLE) && doom.numLineDefs > 0) {
        ByteReader things;
        if (loadLump(set, sourceName + "/things", things) == 0)
            loadDoomThings(things, doom);
        releaseReader(things);
    }
    bridgeStuff(doom, map);
    releaseDoomMap(doom);
}

int32_t loadMap(const ResourceSet& set, const std::string& sourceName, SourceLoader loadSource,
                MapData& map) {
    releaseMap(map);
    if (sourceName.empty()) {
        return -1;
    }
    printMessage(0, "[[loadMap]]");
    if (loadSource) {
        loadSource(set, sourceName, map);
    }
    printMessage(0, " loadSource: %s", sourceName);
    printMessage(0, " mapVersion: %s", map.version);
    printMessage(0, " numSectors: %i", map.numSectors);
    printMessage(0, "   numWalls: %i", map.numWalls);

    const int32_t sectorsBefore = map.numSectors;
    const int32_t wallsBefore = map.numWalls;
    printMessage(0, "//");
    printMessage(0, "[[bridgeClean]]");
    bridgeClean(map);
    printCountChange(" numSectors: ", map.numSectors, sectorsBefore);
    printCountChange("   numWalls: ", map.numWalls, wallsBefore);
    printMessage(0, "//");

    if (!map.hasVersion || map.numWalls == 0 || map.numSectors == 0) {
        releaseMap(map);
        return -1;
    }
    return 0;
}
