#pragma once
// The raw form of a Build engine map: the header values and the sector, wall
// and sprite records. Plain Build maps of versions 3 to 7 and Blood maps
// (6.00, 6.03, 7.00) are read; whatever the version in the file, the records
// in memory have the version-7 fields, with their on-disk widths.

#include <cstdint>
#include <vector>

#include "base/byte_reader.h"
#include "map/map_data.h"

namespace buildLayout {
// Plain header: version, start x, y, z (int32), start angle, start sector (int16).
constexpr uint32_t headerSize = 20;
constexpr int32_t minVersion = 3;
constexpr int32_t maxVersion = 7;

constexpr int32_t maxSectors = 1024;
constexpr int32_t maxWalls = 8192;
constexpr int32_t maxSprites = 4096;

// Record sizes in version-7 and Blood files, and in older versions.
constexpr uint32_t sectorSize = 40;
constexpr uint32_t wallSize = 32;
constexpr uint32_t spriteSize = 44;
constexpr uint32_t sectorSizeV56 = 37;
constexpr uint32_t sectorSizeV4 = 32;
constexpr uint32_t sectorSizeV3 = 30;
constexpr uint32_t wallSizeV6 = 32;
constexpr uint32_t wallSizeV5 = 35;
constexpr uint32_t wallSizeV4 = 32;
constexpr uint32_t wallSizeV3 = 31;
constexpr uint32_t spriteSizeV6 = 43;
constexpr uint32_t spriteSizeV5 = 38;
constexpr uint32_t spriteSizeV4 = 40;
constexpr uint32_t spriteSizeV3 = 38;

// Field offsets of the version-7 sector record.
namespace sector {
constexpr uint32_t wallPtr = 0;
constexpr uint32_t wallNum = 2;
constexpr uint32_t ceilingZ = 4;
constexpr uint32_t floorZ = 8;
constexpr uint32_t ceilingStat = 12;
constexpr uint32_t floorStat = 14;
constexpr uint32_t ceilingTile = 16;
constexpr uint32_t ceilingSlope = 18;
constexpr uint32_t ceilingShade = 20;
constexpr uint32_t ceilingPal = 21;
constexpr uint32_t ceilingPanX = 22;
constexpr uint32_t ceilingPanY = 23;
constexpr uint32_t floorTile = 24;
constexpr uint32_t floorSlope = 26;
constexpr uint32_t floorShade = 28;
constexpr uint32_t floorPal = 29;
constexpr uint32_t floorPanX = 30;
constexpr uint32_t floorPanY = 31;
constexpr uint32_t visibility = 32;
constexpr uint32_t lowTag = 34;
constexpr uint32_t highTag = 36;
constexpr uint32_t extra = 38;
}  // namespace sector

// Field offsets of the version-7 wall record.
namespace wall {
constexpr uint32_t x = 0;
constexpr uint32_t y = 4;
constexpr uint32_t pt2 = 8;
constexpr uint32_t nextWall = 10;
constexpr uint32_t nextSector = 12;
constexpr uint32_t stat = 14;
constexpr uint32_t tile = 16;
constexpr uint32_t overTile = 18;
constexpr uint32_t shade = 20;
constexpr uint32_t pal = 21;
constexpr uint32_t repeatX = 22;
constexpr uint32_t repeatY = 23;
constexpr uint32_t panX = 24;
constexpr uint32_t panY = 25;
constexpr uint32_t lowTag = 26;
constexpr uint32_t highTag = 28;
constexpr uint32_t extra = 30;
}  // namespace wall

// Field offsets of the version-7 sprite record.
namespace sprite {
constexpr uint32_t x = 0;
constexpr uint32_t y = 4;
constexpr uint32_t z = 8;
constexpr uint32_t stat = 12;
constexpr uint32_t tile = 14;
constexpr uint32_t shade = 16;
constexpr uint32_t pal = 17;
constexpr uint32_t clipDist = 18;
constexpr uint32_t repeatX = 20;
constexpr uint32_t repeatY = 21;
constexpr uint32_t offsetX = 22;
constexpr uint32_t offsetY = 23;
constexpr uint32_t sector = 24;
constexpr uint32_t status = 26;
constexpr uint32_t angle = 28;
constexpr uint32_t owner = 30;
constexpr uint32_t velX = 32;
constexpr uint32_t velY = 34;
constexpr uint32_t velZ = 36;
constexpr uint32_t lowTag = 38;
constexpr uint32_t highTag = 40;
constexpr uint32_t extra = 42;
}  // namespace sprite

// Bits of the stat words that the conversion reads.
constexpr int16_t planeSloped = 2;
constexpr int16_t planeHalfScale = 8;
constexpr int16_t wallLowerFromNext = 2;
constexpr int16_t wallMasked = 16;
}  // namespace buildLayout

