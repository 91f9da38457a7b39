#include "bridge/doom_group.h"

#include <algorithm>
#include <cmath>

#include "base/print.h"
#include "bridge/bridge_sector.h"
#include "bridge/doom_traits.h"

namespace {

// Doom units to map units; y is negated so that y grows downward.
constexpr int32_t kUnitScale = 16;
// Doom heights grow upward; height units are 256 to a Doom unit and grow downward.
constexpr int32_t kHeightScale = -256;

int32_t usableCount(int32_t count, size_t size) {
    return std::max(0, std::min(count, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX))));
}

// The sector a sidedef faces, or -1 when the sidedef cannot be used; the
// counts are the usable sidedefs and sectors.
int32_t sideSector(const DoomMap& doom, uint16_t side, int32_t numSideDefs, int32_t numSectors) {
    if (side == DOOM_NONE || side >= numSideDefs) {
        return -1;
    }
    const int32_t sector = doom.sideDefs[side].sector;
    if (sector < 0 || sector >= numSectors)
        return -1;
    return sector;
}

enum class LineFault { none, noFront, badSideDef, badVertex };

struct LineSides {
    int32_t front = -1;
    int32_t back = -1;  // -1 when the line has no usable back side
    LineFault fault = LineFault::none;
    int32_t badIndex = 0;  // the vertex or sidedef number at fault
};

// What a linedef bounds. A line whose numbers point outside their arrays is
// not used at all; a back side facing no sector counts as no back side.
LineSides lineSides(const DoomMap& doom, const DoomLineDef& line) {
    LineSides sides;
    const int32_t numSideDefs = usableCount(doom.numSideDefs, doom.sideDefs.size());
    const int32_t numVertices = usableCount(doom.numVertices, doom.vertices.size());
    if (line.rightSide == DOOM_NONE) {
        sides.fault = LineFault::noFront;
        return sides;
    }
    for (uint16_t side : {line.rightSide, line.leftSide}) {
        if (side != DOOM_NONE && side >= numSideDefs) {
            sides.fault = LineFault::badSideDef;
            sides.badIndex = side;
            return sides;
        }
    }
    for (uint16_t vertex : {line.startVertex, line.endVertex}) {
        if (vertex >= numVertices) {
            sides.fault = LineFault::badVertex;
            sides.badIndex = vertex;
            return sides;
        }
    }
    const int32_t numSectors = usableCount(doom.numSectors, doom.sectors.size());
    sides.front = sideSector(doom, line.rightSide, numSideDefs, numSectors);
    if (sides.front < 0) {
        sides.fault = LineFault::noFront;
        return sides;
    }
    sides.back = sideSector(doom, line.leftSide, numSideDefs, numSectors);
    return sides;
}

BridgeTexture doomTexture(const std::string& name) {
    BridgeTexture texture;
    texture.name = name;
    texture.scale[0] = 1.0;
    texture.scale[1] = 1.0;
    return texture;
}

// Reports once, before any sector is grouped, every sidedef and linedef that
// the grouping will leave out because it points outside its arrays.
void reportBrokenLines(const DoomMap& doom) {
    const int32_t numSectors = usableCount(doom.numSectors, doom.sectors.size());
    const int32_t numSideDefs = usableCount(doom.numSideDefs, doom.sideDefs.size());
    for (int32_t i = 0; i < numSideDefs; ++i) {
        const int32_t sector = doom.sideDefs[static_cast<size_t>(i)].sector;
        if (sector < 0 || sector >= numSectors) {
            printMessage(0, "bridgeStuff:: skipping sidedef[%i] (sector %i out of range)", i,
                         sector);
        }
    }
    const int32_t numLineDefs = usableCount(doom.numLineDefs, doom.lineDefs.size());
    for (int32_t i = 0; i < numLineDefs; ++i) {
        const LineSides sides = lineSides(doom, doom.lineDefs[static_cast<size_t>(i)]);
        if (sides.fault == LineFault::badSideDef) {
            printMessage(0, "bridgeStuff:: skipping linedef[%i] (sidedef %i out of range)", i,
                         sides.badIndex);
        } else if (sides.fault == LineFault::badVertex) {
            printMessage(0, "bridgeStuff:: skipping linedef[%i] (vertex %i out of range)", i,
                         sides.badIndex);
        }
    }
}

Plane doomPlane(MapData& map, std::string_view flat, int16_t height) {
    std::string name = "f_";
    name += flat;
    return bridgePlane(map, doomTexture(name), height * kHeightScale);
}

// Linedef flags that move where a texture starts.
constexpr int16_t kUpperUnpegged = 8;
constexpr int16_t kLowerUnpegged = 16;

