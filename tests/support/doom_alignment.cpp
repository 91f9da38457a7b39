/*
 * Measures how well the faces of a brush map reproduce the textured walls of a Doom level.
 * measureDoomAlignment loads the level from the WAD and works out the texture, column and row each
 * visible wall part should show; it then parses the map text into brushes, projects their
 * textures, and holds each vertical face against the parts it covers. Both must share the level's
 * coordinates, so readBrushes applies the given move to the faces; mapMoveBetween derives such a
 * move from two texts. faceTexel gives the projection of one face line, and describe puts the
 * counts into words.
 */
#include "support/doom_alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "map/doom_map.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "textures/doom_textures.h"

namespace {

constexpr int16_t kUpperUnpegged = 8;
constexpr int16_t kLowerUnpegged = 16;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One face line as the Quake tools take it: shifts and rotation read as whole
// numbers (atoi), scales as reals (atof).
struct Face {
    Vec3 p[3];
    std::string name;
    double shift[2] = {0, 0};
    double rotation = 0;
    double scale[2] = {1, 1};
    Vec3 normal;  // (p0 - p1) x (p2 - p1), unit
    // s = vecs[0] . p + shift[0], t = vecs[1] . p + shift[1]
    Vec3 vecs[2];
    // A vertical face: the ends of its edge on the brush's outline (a face's
    // points need not be corners of the brush).
    Vec3 edge[2];
};

// The tools' texture projection of a face.
void textureVectors(Face& f) {
    // Six groups of three rows: a direction to compare the normal with, then the s axis and the t
    // axis used for it. The four wall groups have t pointing down, so rows grow from top to
    // bottom.
    static const double kBase[18][3] = {
        {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0},
        {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1},
        {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1},
    };
    int bestAxis = 0;
    double best = 0;
    for (int i = 0; i < 6; ++i) {
        const double d = f.normal.x * kBase[i * 3][0] + f.normal.y * kBase[i * 3][1] +
                         f.normal.z * kBase[i * 3][2];
        // Only a strictly better match replaces the earlier one, so a normal halfway between +x
        // and +y takes +x, which comes first. A zero normal keeps group 0.
        if (d > best) {
            best = d;
            bestAxis = i;
        }
    }
    double vecs[2][3];
    for (int j = 0; j < 3; ++j) {
        vecs[0][j] = kBase[bestAxis * 3 + 1][j];
        vecs[1][j] = kBase[bestAxis * 3 + 2][j];
    }
    double sinv, cosv;
    // Quarter turns use exact values; the cosine of a rounded right angle would leave a tiny
    // residue in the axes.
    if (f.rotation == 0) {
        sinv = 0, cosv = 1;
    } else if (f.rotation == 90) {
        sinv = 1, cosv = 0;
    } else if (f.rotation == 180) {
        sinv = 0, cosv = -1;
    } else if (f.rotation == 270) {
        sinv = -1, cosv = 0;
    } else {
        const double a = f.rotation / 180 * 3.141592653589793;
        sinv = std::sin(a), cosv = std::cos(a);
    }
    // Each base axis has a single nonzero component. sv and tv are its places in s and in t, the
    // two coordinates that the rotation mixes.
    const int sv = vecs[0][0] != 0 ? 0 : vecs[0][1] != 0 ? 1 : 2;
    const int tv = vecs[1][0] != 0 ? 0 : vecs[1][1] != 0 ? 1 : 2;
    for (auto& v : vecs) {
        // Both are computed before either is stored, as each needs the old pair. For a wall facing
        // +x, s is (0,1,0) and t is (0,0,-1); a rotation of 90 turns them into (0,0,1) and
        // (0,1,0).
        const double ns = cosv * v[sv] - sinv * v[tv];
        const double nt = sinv * v[sv] + cosv * v[tv];
        v[sv] = ns;
        v[tv] = nt;
    }
    for (int i = 0; i < 2; ++i) {
        const double scale = f.scale[i] == 0 ? 1 : f.scale[i];
        f.vecs[i] = {vecs[i][0] / scale, vecs[i][1] / scale, vecs[i][2] / scale};
    }
}

double texelS(const Face& f, const Vec3& p) {
    return dot(f.vecs[0], p) + f.shift[0];
}
double texelT(const Face& f, const Vec3& p) {
    return dot(f.vecs[1], p) + f.shift[1];
}

struct Brush {
    std::vector<Face> faces;
    double bottom = 0, top = 0;  // heights of its horizontal faces
    std::vector<Vec3> outline;   // the corners of its vertical faces, z = 0
};

// The brush's outline from its vertical faces: a large square cut by each
// face's plane; then each vertical face's edge on it.
void traceOutline(Brush& brush) {
    constexpr double kFar = 1e6;
    std::vector<Vec3> outline = {
        {-kFar, -kFar, 0}, {kFar, -kFar, 0}, {kFar, kFar, 0}, {-kFar, kFar, 0}};
    auto distance = [](const Face& f, const Vec3& p) {
        return f.normal.x * (p.x - f.p[1].x) + f.normal.y * (p.y - f.p[1].y);
    };
    for (const Face& f : brush.faces) {
        if (std::fabs(f.normal.z) > 1e-9)
            continue;
        std::vector<Vec3> kept;
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vec3& a = outline[i];
            const Vec3& b = outline[(i + 1) % outline.size()];
            const double da = distance(f, a), db = distance(f, b);
            // Corners on the plane are kept here, and the crossing test below demands strictly
            // opposite signs, so such a corner is not added twice.
            if (da <= 0)
                kept.push_back(a);
            if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
                // The share of the way from a to b at which the plane is crossed: da = -2 and db =
                // 6 give 0.25.
                const double t = da / (da - db);
                kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0});
            }
        }
        outline = std::move(kept);
    }
    brush.outline = outline;
    for (Face& f : brush.faces) {
        f.edge[0] = f.p[1];
        f.edge[1] = f.p[0];
        if (std::fabs(f.normal.z) > 1e-9)
            continue;
        // The normal turned a quarter to the left. The position along it orders the outline
        // corners on this plane, and the two extremes become the ends of the edge.
        const Vec3 along{-f.normal.y, f.normal.x, 0};
        bool found = false;
        double least = 0, most = 0;
        for (const Vec3& v : outline) {
            if (std::fabs(distance(f, v)) > 1e-6)
                continue;
            const double t = dot(v, along);
            if (!found || t < least) {
                least = t;
                f.edge[0] = {v.x, v.y, f.p[1].z};
            }
            if (!found || t > most) {
                most = t;
                f.edge[1] = {v.x, v.y, f.p[0].z};
            }
            found = true;
        }
    }
}

