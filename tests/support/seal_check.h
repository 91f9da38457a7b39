#pragma once
// Is a written level sealed? A map compiler fills the level from its
// entities outwards and fails when the fill escapes into the void. This does
// the same on a voxel grid over the brushes the brush checker read back:
// every cell that a brush touches is solid, the fill starts just above the
// first floor brush of every sector, and it must never reach the border of
// the grid (one free layer of cells around all the brushes). A sector whose
// ceiling comes down to its floor (a closed door) has no room to start in.
//
//   SealCheck seal = checkSeal(checkMapFile("level.map"), 4.0);
//   EXPECT_TRUE(seal.sealed()) << seal.report();
//
// A cell counts as solid when any part of it lies inside a brush, so gaps
// narrower than a cell are closed over; pick the cell size from the gap that
// a test is about.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/brush_checker.h"

struct SealCheck {
    int32_t seeds = 0;         // sectors whose floor gave a starting cell
    int64_t cells = 0;         // cells of the grid
    int64_t reached = 0;       // cells the fill reached
    bool leaked = false;       // the fill reached the border
    CheckPoint leakSeed = {};  // where the leaking fill started
    int32_t leakSector = -1;   // and the sector of that floor brush
    CheckPoint leakExit = {};  // the centre of the first border cell it reached

    bool sealed() const { return seeds > 0 && !leaked; }
    std::string report() const;
};

// The floor brushes come first in a written level, in sector order, so the
// first brush of each sector in that leading run is its first floor piece.
std::vector<int32_t> firstFloorBrushes(const MapCheck& check);

SealCheck checkSeal(const MapCheck& check, double cell);
