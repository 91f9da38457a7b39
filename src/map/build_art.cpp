#include "map/build_art.h"

#include <algorithm>
#include <limits>

namespace {

// Map records keep tile numbers in 16 bits.
constexpr int32_t kTileCount = std::numeric_limits<int16_t>::max() + 1;

}  // namespace

std::string artFileName(int32_t fileNumber) {
    std::string digits = std::to_string(fileNumber);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return "TILES" + digits + ".ART";
}

TileSize tileSize(const BuildTileSizes& tiles, int32_t tile) {
    if (tile < 0 || static_cast<size_t>(tile) >= tiles.sizes.size())
        return {};
    return tiles.sizes[static_cast<size_t>(tile)];
}

bool readArtTileSizes(ByteReader& reader, BuildTileSizes& tiles) {
    uint32_t version = 0, numTiles = 0;
    int32_t localStart = 0, localEnd = 0;
    readU32(reader, version);
    readU32(reader, numTiles);
    readS32(reader, localStart);
    readS32(reader, localEnd);
    const int64_t n = static_cast<int64_t>(localEnd) - localStart + 1;
    // The range is trusted only once its tables lie inside the file: a damaged
    // header may claim billions of tiles.
    if (version != artLayout::version || n <= 0 ||
        artLayout::headerSize + artLayout::tableBytesPerTile * static_cast<uint64_t>(n) >
            reader.length) {
        return false;
    }
    if (tiles.sizes.empty()) {
        tiles.sizes.resize(kTileCount);
        tiles.held.resize(kTileCount);
    }
    // A tile an earlier file held keeps the size it gave, as the export keeps
    // the image it found first.
    const uint32_t widths = reader.position;
    const uint32_t heights = widths + static_cast<uint32_t>(2 * n);
    const int64_t first = std::max<int64_t>(localStart, 0);
    const int64_t last = std::min<int64_t>(localEnd, kTileCount - 1);
    for (int64_t t = first; t <= last; ++t) {
        if (tiles.held[static_cast<size_t>(t)])
            continue;
        tiles.held[static_cast<size_t>(t)] = true;
        TileSize& size = tiles.sizes[static_cast<size_t>(t)];
        uint32_t at = widths + static_cast<uint32_t>(2 * (t - localStart));
        seekTo(reader, at);
        readU16(reader, size.width);
        at = heights + static_cast<uint32_t>(2 * (t - localStart));
        seekTo(reader, at);
        readU16(reader, size.height);
    }
    return true;
}

BuildTileSizes loadBuildTileSizes(const ResourceSet& set) {
    BuildTileSizes tiles;
    ByteReader reader;
    for (int32_t file = 0; lumpExists(set, artFileName(file)); ++file) {
        if (loadLump(set, artFileName(file), reader) != 0 || !readArtTileSizes(reader, tiles))
            break;
    }
    releaseReader(reader);
    return tiles;
}
