#pragma once
// Writes the four map lumps of a Doom or Hexen map (and adds them to a WAD
// under their map marker). Plain C++: the tests, the benchmarks and the sample
// generator all use it.
//
//   DoomMapBuilder doom;
//   int32_t room = doom.sector(0, 128);
//   doom.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, room);
//   WadBuilder wad;
//   doom.addTo(wad, "E1M1");
//
// Coordinates are Doom's own (y up). A linedef's front side lies to its right,
// so a room listed clockwise with y up has its front sides inside.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/doom_map.h"
#include "support/container_builders.h"

class DoomMapBuilder {
  public:
    static constexpr uint16_t kNone = 0xFFFF;

    int32_t vertex(int16_t x, int16_t y);
    int32_t sector(int16_t floorHeight, int16_t ceilingHeight,
                   const std::string& floorFlat = "FLOOR4_8",
                   const std::string& ceilingFlat = "CEIL3_5");
    // A sidedef facing the sector (any number: broken maps are fixtures too).
    int32_t side(int32_t sector, const std::string& upper = "-",
                 const std::string& middle = "STARTAN3", const std::string& lower = "-");
    DoomMapBuilder& line(uint16_t startVertex, uint16_t endVertex, uint16_t rightSide,
                         uint16_t leftSide = kNone);
    // A closed ring of one-sided lines facing the sector, one new vertex per
    // point; returns the index of the first of its linedefs.
    int32_t room(const std::vector<std::pair<int16_t, int16_t>>& points, int32_t sector,
                 const std::string& middle = "STARTAN3");
    // A one-sided line between two vertices (by index), its side facing the sector.
    DoomMapBuilder& oneSided(int32_t startVertex, int32_t endVertex, int32_t sector);
    // A two-sided line between two vertices (existing ones, by index).
    DoomMapBuilder& twoSided(uint16_t startVertex, uint16_t endVertex, int32_t front, int32_t back);

    // A thing (Doom's angle in degrees); written in the Doom or Hexen layout.
    DoomMapBuilder& thing(int16_t x, int16_t y, int16_t angle, int16_t type);
    // The action of a linedef and the sector tag it moves (a Hexen map keeps
    // them as its action byte and first argument).
    DoomMapBuilder& special(int32_t lineDef, int16_t special, int16_t tag);
    DoomMapBuilder& sectorTag(int32_t sector, int16_t tag);
    DoomMapBuilder& sectorLight(int32_t sector, int16_t light);

    std::vector<uint8_t> things(bool hexen = false) const;
    std::vector<uint8_t> lineDefs(bool hexen = false) const;
    std::vector<uint8_t> sideDefs() const;
    std::vector<uint8_t> vertexes() const;
    std::vector<uint8_t> sectors() const;
    // The map marker and its lumps; a Hexen map gets Hexen linedefs and a
    // BEHAVIOR lump, with an empty marker as real Hexen maps have.
    WadBuilder& addTo(WadBuilder& wad, const std::string& mapName, bool hexen = false) const;
    // The four lumps decoded by loadDoom into doom (a Hexen map's linedefs
    // flagged as such); loadDoom's code.
    int32_t load(DoomMap& doom, bool hexen = false) const;

    int32_t numLineDefs() const { return static_cast<int32_t>(lines_.size()); }

  private:
    struct Line {
        uint16_t start, end, right, left;
        int16_t special = 0, tag = 0;
    };
    struct Thing {
        int16_t x, y, angle, type;
    };
    struct Side {
        int32_t sector;
        std::string upper, middle, lower;
    };
    struct SectorRecord {
        int16_t floorHeight, ceilingHeight;
        std::string floorFlat, ceilingFlat;
        int16_t light = 160, tag = 0;
    };
    std::vector<Thing> things_;
    std::vector<std::pair<int16_t, int16_t>> vertices_;
    std::vector<Side> sides_;
    std::vector<Line> lines_;
    std::vector<SectorRecord> sectors_;
};