// Where Doom lays a side's texture: the column is the sidedef's x offset plus
// the distance from where the side starts (front: the line's start vertex,
// back: its end vertex); the row is the sidedef's y offset plus the depth
// below the height at which the image's top row lies. Rows repeat every
// image height, so "the bottom of the image at h" is the top at h.
TextureMapping doomMapping(const DoomVertex& start, const DoomVertex& end, const DoomSideDef& side,
                           int32_t topHeight) {
    TextureMapping mapping;
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    if (length > 0) {
        const double ux = dx / length, uy = dy / length;
        // A map point (x, y) is the Doom point (x / 16, -y / 16).
        mapping.u[0] = ux / kUnitScale;
        mapping.u[1] = -uy / kUnitScale;
        mapping.u[3] = side.offsetX - (start.x * ux + start.y * uy);
    }
    // A height z is the Doom height z / -256; rows grow downward.
    mapping.v[2] = -1.0 / kHeightScale;
    mapping.v[3] = side.offsetY + topHeight;
    return mapping;
}

// A wall part's texture, laid as Doom lays it when mappings are kept.
void setDoomWallTexture(BridgeTexture& texture, std::string_view name, const DoomVertex& start,
                        const DoomVertex& end, const DoomSideDef& side, int32_t topHeight) {
    texture.name = name;
    texture.scale[0] = 1.0;
    texture.scale[1] = 1.0;
    if (mappingsKept()) {
        texture.hasMapping = true;
        texture.mapping = doomMapping(start, end, side, topHeight);
    }
}

// The segment that a line gives the sector on one of its sides, textured by
// the sidedef of that side, filled into a new segment. The front segment runs
// from the line's end vertex to its start vertex, the back one from start to
// end.
void doomSegment(const DoomMap& doom, const DoomLineDef& line, const LineSides& sides, bool back,
                 BridgeWall& segment) {
    const DoomSideDef& side = doom.sideDefs[back ? line.leftSide : line.rightSide];
    const DoomVertex& start = doom.vertices[back ? line.endVertex : line.startVertex];
    const DoomVertex& end = doom.vertices[back ? line.startVertex : line.endVertex];
    segment.x1 = end.x * kUnitScale;
    segment.y1 = -end.y * kUnitScale;
    segment.x2 = start.x * kUnitScale;
    segment.y2 = -start.y * kUnitScale;
    // Where each part's image starts, seen from this side's own sector.
    const DoomSector& own = doom.sectors[static_cast<size_t>(back ? sides.back : sides.front)];
    const bool upperUnpegged = (line.flags & kUpperUnpegged) != 0;
    const bool lowerUnpegged = (line.flags & kLowerUnpegged) != 0;
    int32_t upperTop = own.ceilingHeight, middleTop = own.ceilingHeight,
            lowerTop = own.ceilingHeight;
    if (sides.back < 0) {
        // A solid wall: from the ceiling down, or with lower unpegged up from the floor.
        if (lowerUnpegged)
            middleTop = own.floorHeight;
    } else {
        const DoomSector& other =
            doom.sectors[static_cast<size_t>(back ? sides.front : sides.back)];
        // Above the opening: up from the lower ceiling, or down from this
        // sector's own with upper unpegged.
        if (!upperUnpegged)
            upperTop = other.ceilingHeight;
        // Below it: down from the higher floor, or as if it started at this
        // sector's ceiling with lower unpegged.
        if (!lowerUnpegged)
            lowerTop = other.floorHeight;
        // A see-through middle hangs from the lower ceiling or stands on the higher floor.
        middleTop = lowerUnpegged ? std::max(own.floorHeight, other.floorHeight)
                                  : std::min(own.ceilingHeight, other.ceilingHeight);
    }
    // A one-sided line's wall is its middle texture: it takes the upper
    // part's place, and the upper texture the middle's.
    const bool solid = sides.back < 0;
    setDoomWallTexture(solid ? segment.textureB : segment.textureA, side.upperTexture, start, end,
                       side, upperTop);
    setDoomWallTexture(solid ? segment.textureA : segment.textureB, side.middleTexture, start, end,
                       side, middleTop);
    setDoomWallTexture(segment.textureC, side.lowerTexture, start, end, side, lowerTop);
    segment.next = -1;
}

