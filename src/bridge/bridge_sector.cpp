#include "bridge/bridge_sector.h"

#include "base/print.h"

namespace {

// The texture's offsets, scales and rotation, kept in the map's table.
int32_t keepBridgePlacement(MapData& map, const BridgeTexture& texture) {
    TexturePlacement placement;
    placement.offset[0] = texture.offset[0];
    placement.offset[1] = texture.offset[1];
    placement.scale[0] = texture.scale[0];
    placement.scale[1] = texture.scale[1];
    placement.rotation = texture.rotation;
    return keepPlacement(map, placement);
}

// The texture's mapping, when it has one, kept in the map's table.
int32_t keepMapping(MapData& map, const BridgeTexture& texture) {
    return texture.hasMapping ? keepTextureMapping(map, texture.mapping) : -1;
}

// The last name a part of the walls took from the pool: neighbouring walls
// mostly show the same, and the pool gives a name it holds the same offset
// every time.
struct PooledName {
    std::string name;
    int32_t offset = -1;
};

SurfaceTexture pooledSurface(MapData& map, const BridgeTexture& texture, PooledName& last) {
    SurfaceTexture surface;
    surface.placement = keepBridgePlacement(map, texture);
    if (last.offset < 0 || last.name != texture.name) {
        last.name = texture.name;
        last.offset = poolAdd(map.textureNames, texture.name);
    }
    surface.texture = last.offset;
    surface.mapping = keepMapping(map, texture);
    return surface;
}

void appendBridgeWalls(MapData& map, const BridgeList& list, const BridgeTextureOrder& order,
                       PooledName (&last)[3]) {
    const int32_t wallPtr = map.numWalls;
    for (const BridgeWall& segment : list) {
        const BridgeWall& source = list[static_cast<size_t>(segment.next)];
        Wall wall;
        wall.x = segment.x1;
        wall.y = segment.y1;
        wall.pt2 = wallPtr + segment.next;
        wall.nextWall = -1;
        wall.nextSector = -1;
        wall.upper = pooledSurface(map, source.*order.upper, last[0]);
        wall.middle = pooledSurface(map, source.*order.middle, last[1]);
        wall.lower = pooledSurface(map, source.*order.lower, last[2]);
        map.walls.push_back(wall);
    }
    map.numWalls += static_cast<int32_t>(list.size());
}

}  // namespace

bool bridgeCloseSector(BridgeList& list, int32_t s) {
    if (list.size() < 3) {
        printMessage(0, "bridgeStuff:: skipping sector[%i] (only has %i walls)", s,
                     static_cast<int32_t>(list.size()));
        return false;
    }
    uint64_t combinations = Link(list);
    if (combinations == 0) {
        // Nearly always a line with the sector on both sides that floats free,
        // or a short line left dangling: without them the rest may close.
        const int32_t dropped = dropDanglingSegments(list);
        if (dropped > 0) {
            printMessage(1, "bridgeStuff:: sector[%i], dropped %i dangling walls, linking again", s,
                         dropped);
            combinations = Link(list);
        }
    }
    if (combinations == 0) {
        printMessage(0, "bridgeStuff:: skipping sector[%i] (shape not closed)", s);
        return false;
    }
    if (!Solver(list, combinations)) {
        printMessage(0, "bridgeStuff:: failed to solve sector[%i]", s);
        return false;
    }
    bridgeSectorWallSort(list);
    return true;
}

void bridgeSectors(MapData& map, const BridgeSource& source) {
    if (source.wallsAtMost > 0) {
        // Three surfaces a wall, two planes a sector, each with at most one mapping.
        const int64_t walls = map.numWalls + source.wallsAtMost;
        map.walls.reserve(static_cast<size_t>(walls));
        if (mappingsKept()) {
            map.textureMappings.reserve(
                map.textureMappings.size() +
                static_cast<size_t>(3 * walls + 2 * int64_t(source.numSectors)));
        }
    }
    BridgeList list;
    PooledName last[3];  // upper, middle, lower
    for (int32_t s = 0; s < source.numSectors; ++s) {
        releaseBridgeList(list);
        source.group(s, list);
        if (!bridgeCloseSector(list, s))
            continue;
        Sector sector;
        source.planes(s, map, sector);
        sector.wallPtr = map.numWalls;
        sector.wallNum = static_cast<int32_t>(list.size());
        map.sectors.push_back(sector);
        appendBridgeWalls(map, list, source.order, last);
        ++map.numSectors;
    }
    releaseBridgeList(list);
}

SurfaceTexture bridgeSurface(MapData& map, const BridgeTexture& texture) {
    PooledName none;
    return pooledSurface(map, texture, none);
}

Plane bridgePlane(MapData& map, const BridgeTexture& texture, int32_t z) {
    Plane plane;
    plane.placement = keepBridgePlacement(map, texture);
    plane.texture = poolAdd(map.textureNames, texture.name);
    plane.mapping = keepMapping(map, texture);
    plane.z = z;
    plane.slope = 0;
    return plane;
}
