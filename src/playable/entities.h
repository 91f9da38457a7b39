#pragma once
// The point entities of a playable level: player starts and lights, placed
// on the converted floor pieces (map units, before any piece is joined).

#include <cstdint>

#include "map/map_data.h"

// Height units of the floor (or ceiling) face at a point, through the plane
// of its three points.
double faceHeightAt(const BrushFace& face, double x, double y);
// True when the point lies inside the convex clockwise shape, or on its
// edge unless strictly inside is asked for.
bool shapeContains(const Shape& shape, double x, double y, bool strictly = false);

// Source units in one written unit: map units across, height units up.
struct WrittenUnit {
    double horizontal = 16, height = 256;
};
// The written unit of a level written at this scale.
WrittenUnit writtenUnit(double scale);

// One entity per start, standing on the floor piece under it; a level that
// names no single-player start gets one in its largest sector, with a line
// saying so. Returns the number of entities added.
int32_t placeStarts(MapData& map, const WrittenUnit& unit);
// Light entities spread over each lit sector below its ceiling, as bright as
// the sector's light. Returns the number added.
int32_t placeLights(MapData& map, const WrittenUnit& unit);
// The light value of one light of a grid this many written units apart,
// hanging height written units above the floor, that lights the floor like a
// source light level of 0 to 255.
int32_t lightValue(int32_t level, double spacing, double height);
