#include "playable/entities.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "area/sector_area.h"
#include "base/print.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The sizes below are written units, as the player and the compilers measure
// them whatever the scale of the level: a player is as tall on a level
// written at half its size.
//
// A player's origin is 24 units above its feet in both games; one more keeps
// the start clear of the floor.
constexpr double kStartHeight = 25;
// Lights hang this far below the ceiling, or a quarter of a low room.
constexpr double kLightDrop = 16;
// In a room this tall they hang lower, where Quake I's largest collision
// hull (a box 64 wide reaching 24 below its origin and 64 above) has room:
// the compiler fills each hull from the outside only when some entity
// stands in its open space, and an unfilled hull overflows its clip nodes.
constexpr double kHullRoom = 104;
constexpr double kHullDrop = 72;
// Sectors darker than this get no light of their own: the minimum light of
// the level is all they show.
constexpr int32_t kDarkLevel = 16;
// A sector this much brighter than every sector beside it is a lamp or a
// light strip, most of them too small for a light of the grid. It gets one
// light of its own low above its floor, as high as the floor is wide: the
// floor under it shows its level, while the floors around it, lit at a
// grazing angle, get little of it.
constexpr int32_t kLampStep = 32;
constexpr double kLampRise = 8;  // the least height of a lamp's light
// Grid of the lights, in written units, widened until the level keeps under
// the entity limit of the strict Quake II compiler (2,048 with the starts).
constexpr double kLightSpacing = 128;
constexpr size_t kMaxLights = 1500;
constexpr double kMaxLightSpacing = 1024;

const char* startClass(int32_t kind) {
    switch (kind) {
        case START_COOP:
            return "info_player_coop";
        case START_DEATHMATCH:
            return "info_player_deathmatch";
        default:
            return "info_player_start";
    }
}

double shapeArea(const Shape& shape) {
    double twice = 0;
    const size_t n =
        std::min<size_t>(shape.vertices.size(), static_cast<size_t>(shape.numVertices));
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& a = shape.vertices[i];
        const ShapeVertex& b = shape.vertices[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

Point2 shapeCentroid(const Shape& shape) {
    const size_t n =
        std::min<size_t>(shape.vertices.size(), static_cast<size_t>(shape.numVertices));
    double cx = 0, cy = 0, twice = 0;
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& a = shape.vertices[i];
        const ShapeVertex& b = shape.vertices[(i + 1) % n];
        const double c = a.x * b.y - b.x * a.y;
        twice += c;
        cx += (a.x + b.x) * c;
        cy += (a.y + b.y) * c;
    }
    if (twice == 0) {
        Point2 mean;
        for (size_t i = 0; i < n; ++i) {
            mean.x += shape.vertices[i].x / static_cast<double>(n);
            mean.y += shape.vertices[i].y / static_cast<double>(n);
        }
        return mean;
    }
    return {cx / (3 * twice), cy / (3 * twice)};
}

int32_t areaCount(const MapData& map) {
    return std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
}

int32_t shapeCount(const Area& area) {
    return std::min<int32_t>(area.numShapes, static_cast<int32_t>(area.shapes.size()));
}

// The floor and ceiling area of every sector, -1 where there is none.
struct SlabIndex {
    std::vector<int32_t> floor, ceiling;
};

SlabIndex slabIndex(const MapData& map) {
    SlabIndex index;
    index.floor.assign(static_cast<size_t>(std::max(map.numSectors, 0)), -1);
    index.ceiling = index.floor;
    for (int32_t a = 0; a < areaCount(map); ++a) {
        const Area& area = map.areas[a];
        if (area.sector < 0 || area.sector >= map.numSectors)
            continue;
        if (area.kind == AREA_FLOOR)
            index.floor[static_cast<size_t>(area.sector)] = a;
        else if (area.kind == AREA_CEILING)
            index.ceiling[static_cast<size_t>(area.sector)] = a;
    }
    return index;
}

double ceilingHeightAt(const MapData& map, const SlabIndex& index, int32_t sector, double x,
                       double y) {
    const int32_t a = index.ceiling[static_cast<size_t>(sector)];
    if (a >= 0)
        return faceHeightAt(map.areas[a].bottom, x, y);
    return map.sectors[static_cast<size_t>(sector)].ceiling.z;
}

MapEntity pointEntity(const char* classname, double x, double y, double z) {
    MapEntity entity;
    entity.classname = classname;
    entity.origin = {x, y, z};
    return entity;
}

// The floor piece under a point: its area, or -1.
int32_t floorUnder(const MapData& map, double x, double y) {
    for (int32_t a = 0; a < areaCount(map); ++a) {
        const Area& area = map.areas[a];
        if (area.kind != AREA_FLOOR)
            continue;
        for (int32_t s = 0; s < shapeCount(area); ++s) {
            if (shapeContains(area.shapes[s], x, y))
                return a;
        }
    }
    return -1;
}

// The middle of the largest piece of the sector with the largest floor.
bool largestSectorPoint(const MapData& map, int32_t& sector, Point2& point) {
    std::vector<double> floorArea(static_cast<size_t>(std::max(map.numSectors, 0)), 0.0);
    for (int32_t a = 0; a < areaCount(map); ++a) {
        const Area& area = map.areas[a];
        if (area.kind != AREA_FLOOR || area.sector < 0 || area.sector >= map.numSectors)
            continue;
        for (int32_t s = 0; s < shapeCount(area); ++s)
            floorArea[static_cast<size_t>(area.sector)] += shapeArea(area.shapes[s]);
    }
    if (floorArea.empty())
        return false;
    const auto best = std::max_element(floorArea.begin(), floorArea.end());
    if (*best <= 0)
        return false;
    sector = static_cast<int32_t>(best - floorArea.begin());
    const SlabIndex index = slabIndex(map);
    const Area& area = map.areas[index.floor[static_cast<size_t>(sector)]];
    const Shape* largest = nullptr;
    for (int32_t s = 0; s < shapeCount(area); ++s) {
        if (!largest || shapeArea(area.shapes[s]) > shapeArea(*largest))
            largest = &area.shapes[s];
    }
    point = shapeCentroid(*largest);
    return true;
}

}  // namespace

