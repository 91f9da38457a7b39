#pragma once
// Build engine tiles are kept in numbered art files TILES000.ART,
// TILES001.ART, ... each covering a contiguous range of tile numbers: a
// header, the widths and heights of its tiles, one animation word per tile,
// then the pixels. This is the part of the format a map needs to know how its
// surfaces are laid: the sizes of the tiles.

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "resources/resource_set.h"

namespace artLayout {
constexpr uint32_t headerSize = 16;  // version, tile count, localStart, localEnd
constexpr uint32_t version = 1;
constexpr uint32_t tableBytesPerTile = 8;  // 16-bit width, 16-bit height, 32-bit animation word
}  // namespace artLayout

// "TILES" + the number with at least three digits + ".ART".
std::string artFileName(int32_t fileNumber);

struct TileSize {
    uint16_t width = 0, height = 0;
};

// The size of every tile a map can name (0 to 32,767), 0 x 0 where no art
// file holds it.
struct BuildTileSizes {
    std::vector<TileSize> sizes;
    std::vector<bool> held;  // some art file held the tile, even as 0 x 0
};

// The size of a tile; 0 x 0 for a number no art file holds.
TileSize tileSize(const BuildTileSizes& tiles, int32_t tile);
// Takes the sizes of the tiles one art file holds that no earlier file gave.
// false when the file is no art file or its size tables do not fit in it.
bool readArtTileSizes(ByteReader& reader, BuildTileSizes& tiles);
// The sizes from TILES000.ART on, up to the first art file that is missing
// or unusable: the files the texture export reads.
BuildTileSizes loadBuildTileSizes(const ResourceSet& set);
