#include "bridge/bridge_sector.h"

#include "base/print.h"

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

SurfaceTexture bridgeSurface(MapData& map, const BridgeTexture& texture) {
    SurfaceTexture surface;
    surface.offset[0] = texture.offset[0];
    surface.offset[1] = texture.offset[1];
    surface.scale[0] = texture.scale[0];
    surface.scale[1] = texture.scale[1];
    surface.rotation = texture.rotation;
    surface.texture = poolAdd(map.textureNames, texture.name);
    return surface;
}

void appendBridgeWalls(MapData& map, const BridgeList& list, const BridgeTextureOrder& order) {
    const int32_t wallPtr = map.numWalls;
    for (const BridgeWall& segment : list) {
        const BridgeWall& source = list[static_cast<size_t>(segment.next)];
        Wall wall;
        wall.x = segment.x1;
        wall.y = segment.y1;
        wall.pt2 = wallPtr + segment.next;
        wall.nextWall = -1;
        wall.nextSector = -1;
        wall.upper = bridgeSurface(map, source.*order.upper);
        wall.middle = bridgeSurface(map, source.*order.middle);
        wall.lower = bridgeSurface(map, source.*order.lower);
        map.walls.push_back(wall);
    }
    map.numWalls += static_cast<int32_t>(list.size());
}
