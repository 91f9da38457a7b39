#include "writer/texture_fields.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The map tools' texture axes: for each of the six axis planes its normal,
// then the directions in which s and t grow.
constexpr double kBaseAxes[6][3][3] = {
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},   // floor
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  // ceiling
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // west wall
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // east wall
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // south wall
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // north wall
};

int nonZeroAxis(const double (&v)[3]) {
    return v[0] != 0 ? 0 : v[1] != 0 ? 1 : 2;
}

// The rotation's sine and cosine as the tools take them: exact for the
// quarter turns.
void sineCosine(double degrees, double& s, double& c) {
    const double turned = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (turned == 0) {
        s = 0, c = 1;
    } else if (turned == 90) {
        s = 1, c = 0;
    } else if (turned == 180) {
        s = 0, c = -1;
    } else if (turned == 270) {
        s = -1, c = 0;
    } else {
        s = std::sin(degrees / 180 * kPi);
        c = std::cos(degrees / 180 * kPi);
    }
}

// The plane as the tools read it: normal (p0 - p1) x (p2 - p1), made unit
// length. False for three points on a line.
bool facePlane(const Point3 (&points)[3], double (&n)[3], double& distance) {
    const double p[3][3] = {{points[0].x, points[0].y, points[0].z},
                            {points[1].x, points[1].y, points[1].z},
                            {points[2].x, points[2].y, points[2].z}};
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = p[0][i] - p[1][i];
        b[i] = p[2][i] - p[1][i];
    }
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0))
        return false;
    for (double& c : n)
        c /= length;
    distance = n[0] * p[1][0] + n[1] * p[1][1] + n[2] * p[1][2];
    return true;
}

// The axis plane the tools project onto: the first of the six whose normal
// lies nearest (a later one must be strictly nearer).
int baseAxisOf(const double (&n)[3]) {
    int best = 0;
    double bestDot = 0;
    for (int i = 0; i < 6; ++i) {
        const double d =
            n[0] * kBaseAxes[i][0][0] + n[1] * kBaseAxes[i][0][1] + n[2] * kBaseAxes[i][0][2];
        if (d > bestDot) {
            bestDot = d;
            best = i;
        }
    }
    return best;
}

// The surface's own placement; on a level written at another scale the
// texture scale follows it (the tools take a scale of 0 for 1), so that the
// texture covers the face as before.
TextureFields ownFields(const MapData& map, const SurfaceTexture& surface, double scale) {
    const TexturePlacement& placement = placementOf(map, surface.placement);
    TextureFields fields;
    fields.shift[0] = placement.offset[0];
    fields.shift[1] = placement.offset[1];
    fields.rotation = placement.rotation;
    fields.scale[0] = placement.scale[0];
    fields.scale[1] = placement.scale[1];
    if (scale != 1) {
        for (double& s : fields.scale)
            s = (s == 0 ? 1 : s) * scale;
    }
    return fields;
}

}  // namespace

TextureFields faceTextureFields(const MapData& map, const Point3 (&points)[3],
                                const SurfaceTexture& surface, bool align, double scale) {
    if (!align || surface.texture < 0 || surface.mapping < 0 ||
        surface.mapping >= static_cast<int32_t>(map.textureMappings.size())) {
        return ownFields(map, surface, scale);
    }
    const TextureMapping& mapping = map.textureMappings[static_cast<size_t>(surface.mapping)];

    double n[3], distance;
    if (!facePlane(points, n, distance))
        return ownFields(map, surface, scale);
    const int best = baseAxisOf(n);
    const int sv = nonZeroAxis(kBaseAxes[best][1]);
    const int tv = nonZeroAxis(kBaseAxes[best][2]);
    const int dropped = 3 - sv - tv;
    const double signS = kBaseAxes[best][1][sv];
    const double signT = kBaseAxes[best][2][tv];
    if (n[dropped] == 0)
        return ownFields(map, surface, scale);

    // On the face, the dropped coordinate follows from the other two; so does
    // the wanted texel: s = A1 a + B1 b + C1, t = A2 a + B2 b + C2, with a and
    // b the point's coordinates on the axes sv and tv.
    auto onFace = [&](const double(&c)[4], double& along, double& across, double& constant) {
        along = c[sv] - c[dropped] * n[sv] / n[dropped];
        across = c[tv] - c[dropped] * n[tv] / n[dropped];
        constant = c[3] + c[dropped] * distance / n[dropped];
    };
    double a1, b1, c1, a2, b2, c2;
    onFace(mapping.u, a1, b1, c1);
    onFace(mapping.v, a2, b2, c2);
    if (!(std::hypot(a1, b1) > 1e-12) || !(std::hypot(a2, b2) > 1e-12))
        return ownFields(map, surface, scale);

    // The tools give s = signS (cos r a + sin r b) / scaleS + shiftS and
    // t = signT (-sin r a + cos r b) / scaleT + shiftT. The rotation is read
    // as a whole number of degrees: the one nearest the wanted direction of s,
    // within a quarter turn of none so that walls keep rotation 0; a negative
    // scale turns s the other way.
    double rotation = std::atan2(b1, a1) * 180 / kPi;
    if (rotation > 90)
        rotation -= 180;
    else if (rotation <= -90)
        rotation += 180;
    rotation = std::nearbyint(rotation);
    double sine, cosine;
    sineCosine(rotation, sine, cosine);
    const double alongS = a1 * cosine + b1 * sine;
    const double alongT = -a2 * sine + b2 * cosine;
    if (!(std::fabs(alongS) > 1e-12) || !(std::fabs(alongT) > 1e-12))
        return ownFields(map, surface, scale);

    // Damaged levels can ask for texels no face line could hold.
    constexpr double kLargest = 1e9;
    const double values[] = {c1, c2, signS / alongS, signT / alongT};
    for (double value : values) {
        if (!std::isfinite(value) || std::fabs(value) > kLargest)
            return ownFields(map, surface, scale);
    }
    TextureFields fields;
    fields.rotation = rotation == 0 ? 0 : rotation;  // never "-0"
    fields.scale[0] = signS / alongS;
    fields.scale[1] = signT / alongT;
    // The tools read shifts as whole texels.
    fields.shift[0] = std::nearbyint(c1) + 0.0;
    fields.shift[1] = std::nearbyint(c2) + 0.0;
    return fields;
}

int32_t textureAxes(const Point3 (&points)[3]) {
    double n[3], distance;
    if (!facePlane(points, n, distance))
        return -1;
    // Each pair of opposite axis planes lays the texture along the same axes.
    return baseAxisOf(n) / 2;
}

void scaleTextureMappings(MapData& map, const Point3& origin, const double (&factor)[3]) {
    const double from[3] = {origin.x, origin.y, origin.z};
    for (TextureMapping& mapping : map.textureMappings) {
        for (double* c : {mapping.u, mapping.v}) {
            // texel = c . p + c3 with p = p' / factor + origin.
            for (int i = 0; i < 3; ++i) {
                c[3] += c[i] * from[i];
                c[i] = factor[i] != 0 ? c[i] / factor[i] : 0;
            }
        }
    }
}
