#include "writer/map_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "area/clip.h"
#include "base/dyn_array.h"
#include "base/errors.h"
#include "base/print.h"
#include "base/prompt.h"
#include "base/run_settings.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace {

constexpr double kHorizontalFactor = 0.0625;    // 16 map units make one output unit
constexpr double kVerticalFactor = 0.00390625;  // 256 height units make one output unit

constexpr const char* kHiddenTexture = "caulk";
// Quake II face lines end in the contents, flags and value of the face.
constexpr const char* kQuake2Suffix = " 0 0 0";

// Texture names come from level files and may hold any bytes. A face line
// has one word for its texture, so an empty name is written as the hidden
// texture and blanks or control characters inside a name become "_";
// otherwise a map compiler would read the rest of the file wrongly.
std::string textureName(const MapData& map, const SurfaceTexture& surface,
                        const std::string& prefix) {
    const char* name = surface.texture < 0 ? nullptr : poolGetAt(map.textureNames, surface.texture);
    if (!name || !*name)
        return kHiddenTexture;
    std::string word = prefix + name;
    for (char& c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            c = '_';
    }
    return word;
}

std::string faceLine(const MapData& map, const BrushFace& face, const std::string& prefix,
                     const std::string& suffix) {
    const Point3* p = face.points;
    const SurfaceTexture& s = face.surface;
    return formatMessage("( %W ) ( %W ) ( %W ) %s %v %f %v%s", Reals(p[0].x, p[0].y, p[0].z),
                         Reals(p[1].x, p[1].y, p[1].z), Reals(p[2].x, p[2].y, p[2].z),
                         textureName(map, s, prefix), Reals(s.offset[0], s.offset[1]), s.rotation,
                         Reals(s.scale[0], s.scale[1]), suffix);
}

// --- What a brush looks like once written ---
//
// Face lines floor every coordinate, so a shape that is sound in map units can
// reach the file with sides of no length, three corners in a row, or no room
// between its top and bottom. Map compilers reject such brushes or drop faces
// of them; the writer drops what would be degenerate and leaves out brushes
// that would have no volume or would not be convex.

