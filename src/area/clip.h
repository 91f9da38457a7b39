#pragma once
// Cutting the shapes of an area into convex pieces: find a reflex vertex, a
// vertex it sees across the inside, and split along that diagonal, keeping a
// split only when both pieces keep the shape's winding.

#include <cstdint>
#include <span>

#include "map/map_data.h"

// Splits the area's shapes in place until each is convex, appending the new
// pieces at the end. False when a shape had reflex vertices none of which
// allowed a split: that shape is emptied and the shapes after it are left as
// they were.
bool areaClip(Area& area);

// A turn this far the wrong way (as the sine of the angle) is still taken as
// straight: coordinates cut from sloped edges carry rounding of this order.
constexpr double CLIP_STRAIGHT_TOLERANCE = 1e-9;

constexpr int32_t CLIP_NOTHING = 0;  // convex, degenerate or empty
constexpr int32_t CLIP_SPLIT = -1;   // shape holds one piece, newShape the other
constexpr int32_t CLIP_FAILED = -2;  // reflex vertices but no usable split; both emptied
int32_t clipShape(Shape& shape, Shape& newShape);

// Cuts the shape along the diagonal a-b into piece0 (the vertices from a to b)
// and piece1 (a, then b to a - 1). False, with the pieces emptied, when either
// piece runs counter-clockwise.
bool splitShape(const Shape& shape, int32_t a, int32_t b, Shape& piece0, Shape& piece1);

// Cleans the shape (cleanArea), then tells whether it runs counter-clockwise
// on screen; an emptied shape is not.
bool isCounterClockwise(Shape& shape);

// True when the shape is a convex polygon running clockwise on screen (y down)
// exactly once around, with at least 3 vertices and no zero-length edge.
// Vertices on a straight line through their neighbours are accepted.
bool shapeIsConvexClockwise(const Shape& shape);
// The same test on a bare vertex list, with the shortest edge it accepts.
bool verticesConvexClockwise(std::span<const ShapeVertex> vertices, double minEdgeLength);
