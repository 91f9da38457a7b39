// A whole conversion: load, clean, convert and write, on a fuzzed Build map
// (first byte even) or a fuzzed Doom map group (first byte odd).
#include "area/convert.h"
#include "bridge/doom_group.h"
#include "fuzz_common.h"
#include "loops/bridge_clean.h"
#include "map/build_map.h"
#include "map/doom_map.h"
#include "writer/map_format.h"

static MapData loadFuzzedMap(const uint8_t* data, size_t size) {
    MapData map;
    if (size == 0) return map;
    if ((data[0] & 1) == 0) {
        ByteReader reader = readerOf(data + 1, size - 1, "fuzz.map");
        BuildMap build;
        if (loadBuild(reader, build) == 0) map = bridgeBuild(build);
        releaseBuildMap(build);
        return map;
    }
    auto parts = splitInput(data + 1, size - 1, 4);
    uint8_t flags = (data[0] & 2) ? 32 : 0;
    ByteReader linedefs, sidedefs, vertexes, sectors;
    setReaderData(linedefs, parts[0], "fuzz/linedefs", flags);
    setReaderData(sidedefs, parts[1], "fuzz/sidedefs", flags);
    setReaderData(vertexes, parts[2], "fuzz/vertexes", flags);
    setReaderData(sectors, parts[3], "fuzz/sectors", flags);
    DoomMap doom;
    loadDoom(linedefs, sidedefs, vertexes, sectors, doom);
    bridgeStuff(doom, map);
    releaseDoomMap(doom);
    return map;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    MapData map = loadFuzzedMap(data, size);
    if (map.numSectors > 0 && map.numWalls > 0) {
        bridgeClean(map);
        convertMap(map, false, false, false);
        mapFormat(scratchPath("out.map"), "", map, (size > 0 && (data[0] & 4)) != 0);
    }
    releaseMap(map);
    return 0;
}
