#include "writer/map_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"
#include "base/dyn_array.h"
#include "base/errors.h"
#include "base/print.h"
#include "base/prompt.h"
#include "base/rounding.h"
#include "base/run_settings.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "base/texture_names.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "writer/entities.h"
#include "writer/texture_fields.h"

namespace {

constexpr double kHorizontalFactor = 0.0625;    // 16 map units make one output unit
constexpr double kVerticalFactor = 0.00390625;  // 256 height units make one output unit

constexpr const char* kHiddenTexture = "caulk";
// Quake II face lines end in the contents, flags and value of the face.
constexpr const char* kQuake2Suffix = " 0 0 0";

// The text of a face's shift, rotation and scale, kept for the next face:
// most faces of a level write the same five numbers as the face before.
struct FieldsText {
    TextureFields fields;
    std::string text;
    bool known = false;
};

// What the map tools keep of a face's look in one record of their own
// (Quake II's texinfo): the texture, the axes it is laid along, its fields
// and its flags. The original Quake II compiler holds 8,192 of them and runs
// past its table without a word when a level needs more.
struct TexinfoKey {
    int32_t texture = 0;
    int32_t axes = 0;
    int32_t flags = 0;
    int32_t unused = 0;  // no padding: keys are compared and hashed byte for byte
    TextureFields fields;
    bool operator==(const TexinfoKey& other) const {
        return std::memcmp(this, &other, sizeof other) == 0;
    }
};

struct TexinfoHash {
    size_t operator()(const TexinfoKey& key) const {
        uint64_t hash = 14695981039346656037ull;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
        for (size_t i = 0; i < sizeof key; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};

// The end of a face line for one surface: its texture word, fields, suffix
// and line end.
struct SurfaceTail {
    SurfaceTexture surface;
    std::string text;
    bool known = false;
};
constexpr size_t kTailSlots = 256;

// How a face line is written: the texture names, their prefix, the game,
// and whether faces are aligned as the level shows them. A playable level
// writes each shift within one image and counts the tools' texinfos.
struct FaceStyle {
    const MapData& map;
    TextureNames names;
    std::string prefix;
    bool quake1 = false;
    bool align = false;
    bool playable = false;
    bool wholePoints = false;  // sides written with whole points only
    double scale = 1;          // the run's scale: own texture scales follow it
    mutable FieldsText lastFields;
    mutable std::unordered_set<TexinfoKey, TexinfoHash> texinfos;
    mutable std::vector<SurfaceTail> tails;  // kTailSlots of them, once one is needed
    bool inWorld = false;                    // the level fits the world, and so do its points
    mutable std::string lineTail;            // the end of a line made for one face alone
};

// A face's texture word: the texture's export name (the name its file and
// package entry carry too) after the prefix; an empty name is written as the
// hidden texture. A playable level names its hidden faces as its game does.
void appendTextureName(std::string& out, const FaceStyle& style, const SurfaceTexture& surface) {
    const int32_t texture = surface.texture < 0 ? style.map.play.hiddenTexture : surface.texture;
    const std::string* name = texture < 0 ? nullptr : exportName(style.names, texture);
    if (!name || name->empty()) {
        out += kHiddenTexture;
        return;
    }
    out += style.prefix;
    out += *name;
}

// Values within this of a whole number are written as that number (output
// units): see below.
constexpr double kWholeTolerance = 1e-6;  // output units

double writtenValue(double v) {
    // Nearly every value is whole already, and then it is its own nearest
    // whole number (a negative zero included).
    if (isExactWhole(v))
        return v;
    const double whole = std::nearbyint(v);
    return std::fabs(v - whole) <= kWholeTolerance ? whole : v;
}

// Quake II face lines end in the face's contents, flags and value; only
// the flags are ever set.
void appendSuffix(std::string& out, const MapData& map, const SurfaceTexture& surface,
                  bool quake1) {
    if (quake1)
        return;
    const int32_t flags = surface.texture < 0 ? map.play.hiddenFlags : surface.flags;
    if (flags == 0) {
        out += kQuake2Suffix;
        return;
    }
    appendMessage(out, " 0 %i 0", flags);
}

// A texture repeats every image: a shift of whole images shows the same, and
// faces that differ only by it need one texinfo, not two. Then the face's
// texinfo is counted.
void noteTexinfo(const FaceStyle& style, const SurfaceTexture& s, const Point3 (&points)[3],
                 TextureFields& t) {
    TexinfoKey key;
    key.texture = s.texture < 0 ? style.map.play.hiddenTexture : s.texture;
    key.flags = s.texture < 0 ? style.map.play.hiddenFlags : s.flags;
    key.axes = textureAxes(points);
    const auto image = style.map.play.imageSizes.find(key.texture);
    if (image != style.map.play.imageSizes.end()) {
        const double size[2] = {static_cast<double>(image->second.width),
                                static_cast<double>(image->second.height)};
        for (int k = 0; k < 2; ++k) {
            if (size[k] > 0)
                t.shift[k] = t.shift[k] - std::floor(t.shift[k] / size[k]) * size[k] + 0.0;
        }
    }
    key.fields = t;
    style.texinfos.insert(key);
}

// The texture and its mapping that end every face line, and the line's end:
// " %v %f %v" and the suffix. points are the face's three points as written.
void appendSurfaceText(std::string& out, const FaceStyle& style, const SurfaceTexture& s,
                       const Point3 (&points)[3]) {
    TextureFields t = faceTextureFields(style.map, points, s, style.align, style.scale);
    if (style.playable)
        noteTexinfo(style, s, points, t);
    appendTextureName(out, style, s);
    // The same numbers are the same text; compared bit for bit, as -0 and 0
    // are written differently.
    FieldsText& last = style.lastFields;
    if (!last.known || std::memcmp(&last.fields, &t, sizeof t) != 0) {
        last.text.clear();
        last.text += ' ';
        appendSpecifier(last.text, 'v', Reals(t.shift[0], t.shift[1]));
        last.text += ' ';
        appendSpecifier(last.text, 'f', t.rotation);
        last.text += ' ';
        appendSpecifier(last.text, 'v', Reals(t.scale[0], t.scale[1]));
        last.fields = t;
        last.known = true;
    }
    out += last.text;
    appendSuffix(out, style.map, s, style.quake1);
    out += "\r\n";
}

// What decides the end of a face line when textures are neither aligned nor
// counted: the texture, the flags and the placement.
bool sameTail(const SurfaceTexture& a, const SurfaceTexture& b) {
    return a.texture == b.texture && a.flags == b.flags && a.placement == b.placement;
}

size_t tailSlot(const SurfaceTexture& s) {
    uint64_t hash = static_cast<uint32_t>(s.texture) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ static_cast<uint32_t>(s.flags)) * 0x100000001b3ull;
    hash = (hash ^ static_cast<uint32_t>(s.placement)) * 0x100000001b3ull;
    return static_cast<size_t>(hash ^ (hash >> 32)) % kTailSlots;
}

// The text appendSurfaceText gives. Unless textures are aligned or the level
// is playable (which counts every face's texinfo), the end of a line depends
// on the surface alone, and a level shows few surfaces, so each one's text is
// kept. The text stays valid until the next call.
const std::string& surfaceTail(const FaceStyle& style, const SurfaceTexture& s,
                               const Point3 (&points)[3]) {
    if (style.align || style.playable) {
        style.lineTail.clear();
        appendSurfaceText(style.lineTail, style, s, points);
        return style.lineTail;
    }
    if (style.tails.empty())
        style.tails.resize(kTailSlots);
    SurfaceTail& tail = style.tails[tailSlot(s)];
    if (!tail.known || !sameTail(tail.surface, s)) {
        tail.text.clear();
        appendSurfaceText(tail.text, style, s, points);
        tail.surface = s;
        tail.known = true;
    }
    return tail.text;
}

void appendSurface(std::string& out, const FaceStyle& style, const SurfaceTexture& s,
                   const Point3 (&points)[3]) {
    out += surfaceTail(style, s, points);
}

// "( %w ) " for one point of a face line.
void appendPoint(std::string& out, const Point3& point) {
    char text[3 * REAL_TEXT_ROOM + 8];
    char* end = text;
    *end++ = '(';
    for (double value : {point.x, point.y, point.z}) {
        *end++ = ' ';
        end = writeReal(end, value);
    }
    std::memcpy(end, " ) ", 3);
    out.append(text, end + 3);
}

// The world the engines hold: a playable level that fits lies within 4096
// units of the origin, and so do the points written for it.
constexpr double kWorldEdge = 4095;

bool inWorld(double x, double y) {
    return std::fabs(x) <= kWorldEdge && std::fabs(y) <= kWorldEdge;
}

// A level top or bottom may be given by points far from its brush (a wall
// brush's top lies by the source's origin, which centring moved away): in
// a playable level such points move sideways to the origin, the same plane.
void keepLevelFaceInWorld(Point3 (&p)[3]) {
    if (!(p[0].z == p[1].z && p[1].z == p[2].z))
        return;
    if (inWorld(p[0].x, p[0].y) && inWorld(p[1].x, p[1].y) && inWorld(p[2].x, p[2].y))
        return;
    const double dx = p[0].x, dy = p[0].y;
    for (Point3& q : p) {
        q.x -= dx;
        q.y -= dy;
    }
}

bool isWholePoint(const Point3& p) {
    return p.x == std::nearbyint(p.x) && p.y == std::nearbyint(p.y) && p.z == std::nearbyint(p.z);
}

// A level top or bottom whose points are not whole (a level written at
// another scale) gets whole points at a whole height, moved out of the
// brush: a top up, a bottom down, by less than a unit. See the whole points
// of sides below; sloped faces keep their points.
void makeLevelFaceWhole(Point3 (&p)[3]) {
    if (isWholePoint(p[0]) && isWholePoint(p[1]) && isWholePoint(p[2]))
        return;
    if (!(p[0].z == p[1].z && p[1].z == p[2].z))
        return;
    // The normal's z: (p0 - p1) x (p2 - p1).
    const double up = (p[0].x - p[1].x) * (p[2].y - p[1].y) - (p[0].y - p[1].y) * (p[2].x - p[1].x);
    if (up == 0)
        return;
    const double z = up > 0 ? std::ceil(p[0].z) : std::floor(p[0].z);
    p[1] = {0, 0, z};
    p[0] = up > 0 ? Point3{1, 0, z} : Point3{0, 1, z};
    p[2] = up > 0 ? Point3{0, 1, z} : Point3{1, 0, z};
}

// The top or bottom line of a brush.
void appendFaceLine(std::string& out, const FaceStyle& style, const BrushFace& face) {
    const Point3* f = face.points;
    Point3 p[3] = {{writtenValue(f[0].x), writtenValue(f[0].y), writtenValue(f[0].z)},
                   {writtenValue(f[1].x), writtenValue(f[1].y), writtenValue(f[1].z)},
                   {writtenValue(f[2].x), writtenValue(f[2].y), writtenValue(f[2].z)}};
    if (style.playable)
        keepLevelFaceInWorld(p);
    if (style.wholePoints)
        makeLevelFaceWhole(p);
    for (const Point3& q : p)
        appendPoint(out, q);
    appendSurface(out, style, face.surface, p);
}

// --- What a brush looks like once written ---
//
// Coordinates are written as they are, whole or not: neighbouring pieces meet
// at corners that need not be whole (cut points on sloped walls, Build
// coordinates divided by 16, mitred wall corners), and a corner moved to the
// unit grid would leave the edge it shares with its neighbour and open a gap
// that map compilers leak through. A value within a hair of a whole number is
// that number, so what was meant to be whole is written whole.
//
// A shape can still reach the file with sides too short for a compiler to
// give a plane, or three corners in a row; the writer merges such corners,
// cuts what that leaves concave into convex pieces, and leaves out brushes
// with no volume.

constexpr double kPi = 3.141592653589793;
// Sides shorter than this (output units) are merged into their neighbours.
constexpr double kMinSide = 1.0 / 256;

struct Corner {
    double x = 0, y = 0;  // as written, output units
    const SurfaceTexture* edge = nullptr;
};

enum class Outline { Sound, NoVolume, NotConvex };

double cross(const Corner& a, const Corner& b, const Corner& c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

double dot(const Corner& a, const Corner& b, const Corner& c) {
    return (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
}

// Removes corner i; the side that now starts at the corner before it keeps a
// texture if either of the joined sides had one.
void removeCorner(std::vector<Corner>& corners, size_t i) {
    const size_t n = corners.size();
    Corner& before = corners[(i + n - 1) % n];
    if (before.edge->texture < 0 && corners[i].edge->texture >= 0)
        before.edge = corners[i].edge;
    corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
}

// Clockwise on screen (y down in map units) and convex, with no side shorter
// than kMinSide. Output y points up; turned back to y down, a shape that was
// clockwise on screen is clockwise again.
// screen is the caller's, so that testing every shape of a level allocates
// once.
bool cornersConvex(const std::vector<Corner>& corners, std::vector<ShapeVertex>& screen) {
    screen.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        screen[i].x = corners[i].x;
        screen[i].y = -corners[i].y;
    }
    return verticesConvexClockwise(screen, kMinSide);
}

bool cornersConvex(const std::vector<Corner>& corners) {
    std::vector<ShapeVertex> screen;
    return cornersConvex(corners, screen);
}

// Three corners in a row: the middle one lies on the straight side from
// the first to the last (within rounding of the cut points).
bool straightCorner(const Corner& prev, const Corner& cur, const Corner& next) {
    if (!(dot(prev, cur, next) > 0))
        return false;
    // A side is never longer than its two legs together: a corner bent
    // clearly more than that bound allows is decided without the lengths.
    const double ax = cur.x - prev.x, ay = cur.y - prev.y;
    const double bx = next.x - cur.x, by = next.y - cur.y;
    const double turn = std::fabs(cross(prev, cur, next));
    const double longest = (std::fabs(ax) + std::fabs(ay)) * (std::fabs(bx) + std::fabs(by));
    if (turn > CLIP_STRAIGHT_TOLERANCE * (longest * (1 + 1e-9)))
        return false;
    return turn <= CLIP_STRAIGHT_TOLERANCE * (std::hypot(ax, ay) * std::hypot(bx, by));
}

// Same texture laid the same way, or one of them hidden: two such sides may
// become one face.
bool sameLook(const MapData& map, const SurfaceTexture& a, const SurfaceTexture& b) {
    if (a.texture < 0 || b.texture < 0)
        return true;
    if (a.texture != b.texture)
        return false;
    const int32_t count = static_cast<int32_t>(map.textureMappings.size());
    if (a.mapping >= 0 && b.mapping >= 0 && a.mapping < count && b.mapping < count) {
        const TextureMapping& m = map.textureMappings[static_cast<size_t>(a.mapping)];
        const TextureMapping& n = map.textureMappings[static_cast<size_t>(b.mapping)];
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(m.u[i] - n.u[i]) > 1e-9 || std::fabs(m.v[i] - n.v[i]) > 1e-9)
                return false;
        }
        return true;
    }
    return a.mapping == b.mapping && samePlacement(map, a, b);
}

// Whether the side (dx, dy) is shorter than the length. A side is at least
// as long as either of its legs, and the rounded length is too, so a long
// leg decides without the length.
bool shorterThan(double dx, double dy, double length) {
    if (std::fabs(dx) >= length || std::fabs(dy) >= length)
        return false;
    return std::hypot(dx, dy) < length;
}

// The written outline of a shape: sides too short merged, corners in the
// middle of a straight side taken out (when textures are aligned, only where
// both halves look the same). Sound when what is left is convex.
Outline writtenOutline(const Shape& shape, std::vector<Corner>& corners, const MapData& map,
                       bool align, std::vector<ShapeVertex>& screen) {
    corners.clear();
    for (int32_t j = 0; j < shape.numVertices; ++j) {
        const ShapeVertex& v = shape.vertices[j];
        corners.push_back({writtenValue(v.x), writtenValue(v.y), &v.edge});
    }
    for (bool removed = true; removed && corners.size() >= 3;) {
        removed = false;
        for (size_t i = 0; i < corners.size() && corners.size() >= 3; ++i) {
            const size_t n = corners.size();
            const Corner& prev = corners[(i + n - 1) % n];
            const Corner& cur = corners[i];
            const Corner& next = corners[(i + 1) % n];
            if (shorterThan(next.x - cur.x, next.y - cur.y, kMinSide)) {
                // A side too short to write goes, texture and all.
                corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
            if (straightCorner(prev, cur, next) &&
                (!align || sameLook(map, *prev.edge, *cur.edge))) {
                removeCorner(corners, i);
                removed = true;
                break;
            }
        }
    }
    if (corners.size() < 3)
        return Outline::NoVolume;
    return cornersConvex(corners, screen) ? Outline::Sound : Outline::NotConvex;
}

// Cuts an outline that came out concave into convex pieces by ear clipping,
// so that no floor is lost: each ear is a triangle of three neighbouring
// corners that turns the right way and has no other corner on or in it. The cut sides
// are hidden; pieces too thin to write are dropped, which loses no more than
// they cover.
std::vector<std::vector<Corner>> convexPieces(std::vector<Corner> corners,
                                              const SurfaceTexture* hidden) {
    std::vector<std::vector<Corner>> pieces;
    // Only an outline that goes once round, clockwise on screen (output y
    // up: turning the other way), bounds a region; one that winds the wrong
    // way, twice, or folds back on itself is left out whole.
    double turning = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const size_t n = corners.size();
        const Corner& a = corners[(i + n - 1) % n];
        const Corner& b = corners[i];
        const Corner& c = corners[(i + 1) % n];
        turning += std::atan2(cross(a, b, c), dot(a, b, c));
    }
    if (std::fabs(turning + 2 * kPi) > 1e-6)
        return pieces;
    // A corner inside the ear or on its sides blocks it; one on its corners
    // (the same point reached twice) does not.
    auto blocks = [](const Corner& p, const Corner& a, const Corner& b, const Corner& c) {
        auto same = [](const Corner& u, const Corner& v) { return u.x == v.x && u.y == v.y; };
        if (same(p, a) || same(p, b) || same(p, c))
            return false;
        return cross(a, b, p) <= 0 && cross(b, c, p) <= 0 && cross(c, a, p) <= 0;
    };
    while (corners.size() > 3) {
        const size_t n = corners.size();
        size_t ear = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            const Corner& a = corners[(i + n - 1) % n];
            const Corner& b = corners[i];
            const Corner& c = corners[(i + 1) % n];
            if (!(cross(a, b, c) < 0))
                continue;  // reflex or straight: output y up, so clockwise turns are negative
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k != i && k != (i + 1) % n && k != (i + n - 1) % n)
                    empty = !blocks(corners[k], a, b, c);
            }
            if (empty)
                ear = i;
        }
        if (ear == n)
            break;  // nothing left that can be cut off: give up on the rest
        const Corner& a = corners[(ear + n - 1) % n];
        const Corner& b = corners[ear];
        Corner closing = corners[(ear + 1) % n];
        closing.edge = hidden;
        pieces.push_back({a, b, closing});
        corners[(ear + n - 1) % n].edge = hidden;
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    if (corners.size() == 3)
        pieces.push_back(corners);
    std::erase_if(pieces, [](const std::vector<Corner>& p) { return !cornersConvex(p); });
    return pieces;
}

