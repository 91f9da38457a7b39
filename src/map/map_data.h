#pragma once
// The one in-memory form of a level, whatever its source family. A sector owns
// a run of consecutive walls; each wall stores its first point and the index of
// the next wall of its loop (pt2). Horizontal units are map units, heights are
// height units that grow downward. Textures are byte offsets into the
// textureNames pool, -1 for none.
//
// Indexes and counts of walls and sectors are 32-bit here: the line-based
// families feed maps much larger than the Build engine's 16-bit fields allow.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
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

// How a face's texture is shifted, turned and scaled where no mapping lays it.
// A level has few distinct ones (a Doom level one), so surfaces name theirs
// by index: every wall and every corner of every shape carries a surface.
struct TexturePlacement {
    double scale[2] = {0, 0};
    double offset[2] = {0, 0};
    double rotation = 0;
};

// Placement indexes that need no table: none at all (every value 0), and the
// plain one (scale 1, nothing else) that Doom surfaces and hidden faces have.
constexpr int32_t PLACEMENT_NONE = -1;
constexpr int32_t PLACEMENT_PLAIN = -2;

struct SurfaceTexture {
    int32_t texture = 0;
    int32_t flags = 0;     // Quake II surface flags of the face; Quake I has none
    int32_t mapping = -1;  // index in the map's textureMappings, -1 when the level gives none
    int32_t placement = PLACEMENT_NONE;  // see placementOf
};

struct Plane {
    int32_t texture = 0;
    int32_t mapping = -1;
    int32_t placement = PLACEMENT_NONE;
    int32_t z = 0;
    int16_t slope = 0;
};

// What the source tells about a sector beyond its shape: how it is lit and
// what its ceiling shows. Every family fills it; only a playable conversion
// reads it.
struct SectorTraits {
    int32_t light = 255;  // 0 (dark) to 255 (full bright)
    bool sky = false;     // the ceiling shows the sky
    bool door = false;    // a door, to be written open when it is closed
};

struct Sector {
    Plane ceiling;
    Plane floor;
    int32_t wallPtr = 0;
    int32_t wallNum = 0;
    int32_t pivot[4] = {0, 0, 0, 0};  // x1, y1, x2, y2
    SectorTraits traits;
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
    int32_t kind = 0;  // AREA_FLOOR, AREA_CEILING or AREA_WALL
};

// --- What a playable conversion adds to the brushes ---

enum StartKind : int32_t { START_SINGLE = 0, START_COOP = 1, START_DEATHMATCH = 2 };

// A player start as the source places it: map units, and the facing in the
// degrees of the written map (counter-clockwise from +x, y up).
struct MapStart {
    double x = 0, y = 0;
    int32_t angle = 0;
    int32_t kind = START_SINGLE;
};

struct EntityKey {
    std::string key, value;
};

// A point entity; its origin is in map units (x, y) and height units (z),
// moved and scaled with the brushes when the map is written.
struct MapEntity {
    std::string classname;
    Point3 origin;
    std::vector<EntityKey> keys;
};

// A texture the export adds under a name of its own: a copy of the level's
// texture `from`, or a plain stand-in when `from` is empty.
struct TextureCopy {
    std::string name, from;
};

// The width and height of an exported image, in texels.
struct ImageSize {
    uint32_t width = 0, height = 0;
};

struct PlayableData {
    bool startsRead = false;  // the source was asked for its starts
    std::vector<MapStart> starts;
    int32_t thingsLeftOut = 0;         // source things that are not player starts
    std::vector<int32_t> openedDoors;  // sectors whose door was opened
    // Closed sky sectors whose ceiling went up to the sky around them; their
    // walls show sky.
    std::vector<int32_t> raisedSkies;
    std::vector<EntityKey> worldKeys;
    std::vector<MapEntity> entities;
    std::vector<TextureCopy> textureCopies;
    Point3 origin;  // subtracted from every coordinate before scaling
    // The name (pool offset) and Quake II flags written for faces without a
    // texture; -1 for the writer's own hidden texture.
    int32_t hiddenTexture = -1;
    int32_t hiddenFlags = 0;
    // The exported images by texture (pool offset): a texture repeats every
    // image, so a face's shift is written within one.
    std::unordered_map<int32_t, ImageSize> imageSizes;
    double size[3] = {0, 0, 0};  // the level's extent in written units
    double reach = 0;            // the farthest written coordinate from the origin
    int32_t brushesWritten = 0;
    int32_t sidesWritten = 0;
    int32_t texinfosWritten = 0;  // distinct texture, axis, shift, rotation, scale and flags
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
    std::vector<TexturePlacement> placements;
    // Each placement's index in placements, by its bits, while the map is loaded.
    std::map<std::array<uint64_t, 5>, int32_t> placementIndex;
    double startX = 0, startY = 0;
    double boundsMin[2] = {0, 0};
    double boundsMax[2] = {0, 0};
    double boundsSize[2] = {0, 0};
    int32_t numSectors = 0;
    int32_t numWalls = 0;
    int32_t numAreas = 0;
    PlayableData play;
};

void releaseMap(MapData& map);
// Drops the sectors and walls once the areas are made: writing the map reads
// only the areas, the texture names and mappings, and what a playable
// conversion keeps in play.
void releaseSectorsAndWalls(MapData& map);
// True when the run keeps texture mappings. Only faces whose textures are
// aligned are laid from them, so other runs keep none: the table would hold
// three records for every wall that nothing reads.
bool mappingsKept();
// Keeps a texture mapping in the map's table; its index there, or -1 when
// the run keeps no mappings.
int32_t keepTextureMapping(MapData& map, const TextureMapping& mapping);
// Keeps a placement in the map's table, once for all placements with the
// same bits; its index (PLACEMENT_NONE or PLACEMENT_PLAIN for those two).
int32_t keepPlacement(MapData& map, const TexturePlacement& placement);
// The placement an index names; all zero for an index the table lacks.
const TexturePlacement& placementOf(const MapData& map, int32_t index);
// The two surfaces' placements hold equal values.
bool samePlacement(const MapData& map, const SurfaceTexture& a, const SurfaceTexture& b);