struct Corner {
    double x = 0, y = 0;  // as written: floored output units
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

// The written outline of a shape: its corners floored, sides of no length and
// corners in the middle of a straight side taken out. Sound when what is left
// turns clockwise (on screen, y down in map units) at every corner.
Outline writtenOutline(const Shape& shape, std::vector<Corner>& corners) {
    corners.clear();
    for (int32_t j = 0; j < shape.numVertices; ++j) {
        const ShapeVertex& v = shape.vertices[j];
        corners.push_back({std::floor(v.x), std::floor(v.y), &v.edge});
    }
    for (bool removed = true; removed && corners.size() >= 3;) {
        removed = false;
        for (size_t i = 0; i < corners.size() && corners.size() >= 3; ++i) {
            const size_t n = corners.size();
            const Corner& prev = corners[(i + n - 1) % n];
            const Corner& cur = corners[i];
            const Corner& next = corners[(i + 1) % n];
            if (cur.x == next.x && cur.y == next.y) {
                // A side of no length goes, texture and all.
                corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
            if (cross(prev, cur, next) == 0 && dot(prev, cur, next) > 0) {
                removeCorner(corners, i);
                removed = true;
                break;
            }
        }
    }
    if (corners.size() < 3)
        return Outline::NoVolume;
    // Output y points up; turned back to y down, a shape that was clockwise on
    // screen is clockwise again.
    std::vector<ShapeVertex> screen(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        screen[i].x = corners[i].x;
        screen[i].y = -corners[i].y;
    }
    // Corners are whole units apart now, so no side is shorter than one.
    return verticesConvexClockwise(screen, 1.0) ? Outline::Sound : Outline::NotConvex;
}

struct FacePlane {
    double nx = 0, ny = 0, nz = 0, d = 0;
};

// The plane of a face as map compilers read it: normal (p0 - p1) x (p2 - p1),
// from the points as written.
FacePlane writtenPlane(const BrushFace& face) {
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
        p[k][0] = std::floor(face.points[k].x);
        p[k][1] = std::floor(face.points[k].y);
        p[k][2] = std::floor(face.points[k].z);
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

// The brush between the top and bottom planes has room over every corner.
bool slabHasVolume(const Area& area, const std::vector<Corner>& corners) {
    const FacePlane top = writtenPlane(area.top);
    const FacePlane bottom = writtenPlane(area.bottom);
    // The brush lies behind each plane: the top must face up, the bottom down.
    if (!(top.nz > 0) || !(bottom.nz < 0))
        return false;
    for (const Corner& c : corners) {
        if (!(heightOn(top, c.x, c.y) > heightOn(bottom, c.x, c.y)))
            return false;
    }
    return true;
}

void writeLine(std::string& text, const std::string& line) {
    text += line;
    text += "\r\n";
}

}  // namespace

void mapScale(MapData& map, const Point3& origin, double horizontal, double vertical) {
    if (map.numAreas == 0 || map.areas.empty())
        return;
    const double fx = horizontal * kHorizontalFactor;
    const double fy = horizontal * -kHorizontalFactor;
    const double fz = vertical * -kVerticalFactor;
    consoleWrite(" mapScale: " + formatReal(fx) + ", " + formatReal(fy) + ", " + formatReal(fz) +
                 "\n");
    auto scalePoint = [&](Point3& p) {
        p.x = (p.x - origin.x) * fx;
        p.y = (p.y - origin.y) * fy;
        p.z = (p.z - origin.z) * fz;
    };
    for (Area& area : map.areas) {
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
}

namespace {

// One brush: the top and bottom faces, then a side per edge of the outline,
// from the last edge backwards.
void writeBrush(std::string& text, const MapData& map, const Area& area, int32_t brush,
                const std::vector<Corner>& corners, const std::string& topLine,
                const std::string& bottomLine, const std::string& prefix,
                const std::string& suffix) {
    writeLine(text, formatMessage("// sector[%i], brush[%i]", area.sector, brush));
    writeLine(text, "{");
    writeLine(text, topLine);
    writeLine(text, bottomLine);
    // Sides from the last edge backwards: edge k -> i, textured by k's edge.
    const int32_t n = static_cast<int32_t>(corners.size());
    for (int32_t j = 0; j < n; ++j) {
        const Corner& vi = corners[n - 1 - j];
        const Corner& vk = corners[(2 * n - j - 2) % n];
        const SurfaceTexture& e = *vk.edge;
        writeLine(text, formatMessage("( %V 1 ) ( %V 1 ) ( %V 0 ) %s %v %f %v%s", Reals(vi.x, vi.y),
                                      Reals(vk.x, vk.y), Reals(vk.x, vk.y),
                                      textureName(map, e, prefix), Reals(e.offset[0], e.offset[1]),
                                      e.rotation, Reals(e.scale[0], e.scale[1]), suffix));
    }
    writeLine(text, "}");
}

// The whole text of the map: the worldspawn entity with one brush per convex
// shape that has a volume; brushes tells how many were written.
std::string quakeMapText(const MapData& map, const std::string& texturePath, bool quake1,
                         int32_t& brushes) {
    const std::string suffix = quake1 ? "" : kQuake2Suffix;
    std::string text;
    writeLine(text, "// entity 0");
    writeLine(text, "{");
    writeLine(text, "\"classname\" \"worldspawn\"");
    std::string prefix;
    if (quake1) {
        writeLine(text, "\"wad\" \"" + texturePath + ".wad\"");
    } else {
        prefix = texturePath + "/";
    }

    const int32_t areaCount = heldCount(map.numAreas, map.areas);
    int32_t brush = 0;
    std::vector<Corner> corners;
    for (int32_t a = 0; a < areaCount; ++a) {
        const Area& area = map.areas[a];
        if (area.numShapes <= 0)
            continue;
        const std::string topLine = faceLine(map, area.top, prefix, suffix);
        const std::string bottomLine = faceLine(map, area.bottom, prefix, suffix);
        const int32_t shapeCount = heldCount(area.numShapes, area.shapes);
        for (int32_t s = 0; s < shapeCount; ++s) {
            const Shape& shape = area.shapes[s];
            if (shape.numVertices <= 0)
                continue;
            const Outline outline = writtenOutline(shape, corners);
            if (outline == Outline::NotConvex) {
                printMessage(1, "writeQuakeMap:: Sector[%i], Shape[%i] is not convex, skipped",
                             area.sector, s);
                ++runState().warningCount;
                continue;
            }
            if (outline == Outline::NoVolume || !slabHasVolume(area, corners)) {
                printMessage(1, "writeQuakeMap:: Sector[%i], Shape[%i] has no volume, skipped",
                             area.sector, s);
                ++runState().warningCount;
                continue;
            }
            writeBrush(text, map, area, brush++, corners, topLine, bottomLine, prefix, suffix);
        }
    }
    writeLine(text, "}");
    brushes = brush;
    return text;
}

}  // namespace

int32_t mapFormat(const std::string& targetName, const std::string& texturePath, MapData& map,
                  bool quake1) {
    printMessage(0, "[[writeQuakeMap]]");
    // The existing file stays until the finished text is renamed over it.
    RunOutput& output = runState().output;
    if (!confirmReplace(targetName, runState().settings.runFlags, FLAG_REPLACE)) {
        output.map = MapOutcome::Kept;
        printMessage(0, "//");
        return 0;
    }
    printMessage(0, quake1 ? "mapFormat: Quake I" : "mapFormat: Quake II");
    mapScale(map, Point3{0, 0, 0}, 1.0, 1.0);
    if (map.numAreas == 0 || map.areas.empty()) {
        // Nothing written is a failed run, whatever file an earlier run left.
        printMessage(0, "writeQuakeMap:: no area to write");
        output.map = MapOutcome::NothingToWrite;
        printMessage(0, "//");
        return -1;
    }

    int32_t brushes = 0;
    const std::string text = quakeMapText(map, texturePath, quake1, brushes);

    std::string reason;
    if (!writeFileAtomically(targetName, text, reason)) {
        reportError("writeQuakeMap", ERROR_CANNOT_WRITE, targetName, reason);
        output.map = MapOutcome::Failed;
        printMessage(0, "//");
        return -1;
    }
    output.map = MapOutcome::Written;
    output.brushes = brushes;
    printMessage(0, "//");
    return 0;
}