// One face line read; false when it is none.
bool parseFace(const std::string& line, Face& f) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    // The three points take five words each, parentheses included, so the name is word 15,
    // followed by the shifts, the rotation and the scales up to word 20. Further words are
    // ignored; a shorter line leaves f untouched.
    if (w.size() < 21)
        return false;
    for (int k = 0; k < 3; ++k) {
        f.p[k] = {std::atof(w[k * 5 + 1].c_str()), std::atof(w[k * 5 + 2].c_str()),
                  std::atof(w[k * 5 + 3].c_str())};
    }
    f.name = w[15];
    f.shift[0] = std::atoi(w[16].c_str());
    f.shift[1] = std::atoi(w[17].c_str());
    f.rotation = std::atoi(w[18].c_str());
    f.scale[0] = std::atof(w[19].c_str());
    f.scale[1] = std::atof(w[20].c_str());
    Vec3 n = cross(f.p[0] - f.p[1], f.p[2] - f.p[1]);
    const double length = std::sqrt(dot(n, n));
    if (length > 0)
        n = {n.x / length, n.y / length, n.z / length};
    f.normal = n;
    textureVectors(f);
    return true;
}

// The face as it lies in the level: its points moved back, and its shifts
// with them, so that every point of the level keeps its texel.
void moveBack(Face& f, const MapMove& moved) {
    const Vec3 m{moved.x, moved.y, moved.z};
    for (Vec3& p : f.p)
        p = {p.x + m.x, p.y + m.y, p.z + m.z};
    // With m.x = 64, an s axis of (1,0,0) and a shift of 10, the shift becomes -54: the point
    // written at x 0 now lies at 64 and still has s = 10. The normal stays valid, as a move turns
    // nothing.
    for (int i = 0; i < 2; ++i)
        f.shift[i] -= dot(f.vecs[i], m);
}

