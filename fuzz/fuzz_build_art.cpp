// Build ART tiles. The first splitInput part names the tiles asked for (16-bit
// signed numbers, as the map's tile fields hold them), ordered and without
// repeats as the texture export asks for them; the second is the art file,
// read by the export and for the tiles' sizes.
#include <algorithm>

#include "fuzz_common.h"
#include "textures/art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    auto parts = splitInput(data, size, 2);
    std::vector<int32_t> requested;
    for (size_t i = 0; i + 1 < parts[0].size(); i += 2) {
        requested.push_back(static_cast<int16_t>(parts[0][i] | parts[0][i + 1] << 8));
    }
    std::sort(requested.begin(), requested.end(), [](int32_t a, int32_t b) {
        return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    });
    requested.erase(std::unique(requested.begin(), requested.end()), requested.end());
    Palette palette;
    palette.colors.assign(256, 0xFF000000u);
    palette.numColors = 256;
    ByteReader reader;
    setReaderData(reader, parts[1], "tiles000.art");
    TextureList list;
    loadBuildArt(reader, requested, list, palette);
    checkTextureList(list);
    releaseTextureList(list);
    BuildTileSizes tiles;
    setReaderData(reader, parts[1], "tiles000.art");
    readArtTileSizes(reader, tiles);
    for (int32_t tile : requested)
        tileSize(tiles, tile);
    return 0;
}
