#pragma once
// The one in-memory form of a level, whatever its source family. A sector owns
// a run of consecutive walls; each wall stores its first point and the index of
// the next wall of its loop (pt2). Horizontal units are map units, heights are
// height units that grow downward. Textures are byte offsets into the
// textureNames pool, -1 for none.
//
// Indexes and counts of walls and sectors are 32-bit here: the line-based
// families feed maps much larger than the Build engine's 16-bit fields allow.

#include <cstdint>
#include <string>
#include <vector>

#include "base/string_pool.h"

struct Point2 {
    double x = 0, y = 0;
};

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// Where the source level lays a surface's texture, whatever face shows it: the
// texel column at a point p = (x, y, z) is u[0] x + u[1] y + u[2] z + u[3] and
// its row (counted down from the top of the image) v[0] x + ... + v[3]. In
// map and height units while the map is loaded, in output units once the
// writer has scaled the map.
struct TextureMapping {
    double u[4] = {0, 0, 0, 0};
    double v[4] = {0, 0, 0, 0};
};

struct SurfaceTexture {
    double scale[2] = {0, 0};
    double offset[2] = {0, 0};
    double rotation = 0;
    int32_t texture = 0;
    int32_t mapping = -1;  // index in the map's textureMappings, -1 when the level gives none
};

struct Plane {
    double scale[2] = {0, 0};
    double offset[2] = {0, 0};
    double rotation = 0;
    int32_t texture = 0;
    int32_t mapping = -1;
    int32_t z = 0;
    int16_t slope = 0;
};

struct Sector {
    Plane ceiling;
    Plane floor;
    int32_t wallPtr = 0;
    int32_t wallNum = 0;
    int32_t pivot[4] = {0, 0, 0, 0};  // x1, y1, x2, y2
};

struct Wall {
    SurfaceTexture upper;
    SurfaceTexture middle;
    SurfaceTexture lower;
    int32_t x = 0, y = 0;
    int32_t pt2 = 0;
    int32_t nextWall = -1;
    int32_t nextSector = -1;
};

// --- Converted form, filled by the convex decomposition ---

struct ShapeVertex {
    double x = 0, y = 0;
    SurfaceTexture edge;  // brush side on the edge from this vertex to the next
};

struct Shape {
    std::vector<ShapeVertex> vertices;  // clockwise on screen (y down)
    int32_t numVertices = 0;
};

struct BrushFace {
    Point3 points[3];
    SurfaceTexture surface;
};

struct Area {
    std::vector<Shape> shapes;
    int32_t numShapes = 0;
    BrushFace top;
    BrushFace bottom;
    int32_t sector = 0;
};

struct MapData {
    std::vector<Area> areas;
    std::vector<Sector> sectors;
    std::vector<Wall> walls;
    bool hasVersion = false;
    std::string version;
    bool hasPalette = false;
    std::string palette;
    StringPool textureNames;
    std::vector<TextureMapping> textureMappings;
    double startX = 0, startY = 0;
    double boundsMin[2] = {0, 0};
    double boundsMax[2] = {0, 0};
    double boundsSize[2] = {0, 0};
    int32_t numSectors = 0;
    int32_t numWalls = 0;
    int32_t numAreas = 0;
};

void releaseMap(MapData& map);
// Keeps a texture mapping in the map's table; its index there.
int32_t keepTextureMapping(MapData& map, const TextureMapping& mapping);