struct FacePlane {
    double nx = 0, ny = 0, nz = 0, d = 0;
};

// The plane of a face as map compilers read it: normal (p0 - p1) x (p2 - p1),
// from the points as written.
FacePlane writtenPlane(const BrushFace& face) {
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
        p[k][0] = writtenValue(face.points[k].x);
        p[k][1] = writtenValue(face.points[k].y);
        p[k][2] = writtenValue(face.points[k].z);
    }
    const double u[3] = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
    const double v[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
    FacePlane plane;
    plane.nx = u[1] * v[2] - u[2] * v[1];
    plane.ny = u[2] * v[0] - u[0] * v[2];
    plane.nz = u[0] * v[1] - u[1] * v[0];
    plane.d = plane.nx * p[1][0] + plane.ny * p[1][1] + plane.nz * p[1][2];
    return plane;
}

double heightOn(const FacePlane& plane, double x, double y) {
    return (plane.d - plane.nx * x - plane.ny * y) / plane.nz;
}

// The planes of an area's top and bottom faces, as written.
struct SlabPlanes {
    FacePlane top, bottom;
};

SlabPlanes writtenPlanes(const Area& area) {
    return {writtenPlane(area.top), writtenPlane(area.bottom)};
}

// The brush between the top and bottom planes has room over every corner.
bool slabHasVolume(const SlabPlanes& planes, const std::vector<Corner>& corners) {
    const FacePlane& top = planes.top;
    const FacePlane& bottom = planes.bottom;
    // The brush lies behind each plane: the top must face up, the bottom down.
    if (!(top.nz > 0) || !(bottom.nz < 0))
        return false;
    for (const Corner& c : corners) {
        if (!(heightOn(top, c.x, c.y) > heightOn(bottom, c.x, c.y)))
            return false;
    }
    return true;
}

