#pragma once
// The raw line-based form of a Doom or Hexen map: the four lumps the converter
// needs, decoded record by record. Doom wall grouping turns it into sectors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"

namespace doomLayout {
constexpr uint32_t lineDefSize = 14;       // 7 x int16
constexpr uint32_t hexenLineDefSize = 16;  // 3 x int16, 6 action bytes, 2 x int16
constexpr uint32_t hexenActionSize = 6;    // special and its five arguments
constexpr uint32_t sideDefSize = 30;       // 2 x int16, 3 names, int16
constexpr uint32_t vertexSize = 4;         // 2 x int16
constexpr uint32_t sectorSize = 26;        // 2 x int16, 2 names, 3 x int16
constexpr uint32_t nameSize = 8;
constexpr uint32_t thingSize = 10;       // x, y, angle, type, flags (int16 each)
constexpr uint32_t hexenThingSize = 20;  // id, x, y, height, angle, type, flags, 6 action bytes
constexpr uint32_t hexenThingIdSize = 2;
constexpr uint32_t hexenThingHeightSize = 2;
}  // namespace doomLayout

// Vertex and sidedef numbers of a linedef are unsigned 16-bit; this one means none.
constexpr uint16_t DOOM_NONE = 0xFFFF;

struct DoomLineDef {
    uint16_t startVertex = 0;
    uint16_t endVertex = 0;
    int16_t flags = 0;
    int16_t special = 0;      // 0 for Hexen maps
    int16_t tag = 0;          // 0 for Hexen maps
    uint8_t hexenAction = 0;  // Hexen maps: the line's action and its first argument
    uint8_t hexenTag = 0;
    uint16_t rightSide = DOOM_NONE;  // front sidedef
    uint16_t leftSide = DOOM_NONE;   // back sidedef
};

// A texture or flat name of a record, lower-cased, at most 8 characters,
// held in place: a level's sidedefs hold three each, by the thousand.
struct DoomName {
    char text[8] = {};
    uint8_t size = 0;
    std::string_view view() const { return {text, size}; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const DoomName& name, std::string_view other) {
        return name.view() == other;
    }
};

struct DoomSideDef {
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    DoomName upperTexture;
    DoomName lowerTexture;
    DoomName middleTexture;
    int16_t sector = 0;  // the sector this side faces
};

struct DoomVertex {
    int16_t x = 0;
    int16_t y = 0;
};

struct DoomSector {
    int16_t floorHeight = 0;
    int16_t ceilingHeight = 0;
    DoomName floorFlat;
    DoomName ceilingFlat;
    int16_t light = 0;
    int16_t special = 0;
    int16_t tag = 0;
};

struct DoomThing {
    int16_t x = 0;
    int16_t y = 0;
    int16_t angle = 0;  // degrees, counter-clockwise from east
    int16_t type = 0;
};

struct DoomMap {
    std::vector<DoomThing> things;  // read only for a playable conversion
    std::vector<DoomSector> sectors;
    std::vector<DoomSideDef> sideDefs;
    std::vector<DoomLineDef> lineDefs;
    std::vector<DoomVertex> vertices;
    int32_t numVertices = 0;
    int32_t numSectors = 0;
    int32_t numLineDefs = 0;
    int32_t numSideDefs = 0;
    int32_t kind = 0;  // 1 Doom, 2 Hexen
};

// Decodes the four lumps in the order linedefs, sidedefs, vertexes, sectors;
// codes 300 to 303 for the first lump that is empty or not a whole number of
// records, reported under "loadDoom", with the map left empty.
int32_t loadDoom(ByteReader& linedefs, ByteReader& sidedefs, ByteReader& vertexes,
                 ByteReader& sectors, DoomMap& doom);
void releaseDoomMap(DoomMap& doom);
// The things of the map, in the Doom or the Hexen layout (the map's kind,
// known once the linedefs are read). False, with none kept, for a lump that
// is empty or ends in a partial record.
bool loadDoomThings(ByteReader& things, DoomMap& doom);