// The segments of sector s from the given linedefs (in linedef order); lines
// that do not bound s are passed over.
void groupWalls(const DoomMap& doom, int32_t s, const std::vector<int32_t>& lines,
                BridgeList& list) {
    printMessage(2, "[[bridgeGroupWalls]]");
    if (s < 0 || s >= usableCount(doom.numSectors, doom.sectors.size())) {
        printMessage(2, "//");
        return;
    }
    list.reserve(list.size() + lines.size());
    for (int32_t i : lines) {
        const DoomLineDef& line = doom.lineDefs[static_cast<size_t>(i)];
        const LineSides sides = lineSides(doom, line);
        if (sides.fault != LineFault::none)
            continue;
        if (s != sides.front && s != sides.back)
            continue;

        // The segment of the back sector runs the other way and shows the
        // back sidedef: each side of a line is drawn with its own textures.
        const bool backSegment = sides.back == s;
        doomSegment(doom, line, sides, backSegment, list.emplace_back());
        // A line with the sector on both sides bounds it in both directions.
        if (sides.front == sides.back)
            doomSegment(doom, line, sides, false, list.emplace_back());
    }
    printMessage(2, "sector[%i].numWalls = %i", s, static_cast<int32_t>(list.size()));
    for (size_t k = 0; k < list.size(); ++k) {
        const BridgeWall& w = list[k];
        printMessage(2, ".wall[%i] = (%i, %i)-(%i, %i)", static_cast<int32_t>(k), w.x1, w.y1, w.x2,
                     w.y2);
    }
    printMessage(2, "//");
}

// For every sector, the linedefs that face it, in linedef order: grouping
// then looks at each line only for the one or two sectors it bounds.
std::vector<std::vector<int32_t>> linesBySector(const DoomMap& doom) {
    std::vector<std::vector<int32_t>> bySector(
        static_cast<size_t>(usableCount(doom.numSectors, doom.sectors.size())));
    const int32_t numLineDefs = usableCount(doom.numLineDefs, doom.lineDefs.size());
    for (int32_t i = 0; i < numLineDefs; ++i) {
        const LineSides sides = lineSides(doom, doom.lineDefs[static_cast<size_t>(i)]);
        if (sides.fault != LineFault::none)
            continue;
        bySector[static_cast<size_t>(sides.front)].push_back(i);
        if (sides.back >= 0 && sides.back != sides.front)
            bySector[static_cast<size_t>(sides.back)].push_back(i);
    }
    return bySector;
}

}  // namespace

void bridgeGroupWalls(const DoomMap& doom, int32_t s, BridgeList& list) {
    std::vector<int32_t> every(
        static_cast<size_t>(usableCount(doom.numLineDefs, doom.lineDefs.size())));
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<int32_t>(i);
    groupWalls(doom, s, every, list);
}

void bridgeStuff(DoomMap& doom, MapData& map) {
    map = MapData{};
    printMessage(2, "[[bridgeStuff]]");
    if (doom.vertices.empty() || doom.numVertices <= 0 || doom.sectors.empty() ||
        doom.numSectors <= 0 || doom.lineDefs.empty() || doom.numLineDefs <= 0 ||
        doom.sideDefs.empty() || doom.numSideDefs <= 0) {
        printMessage(2, "//");
        return;
    }
    printMessage(2, "numVertices: %i", doom.numVertices);
    printMessage(2, " numSectors: %i", doom.numSectors);
    printMessage(2, "numLineDefs: %i", doom.numLineDefs);
    printMessage(2, "numSideDefs: %i", doom.numSideDefs);
    reportBrokenLines(doom);

    const std::vector<std::vector<int32_t>> bySector = linesBySector(doom);
    BridgeSource source;
    source.numSectors = static_cast<int32_t>(bySector.size());
    // A line gives at most two segments: one for each side, or both for the
    // sector it has on both sides.
    source.wallsAtMost = 2 * int64_t(usableCount(doom.numLineDefs, doom.lineDefs.size()));
    source.group = [&](int32_t s, BridgeList& list) {
        groupWalls(doom, s, bySector[static_cast<size_t>(s)], list);
    };
    const std::vector<bool> doors = doomDoorSectors(doom);
    source.planes = [&](int32_t s, MapData& target, Sector& sector) {
        const DoomSector& from = doom.sectors[static_cast<size_t>(s)];
        sector.ceiling = doomPlane(target, from.ceilingFlat, from.ceilingHeight);
        sector.floor = doomPlane(target, from.floorFlat, from.floorHeight);
        sector.traits = doomSectorTraits(doom, doors, s);
    };
    source.order = {&BridgeWall::textureA, &BridgeWall::textureB, &BridgeWall::textureC};
    bridgeSectors(map, source);

    if (!doom.things.empty())
        doomStarts(doom, map.play);
    map.startX = 0;
    map.startY = 0;
    if (doom.kind == 1 || doom.kind == 2) {
        map.hasVersion = true;
        map.version = doom.kind == 1 ? "Doom" : "Hexen";
    }
    map.hasPalette = true;
    map.palette = "playpal";
    printMessage(2, "//");
}