// The side of a cut between two pieces of one shape: seen from nowhere.
const SurfaceTexture kCutSide = hiddenSurface();

// Where the line from corner s of a convex outline, square to the straight
// side the corner lies on, leaves the outline on the far side: the corner
// it reaches, or else a new corner put into the outline there. n when it
// leaves nowhere (rounding at a corner too flat to cut). A cut there, rather
// than to a corner of the far side, keeps the pieces square: cuts from a row
// of corners to one far corner make a fan of slivers meeting at a point,
// whose planes the compilers merge into a hole through the floor. s follows
// the corner when the new one goes in before it.
size_t squareCut(std::vector<Corner>& c, size_t& s) {
    const size_t n = c.size();
    const Corner& prev = c[(s + n - 1) % n];
    const Corner& next = c[(s + 1) % n];
    const double length = std::hypot(next.x - prev.x, next.y - prev.y);
    // Clockwise on screen is clockwise with output y up too once turned:
    // the inside lies to the right of the way round.
    const double nx = (next.y - prev.y) / length, ny = -(next.x - prev.x) / length;
    const Corner& from = c[s];
    size_t hit = n;
    double nearest = HUGE_VAL, along = 0;
    for (size_t k = (s + 1) % n; (k + 1) % n != s; k = (k + 1) % n) {
        const Corner& u = c[k];
        const Corner& w = c[(k + 1) % n];
        const double ex = w.x - u.x, ey = w.y - u.y;
        const double denominator = nx * ey - ny * ex;
        if (!(std::fabs(denominator) > 0))
            continue;
        // from + t (nx, ny) = u + r (ex, ey)
        const double t = ((u.x - from.x) * ey - (u.y - from.y) * ex) / denominator;
        const double r = ((u.x - from.x) * ny - (u.y - from.y) * nx) / denominator;
        if (t > kMinSide && t < nearest && r >= 0 && r <= 1) {
            nearest = t;
            hit = k;
            along = r;
        }
    }
    if (hit == n)
        return n;
    const Corner& u = c[hit];
    const size_t after = (hit + 1) % n;
    const Corner& w = c[after];
    const double side = std::hypot(w.x - u.x, w.y - u.y);
    // A cut that ends this near a corner goes to the corner, unless that is a
    // side already: no side shorter than that is made (output units).
    constexpr double kNearCorner = 0.25;
    const auto corner = [&](size_t k) { return k == (s + 1) % n || k == (s + n - 1) % n ? n : k; };
    if (along * side < kNearCorner)
        return corner(hit);
    if ((1 - along) * side < kNearCorner)
        return corner(after);
    const Corner cut{writtenValue(u.x + (w.x - u.x) * along),
                     writtenValue(u.y + (w.y - u.y) * along), u.edge};
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(hit + 1), cut);
    if (hit + 1 <= s)
        ++s;
    return hit + 1;
}

