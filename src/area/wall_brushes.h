#pragma once
// Wall brushes: a thin prism behind every solid wall (one without a nextWall),
// as high and as low as the slabs of its sector reach, with mitred corners
// where it meets the neighbouring solid walls.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "map/map_data.h"

constexpr double WALL_THICKNESS = 32.0;  // map units

struct WallOutline {
    Point2 o1, o2;     // back corners behind B and C; a triangle has only o1
    int32_t kind = 0;  // 2 quadrilateral, 1 triangle
    // Behind a sharp outer corner the mitre from B (or C) stops at the tip,
    // and the side goes on from there square to the back face to o1 (or o2).
    bool tip1 = false, tip2 = false;
    Point2 tip1Point, tip2Point;
};

// The wall runs from b to c; a starts the solid wall that ends at b, d ends
// the solid wall that starts at c.
WallOutline wallOutline(const Point2& a, const Point2& b, const Point2& c, const Point2& d,
                        double thickness);

// For every wall, the first wall in index order whose pt2 is that wall; -1 when
// none. The two searches below look predecessors up here instead of scanning.
std::vector<int32_t> wallPredecessors(const MapData& map);

// The solid wall that ends where wall starts, found by walking round that point
// through the neighbouring sectors; -1 when there is none. predecessors is
// the map's wallPredecessors.
int32_t findPrecedingWall(const MapData& map, const std::vector<int32_t>& predecessors,
                          int32_t wall);
// The solid wall that starts where wall ends; -1 when there is none.
int32_t findFollowingWall(const MapData& map, int32_t wall);

// Appends one shape per solid wall of the sector and sets the area's faces;
// true when at least one shape was appended. predecessors is the map's
// wallPredecessors.
bool wallBrushes(const MapData& map, const std::vector<int32_t>& predecessors, int32_t sector,
                 Area& area);

// Two solid walls meeting at a corner a hair off the straight line between
// their far ends (within a tenth of an output unit) were drawn as one straight
// wall. The compilers cut each wall's brush along the other's plane, a
// fraction of a degree off, into a wedge thinner than they keep, and leak
// along it past the next corner. Every shape corner there, of any sector,
// is moved onto that line. With wholeRuns, a run of such corners goes onto
// the line between the run's ends instead, so no two solid walls are left
// meeting a hair off straight.
//
// The moves follow from the walls alone: solidCornerMoves finds them, keyed
// by the corner's place, and moveSolidCorners applies them to one area.
using CornerMoves = std::map<std::pair<double, double>, Point2>;
CornerMoves solidCornerMoves(const MapData& map, bool wholeRuns = false);
void moveSolidCorners(const CornerMoves& moves, Area& area);
