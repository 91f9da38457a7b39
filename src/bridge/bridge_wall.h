#pragma once
// Rebuilding closed loops from the unordered segments of one sector of a
// line-based map. Link finds each segment's possible predecessors, Solver picks
// one per segment so that the picks form closed cycles, and
// bridgeSectorWallSort lays the cycles out one after the other.

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"

struct BridgeTexture {
    std::string name;  // at most 15 characters
    double offset[2] = {0, 0};
    double scale[2] = {0, 0};
    double rotation = 0;
    bool hasMapping = false;
    TextureMapping mapping;  // where the level lays the texture, when hasMapping
};

struct BridgeWall {
    std::vector<uint32_t> candidates;  // possible predecessors, filled by Link
    int32_t x1 = 0, y1 = 0;            // start point, map units
    int32_t x2 = 0, y2 = 0;            // end point
    int32_t next = -1;                 // the chosen predecessor, -1 for none
    uint64_t radix = 0;  // place value of this segment's choice in the combination number
    int32_t numCandidates = 0;
    BridgeTexture textureA;
    BridgeTexture textureB;
    BridgeTexture textureC;
    uint8_t used = 0;  // work flag of Solver and bridgeSectorWallSort
};

using BridgeList = std::vector<BridgeWall>;

void releaseBridgeList(BridgeList& list);

// The number of combinations of predecessor choices (the product of the
// candidate counts, saturating at UINT64_MAX); 0 when a segment has none.
uint64_t Link(BridgeList& list);
// Drops, until none is left, every segment that no other segment exactly
// precedes or exactly follows (a segment's reverse does not count). Returns
// the number dropped; the others keep their order.
int32_t dropDanglingSegments(BridgeList& list);
// Sets every segment's next so that each segment is chosen exactly once, taking
// the first such combination in the counting order of the combination number.
bool Solver(BridgeList& list, uint64_t combinations);
// Rewrites the list in loop order: each cycle's segments consecutive, next
// naming the position of the predecessor.
void bridgeSectorWallSort(BridgeList& list);