double faceHeightAt(const BrushFace& face, double x, double y) {
    const Point3* p = face.points;
    const double ux = p[0].x - p[1].x, uy = p[0].y - p[1].y, uz = p[0].z - p[1].z;
    const double vx = p[2].x - p[1].x, vy = p[2].y - p[1].y, vz = p[2].z - p[1].z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    if (nz == 0)
        return p[1].z;
    return p[1].z - (nx * (x - p[1].x) + ny * (y - p[1].y)) / nz;
}

bool shapeContains(const Shape& shape, double x, double y, bool strictly) {
    const size_t n =
        std::min<size_t>(shape.vertices.size(), static_cast<size_t>(shape.numVertices));
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& a = shape.vertices[i];
        const ShapeVertex& b = shape.vertices[(i + 1) % n];
        // Clockwise on screen with y down: the inside is where the turn is positive.
        const double turn = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (turn < 0 || (strictly && turn == 0))
            return false;
    }
    return true;
}

WrittenUnit writtenUnit(double scale) {
    return {16.0 / scale, 256.0 / scale};
}

int32_t placeStarts(MapData& map, const WrittenUnit& unit) {
    int32_t added = 0;
    bool single = false;
    for (size_t i = 0; i < map.play.starts.size(); ++i) {
        const MapStart& start = map.play.starts[i];
        const int32_t a = floorUnder(map, start.x, start.y);
        if (a < 0) {
            printMessage(0, "makePlayable:: start[%i] at (%i, %i) is on no floor, left out",
                         static_cast<int32_t>(i), static_cast<int32_t>(start.x / unit.horizontal),
                         static_cast<int32_t>(-start.y / unit.horizontal));
            continue;
        }
        const double z =
            faceHeightAt(map.areas[a].top, start.x, start.y) - kStartHeight * unit.height;
        MapEntity entity = pointEntity(startClass(start.kind), start.x, start.y, z);
        entity.keys.push_back({"angle", std::to_string(start.angle)});
        map.play.entities.push_back(std::move(entity));
        single = single || start.kind == START_SINGLE;
        ++added;
    }
    if (single)
        return added;
    int32_t sector = 0;
    Point2 point;
    if (!largestSectorPoint(map, sector, point)) {
        printMessage(0, "makePlayable:: no floor to stand on, no player start");
        return added;
    }
    const int32_t a = slabIndex(map).floor[static_cast<size_t>(sector)];
    const double z = faceHeightAt(map.areas[a].top, point.x, point.y) - kStartHeight * unit.height;
    MapEntity entity = pointEntity("info_player_start", point.x, point.y, z);
    entity.keys.push_back({"angle", "0"});
    map.play.entities.push_back(std::move(entity));
    printMessage(0, "makePlayable:: the level names no player start, placed in sector[%i]", sector);
    return added + 1;
}

int32_t lightValue(int32_t level, double spacing, double height) {
    // Quake's lights fade linearly to nothing at a distance equal to their
    // value and add up. On a grid of spacing s, a value v lights the floor
    // about pi v^3 / (3 s^2); that is made the source level, and the light's
    // height above the floor is added, so that a tall room's floor is as
    // bright as a low one's of the same level.
    const double reach = std::cbrt(3.0 * std::clamp(level, 0, 255) * spacing * spacing / kPi);
    return static_cast<int32_t>(std::lround(reach + std::max(height, 0.0)));
}

