#pragma once
// The loops of one sector: each a ring of walls, rotated to start at its vertex
// of largest x, measured, oriented, and ordered as outer loops each followed
// by the holes inside it. Wall and loop indexes are 32-bit.

#include <cstdint>
#include <vector>

#include "map/map_data.h"

struct Loop {
    std::vector<uint32_t> walls;  // wall indexes in ring order
    uint32_t numWalls = 0;
    double range[4] = {0, 0, 0, 0};  // minX, minY, maxX, maxY
    bool clockwise = false;
    bool placed = false;
};

struct LoopSet {
    std::vector<Loop> loops;
    std::vector<uint32_t> ordering;  // loop indexes; a loop's rank is its position here
    int32_t numLoops = 0;
    int32_t numOuter = 0;
    int32_t numUnordered = 0;
    int32_t numWalls = 0;
    int32_t pivot[4] = {0, 0, 0, 0};
};

void appendLoopWall(LoopSet& set, int32_t loopIndex, uint32_t wallIndex);
void releaseLoopSet(LoopSet& set);

void loopIsolate(const MapData& map, LoopSet& set, int32_t sector);
void loopCycleWall(const MapData& map, LoopSet& set);
void loopRange(const MapData& map, LoopSet& set);
void loopClockOrder(const MapData& map, LoopSet& set);
void loopOrderingList(const MapData& map, LoopSet& set);
