/*
 * Turns point lists into shapes and back, and measures and normalises outlines, so that tests can
 * state input and expected results as points.
 */
#include "support/shape_fixtures.h"

#include <algorithm>

#include "area/sector_area.h"

Shape shapeOf(const ShapePoints& points) {
    Shape s;
    for (const auto& [x, y] : points) {
        ShapeVertex v;
        v.x = x;
        v.y = y;
        v.edge = hiddenSurface();
        s.vertices.push_back(v);
    }
    s.numVertices = static_cast<int32_t>(s.vertices.size());
    return s;
}

ShapePoints pointsOf(const Shape& shape) {
    ShapePoints out;
    for (const ShapeVertex& v : shape.vertices)
        out.push_back({v.x, v.y});
    return out;
}

// Shoelace sum: (0, 0), (2, 0), (2, 2), (0, 2) adds 0 + 4 + 4 + 0 and gives 4; reversed, -4.
double shapeArea(const Shape& s) {
    double sum = 0;
    for (int32_t i = 0; i < s.numVertices; ++i) {
        const ShapeVertex& a = s.vertices[i];
        const ShapeVertex& b = s.vertices[(i + 1) % s.numVertices];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

FixtureLoop cleanedOrder(FixtureLoop loop) {
    size_t b = 0;
    for (size_t k = 1; k < loop.size(); ++k) {
        if (loop[k].first > loop[b].first ||
            (loop[k].first == loop[b].first && loop[k].second < loop[b].second)) {
            b = k;
        }
    }
    // Rotating keeps the winding; squareLoop(0, 0, 64) then starts at (64, 0).
    std::rotate(loop.begin(), loop.begin() + static_cast<ptrdiff_t>(b), loop.end());
    return loop;
}