std::vector<Brush> readBrushes(const std::string& text, const MapMove& moved = {}) {
    std::vector<Brush> brushes;
    std::istringstream in(text);
    std::string line;
    bool inBrush = false;
    int depth = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "{") {
            // The first level of braces is an entity and the second a brush. Braces count only
            // when alone on their line.
            if (++depth == 2) {
                brushes.emplace_back();
                inBrush = true;
            }
            continue;
        }
        if (line == "}") {
            if (depth-- == 2)
                inBrush = false;
            continue;
        }
        if (!inBrush || line.empty() || line[0] != '(')
            continue;
        Face f;
        if (!parseFace(line, f))
            continue;
        moveBack(f, moved);
        brushes.back().faces.push_back(f);
    }
    // The heights span the lowest and the highest of the nearly level faces; a brush with none
    // keeps 0 for both.
    for (Brush& b : brushes) {
        bool any = false;
        for (const Face& f : b.faces) {
            if (std::fabs(f.normal.z) < 0.999)
                continue;
            const double z = f.p[0].z;
            b.bottom = any ? std::min(b.bottom, z) : z;
            b.top = any ? std::max(b.top, z) : z;
            any = true;
        }
        traceOutline(b);
    }
    return brushes;
}

std::string baseName(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The distance from a to b on a circle of that length; the plain distance
// when the length is unknown.
double wrappedGap(double a, double b, double size) {
    // With size 64, 70 against 5 differs by 65, which wraps to 1; 63 against 0 becomes -1 and so
    // also ends as 1.
    double d = a - b;
    if (size > 0) {
        d = std::fmod(d, size);
        if (d > size / 2)
            d -= size;
        if (d < -size / 2)
            d += size;
    }
    return std::fabs(d);
}

// A stretch of wall that one side of a linedef shows, with its expected look and the verdict on
// the faces found there. The verdicts start true and one disagreeing face clears them for good;
// anyFace marks that some face covers the part.
struct Part {
    double bottom = 0, top = 0;
    std::string texture;
    double topRow = 0;  // the row the top of the part shows (before the wrap)
    Vec3 start;         // where the side starts
    Vec3 direction;     // along the side, unit
    double offsetX = 0;
    int width = 0, height = 0;
    size_t line = 0;
    int side = 0;
    const char* kind = "";
    std::string seen;  // what the faces show, for the list of faults
    bool anyFace = false, name = true, direction_ = true, column = true, row = true, dash = false;
};

}  // namespace

