/*
 * Turns a face and a linear texel mapping into map file texture fields, then proves them by
 * reading them back rather than by trusting the numbers alone. Wall cases come from a table and a
 * rotated floor is built by hand; faceTextureFields gives the fields, lineOf prints them as a
 * brush line, and faceTexel works out from that line the texel at a point. That texel must agree
 * with the mapping evaluated directly. The last test covers the two ways a face keeps its own
 * placement instead.
 */
#include "writer/texture_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/doom_alignment.h"

namespace {

// A face, its wanted mapping (in output units) and the scale the fields must
// get: the tools project a face onto the axis plane nearest to its normal.
struct FieldsCase {
    const char* face;
    Point3 p[3];
    // Texel column is u[0]*x + u[1]*y + u[3]; the row uses v in the same way, with v[2] for z.
    TextureMapping mapping;
    // Output units per texel along each projected axis, negative where the texture must run
    // against that axis.
    double scale[2];
};

// Side faces as the writer writes them: (i, z 1), (k, z 1), (k, z 0), seen
// from the side the normal points to; columns grow from k towards i.
TextureMapping alongEdge(double kx, double ky, double ix, double iy, double column, double row) {
    // The points k and i must differ, or the direction becomes 0/0.
    const double length = std::hypot(ix - kx, iy - ky);
    const double dx = (ix - kx) / length, dy = (iy - ky) / length;
    TextureMapping m;
    m.u[0] = dx;
    m.u[1] = dy;
    // Makes the column exact at k: for k (0,64), i (0,0) and column 7, u is 71 - y, so 7 at k and
    // 71 at i.
    m.u[3] = column - (kx * dx + ky * dy);
    m.v[2] = -1;  // rows grow downward
    m.v[3] = row;
    return m;
}

// On the diagonal wall 64 units along one axis cover 90.5 texels, and 64 / 90.5 is 0.7071.
const double kRoot = std::sqrt(0.5);

const FieldsCase kFields[] = {
    {"wall facing +x", {{0, 64, 1}, {0, 0, 1}, {0, 0, 0}}, alongEdge(0, 0, 0, 64, 5, 3), {1, 1}},
    {"wall facing -x: mirrored unless negative",
     {{0, 0, 1}, {0, 64, 1}, {0, 64, 0}},
     alongEdge(0, 64, 0, 0, 7, -20),
     {-1, 1}},
    {"wall facing +y: mirrored unless negative",
     {{0, 0, 1}, {64, 0, 1}, {64, 0, 0}},
     alongEdge(64, 0, 0, 0, 0, 0),
     {-1, 1}},
    {"wall facing -y", {{64, 0, 1}, {0, 0, 1}, {0, 0, 0}}, alongEdge(0, 0, 64, 0, 16, 128), {1, 1}},
    {"diagonal wall: the cosine to its axis",
     {{64, 64, 1}, {0, 0, 1}, {0, 0, 0}},
     alongEdge(0, 0, 64, 64, 0, 8),
     {kRoot, 1}},
};

std::string lineOf(const FieldsCase& c, const TextureFields& f) {
    char text[512];
    // Seventeen significant digits bring each double back unchanged, so the tolerances below
    // measure the fields and not the printing.
    std::snprintf(text, sizeof text,
                  "( %.17g %.17g %.17g ) ( %.17g %.17g %.17g ) ( %.17g %.17g %.17g ) t %.17g "
                  "%.17g %.17g %.17g %.17g",
                  c.p[0].x, c.p[0].y, c.p[0].z, c.p[1].x, c.p[1].y, c.p[1].z, c.p[2].x, c.p[2].y,
                  c.p[2].z, f.shift[0], f.shift[1], f.rotation, f.scale[0], f.scale[1]);
    return text;
}

TEST(TextureFields, AlignedFacesShowEveryPointAsTheMappingSays) {
    for (const FieldsCase& c : kFields) {
        MapData map;
        map.textureMappings.push_back(c.mapping);
        SurfaceTexture surface;
        surface.texture = 0;
        surface.mapping = 0;
        const TextureFields f = faceTextureFields(map, c.p, surface, true);
        EXPECT_DOUBLE_EQ(f.scale[0], c.scale[0]) << c.face;
        EXPECT_DOUBLE_EQ(f.scale[1], c.scale[1]) << c.face;
        EXPECT_EQ(f.shift[0], std::floor(f.shift[0])) << c.face << ": shifts are whole texels";
        const std::string line = lineOf(c, f);
        // Every corner of the face and one point far along it.
        const Point3 far{c.p[0].x * 9 - c.p[1].x * 8, c.p[0].y * 9 - c.p[1].y * 8, 40};
        // The far point lies eight edge lengths beyond the first corner, where a slightly wrong
        // scale has grown large enough to show.
        for (const Point3& p : {c.p[0], c.p[1], c.p[2], far}) {
            double s = 0, t = 0;
            ASSERT_TRUE(faceTexel(line, p.x, p.y, p.z, s, t)) << line;
            const double u = c.mapping.u[0] * p.x + c.mapping.u[1] * p.y + c.mapping.u[3];
            const double v = c.mapping.v[2] * p.z + c.mapping.v[3];
            // A whole-texel shift may be off by up to half a texel; rows get the tight bound
            // because their offsets here are whole.
            EXPECT_NEAR(s, u, 0.5) << c.face << " at " << p.x << " " << p.y << " " << p.z;
            EXPECT_NEAR(t, v, 1e-9) << c.face << " at " << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(TextureFields, RotatedFloorKeepsItsTexels) {
    // A flat texture turned by 30 degrees and drawn at half size.
    const double r = 30 / 180.0 * 3.141592653589793;
    TextureMapping m;
    // Two texels per unit mean scale 0.5. The whole offsets 12 and -6 lose nothing to rounded
    // shifts, so 1e-6 can hold for both axes.
    m.u[0] = 2 * std::cos(r), m.u[1] = 2 * std::sin(r), m.u[3] = 12;
    m.v[0] = 2 * std::sin(r), m.v[1] = -2 * std::cos(r), m.v[3] = -6;
    MapData map;
    map.textureMappings.push_back(m);
    SurfaceTexture surface;
    surface.mapping = 0;
    const Point3 p[3] = {{0, 0, 8}, {64, 0, 8}, {0, -64, 8}};
    const TextureFields f = faceTextureFields(map, p, surface, true);
    // Compared exactly: an angle a hair off 30 fails.
    EXPECT_EQ(f.rotation, 30);
    const FieldsCase c{"floor", {p[0], p[1], p[2]}, m, {0.5, 0.5}};
    const std::string line = lineOf(c, f);
    for (const Point3& q : {Point3{0, 0, 8}, Point3{64, 0, 8}, Point3{-100, 37, 8}}) {
        double s = 0, t = 0;
        ASSERT_TRUE(faceTexel(line, q.x, q.y, q.z, s, t));
        EXPECT_NEAR(s, m.u[0] * q.x + m.u[1] * q.y + m.u[3], 1e-6);
        EXPECT_NEAR(t, m.v[0] * q.x + m.v[1] * q.y + m.v[3], 1e-6);
    }
}

TEST(TextureFields, UnalignedOrUnmappedFacesKeepTheSurfacesOwnFields) {
    MapData map;
    map.textureMappings.push_back(alongEdge(0, 0, 0, 64, 5, 3));
    SurfaceTexture surface;
    // Five different values, scale first, then shift and rotation, so that swapped fields show up.
    surface.placement = keepPlacement(map, TexturePlacement{{4, 5}, {1, 2}, 3});
    surface.mapping = 0;
    const Point3 p[3] = {{0, 64, 1}, {0, 0, 1}, {0, 0, 0}};
    // First a valid mapping with alignment off, then alignment on with no mapping. Using the
    // mapping would give scale 1, 1 instead of 4, 5.
    for (bool align : {false, true}) {
        SurfaceTexture s = surface;
        if (align)
            s.mapping = -1;
        const TextureFields f = faceTextureFields(map, p, s, align);
        EXPECT_EQ((std::vector<double>{f.shift[0], f.shift[1], f.rotation, f.scale[0], f.scale[1]}),
                  (std::vector<double>{1, 2, 3, 4, 5}))
            << align;
    }
}

}  // namespace
