#pragma once
// How well the floor brushes of a written map cover the floors of the sectors
// they came from. The sector floors are those of the cleaned MapData (map
// units); the brushes those that the brush checker read from a file written
// with only floor slabs (-SkipWall -SkipCeiling), in output units.
//
//   FloorCoverage c = measureFloorCoverage(map, checkMapFile("floors.map"), 64);
//   EXPECT_GE(c.coveredFraction(), 0.99);

#include <cstdint>

#include "map/map_data.h"
#include "support/brush_checker.h"

struct FloorCoverage {
    double sectorArea = 0;     // output units squared: outlines less their holes
    double footprintArea = 0;  // the brushes seen from above, summed
    // Points of a grid over the map: inside some sector's floor (even-odd over
    // all its walls), and how many brushes stand over each of them.
    int64_t inside = 0;
    int64_t coveredOnce = 0;
    int64_t coveredTwice = 0;  // two or more brushes overlap there
    int64_t outside = 0;
    int64_t coveredOutside = 0;  // a brush where no sector has a floor

    double coveredFraction() const {
        return inside == 0 ? 1.0 : static_cast<double>(coveredOnce + coveredTwice) / inside;
    }
};

// step: the spacing of the grid in map units. The grid is offset by odd
// fractions of it so that no point falls on a wall or a brush side.
FloorCoverage measureFloorCoverage(const MapData& map, const MapCheck& floors, double step);
