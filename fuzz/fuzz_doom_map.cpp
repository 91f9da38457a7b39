// The Doom and Hexen map loader and the reconstruction of its sectors. The
// input holds the LINEDEFS, SIDEDEFS, VERTEXES and SECTORS lumps.
#include "bridge/doom_group.h"
#include "fuzz_common.h"
#include "map/doom_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    auto parts = splitInput(data, size, 4);
    // The first byte decides between the Doom and the Hexen linedef layout.
    uint8_t flags = size > 0 && (data[0] & 1) ? 32 : 0;
    ByteReader linedefs, sidedefs, vertexes, sectors;
    setReaderData(linedefs, parts[0], "fuzz/linedefs", flags);
    setReaderData(sidedefs, parts[1], "fuzz/sidedefs", flags);
    setReaderData(vertexes, parts[2], "fuzz/vertexes", flags);
    setReaderData(sectors, parts[3], "fuzz/sectors", flags);
    DoomMap doom;
    loadDoom(linedefs, sidedefs, vertexes, sectors, doom);
    MapData map;
    bridgeStuff(doom, map);
    releaseDoomMap(doom);
    releaseMap(map);
    return 0;
}