// A convex outline cut into pieces without corners in the middle of a straight
// side: one brush has one face per plane, so two halves of a side that look
// different must belong to two brushes. Each straight corner is cut square
// across to the far side (see squareCut), or, where that fails, joined to the
// corner farthest from its side.
void cutAtStraightCorners(const std::vector<Corner>& outline,
                          std::vector<std::vector<Corner>>& pieces) {
    pieces.clear();
    std::vector<std::vector<Corner>> todo{outline};
    while (!todo.empty()) {
        std::vector<Corner> c = std::move(todo.back());
        todo.pop_back();
        size_t straight = c.size();
        for (size_t i = 0; i < c.size() && straight == c.size(); ++i) {
            const Corner& prev = c[(i + c.size() - 1) % c.size()];
            const Corner& next = c[(i + 1) % c.size()];
            if (straightCorner(prev, c[i], next))
                straight = i;
        }
        // The size of the outline when no cut is found.
        size_t far = straight < c.size() ? squareCut(c, straight) : c.size();
        const size_t n = c.size();
        if (straight < n && far == n) {
            double farthest = 0;
            const Corner& prev = c[(straight + n - 1) % n];
            for (size_t k = 2; k + 1 < n; ++k) {
                const size_t j = (straight + k) % n;
                const double d = std::fabs(cross(prev, c[straight], c[j]));
                if (d > farthest) {
                    farthest = d;
                    far = j;
                }
            }
        }
        if (far == n) {
            pieces.push_back(std::move(c));
            continue;
        }
        for (size_t from : {straight, far}) {
            const size_t to = from == straight ? far : straight;
            std::vector<Corner> piece;
            for (size_t k = from;; k = (k + 1) % n) {
                piece.push_back(c[k]);
                if (k == to)
                    break;
            }
            piece.back().edge = &kCutSide;
            todo.push_back(std::move(piece));
        }
    }
}

