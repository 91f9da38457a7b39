// The Dark Forces level text parser and its sector bridge.
#include "bridge/jedi_bridge.h"
#include "fuzz_common.h"
#include "map/jedi_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    ByteReader reader = readerOf(data, size, "fuzz.lev");
    JediLevel level;
    jediLoad(reader, level);
    MapData map;
    bridgeStuff(level, map);
    checkRebuiltMap(map);
    releaseJediLevel(level);
    releaseMap(map);
    return 0;
}
