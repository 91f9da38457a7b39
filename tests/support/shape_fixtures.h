#pragma once
// Shapes and loops for the tests of the convex decomposition.
//
//   Shape ell = shapeOf({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
//   EXPECT_EQ(pointsOf(ell)[3], (std::pair<double, double>{10, 10}));

#include <utility>
#include <vector>

#include "map/map_data.h"
#include "support/map_fixtures.h"

using ShapePoints = std::vector<std::pair<double, double>>;

// A shape through the points, every edge with the hidden surface.
Shape shapeOf(const ShapePoints& points);
ShapePoints pointsOf(const Shape& shape);
// Signed area, positive for a shape running clockwise on screen (y down).
double shapeArea(const Shape& shape);

// A loop as bridgeClean leaves it: started at its vertex of largest x, the
// smallest y among those.
FixtureLoop cleanedOrder(FixtureLoop loop);