DoomAlignment measureDoomAlignment(const std::string& wadPath, const std::string& mapName,
                                   const std::string& mapText, std::ostream* faults,
                                   const MapMove& moved) {
    DoomAlignment figures;
    ResourceSet set;
    StringPool list;
    poolAdd(list, wadPath);
    resLoad(set, list);
    ByteReader lumps[4];
    const char* kinds[4] = {"/linedefs", "/sidedefs", "/vertexes", "/sectors"};
    for (int i = 0; i < 4; ++i)
        loadLump(set, mapName + kinds[i], lumps[i]);
    DoomMap doom;
    loadDoom(lumps[0], lumps[1], lumps[2], lumps[3], doom);
    TextureDirectory directory;
    doomLoadTexName(set, directory);

    std::vector<Part> parts;
    std::vector<std::vector<size_t>> partsOfLine(doom.lineDefs.size());
    for (size_t l = 0; l < doom.lineDefs.size(); ++l) {
        const DoomLineDef& line = doom.lineDefs[l];
        const bool twoSided = line.leftSide != DOOM_NONE;
        for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
            const DoomSideDef& def = doom.sideDefs[side == 0 ? line.rightSide : line.leftSide];
            const DoomSector& own = doom.sectors[static_cast<size_t>(def.sector)];
            // The back side is walked from the end vertex to the start vertex, so that columns on
            // either side are counted from its own start.
            const DoomVertex& a = doom.vertices[side == 0 ? line.startVertex : line.endVertex];
            const DoomVertex& b = doom.vertices[side == 0 ? line.endVertex : line.startVertex];
            Part base;
            base.start = {double(a.x), double(a.y), 0};
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            base.direction = {(b.x - a.x) / length, (b.y - a.y) / length, 0};
            base.offsetX = def.offsetX;
            auto add = [&](const char* kind, std::string_view texture, double bottom, double top,
                           double anchor) {
                if (!(top > bottom) || texture == "-" || texture.empty())
                    return;
                Part part = base;
                part.line = l;
                part.side = side;
                part.kind = kind;
                part.texture = texture;
                part.bottom = bottom;
                part.top = top;
                // anchor is the height at which row 0 lies before the side's own offset, and rows
                // grow downward: an anchor of 160 over a top of 128 puts row 32 at the top.
                part.topRow = def.offsetY + anchor - top;
                if (const TextureDef* t = findTextureDef(directory, texture)) {
                    part.width = t->width;
                    part.height = t->height;
                }
                // Read before the push, parts.size() is the index the new part will get. Index and
                // side share one number: part 3 on the back side is stored as 7.
                partsOfLine[l].push_back(parts.size() * 2 + static_cast<size_t>(side));
                parts.push_back(part);
            };
            const double floor = own.floorHeight, ceiling = own.ceilingHeight;
            if (!twoSided) {
                const double height = findTextureDef(directory, def.middleTexture)
                                          ? findTextureDef(directory, def.middleTexture)->height
                                          : 0;
                // Lower-unpegged puts the texture's bottom on the floor: floor 0, ceiling 72 and a
                // height of 128 show row 56 at the top. Otherwise row 0 lies at the ceiling.
                add("middle", def.middleTexture, floor, ceiling,
                    line.flags & kLowerUnpegged ? floor + height : ceiling);
                // Two-sided lines go on to their upper and lower parts; their middle textures are
                // not measured.
                continue;
            }
            const DoomSideDef& otherDef = doom.sideDefs[side == 0 ? line.leftSide : line.rightSide];
            const DoomSector& other = doom.sectors[static_cast<size_t>(otherDef.sector)];
            const double upperHeight = findTextureDef(directory, def.upperTexture)
                                           ? findTextureDef(directory, def.upperTexture)->height
                                           : 0;
            // Doom leaves out the part above an opening between two skies.
            const bool skies = own.ceilingFlat == "f_sky1" && other.ceilingFlat == "f_sky1";
            if (!skies) {
                // The part reaches down to the neighbour's ceiling, but no lower than this side's
                // floor. Normally the texture's bottom rests on that ceiling: 96 and a texture 64
                // high give the anchor 160.
                add("upper", def.upperTexture, std::max<double>(other.ceilingHeight, floor),
                    ceiling,
                    line.flags & kUpperUnpegged ? ceiling : other.ceilingHeight + upperHeight);
            }
            // Row 0 normally lies at the neighbour's floor. Lower-unpegged counts from this side's
            // own ceiling instead, so a step up to 24 under a ceiling of 128 starts at row 104.
            add("lower", def.lowerTexture, floor, std::min<double>(other.floorHeight, ceiling),
                line.flags & kLowerUnpegged ? ceiling : other.floorHeight);
        }
    }

    for (const Brush& brush : readBrushes(mapText, moved)) {
        for (const Face& face : brush.faces) {
            // Counted ahead of the filter for vertical faces, so floors and ceilings are included.
            if (baseName(face.name) == "-")
                ++figures.facesWrittenDash;
            if (std::fabs(face.normal.z) > 1e-9)
                continue;
            // The vertical face's edge on the brush's outline.
            const Vec3 e0 = face.edge[0], e1 = face.edge[1];
            for (size_t l = 0; l < doom.lineDefs.size(); ++l) {
                if (partsOfLine[l].empty())
                    continue;
                const DoomLineDef& line = doom.lineDefs[l];
                const DoomVertex& v1 = doom.vertices[line.startVertex];
                const DoomVertex& v2 = doom.vertices[line.endVertex];
                const double dx = v2.x - v1.x, dy = v2.y - v1.y;
                const double length = std::hypot(dx, dy);
                auto off = [&](const Vec3& p) {
                    return std::fabs(dx * (p.y - v1.y) - dy * (p.x - v1.x)) / length;
                };
                // A corner a hair off a straight wall is written on the
                // straight line, up to a tenth of a unit away.
                if (off(e0) > 0.11 || off(e1) > 0.11)
                    continue;
                auto along = [&](const Vec3& p) {
                    return ((p.x - v1.x) * dx + (p.y - v1.y) * dy) / length;
                };
                // The stretch that face and linedef share, in units from the start vertex. Faces
                // that only touch the line at a corner fall below 0.01 and are skipped.
                const double lo = std::max(0.0, std::min(along(e0), along(e1)));
                const double hi = std::min(length, std::max(along(e0), along(e1)));
                if (hi - lo < 0.01)
                    continue;
                // The front side lies to the right of the line.
                const int side = face.normal.x * dy - face.normal.y * dx > 0 ? 0 : 1;
                for (size_t key : partsOfLine[l]) {
                    if (static_cast<int>(key % 2) != side)
                        continue;
                    Part& part = parts[key / 2];
                    // The heights must overlap as well, so a brush that merely meets the part from
                    // above or below is not judged against it.
                    if (std::min(part.top, brush.top) - std::max(part.bottom, brush.bottom) < 0.01)
                        continue;
                    part.anyFace = true;
                    const std::string name = baseName(face.name);
                    if (name == "-")
                        part.dash = true;
                    if (foldCase(name) != foldCase(part.texture))
                        part.name = false;
                    const Vec3 d = part.direction;
                    // Along the side, s must gain one texel per unit while t stays put; going up,
                    // t must lose one row per unit while s stays put. A mirrored, rotated or
                    // scaled texture fails this.
                    const bool straight = std::fabs(dot(face.vecs[0], d) - 1) < 1e-3 &&
                                          std::fabs(dot(face.vecs[1], d)) < 1e-3 &&
                                          std::fabs(face.vecs[0].z) < 1e-3 &&
                                          std::fabs(face.vecs[1].z + 1) < 1e-3;
                    if (!straight)
                        part.direction_ = false;
                    const Vec3 start{part.start.x, part.start.y, part.top};
                    // Shifts are whole numbers, so even the nearest one can be half a texel off;
                    // the limit sits just above that. With an unknown texture the width is 0 and
                    // the plain gap counts.
                    if (wrappedGap(texelS(face, start), part.offsetX, part.width) > 0.51)
                        part.column = false;
                    // The row is read at the part's top even where the brush ends at another
                    // height, because topRow is the row expected there.
                    const Vec3 middle{(e0.x + e1.x) / 2, (e0.y + e1.y) / 2, part.top};
                    if (wrappedGap(texelT(face, middle), part.topRow, part.height) > 0.51)
                        part.row = false;
                    std::ostringstream seen;
                    seen << " [" << face.name << " s " << texelS(face, start) << " t "
                         << texelT(face, middle) << " z " << brush.bottom << ".." << brush.top
                         << "]";
                    part.seen += seen.str();
                }
            }
        }
    }

    for (const Part& part : parts) {
        ++figures.parts;
        const bool right = part.anyFace && part.name && part.direction_ && part.column && part.row;
        if (faults && !right) {
            *faults << "linedef " << part.line << (part.side ? " back " : " front ") << part.kind
                    << " " << part.texture << " " << part.width << "x" << part.height << " z "
                    << part.bottom << ".." << part.top << ": column " << part.offsetX << " row "
                    << part.topRow << (part.anyFace ? "" : ", no face")
                    << (part.name ? "" : ", name") << (part.direction_ ? "" : ", direction")
                    << (part.column ? "" : ", column") << (part.row ? "" : ", row") << part.seen
                    << "\n";
        }
        // The verdicts of a part without a face are still true, so counting them would make it
        // look right; it adds to the total of parts alone.
        if (!part.anyFace)
            continue;
        figures.rightName += part.name;
        figures.rightDirection += part.direction_;
        figures.rightColumn += part.column;
        figures.rightRow += part.row;
        figures.allRight += part.name && part.direction_ && part.column && part.row;
        figures.partsWrittenDash += part.dash;
    }
    releaseDoomMap(doom);
    releaseTextureDirectory(directory);
    releaseResources(set);
    poolRelease(list);
    return figures;
}

