// The Doom and Hexen map loader and the reconstruction of its sectors. The
// first byte chooses the linedef layout (bit 0: Hexen); the rest holds the
// LINEDEFS, SIDEDEFS, VERTEXES and SECTORS lumps as splitInput parts.
#include "bridge/doom_group.h"
#include "fuzz_common.h"
#include "map/doom_map.h"
#include "resources/resource_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzRun run;
    auto parts = splitInput(data + 1, size - 1, 4);
    const uint8_t flags = (data[0] & 1) ? LUMP_HEXEN_MAP : 0;
    ByteReader linedefs, sidedefs, vertexes, sectors;
    setReaderData(linedefs, parts[0], "fuzz/linedefs", flags);
    setReaderData(sidedefs, parts[1], "fuzz/sidedefs", flags);
    setReaderData(vertexes, parts[2], "fuzz/vertexes", flags);
    setReaderData(sectors, parts[3], "fuzz/sectors", flags);
    DoomMap doom;
    loadDoom(linedefs, sidedefs, vertexes, sectors, doom);
    MapData map;
    bridgeStuff(doom, map);
    checkRebuiltMap(map);
    releaseDoomMap(doom);
    releaseMap(map);
    return 0;
}