void writeLine(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

// The text goes to the file in blocks of about this size, so no more than
// one block of it is held at a time.
constexpr size_t kBlockSize = 1 << 16;

// The factors from map units to output units.
struct ScaleFactors {
    double factor[3] = {0, 0, 0};
};

ScaleFactors scaleFactors(double horizontal, double vertical) {
    return {{horizontal * kHorizontalFactor, horizontal * -kHorizontalFactor,
             vertical * -kVerticalFactor}};
}

void tellScale(const ScaleFactors& f) {
    consoleWrite(" mapScale: " + formatReal(f.factor[0]) + ", " + formatReal(f.factor[1]) + ", " +
                 formatReal(f.factor[2]) + "\n");
}

void scaleArea(Area& area, const Point3& origin, const ScaleFactors& f) {
    const double fx = f.factor[0], fy = f.factor[1], fz = f.factor[2];
    auto scalePoint = [&](Point3& p) {
        p.x = (p.x - origin.x) * fx;
        p.y = (p.y - origin.y) * fy;
        p.z = (p.z - origin.z) * fz;
    };
    for (Point3& p : area.top.points)
        scalePoint(p);
    for (Point3& p : area.bottom.points)
        scalePoint(p);
    for (Shape& shape : area.shapes) {
        for (ShapeVertex& v : shape.vertices) {
            v.x = (v.x - origin.x) * fx;
            v.y = (v.y - origin.y) * fy;
        }
    }
}

}  // namespace

void mapScale(MapData& map, const Point3& origin, double horizontal, double vertical) {
    if (map.numAreas == 0 || map.areas.empty())
        return;
    const ScaleFactors f = scaleFactors(horizontal, vertical);
    tellScale(f);
    scaleTextureMappings(map, origin, f.factor);
    for (Area& area : map.areas)
        scaleArea(area, origin, f);
}

namespace {

// --- Whole plane points for the original Quake II compiler ---
//
// qbsp3 reads the points of a face as whole numbers, dropping what follows
// the point: a corner at 1168.83 becomes 1168, the side turns, and slits open
// between brushes that met. A playable Quake II level therefore gives every
// side whose corners are not whole two whole points of its own. A side on a
// line through whole points (every line of a Doom level, wherever a cut put
// the corners on it) gets two of them, the same plane exactly. A side
// parallel to such a line (the back of a wall brush, any side of a scaled
// level) moves out to the nearest parallel line through whole points, less
// than a unit away. A side along no whole step (a mitred end of a wall) is
// pushed out by half a unit or a little more and its points rounded far
// apart. Sides only ever move out, so a brush still covers all it covered.
// In a level that fits the world, the points stay inside it too: a side
// takes the whole points closest to its line within the world.

bool isWhole(const Corner& c) {
    return c.x == std::nearbyint(c.x) && c.y == std::nearbyint(c.y);
}

// Tolerances for recognising a line through whole points from corners that
// cuts computed: the slope, relative, and the line's offset, absolute.
constexpr double kSlopeTolerance = 1e-9;
constexpr double kOffsetTolerance = 1e-6;
// The largest whole step along a line that is looked for. Any direction is
// near some far larger step; lines of a level with a step beyond this take
// the way of the sides with none.
constexpr int64_t kLargestStep = 4096;

// The smallest whole step (p, q) along the direction (dx, dy), both
// non-zero: the continued fraction of dy / dx until it matches.
bool wholeStep(double dx, double dy, int64_t& p, int64_t& q) {
    const double ratio = std::fabs(dy / dx);
    double rest = ratio;
    int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;  // convergents q / p of the ratio
    for (int term = 0; term < 64; ++term) {
        const double whole = std::floor(rest);
        if (whole > static_cast<double>(kLargestStep))
            return false;
        const int64_t a = static_cast<int64_t>(whole);
        const int64_t p2 = a * p1 + p0, q2 = a * q1 + q0;
        if (p2 > kLargestStep || q2 > kLargestStep)
            return false;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        // p1 / q1 approximates the ratio: dy / dx = p1 / q1.
        if (std::fabs(static_cast<double>(p1) / static_cast<double>(q1) - ratio) <=
            kSlopeTolerance * std::max(1.0, ratio)) {
            p = dx < 0 ? -q1 : q1;
            q = dy < 0 ? -p1 : p1;
            return true;
        }
        const double fraction = rest - whole;
        if (!(fraction > 0))
            return false;
        rest = 1 / fraction;
    }
    return false;
}

// x and y with a x + b y = g, g = gcd(a, b).
int64_t extendedGcd(int64_t a, int64_t b, int64_t& x, int64_t& y) {
    if (b == 0) {
        x = a < 0 ? -1 : 1;
        y = 0;
        return a < 0 ? -a : a;
    }
    int64_t x1 = 0, y1 = 0;
    const int64_t g = extendedGcd(b, a % b, x1, y1);
    x = y1;
    y = x1 - (a / b) * y1;
    return g;
}

bool inWorld(const Corner& c) {
    return inWorld(c.x, c.y);
}

// Two whole points on the line through a and b, in the direction from a to
// b, between them where the line has two whole points there, else just
// beyond them. A line through no whole point is pushed out to the nearest
// parallel one that has them; false when the direction is no whole step.
bool latticePoints(const Corner& a, const Corner& b, bool keepInWorld, Corner (&points)[2]) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    int64_t p = 0, q = 0;
    if (dx == 0 || dy == 0) {
        p = dy == 0 ? (dx < 0 ? -1 : 1) : 0;
        q = dx == 0 ? (dy < 0 ? -1 : 1) : 0;
    } else if (!wholeStep(dx, dy, p, q)) {
        return false;
    }
    // The line is q x - p y = c, and q x - p y grows out of the brush.
    const double offset = static_cast<double>(q) * a.x - static_cast<double>(p) * a.y;
    const int64_t c = static_cast<int64_t>(std::ceil(offset - kOffsetTolerance));
    int64_t s = 0, t = 0;
    extendedGcd(q, -p, s, t);  // q s - p t = 1: the step is reduced
    const double x0 = static_cast<double>(s) * static_cast<double>(c);
    const double y0 = static_cast<double>(t) * static_cast<double>(c);
    const double px = static_cast<double>(p), py = static_cast<double>(q);
    auto stepsTo = [&](const Corner& corner) {
        return ((corner.x - x0) * px + (corner.y - y0) * py) / (px * px + py * py);
    };
    const double from = stepsTo(a), to = stepsTo(b);
    double first = std::ceil(from - kOffsetTolerance), last = std::floor(to + kOffsetTolerance);
    if (!(last > first)) {
        first = std::floor(from + kOffsetTolerance);
        last = std::max(first + 1, std::ceil(to - kOffsetTolerance));
    }
    points[0] = {x0 + first * px, y0 + first * py, nullptr};
    points[1] = {x0 + last * px, y0 + last * py, nullptr};
    // A step so long that the points leave the world takes the way of the
    // sides with none.
    return !keepInWorld || (inWorld(points[0]) && inWorld(points[1]));
}