namespace {

// The value of a lamp's light hanging height written units above a floor of
// this radius: under a light of value v the floor at distance d gets v - d,
// which over a small floor averages about v - (h + 2r/3).
int32_t lampValue(int32_t level, double radius, double height) {
    const double reach = std::max(height, 0.0) + 2 * std::max(radius, 0.0) / 3;
    return static_cast<int32_t>(std::lround(std::clamp(level, 0, 255) + reach));
}

// The light level of the brightest sector beside each sector, -1 where none.
std::vector<int32_t> brightestNeighbours(const MapData& map) {
    std::vector<int32_t> brightest(static_cast<size_t>(std::max(map.numSectors, 0)), -1);
    for (int32_t sector = 0; sector < map.numSectors; ++sector) {
        const Sector& s = map.sectors[static_cast<size_t>(sector)];
        const int64_t end = std::min<int64_t>(int64_t(s.wallPtr) + s.wallNum,
                                              static_cast<int64_t>(map.walls.size()));
        int32_t& level = brightest[static_cast<size_t>(sector)];
        for (int64_t w = std::max(s.wallPtr, 0); w < end; ++w) {
            const int32_t next = map.walls[static_cast<size_t>(w)].nextSector;
            if (next >= 0 && next < map.numSectors && next != sector)
                level = std::max(level, map.sectors[static_cast<size_t>(next)].traits.light);
        }
    }
    return brightest;
}

}  // namespace

int32_t placeLights(MapData& map, const WrittenUnit& unit) {
    const SlabIndex index = slabIndex(map);
    const std::vector<int32_t> brightest = brightestNeighbours(map);
    std::vector<MapEntity> lights;
    for (double spacing = kLightSpacing;; spacing *= 1.25) {
        lights.clear();
        const double step = spacing * unit.horizontal;
        for (int32_t sector = 0; sector < map.numSectors; ++sector) {
            const Sector& s = map.sectors[static_cast<size_t>(sector)];
            const int32_t a = index.floor[static_cast<size_t>(sector)];
            if (a < 0 || s.traits.light < kDarkLevel)
                continue;
            const Area& area = map.areas[a];
            std::vector<Point2> points;
            const Shape* largest = nullptr;
            for (int32_t k = 0; k < shapeCount(area); ++k) {
                const Shape& shape = area.shapes[k];
                if (shape.numVertices < 3)
                    continue;
                if (!largest || shapeArea(shape) > shapeArea(*largest))
                    largest = &shape;
                double minX = shape.vertices[0].x, maxX = minX;
                double minY = shape.vertices[0].y, maxY = minY;
                for (int32_t v = 1; v < shape.numVertices; ++v) {
                    minX = std::min(minX, shape.vertices[v].x);
                    maxX = std::max(maxX, shape.vertices[v].x);
                    minY = std::min(minY, shape.vertices[v].y);
                    maxY = std::max(maxY, shape.vertices[v].y);
                }
                // One world-wide grid, so that pieces of a sector share it.
                for (double gx = (std::floor(minX / step) + 0.5) * step; gx <= maxX; gx += step) {
                    for (double gy = (std::floor(minY / step) + 0.5) * step; gy <= maxY;
                         gy += step) {
                        // Strictly inside: a light on a wall would sit in its brush.
                        if (gx > minX && gy > minY && gx < maxX && gy < maxY &&
                            shapeContains(shape, gx, gy, true))
                            points.push_back({gx, gy});
                    }
                }
            }
            // A sector too small for a point of the grid gets one light of its
            // own when it is at least a quarter of a cell, or when it is a lamp;
            // other small ones are lit from around them.
            bool lamp = false;
            if (points.empty() && largest) {
                lamp = s.traits.light >= brightest[static_cast<size_t>(sector)] + kLampStep;
                if (lamp || shapeArea(*largest) >= step * step / 4)
                    points.push_back(shapeCentroid(*largest));
            }
            double floorArea = 0;
            if (lamp) {
                for (int32_t k = 0; k < shapeCount(area); ++k)
                    floorArea += shapeArea(area.shapes[k]);
            }
            for (const Point2& p : points) {
                const double floorZ = faceHeightAt(area.top, p.x, p.y);
                const double ceilingZ = ceilingHeightAt(map, index, sector, p.x, p.y);
                const double room = floorZ - ceilingZ;  // heights grow downward
                if (room <= 0)
                    continue;
                const double drop = room >= kHullRoom * unit.height
                                        ? kHullDrop * unit.height
                                        : std::min(kLightDrop * unit.height, room / 4);
                const double radius = std::sqrt(floorArea / kPi) / unit.horizontal;
                const double rise = std::min(std::max(kLampRise, radius) * unit.height, room / 2);
                const double z = lamp ? floorZ - rise : ceilingZ + drop;
                const double height = (lamp ? rise : room - drop) / unit.height;
                const int32_t value = lamp ? lampValue(s.traits.light, radius, height)
                                           : lightValue(s.traits.light, spacing, height);
                MapEntity light = pointEntity("light", p.x, p.y, z);
                light.keys.push_back({"light", std::to_string(value)});
                lights.push_back(std::move(light));
            }
        }
        if (lights.size() <= kMaxLights || spacing > kMaxLightSpacing)
            break;
    }
    const int32_t added = static_cast<int32_t>(lights.size());
    for (MapEntity& light : lights)
        map.play.entities.push_back(std::move(light));
    return added;
}