// The result is what must be added to movedText to land on mapText: a least x of -512 in mapText
// and 0 in movedText gives -512. Both texts need the same outermost brushes for this to hold.
MapMove mapMoveBetween(const std::string& mapText, const std::string& movedText) {
    // The least corner of all brushes: x and y of the outlines, z of the
    // horizontal faces.
    auto smallest = [](const std::string& text) {
        Vec3 least{1e300, 1e300, 1e300};
        for (const Brush& brush : readBrushes(text)) {
            for (const Vec3& v : brush.outline)
                least = {std::min(least.x, v.x), std::min(least.y, v.y), least.z};
            for (const Face& f : brush.faces) {
                // The height comes from the faces themselves and not from brush.bottom, which is 0
                // for a brush without a level face.
                if (std::fabs(f.normal.z) < 0.999)
                    continue;
                for (const Vec3& p : f.p)
                    least.z = std::min(least.z, p.z);
            }
        }
        return least;
    };
    const Vec3 a = smallest(mapText), b = smallest(movedText);
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The point is in the coordinates the line was written in, with no move applied. When the line is
// no face, s and t keep their values.
bool faceTexel(const std::string& faceLine, double x, double y, double z, double& s, double& t) {
    Face f;
    if (!parseFace(faceLine, f))
        return false;
    s = texelS(f, {x, y, z});
    t = texelT(f, {x, y, z});
    return true;
}

std::string describe(const DoomAlignment& f) {
    // For 45 of 60 parts this reads "45 (75.0 %)"; with no parts at all the share is given as 0.0,
    // which avoids dividing by zero.
    auto percent = [&](int32_t n) {
        char text[32];
        std::snprintf(text, sizeof text, "%d (%.1f %%)", n, f.parts ? 100.0 * n / f.parts : 0.0);
        return std::string(text);
    };
    return std::to_string(f.parts) + " visible wall parts; right by name " + percent(f.rightName) +
           ", direction " + percent(f.rightDirection) + ", column " + percent(f.rightColumn) +
           ", row " + percent(f.rightRow) + ", all four " + percent(f.allRight) +
           "; parts written \"-\" " + std::to_string(f.partsWrittenDash) +
           ", faces written \"-\" " + std::to_string(f.facesWrittenDash);
}
