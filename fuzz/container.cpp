// A container reader and the reading of every lump it lists. Built once per
// container kind, with FUZZ_EXTENSION naming the kind.
#include "fuzz_common.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    const std::string name = std::string("input.") + FUZZ_EXTENSION;
    writeScratch(name, data, size);
    ResourceSet set;
    if (appendContainer(set, scratchPath(name)) == 0) {
        for (const Lump& lump : set.lumps) {
            ByteReader reader;
            loadLump(set, poolGetAt(set.names, lump.name), reader);
        }
    }
    releaseResources(set);
    return 0;
}
