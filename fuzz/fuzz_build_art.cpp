// Build ART tiles. The input's first bytes name the tiles asked for.
#include <algorithm>

#include "fuzz_common.h"
#include "textures/art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    auto parts = splitInput(data, size, 2);
    std::vector<int32_t> requested;
    for (size_t i = 0; i + 1 < parts[0].size(); i += 2) {
        requested.push_back(parts[0][i] | parts[0][i + 1] << 8);
    }
    std::sort(requested.begin(), requested.end());
    Palette palette;
    palette.colors.assign(256, 0xFF000000u);
    palette.numColors = 256;
    ByteReader reader;
    setReaderData(reader, parts[1], "tiles000.art");
    TextureList list;
    loadBuildArt(reader, requested, list, palette);
    releaseTextureList(list);
    return 0;
}
