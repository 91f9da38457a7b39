#pragma once
// Reads a written .map text (Quake I or Quake II face syntax) and rebuilds
// every brush from its planes the way Quake map compilers do: each face line's
// three points give the plane, with normal (p0 - p1) x (p2 - p1), and the brush
// is what lies behind all of its planes. A brush is sound when that is a closed
// convex solid with volume in which every face has an area of its own (no
// degenerate, duplicate or superfluous planes). Plain C++: the tests and the
// sample tools use it.
//
//   MapCheck check = checkMapText(text);
//   EXPECT_TRUE(check.problems.empty()) << check.report();

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using CheckPoint = std::array<double, 3>;

struct CheckedFace {
    CheckPoint points[3] = {};
    std::string texture;
    CheckPoint normal = {};           // unit normal, pointing away from the brush
    double distance = 0;              // normal . p for points p on the plane
    std::vector<CheckPoint> winding;  // the face's polygon on the solid
    double area = 0;
};

struct CheckedBrush {
    int32_t line = 0;     // line of its "{", from 1
    int32_t sector = -1;  // from the "// sector[s], brush[b]" comment before it; -1 without one
    int32_t number = -1;
    std::vector<CheckedFace> faces;
    double volume = 0;
    // The solid seen from above: the convex hull of its corners on x, y
    // (counter-clockwise with y up) and that polygon's area.
    std::vector<std::array<double, 2>> footprint;
    double footprintArea = 0;
    double minZ = 0, maxZ = 0;
    std::string problem;  // empty when the brush is sound
};

struct CheckedEntity {
    std::map<std::string, std::string> keys;
    std::vector<int32_t> brushes;  // indexes into MapCheck::brushes
};

struct MapCheck {
    std::vector<CheckedEntity> entities;
    std::vector<CheckedBrush> brushes;
    bool quake2 = false;                // face lines carry contents, flags and value
    std::vector<std::string> problems;  // "line N: ..." for syntax faults and unsound brushes

    bool sound() const { return problems.empty(); }
    // The problems one per line, at most limit of them.
    std::string report(size_t limit = 20) const;
    double footprintArea() const;
};

MapCheck checkMapText(const std::string& text);
MapCheck checkMapFile(const std::string& path);

// True when (x, y) lies inside the brush's footprint or on its edge.
bool footprintContains(const CheckedBrush& brush, double x, double y);
