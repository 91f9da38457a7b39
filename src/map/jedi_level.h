#pragma once
// The raw form of a Dark Forces level read from its LEV text: the texture
// list and, per sector, its planes, vertices and free wall segments.

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/string_pool.h"

struct JediSurface {
    int32_t texture = 0;  // position in the level's texture list
    float offsetX = 0;
    float offsetY = 0;
    float lastValue = 0;  // the entry's fourth number
};

struct JediVertex {
    float x = 0;
    float z = 0;
};

struct JediWall {
    JediSurface top;
    JediSurface middle;
    JediSurface bottom;
    int32_t left = 0;  // vertex positions within the sector
    int32_t right = 0;
    int32_t adjoin = -1;  // the sector seen through the wall, -1 for a solid wall
};

struct JediSector {
    std::vector<JediVertex> vertices;
    std::vector<JediWall> walls;
    float ceilingAltitude = 0;
    JediSurface ceilingTexture;
    float floorAltitude = 0;
    JediSurface floorTexture;
    int32_t numWalls = 0;
    int32_t numVertices = 0;
    int32_t ambient = 0;  // light, 0 (dark) to 31 (full bright)
    int32_t flags = 0;    // the first number of the FLAGS line: 1 exterior, 2 door
};

struct JediLevel {
    std::vector<JediSector> sectors;
    bool hasPalette = false;
    std::string palette;
    bool hasVersion = false;
    std::string version;
    StringPool textures;
    int32_t numTextures = 0;  // a limit for the TEXTURE: lines
    int32_t numSectors = 0;
};

// Nearest integer, ties to even, held inside the 32-bit range: how the level's
// numbers become counts, indexes and map coordinates.
int32_t jediRound(double value);

// Parses the whole text; codes 400 to 405 with their line numbers, reported
// under "jediLoad", with the level left empty.
int32_t jediLoad(ByteReader& reader, JediLevel& level);
void releaseJediLevel(JediLevel& level);
