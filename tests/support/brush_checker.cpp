/*
 * Parses map text line by line into entities, brushes and faces, and rebuilds a brush's solid from
 * its planes when its closing brace is reached. checkMapText tracks the brace depth, passes face
 * lines to parseFace and closed brushes to solveBrush, which cuts a huge square per face by the
 * other planes and takes area, volume, height range and footprint from what is left. Faults do not
 * stop the parse; they gather in MapCheck::problems. The footprint queries rest on the
 * counter-clockwise hull that solveBrush stores last, so a brush that failed earlier has an empty
 * footprint.
 */
#include "support/brush_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Half the side of the square each face starts from before the other planes
// cut it down; a corner still this far out means the solid is open.
constexpr double kHuge = 4194304.0;
// 1048576, compared with each coordinate of a corner. The margin is needed because the corners of
// an uncut square on a tilted plane need not have any coordinate as large as kHuge.
constexpr double kOpenLimit = kHuge / 4;
constexpr double kOnPlane = 1e-6;
constexpr double kMinArea = 1e-6;
constexpr double kMinVolume = 1e-6;

CheckPoint sub(const CheckPoint& a, const CheckPoint& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
CheckPoint add(const CheckPoint& a, const CheckPoint& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
CheckPoint scale(const CheckPoint& a, double f) {
    return {a[0] * f, a[1] * f, a[2] * f};
}
double dot(const CheckPoint& a, const CheckPoint& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
CheckPoint cross(const CheckPoint& a, const CheckPoint& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const CheckPoint& a) {
    return std::sqrt(dot(a, a));
}

// Splits at whitespace only, so a brace or parenthesis is a word of its own only when blanks
// surround it.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The whole word must be a number: "12a" leaves end before the terminator and fails, and "inf",
// "nan" or an overflowing value fails the finite test. value may be overwritten even when the
// result is false.
bool parseNumber(const std::string& word, double& value) {
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// A face line: three "( x y z )" groups, the texture name, offset x y, rotation,
// scale x y, and in Quake II contents, flags and value.
bool parseFace(const std::string& line, CheckedFace& face, int& extraValues, std::string& error) {
    const std::vector<std::string> w = splitWords(line);
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        // Five words make one point, so "( 0 0 64 )" passes and "(0 0 64)" does not. The size test
        // must come first, because the others index up to w[at + 4].
        if (at + 5 > w.size() || w[at] != "(" || w[at + 4] != ")") {
            error = "face line without three points";
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            if (!parseNumber(w[at + 1 + c], face.points[k][c])) {
                error = "point coordinate \"" + w[at + 1 + c] + "\" is not a number";
                return false;
            }
        }
        at += 5;
    }
    const size_t rest = w.size() - at;
    // Six words are the texture and five numbers; nine add the three Quake II values. Five or
    // eight is one short, which is taken as a missing texture name.
    if (rest != 6 && rest != 9) {
        error = rest == 5 || rest == 8
                    ? "face without a texture name"
                    : "face line with " + std::to_string(rest) + " values after its points";
        return false;
    }
    face.texture = w[at];
    for (size_t k = at + 1; k < w.size(); ++k) {
        double ignored = 0;
        if (!parseNumber(w[k], ignored)) {
            error = "face value \"" + w[k] + "\" is not a number";
            return false;
        }
    }
    extraValues = rest == 9 ? 3 : 0;
    return true;
}

// Keeps the part of the polygon behind the plane (normal . p <= distance).
std::vector<CheckPoint> clipBehind(const std::vector<CheckPoint>& polygon, const CheckPoint& normal,
                                   double distance) {
    std::vector<CheckPoint> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const CheckPoint& a = polygon[i];
        const CheckPoint& b = polygon[(i + 1) % n];
        const double da = dot(normal, a) - distance;
        const double db = dot(normal, b) - distance;
        // Points within kOnPlane count as behind, so a polygon lying in the plane itself survives
        // whole. An empty polygon never enters the loop and comes back empty.
        if (da <= kOnPlane)
            out.push_back(a);
        // Cuts only edges that run clearly from one side to the other; an endpoint on the plane is
        // kept as a corner already, and a cut there would double it. With da = -1 and db = 3 the
        // factor is -1 / -4 = 0.25, a quarter of the way from a to b.
        if ((da < -kOnPlane && db > kOnPlane) || (da > kOnPlane && db < -kOnPlane)) {
            out.push_back(add(a, scale(sub(b, a), da / (da - db))));
        }
    }
    return out;
}

// The cross products of successive corners add up to a vector along the normal, twice the area
// long, wherever the origin lies. The absolute value makes the order of the corners irrelevant.
double polygonArea(const std::vector<CheckPoint>& polygon, const CheckPoint& normal) {
    CheckPoint sum = {0, 0, 0};
    for (size_t i = 0; i < polygon.size(); ++i) {
        sum = add(sum, cross(polygon[i], polygon[(i + 1) % polygon.size()]));
    }
    return std::fabs(dot(sum, normal)) / 2;
}

// The square of side 2 * kHuge on the plane, centred at the point of the plane
// nearest the origin.
std::vector<CheckPoint> baseWinding(const CheckPoint& normal, double distance) {
    // The helper axis must not be parallel to the normal, or u would have length 0 and the
    // division below would fail. Z serves unless the normal leans mostly along z, as for floors
    // and ceilings, where x takes over.
    CheckPoint axis = {0, 0, 1};
    if (std::fabs(normal[2]) > std::fabs(normal[0]) &&
        std::fabs(normal[2]) > std::fabs(normal[1])) {
        axis = {1, 0, 0};
    }
    CheckPoint u = cross(normal, axis);
    u = scale(u, 1 / length(u));
    const CheckPoint v = cross(normal, u);
    const CheckPoint centre = scale(normal, distance);
    const CheckPoint du = scale(u, kHuge), dv = scale(v, kHuge);
    return {add(add(centre, du), dv), add(sub(centre, du), dv), sub(sub(centre, du), dv),
            sub(add(centre, du), dv)};
}

// Positive when the path o, a, b turns left, negative when it turns right, 0 when the points are
// on a line; the size is twice the triangle's area.
double cross2(const std::array<double, 2>& o, const std::array<double, 2>& a,
              const std::array<double, 2>& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Builds the lower chain from left to right and then the upper chain back, which gives
// counter-clockwise order. Only exactly equal points are merged, and fewer than three distinct
// points are returned as they are.
std::vector<std::array<double, 2>> convexHull(std::vector<std::array<double, 2>> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<std::array<double, 2>> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Popping on 0 as well as on right turns leaves out points in the middle of a straight
        // edge.
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // lower keeps the way back from popping the finished lower chain. The rightmost point ends
    // that chain already, so the decrement in the condition starts the loop at the point before
    // it.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped.
    hull.resize(k - 1);
    return hull;
}

// Rebuilds the solid of a parsed brush; returns the first problem found.
std::string solveBrush(CheckedBrush& brush) {
    if (brush.faces.size() < 4) {
        return "brush with " + std::to_string(brush.faces.size()) + " faces";
    }
    for (size_t i = 0; i < brush.faces.size(); ++i) {
        CheckedFace& f = brush.faces[i];
        // The order of the points decides which side is solid: (0,1,0), (0,0,0), (1,0,0) give the
        // normal (0,0,-1), a bottom face with the solid above it.
        const CheckPoint n = cross(sub(f.points[0], f.points[1]), sub(f.points[2], f.points[1]));
        const double len = length(n);
        if (!(len > 0))
            return "face " + std::to_string(i) + " has no plane (its points are on a line)";
        f.normal = scale(n, 1 / len);
        f.distance = dot(f.normal, f.points[1]);
    }
    // Equal planes need their own test: clipBehind keeps a polygon that lies in the clipping
    // plane, so both faces would keep their full area below. Opposite normals do not match, so
    // thin slabs pass.
    for (size_t i = 0; i < brush.faces.size(); ++i) {
        for (size_t j = i + 1; j < brush.faces.size(); ++j) {
            const CheckedFace& a = brush.faces[i];
            const CheckedFace& b = brush.faces[j];
            if (dot(a.normal, b.normal) > 1 - 1e-12 &&
                std::fabs(a.distance - b.distance) < kOnPlane) {
                return "faces " + std::to_string(i) + " and " + std::to_string(j) +
                       " share one plane";
            }
        }
    }
    std::vector<std::array<double, 2>> corners;
    bool first = true;
    for (size_t i = 0; i < brush.faces.size(); ++i) {
        CheckedFace& f = brush.faces[i];
        std::vector<CheckPoint> w = baseWinding(f.normal, f.distance);
        for (size_t j = 0; j < brush.faces.size() && !w.empty(); ++j) {
            if (j != i)
                w = clipBehind(w, brush.faces[j].normal, brush.faces[j].distance);
        }
        f.winding = w;
        // Clipping can leave one or two points where a plane only touches the solid; they have no
        // area.
        f.area = w.size() >= 3 ? polygonArea(w, f.normal) : 0;
        if (f.area < kMinArea)
            return "face " + std::to_string(i) + " does not contribute";
        for (const CheckPoint& p : w) {
            if (std::fabs(p[0]) > kOpenLimit || std::fabs(p[1]) > kOpenLimit ||
                std::fabs(p[2]) > kOpenLimit) {
                return "brush is not closed (face " + std::to_string(i) + " reaches out)";
            }
            corners.push_back({p[0], p[1]});
            // The first corner sets both limits, since the initial 0 would be wrong for a brush
            // wholly above or below z = 0.
            if (first || p[2] < brush.minZ)
                brush.minZ = p[2];
            if (first || p[2] > brush.maxZ)
                brush.maxZ = p[2];
            first = false;
        }
        // Sums the pyramids from the origin to each face, negative where the origin lies in front
        // of the plane. A cube from 0 to 64 gets 0 from three faces and 64 * 4096 / 3 from the
        // others, 262144 in all.
        brush.volume += f.distance * f.area / 3;
    }
    brush.footprint = convexHull(corners);
    for (size_t i = 0; i < brush.footprint.size(); ++i) {
        const auto& a = brush.footprint[i];
        const auto& b = brush.footprint[(i + 1) % brush.footprint.size()];
        // Shoelace formula; the counter-clockwise hull makes the sum positive.
        brush.footprintArea += (a[0] * b[1] - b[0] * a[1]) / 2;
    }
    if (!(brush.volume > kMinVolume))
        return "brush has no volume";
    return "";
}

}  // namespace

std::string MapCheck::report(size_t limit) const {
    std::string out;
    for (size_t i = 0; i < problems.size() && i < limit; ++i)
        out += problems[i] + "\n";
    if (problems.size() > limit) {
        out += "... and " + std::to_string(problems.size() - limit) + " more\n";
    }
    return out;
}

// Adds brush by brush, so ground covered by two stacked brushes counts twice.
double MapCheck::footprintArea() const {
    double sum = 0;
    for (const CheckedBrush& b : brushes)
        sum += b.footprintArea;
    return sum;
}

MapCheck checkMapText(const std::string& text) {
    MapCheck check;
    std::istringstream in(text);
    int32_t lineNumber = 0;
    int depth = 0;  // 0 outside, 1 in an entity, 2 in a brush
    int32_t commentSector = -1, commentBrush = -1;
    // Number of extra values on the last good face line, 0 or 3, and -1 before the first one.
    int extraSeen = -1;
    auto problem = [&](int32_t line, const std::string& what) {
        check.problems.push_back("line " + std::to_string(line) + ": " + what);
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = splitWords(line);
        if (words.empty())
            continue;
        if (words[0].rfind("//", 0) == 0) {
            int s = -1, b = -1;
            // Other comments fail the match and leave the remembered numbers alone.
            if (std::sscanf(line.c_str(), " // sector[%d], brush[%d]", &s, &b) == 2) {
                commentSector = s;
                commentBrush = b;
            }
            continue;
        }
        if (words[0] == "{") {
            if (depth == 0) {
                check.entities.emplace_back();
            } else if (depth == 1) {
                CheckedBrush brush;
                brush.line = lineNumber;
                brush.sector = commentSector;
                brush.number = commentBrush;
                check.brushes.push_back(brush);
                check.entities.back().brushes.push_back(
                    static_cast<int32_t>(check.brushes.size() - 1));
            } else {
                problem(lineNumber, "\"{\" inside a brush");
            }
            // Any opening brace uses up the remembered numbers, so a comment before an entity's
            // brace never reaches its first brush.
            commentSector = commentBrush = -1;
            ++depth;
            continue;
        }
        if (words[0] == "}") {
            if (depth == 0) {
                problem(lineNumber, "\"}\" outside any entity");
                continue;
            }
            if (depth == 2) {
                CheckedBrush& brush = check.brushes.back();
                // A brush with a bad face line keeps that error and is not solved, as the lost
                // plane would only lead to a second, misleading problem.
                if (brush.problem.empty())
                    brush.problem = solveBrush(brush);
                if (!brush.problem.empty()) {
                    problem(brush.line, "brush[" + std::to_string(brush.number) + "] of sector[" +
                                            std::to_string(brush.sector) + "]: " + brush.problem);
                }
            }
            --depth;
            continue;
        }
        if (depth == 1) {
            std::string key, value;
            if (line.find('"') != std::string::npos) {
                std::istringstream kv(line);
                char q = 0;
                kv >> q;
                std::getline(kv, key, '"');
                kv >> q;
                std::getline(kv, value, '"');
            }
            if (key.empty()) {
                problem(lineNumber, "entity line that is no \"key\" \"value\" pair");
            } else {
                // A repeated key keeps its last value.
                check.entities.back().keys[key] = value;
            }
            continue;
        }
        if (depth == 2) {
            CheckedBrush& brush = check.brushes.back();
            CheckedFace face;
            int extra = 0;
            std::string error;
            if (!parseFace(line, face, extra, error)) {
                problem(lineNumber, error);
                if (brush.problem.empty())
                    brush.problem = error;
                continue;
            }
            // Compares with the previous good face, so a single change of form is reported once
            // and not for every later line.
            if (extraSeen >= 0 && extra != extraSeen) {
                problem(lineNumber, "Quake I and Quake II face lines mixed");
            }
            extraSeen = extra;
            brush.faces.push_back(face);
            continue;
        }
        problem(lineNumber, "text outside any entity");
    }
    if (depth != 0)
        problem(lineNumber, "file ends inside an entity or brush");
    check.quake2 = extraSeen == 3;
    return check;
}

MapCheck checkMapFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MapCheck check;
        check.problems.push_back("cannot read " + path);
        return check;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return checkMapText(text.str());
}

bool footprintContains(const CheckedBrush& brush, double x, double y) {
    const auto& f = brush.footprint;
    if (f.size() < 3)
        return false;
    for (size_t i = 0; i < f.size(); ++i) {
        // On a counter-clockwise outline an inside point is left of every edge. The small
        // tolerance lets points on an edge count despite rounding.
        if (cross2(f[i], f[(i + 1) % f.size()], {x, y}) < -1e-9)
            return false;
    }
    return true;
}
