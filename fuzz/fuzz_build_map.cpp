// The Build and Blood map loader and its conversion into the map model.
#include "fuzz_common.h"
#include "bridge/build_bridge.h"
#include "map/build_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    ByteReader reader = readerOf(data, size, "fuzz.map");
    BuildMap build;
    if (loadBuild(reader, build) == 0) {
        MapData map = bridgeBuild(build);
        releaseMap(map);
    }
    releaseBuildMap(build);
    return 0;
}