// How far a side along no whole step is pushed out at least, in steps up
// to the most, and how far its rounded points lie from its middle at most:
// the further apart, the less rounding them turns the side. Pushed further,
// such sides (mitred ends of walls) opened a leak in ericw's compile of
// MAP15.
constexpr double kLeastPush = 0.5;
constexpr double kPushStep = 0.25;
constexpr double kMostPush = 2;
constexpr double kFarPoints = 8192;
// The points stay inside the world, unless that leaves them closer
// together than this.
constexpr double kLeastSpan = 512;
// How far behind the pushed side its corners must lie.
constexpr double kPushClearance = 0.01;

// How far a point may go from (x, y) along (ux, uy) and stay in the world.
double roomInWorld(double x, double y, double ux, double uy) {
    double room = kFarPoints;
    auto limit = [&](double from, double along) {
        if (along > 0)
            room = std::min(room, (kWorldEdge - from) / along);
        else if (along < 0)
            room = std::min(room, (-kWorldEdge - from) / along);
    };
    limit(x, ux);
    limit(y, uy);
    return room;
}

// How many whole points are tried for each end of a pushed side.
constexpr int32_t kTriedPoints = 512;

// Of the whole points nearest the line from (x, y) along (ux, uy), at up
// to the given distance and not less than half of it, the one closest to
// the line: the less the rounding turns the side, the better its
// neighbours still meet it.
Corner nearestWholePoint(double x, double y, double ux, double uy, double distance) {
    Corner best{std::nearbyint(x + ux * distance), std::nearbyint(y + uy * distance), nullptr};
    double bestOff = std::fabs((best.x - x) * uy - (best.y - y) * ux);
    const double step = std::max(1.0, distance / 2 / kTriedPoints);
    for (int32_t k = 1; k < kTriedPoints && bestOff > 0; ++k) {
        const double t = distance - k * step;
        const Corner c{std::nearbyint(x + ux * t), std::nearbyint(y + uy * t), nullptr};
        const double off = std::fabs((c.x - x) * uy - (c.y - y) * ux);
        if (off < bestOff) {
            best = c;
            bestOff = off;
        }
    }
    return best;
}

// Two whole points far apart on a line parallel to the side from a to b,
// pushed out until both corners lie behind it.
void pushedPoints(const Corner& a, const Corner& b, bool keepInWorld, Corner (&points)[2]) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    for (double push = kLeastPush; push <= kMostPush; push += kPushStep) {
        // The side's plane faces (uy, -ux): out of the brush.
        const double mx = (a.x + b.x) / 2 + uy * push, my = (a.y + b.y) / 2 - ux * push;
        const double far = std::max(kFarPoints, 2 * length);
        if (keepInWorld) {
            double back = roomInWorld(mx, my, -ux, -uy), ahead = roomInWorld(mx, my, ux, uy);
            if (!(back + ahead >= std::max(kLeastSpan, 2 * length)))
                back = ahead = far;
            points[0] = nearestWholePoint(mx, my, -ux, -uy, back);
            points[1] = nearestWholePoint(mx, my, ux, uy, ahead);
        } else {
            points[0] = {std::nearbyint(mx - ux * far), std::nearbyint(my - uy * far), nullptr};
            points[1] = {std::nearbyint(mx + ux * far), std::nearbyint(my + uy * far), nullptr};
        }
        const double nx = points[1].y - points[0].y, ny = points[0].x - points[1].x;
        const double size = std::hypot(nx, ny);
        auto behind = [&](const Corner& c) {
            return (nx * (c.x - points[0].x) + ny * (c.y - points[0].y)) / size;
        };
        if (behind(a) < -kPushClearance && behind(b) < -kPushClearance)
            return;
    }
}

// qbsp3 turns a side whose normal lies within 1e-5 of an axis onto that
// axis but keeps its distance from the origin, so the side lands where the
// tilted plane crosses the axis, not where the brush is: a mitred end at
// (1568, 1568) along (-20, 4920) moved 6.4 units into its wall, and a slit
// opened beside the neighbouring wall. Such a side is written on the axis
// itself, at the first whole unit beyond both its corners; twice the window
// leaves room for the compiler's own rounding.
constexpr double kAxisWindow = 2e-5;

// Points of the side from a to b on the nearest axial plane out of the brush
// when the points written for it make a plane almost on an axis; false when
// they do not.
bool axialPoints(const Corner& a, const Corner& b, Corner (&points)[2]) {
    const double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y;
    const double length = std::hypot(dx, dy);
    // The side's plane faces (dy, -dx).
    const bool alongY = std::fabs(dx) < std::fabs(dy);
    const double across = alongY ? dx : dy, out = alongY ? dy : -dx;
    if (across == 0 || !(1 - std::fabs(out) / length < kAxisWindow))
        return false;
    auto beyond = [&](double u, double v) {
        return out > 0 ? std::ceil(std::max(u, v) - kOffsetTolerance)
                       : std::floor(std::min(u, v) + kOffsetTolerance);
    };
    // Two whole points along the axis in the side's own direction.
    auto along = [&](double u, double v, double sense) {
        const double from = std::nearbyint(u), to = std::nearbyint(v);
        return std::pair{from, (to - from) * sense > 0 ? to : from + sense};
    };
    if (alongY) {
        const double x = beyond(a.x, b.x);
        const auto [y0, y1] = along(a.y, b.y, out > 0 ? 1 : -1);
        points[0] = {x, y0, nullptr};
        points[1] = {x, y1, nullptr};
    } else {
        const double y = beyond(a.y, b.y);
        const auto [x0, x1] = along(a.x, b.x, out > 0 ? -1 : 1);
        points[0] = {x0, y, nullptr};
        points[1] = {x1, y, nullptr};
    }
    return true;
}