namespace bloodLayout {
// "BLM" and 0x1A, read as a little-endian 32-bit number.
constexpr uint32_t signature = 0x1A4D4C42;
constexpr uint32_t headerSize = 43;
constexpr uint32_t version = 4;  // uint16
constexpr uint32_t startX = 6;
constexpr uint32_t startY = 10;
constexpr uint32_t startZ = 14;
constexpr uint32_t startAngle = 18;
constexpr uint32_t startSector = 20;
constexpr uint32_t skipExponent = 22;  // uint16
constexpr uint32_t keyBase = 33;       // int32
constexpr uint32_t numSectors = 37;    // uint16
constexpr uint32_t numWalls = 39;      // uint16
constexpr uint32_t numSprites = 41;    // uint16

constexpr uint16_t version600 = 0x0600;
constexpr uint16_t version603 = 0x0603;
constexpr uint16_t version700 = 0x0700;

// Version 7.00 scrambles the header from this offset on, then a block of its own.
constexpr uint32_t scrambledHeaderStart = 6;
constexpr int32_t headerKey = 0x4D;
constexpr uint32_t scrambledBlockSize = 128;

// Extension blocks that follow a record whose extra field is above 0.
constexpr uint32_t sectorExtensionSize = 60;
constexpr uint32_t wallExtensionSize = 24;
constexpr uint32_t spriteExtensionSize = 56;
}  // namespace bloodLayout

struct BuildSector {
    int16_t wallPtr = 0;
    int16_t wallNum = 0;
    int32_t ceilingZ = 0;
    int32_t floorZ = 0;
    int16_t ceilingStat = 0;
    int16_t floorStat = 0;
    int16_t ceilingTile = 0;
    int16_t ceilingSlope = 0;
    int8_t ceilingShade = 0;
    uint8_t ceilingPal = 0;
    uint8_t ceilingPanX = 0;
    uint8_t ceilingPanY = 0;
    int16_t floorTile = 0;
    int16_t floorSlope = 0;
    int8_t floorShade = 0;
    uint8_t floorPal = 0;
    uint8_t floorPanX = 0;
    uint8_t floorPanY = 0;
    uint8_t visibility = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = 0;  // Blood: above 0, an extension block follows the record
    bool operator==(const BuildSector&) const = default;
};

struct BuildWall {
    int32_t x = 0;
    int32_t y = 0;
    int16_t pt2 = 0;
    int16_t nextWall = 0;
    int16_t nextSector = 0;
    int16_t stat = 0;
    int16_t tile = 0;
    int16_t overTile = 0;
    int8_t shade = 0;
    uint8_t pal = 0;
    uint8_t repeatX = 0;
    uint8_t repeatY = 0;
    uint8_t panX = 0;
    uint8_t panY = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = 0;
    bool operator==(const BuildWall&) const = default;
};

struct BuildSprite {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int16_t stat = 0;
    int16_t tile = 0;
    int8_t shade = 0;
    uint8_t pal = 0;
    uint8_t clipDist = 0;
    uint8_t repeatX = 0;
    uint8_t repeatY = 0;
    int8_t offsetX = 0;
    int8_t offsetY = 0;
    int16_t sector = 0;
    int16_t status = 0;
    int16_t angle = 0;
    int16_t owner = 0;
    int16_t velX = 0;
    int16_t velY = 0;
    int16_t velZ = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = 0;
    bool operator==(const BuildSprite&) const = default;
};

struct BuildMap {
    int32_t version = 0;  // 3 to 7, or 0x0600 / 0x0603 / 0x0700 for Blood
    int32_t startX = 0, startY = 0, startZ = 0;
    int16_t startAngle = 0;
    int16_t startSector = 0;
    int32_t numSectors = 0;
    int32_t numWalls = 0;
    int32_t numSprites = 0;
    std::vector<BuildSector> sectors;
    std::vector<BuildWall> walls;
    std::vector<BuildSprite> sprites;  // read to consume the file in order; unused later
};

// Decodes the map held by the reader; codes 200 to 204, reported under
// "loadBuild" with the reader's name. After a failure the map is empty.
// True when the bytes start as a Build or Blood map does (its version word or
// signature); the text of a converted Quake map does not.
bool looksLikeBuildMap(const ByteReader& reader);
int32_t loadBuild(ByteReader& reader, BuildMap& build);
void releaseBuildMap(BuildMap& build);
