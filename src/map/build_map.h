#pragma once
// The raw form of a Build engine map: the header values and the sector, wall
// and sprite records. Plain Build maps of versions 3 to 7 and Blood maps
// (6.00, 6.03, 7.00) are read; whatever the version in the file, the records
// in memory have the version-7 fields, with their on-disk widths.

#include <cstdint>
#include <vector>

#include "base/byte_reader.h"
#include "map/build_layout.h"
#include "map/map_data.h"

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