// A corner's coordinates as written ("%v"), made once for the two sides that
// use them.
struct CornerText {
    char text[2 * REAL_TEXT_ROOM];
    size_t size = 0;
    std::string_view view() const { return {text, size}; }
};

void setCornerText(CornerText& out, double x, double y) {
    char* end = writeReal(out.text, x);
    *end++ = ' ';
    end = writeReal(end, y);
    out.size = static_cast<size_t>(end - out.text);
}

// Pieces of a line: quoted texts, whose length the compiler knows, and
// views.
template <size_t N>
size_t pieceSize(const char (&)[N]) {
    return N - 1;
}

size_t pieceSize(std::string_view piece) {
    return piece.size();
}

template <size_t N>
char* putPiece(char* out, const char (&piece)[N]) {
    std::memcpy(out, piece, N - 1);
    return out + N - 1;
}

char* putPiece(char* out, std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    return out + piece.size();
}

// The pieces appended to the text, with the text grown once for all of them.
template <typename... Pieces>
void appendPieces(std::string& text, const Pieces&... pieces) {
    const size_t used = text.size();
    text.resize(used + (pieceSize(pieces) + ...));
    char* out = text.data() + used;
    ((out = putPiece(out, pieces)), ...);
}

// One side of a brush, standing on the edge from a to b (ta and tb: their
// coordinates as written).
void appendSide(std::string& text, const FaceStyle& style, const Corner& a, const Corner& b,
                std::string_view ta, std::string_view tb, const SurfaceTexture& surface) {
    const Point3 p[3] = {{a.x, a.y, 1}, {b.x, b.y, 1}, {b.x, b.y, 0}};
    const std::string& tail = surfaceTail(style, surface, p);
    appendPieces(text, "( ", ta, " 1 ) ( ", tb, " 1 ) ( ", tb, " 0 ) ", tail);
}

// One brush: the top and bottom faces, then a side per edge of the outline,
// from the last edge backwards. Each corner's coordinates are written into
// cornerText once and copied into the three points of the two sides that use
// them.
void writeBrush(std::string& text, const FaceStyle& style, const Area& area, int32_t brush,
                const std::vector<Corner>& corners, const std::string& topLine,
                const std::string& bottomLine, std::vector<CornerText>& cornerText) {
    char sector[REAL_TEXT_ROOM], number[REAL_TEXT_ROOM];
    const std::string_view sectorText(sector, writeInt(sector, area.sector) - sector);
    const std::string_view numberText(number, writeInt(number, brush) - number);
    appendPieces(text, "// sector[", sectorText, "], brush[", numberText, "]\r\n{\r\n", topLine,
                 bottomLine);
    const int32_t n = static_cast<int32_t>(corners.size());
    if (cornerText.size() < corners.size())
        cornerText.resize(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        setCornerText(cornerText[k], corners[k].x, corners[k].y);
    // Sides from the last edge backwards: edge k -> i, textured by k's edge.
    std::string wholeText[2];
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = n - 1 - j, k = (2 * n - j - 2) % n;
        const Corner& vi = corners[i];
        const Corner& vk = corners[k];
        Corner whole[2] = {vi, vk};
        bool own = false;  // the side gets points of its own
        if (style.wholePoints && !(isWhole(vi) && isWhole(vk))) {
            if (!latticePoints(vi, vk, style.inWorld, whole))
                pushedPoints(vi, vk, style.inWorld, whole);
            own = true;
        }
        if (style.wholePoints)
            own = axialPoints(vi, vk, whole) || own;
        if (own) {
            for (int w = 0; w < 2; ++w) {
                wholeText[w].clear();
                appendSpecifier(wholeText[w], 'v', Reals(whole[w].x, whole[w].y));
            }
            appendSide(text, style, whole[0], whole[1], wholeText[0], wholeText[1], *vk.edge);
            continue;
        }
        appendSide(text, style, vi, vk, cornerText[i].view(), cornerText[k].view(), *vk.edge);
    }
    writeLine(text, "}");
}

// What the writer has to say about a shape it could not write as it is. The
// notes are told once the last brush is written, so that a map written while
// its areas are still being made tells them where a map written at the end
// does: after the question about an existing file.
struct ShapeNote {
    enum class Kind { Skipped, Cut, NoVolume };
    Kind kind = Kind::Skipped;
    int32_t sector = 0, shape = 0, pieces = 0;
};

void tellNote(const ShapeNote& note) {
    switch (note.kind) {
        case ShapeNote::Kind::Skipped:
            printMessage(1, "writeQuakeMap:: Sector[%i], Shape[%i] is not convex, skipped",
                         note.sector, note.shape);
            ++runState().warningCount;
            break;
        case ShapeNote::Kind::Cut:
            printMessage(1, "writeQuakeMap:: Sector[%i], Shape[%i] is not convex, cut into %i",
                         note.sector, note.shape, note.pieces);
            break;
        case ShapeNote::Kind::NoVolume:
            printMessage(1, "writeQuakeMap:: Sector[%i], Shape[%i] has no volume, skipped",
                         note.sector, note.shape);
            ++runState().warningCount;
            break;
    }
}

}  // namespace

// The text of the map: the worldspawn entity with one brush per convex shape
// that has a volume, area by area, and the entities of a playable level,
// handed to the file in blocks as it is made.
struct MapText {
    FaceStyle style;
    std::string text;
    int32_t brush = 0;  // brushes written so far
    int32_t sides = 0;  // their sides
    std::vector<ShapeNote> notes;
    // Kept from area to area so that they are allocated once.
    std::vector<Corner> corners;
    std::vector<ShapeVertex> screen;
    const SurfaceTexture hidden = hiddenSurface();
    std::vector<std::vector<Corner>> aligned;
    std::string topLine, bottomLine;
    std::vector<CornerText> cornerText;

    MapText(const MapData& map, const std::string& texturePath, bool quake1)
        : style{map,
                exportTextureNames(map.textureNames),
                "",
                quake1,
                (runState().settings.runFlags & FLAG_ALIGN_TEXTURES) != 0,
                (runState().settings.runFlags & FLAG_PLAYABLE) != 0,
                false,
                runState().settings.scale,
                {},
                {},
                {},
                false,
                {}} {
        style.wholePoints = style.playable && !quake1;
        style.inWorld = style.wholePoints && map.play.reach <= kWorldEdge + 1;
        text.reserve(kBlockSize + 4096);
        writeLine(text, "// entity 0");
        writeLine(text, "{");
        writeLine(text, "\"classname\" \"worldspawn\"");
        if (quake1) {
            writeLine(text, "\"wad\" \"" + texturePath + ".wad\"");
        } else {
            style.prefix = texturePath + "/";
        }
        appendWorldKeys(text, map);
    }

    // The brushes of one area, in output units.
    void add(const Area& area, AtomicFileWriter& file) {
        if (area.numShapes <= 0)
            return;
        topLine.clear();
        bottomLine.clear();
        appendFaceLine(topLine, style, area.top);
        appendFaceLine(bottomLine, style, area.bottom);
        const SlabPlanes planes = writtenPlanes(area);
        const int32_t shapeCount = heldCount(area.numShapes, area.shapes);
        for (int32_t s = 0; s < shapeCount; ++s) {
            const Shape& shape = area.shapes[s];
            if (shape.numVertices <= 0)
                continue;
            const Outline outline = writtenOutline(shape, corners, style.map, style.align, screen);
            std::vector<std::vector<Corner>> cut;
            if (outline == Outline::NotConvex) {
                cut = convexPieces(corners, &hidden);
                if (cut.empty()) {
                    notes.push_back({ShapeNote::Kind::Skipped, area.sector, s, 0});
                    continue;
                }
                notes.push_back(
                    {ShapeNote::Kind::Cut, area.sector, s, static_cast<int32_t>(cut.size())});
            }
            // The pieces: those cut, or the outline itself when it is sound.
            const std::span<const std::vector<Corner>> pieces =
                outline == Outline::NotConvex ? std::span<const std::vector<Corner>>(cut)
                : outline == Outline::Sound   ? std::span<const std::vector<Corner>>(&corners, 1)
                                              : std::span<const std::vector<Corner>>();
            if (pieces.empty() || !slabHasVolume(planes, pieces[0])) {
                notes.push_back({ShapeNote::Kind::NoVolume, area.sector, s, 0});
                continue;
            }
            auto write = [&](const std::vector<Corner>& part) {
                writeBrush(text, style, area, brush++, part, topLine, bottomLine, cornerText);
                sides += 2 + static_cast<int32_t>(part.size());
            };
            for (const std::vector<Corner>& piece : pieces) {
                if (!slabHasVolume(planes, piece))
                    continue;
                // With aligned textures two halves of a straight side that look
                // different belong to two brushes.
                if (!style.align) {
                    write(piece);
                    continue;
                }
                cutAtStraightCorners(piece, aligned);
                for (const std::vector<Corner>& part : aligned)
                    write(part);
            }
            if (text.size() >= kBlockSize) {
                file.write(text);
                text.clear();
            }
        }
    }
};

namespace {

// Asks before an existing target is replaced; false (told) when the user
// keeps it.
bool replaceConfirmed(const std::string& targetName) {
    if (confirmReplace(targetName, runState().settings.runFlags, FLAG_REPLACE))
        return true;
    runState().output.map = MapOutcome::Kept;
    printMessage(0, "//");
    return false;
}

// Nothing written is a failed run, whatever file an earlier run left.
int32_t nothingToWrite() {
    printMessage(0, "writeQuakeMap:: no area to write");
    runState().output.map = MapOutcome::NothingToWrite;
    printMessage(0, "//");
    return -1;
}

// The end of every write: the notes about shapes, the end of the text, and
// the file put in place of the target; what mapFormat returns.
int32_t finishMapText(MapText& text, AtomicFileWriter& file, const std::string& targetName,
                      MapData& map) {
    for (const ShapeNote& note : text.notes)
        tellNote(note);
    writeLine(text.text, "}");
    appendPointEntities(text.text, map, runState().settings.scale);
    file.write(text.text);
    map.play.brushesWritten = text.brush;
    map.play.sidesWritten = text.sides;
    map.play.texinfosWritten = static_cast<int32_t>(text.style.texinfos.size());

    RunOutput& output = runState().output;
    std::string reason;
    if (!file.commit(reason)) {
        reportError("writeQuakeMap", ERROR_CANNOT_WRITE, targetName, reason);
        output.map = MapOutcome::Failed;
        printMessage(0, "//");
        return -1;
    }
    output.map = MapOutcome::Written;
    output.brushes = text.brush;
    printMessage(0, "//");
    return 0;
}

}  // namespace

int32_t mapFormat(const std::string& targetName, const std::string& texturePath, MapData& map,
                  bool quake1) {
    printMessage(0, "[[writeQuakeMap]]");
    // The existing file stays until the finished text is renamed over it.
    if (!replaceConfirmed(targetName))
        return 0;
    printMessage(0, quake1 ? "mapFormat: Quake I" : "mapFormat: Quake II");
    // A playable level is moved to the origin first; otherwise the origin is 0.
    const double scale = runState().settings.scale;
    mapScale(map, map.play.origin, scale, scale);
    if (map.numAreas == 0 || map.areas.empty())
        return nothingToWrite();

    // The file is written as the text is made; any failure is told at the end,
    // after the brushes' own messages, and the existing file stays as it was.
    AtomicFileWriter file(targetName);
    MapText text(map, texturePath, quake1);
    const int32_t areaCount = heldCount(map.numAreas, map.areas);
    for (int32_t a = 0; a < areaCount; ++a)
        text.add(map.areas[a], file);
    return finishMapText(text, file, targetName, map);
}

MapStream::MapStream(const std::string& targetName, const std::string& texturePath, MapData& map,
                     bool quake1)
    : map_(map),
      target_(targetName),
      quake1_(quake1),
      file_(targetName),
      text_(std::make_unique<MapText>(map, texturePath, quake1)) {}

MapStream::~MapStream() = default;

void MapStream::write(Area& area) {
    const double scale = runState().settings.scale;
    const ScaleFactors f = scaleFactors(scale, scale);
    if (areas_++ == 0)
        scaleTextureMappings(map_, map_.play.origin, f.factor);
    scaleArea(area, map_.play.origin, f);
    text_->add(area, file_);
}

int32_t MapStream::finish() {
    printMessage(0, "[[writeQuakeMap]]");
    // Until here the text went to a temporary file: a target the user keeps
    // stays as it was.
    if (!replaceConfirmed(target_))
        return 0;
    printMessage(0, quake1_ ? "mapFormat: Quake I" : "mapFormat: Quake II");
    if (areas_ == 0)
        return nothingToWrite();
    tellScale(scaleFactors(runState().settings.scale, runState().settings.scale));
    return finishMapText(*text_, file_, target_, map_);
}
