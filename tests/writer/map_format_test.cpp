#include "writer/map_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/print.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "platform/console.h"
#include "support/brush_checker.h"
#include "support/captured_test.h"
#include "support/temp_dir.h"

namespace {

SurfaceTexture hidden() {
    SurfaceTexture s;
    s.placement = PLACEMENT_PLAIN;
    s.texture = -1;
    return s;
}

// A texture laid at scale 1 with these offsets and a rotation, the placement
// kept in the map's table.
SurfaceTexture textured(MapData& map, int32_t texture, double offsetX = 1.0, double offsetY = 1.0,
                        double scale = 1.0, double rotation = 0) {
    SurfaceTexture s;
    s.texture = texture;
    s.placement =
        keepPlacement(map, TexturePlacement{{scale, scale}, {offsetX, offsetY}, rotation});
    return s;
}

ShapeVertex vertex(double x, double y, const SurfaceTexture& edge = hidden()) {
    ShapeVertex v;
    v.x = x;
    v.y = y;
    v.edge = edge;
    return v;
}

Shape shapeOf(std::vector<ShapeVertex> vertices) {
    Shape s;
    s.vertices = std::move(vertices);
    s.numVertices = static_cast<int32_t>(s.vertices.size());
    return s;
}

BrushFace face(Point3 a, Point3 b, Point3 c, const SurfaceTexture& surface = hidden()) {
    BrushFace f;
    f.points[0] = a;
    f.points[1] = b;
    f.points[2] = c;
    f.surface = surface;
    return f;
}

// A floor slab in map units: the top at z (height units, growing downward),
// the bottom 2048 below it, facing up and down.
Area floorArea(int32_t sector, std::vector<Shape> shapes, double z = 8192,
               const SurfaceTexture& top = hidden()) {
    Area a;
    a.sector = sector;
    a.shapes = std::move(shapes);
    a.numShapes = static_cast<int32_t>(a.shapes.size());
    a.top = face({0, 0, z}, {1024, 0, z}, {0, 1024, z}, top);
    a.bottom = face({0, 0, z + 2048}, {0, 1024, z + 2048}, {1024, 0, z + 2048});
    return a;
}

// A wall area with the faces that wall brushes get: the ceiling's highest and
// the floor's lowest point.
Area wallArea(int32_t sector, std::vector<Shape> shapes, double ceiling, double floor) {
    Area a;
    a.sector = sector;
    a.shapes = std::move(shapes);
    a.numShapes = static_cast<int32_t>(a.shapes.size());
    a.top = face({16, -16, ceiling}, {16, 0, ceiling}, {0, 0, ceiling});
    a.bottom = face({0, 0, floor}, {16, 0, floor}, {0, -16, floor});
    return a;
}

void setAreas(MapData& map, std::vector<Area> areas) {
    map.areas = std::move(areas);
    map.numAreas = static_cast<int32_t>(map.areas.size());
}

// Every "\n" of an expected text as the "\r\n" the writer ends its lines with.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text)) {
        if (l == line)
            return true;
    }
    return false;
}

class MapFormatTest : public CapturedTest {
  protected:
    // A square room of sector 0 with one textured step edge and an empty
    // shape, an area of sector 1 that lost its shapes, and one wall brush
    // whose back corner lies a hair left of x = 0.
    MapData sampleMap() {
        MapData map;
        const int32_t wallTile = poolAdd(map.textureNames, "0");
        const int32_t floorTile = poolAdd(map.textureNames, "1");
        const SurfaceTexture floor = textured(map, floorTile, 8, -4.5, 0.5, 90);
        std::vector<Area> areas;
        areas.push_back(floorArea(0,
                                  {shapeOf({vertex(0, 0), vertex(1024, 0, textured(map, wallTile)),
                                            vertex(1024, 1024), vertex(0, 1024)}),
                                   Shape{}},
                                  8192, floor));
        areas.push_back(floorArea(1, {}));
        areas.push_back(
            wallArea(0,
                     {shapeOf({vertex(-1e-15, -32), vertex(1024, -32),
                               vertex(1024, 0, textured(map, wallTile)), vertex(0, 0)})},
                     -8192, 8192));
        setAreas(map, std::move(areas));
        return map;
    }

    std::string write(MapData& map, const std::string& texturePath, bool quake1) {
        EXPECT_EQ(mapFormat(dir.path("out.map"), texturePath, map, quake1), 0);
        return dir.readText("out.map");
    }

    TempDir dir;
};

TEST_F(MapFormatTest, QuakeTwoWholeFile) {
    MapData map = sampleMap();
    const std::string text = write(map, "tex", false);
    EXPECT_EQ(text, crlf(R"(// entity 0
{
"classname" "worldspawn"
// sector[0], brush[0]
{
( 0 -0 -32 ) ( 64 -0 -32 ) ( 0 -64 -32 ) tex/1 8 -4.5 90 0.5 0.5 0 0 0
( 0 -0 -40 ) ( 0 -64 -40 ) ( 64 -0 -40 ) caulk 0 0 0 1 1 0 0 0
( 0 -64 1 ) ( 64 -64 1 ) ( 64 -64 0 ) caulk 0 0 0 1 1 0 0 0
( 64 -64 1 ) ( 64 -0 1 ) ( 64 -0 0 ) tex/0 1 1 0 1 1 0 0 0
( 64 -0 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 1 ) ( 0 -64 1 ) ( 0 -64 0 ) caulk 0 0 0 1 1 0 0 0
}
// sector[0], brush[1]
{
( 1 1 32 ) ( 1 -0 32 ) ( 0 -0 32 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 -32 ) ( 1 -0 -32 ) ( 0 1 -32 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 1 ) ( 64 -0 1 ) ( 64 -0 0 ) tex/0 1 1 0 1 1 0 0 0
( 64 -0 1 ) ( 64 2 1 ) ( 64 2 0 ) caulk 0 0 0 1 1 0 0 0
( 64 2 1 ) ( -0 2 1 ) ( -0 2 0 ) caulk 0 0 0 1 1 0 0 0
( -0 2 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1 0 0 0
}
}
)"));
    const MapCheck check = checkMapText(text);
    EXPECT_TRUE(check.sound()) << check.report();
    EXPECT_TRUE(check.quake2);
    EXPECT_EQ(check.brushes.size(), 2u);
}

// A playable level: moved by its origin, surface flags in Quake II face
// lines, worldspawn keys, and point entities moved and scaled like the brushes.
TEST_F(MapFormatTest, PlayableKeysFlagsAndEntities) {
    MapData map = sampleMap();
    map.areas.resize(1);
    map.numAreas = 1;
    map.areas[0].top.surface.flags = 4;
    map.play.origin = {1024, -1024, -16384};
    map.play.worldKeys = {{"light", "16"}, {"sky", "unit1_"}};
    MapEntity start;
    start.classname = "info_player_start";
    start.origin = {1024 + 160, -1024 - 320, -16384 - 25 * 256};
    start.keys = {{"angle", "90"}};
    map.play.entities = {start};
    const std::string text = write(map, "tex", false);
    EXPECT_EQ(text, crlf(R"(// entity 0
{
"classname" "worldspawn"
"light" "16"
"sky" "unit1_"
// sector[0], brush[0]
{
( -64 -64 -96 ) ( 0 -64 -96 ) ( -64 -128 -96 ) tex/1 8 -4.5 90 0.5 0.5 0 4 0
( -64 -64 -104 ) ( -64 -128 -104 ) ( 0 -64 -104 ) caulk 0 0 0 1 1 0 0 0
( -64 -128 1 ) ( 0 -128 1 ) ( 0 -128 0 ) caulk 0 0 0 1 1 0 0 0
( 0 -128 1 ) ( 0 -64 1 ) ( 0 -64 0 ) tex/0 1 1 0 1 1 0 0 0
( 0 -64 1 ) ( -64 -64 1 ) ( -64 -64 0 ) caulk 0 0 0 1 1 0 0 0
( -64 -64 1 ) ( -64 -128 1 ) ( -64 -128 0 ) caulk 0 0 0 1 1 0 0 0
}
}
// entity 1
{
"classname" "info_player_start"
"origin" "10 20 25"
"angle" "90"
}
)"));
    EXPECT_EQ(map.play.brushesWritten, 1);
    EXPECT_EQ(map.play.sidesWritten, 6);
}

// A playable level writes each shift within one image, so that faces whose
// texture lies the same way share one of the tools' texinfos, and counts
// them: the original Quake II compiler holds 8,192 and then crashes.
TEST_F(MapFormatTest, PlayableShiftsStayWithinOneImageAndTexinfosAreCounted) {
    runState().settings.runFlags = FLAG_REPLACE | FLAG_PLAYABLE;
    MapData map = sampleMap();
    map.areas.resize(1);
    const int32_t floorTile = map.areas[0].top.surface.texture;
    // The same floor moved by one and by two images, and once by a texel.
    for (double shift : {8.0 + 16, 8.0 - 32, 9.0}) {
        Area copy = map.areas[0];
        copy.top.surface = textured(map, floorTile, shift, -4.5, 0.5, 90);
        map.areas.push_back(copy);
    }
    map.numAreas = static_cast<int32_t>(map.areas.size());
    map.play.imageSizes[floorTile] = {16, 64};
    const std::string text = write(map, "tex", false);
    std::vector<std::string> tops;
    for (const std::string& line : lines(text)) {
        if (line.find("tex/1") != std::string::npos)
            tops.push_back(line.substr(line.find("tex/1")));
    }
    const std::vector<std::string> expected = {
        "tex/1 8 59.5 90 0.5 0.5 0 0 0\r", "tex/1 8 59.5 90 0.5 0.5 0 0 0\r",
        "tex/1 8 59.5 90 0.5 0.5 0 0 0\r", "tex/1 9 59.5 90 0.5 0.5 0 0 0\r"};
    EXPECT_EQ(tops, expected);
    // Per brush: the floor, the hidden bottom, the textured side facing x and
    // the hidden sides facing x and y; the floor moved by a texel adds one.
    EXPECT_EQ(map.play.texinfosWritten, 6);
}

// A level written at another scale keeps its look: every face keeps its
// shift and rotation, and its texture scale follows the level's, whether
// the face carries its own fields or is aligned by a mapping.
TEST_F(MapFormatTest, ScaledLevelKeepsItsLook) {
    struct Fields {
        std::string name;
        double values[5];
    };
    auto faceFields = [](const std::string& text) {
        std::vector<Fields> out;
        for (const std::string& line : lines(text)) {
            const size_t end = line.rfind(") ");
            if (line.empty() || line[0] != '(' || end == std::string::npos)
                continue;
            std::istringstream in(line.substr(end + 2));
            Fields f;
            in >> f.name;
            for (double& v : f.values)
                in >> v;
            out.push_back(f);
        }
        return out;
    };
    for (bool align : {false, true}) {
        std::vector<Fields> written[2];
        std::string texts[2];
        for (int k = 0; k < 2; ++k) {
            runState().settings.runFlags = FLAG_REPLACE | (align ? FLAG_ALIGN_TEXTURES : 0);
            runState().settings.scale = k == 0 ? 1.0 : 0.5;
            MapData map = sampleMap();
            TextureMapping mapping;
            mapping.u[0] = 0.25;
            mapping.u[1] = 0.125;
            mapping.u[3] = 3;
            mapping.v[1] = 0.5;
            mapping.v[3] = -7;
            map.textureMappings.push_back(mapping);
            map.areas[0].top.surface.mapping = 0;
            texts[k] = write(map, "tex", false);
            written[k] = faceFields(texts[k]);
        }
        ASSERT_EQ(written[0].size(), written[1].size()) << align;
        for (size_t i = 0; i < written[0].size(); ++i) {
            const Fields& one = written[0][i];
            const Fields& half = written[1][i];
            EXPECT_EQ(one.name, half.name);
            EXPECT_EQ(half.values[0], one.values[0]) << align << " face " << i;
            EXPECT_EQ(half.values[1], one.values[1]) << align << " face " << i;
            EXPECT_EQ(half.values[2], one.values[2]) << align << " face " << i;
            EXPECT_DOUBLE_EQ(half.values[3], one.values[3] / 2) << align << " face " << i;
            EXPECT_DOUBLE_EQ(half.values[4], one.values[4] / 2) << align << " face " << i;
        }
        // The floor, 64 wide at 32 below the origin, is half as wide and deep.
        EXPECT_NE(texts[0].find("( 0 -0 -32 ) ( 64 -0 -32 ) ( 0 -64 -32 ) tex/1 "),
                  std::string::npos)
            << texts[0];
        EXPECT_NE(texts[1].find("( 0 -0 -16 ) ( 32 -0 -16 ) ( 0 -32 -16 ) tex/1 "),
                  std::string::npos)
            << texts[1];
    }
}

// The three points of a face line; false for any other line.
bool readFacePoints(const std::string& line, double (&point)[3][3]) {
    if (line.empty() || line[0] != '(')
        return false;
    std::istringstream in(line);
    std::string word;
    for (auto& p : point)
        in >> word >> p[0] >> p[1] >> p[2] >> word;
    return true;
}

// The original Quake II compiler reads face points as whole numbers. A
// playable Quake II level writes whole points only: the same plane where the
// side lies on a line through whole points, else the side moved out a
// little, never in, so that the brush still covers all of itself. No point
// of a playable level lies outside the world.
TEST_F(MapFormatTest, PlayableQuakeTwoSidesHaveWholePoints) {
    // Written units: corners cut on whole lines, (0, 0) to (10.5, 0) on
    // y = 0, then to (3.25, 7.25) on x + y = 10.5 and on to (0, 3.5) along a
    // step of (-13, -15), both through no whole point; then two sides at
    // angles of no whole step.
    const double c = std::sqrt(2.0);
    const std::vector<Point2> written = {{0, 0}, {10.5, 0}, {3.25, 7.25}, {0, 3.5}, {-c, 1}};
    struct Case {
        uint32_t flags;
        bool quake1;
        double scale;
        bool whole;
    };
    // At 0.7 the top (at -32) and the bottom (at -40) lie at -22.4 and -28.
    const Case cases[] = {{FLAG_PLAYABLE, false, 1, true},
                          {FLAG_PLAYABLE, false, 0.7, true},
                          {FLAG_PLAYABLE, true, 1, false},
                          {FLAG_ALIGN_TEXTURES, false, 1, false}};
    for (const Case& k : cases) {
        runState().settings.runFlags = FLAG_REPLACE | k.flags;
        runState().settings.scale = k.scale;
        MapData map;
        std::vector<ShapeVertex> corners;
        for (const Point2& p : written)  // map units: y down, 16 to a unit
            corners.push_back(vertex(p.x * 16, -p.y * 16));
        std::reverse(corners.begin(), corners.end());  // clockwise on screen
        setAreas(map, {floorArea(0, {shapeOf(corners)})});
        // The top and bottom given by points far from the brush, as a
        // wall brush's are once its level is centred.
        for (BrushFace* face : {&map.areas[0].top, &map.areas[0].bottom}) {
            for (Point3& p : face->points)
                p.x += 100000 * 16;
        }
        const std::string text = write(map, "tex", k.quake1);
        const MapCheck check = checkMapText(text);
        ASSERT_EQ(check.brushes.size(), 1u) << text;
        bool allWhole = true;
        for (const std::string& line : lines(text)) {
            double point[3][3];
            if (!readFacePoints(line, point))
                continue;
            for (const auto& p : point) {
                for (double v : p)
                    allWhole = allWhole && v == std::nearbyint(v);
                // No point of a playable level reaches past the world the
                // engines hold.
                if (k.flags & FLAG_PLAYABLE) {
                    EXPECT_LE(std::max(std::fabs(p[0]), std::fabs(p[1])), 4096) << line;
                }
            }
            if (point[0][2] != 1) {
                // The top and bottom: level, and out of the brush.
                EXPECT_EQ(point[0][2], point[1][2]) << line;
                EXPECT_TRUE(point[0][2] >= -32 * k.scale || point[0][2] <= -40 * k.scale) << line;
                continue;
            }
            // A side: (p0 - p1) x (p2 - p1) faces out; every corner lies
            // behind it, none more than two units.
            const double nx = point[1][1] - point[0][1], ny = point[0][0] - point[1][0];
            const double length = std::hypot(nx, ny);
            double nearest = 1e9;
            for (const Point2& q : written) {
                const double d =
                    (nx * (q.x * k.scale - point[0][0]) + ny * (q.y * k.scale - point[0][1])) /
                    length;
                EXPECT_LE(d, 1e-9) << line;
                nearest = std::min(nearest, -d);
            }
            EXPECT_LE(nearest, 2) << line;
            if (k.whole && std::fabs(ny) < 1e-9) {
                EXPECT_EQ(nearest, 0) << "y = 0 keeps its plane: " << line;
            }
        }
        EXPECT_EQ(allWhole, k.whole) << text;
    }
}

// The original Quake II compiler turns a side within 1e-5 of an axis onto
// it but keeps its distance from the origin, which moves the side by its
// tilt times its distance from the axis: a mitred wall end 1,568 units out
// moved 6.4 units and emptied its wall. In a playable Quake II level such a
// side lies on the axis, out of the brush by less than a unit.
TEST_F(MapFormatTest, PlayableQuakeTwoSidesNearAnAxisLieOnIt) {
    // Written units, sides almost on an axis: two between whole corners (Doom
    // lines one unit off over 300), one on a line through whole points from a
    // corner that is not whole, two along no whole step.
    const double c = 0.1 * std::sqrt(2.0);
    const std::vector<Point2> written = {{0, 0}, {300, 1}, {301, 301}, {0.5, 300.3}, {-c, 150}};
    runState().settings.runFlags = FLAG_REPLACE | FLAG_PLAYABLE;
    MapData map;
    std::vector<ShapeVertex> corners;
    for (const Point2& p : written)
        corners.push_back(vertex(p.x * 16, -p.y * 16));
    std::reverse(corners.begin(), corners.end());
    setAreas(map, {floorArea(0, {shapeOf(corners)})});
    const std::string text = write(map, "tex", false);
    int32_t sides = 0;
    for (const std::string& line : lines(text)) {
        double point[3][3];
        if (!readFacePoints(line, point) || point[0][2] != 1)
            continue;
        ++sides;
        const double nx = point[1][1] - point[0][1], ny = point[0][0] - point[1][0];
        const double length = std::hypot(nx, ny);
        const double offAxis = 1 - std::max(std::fabs(nx), std::fabs(ny)) / length;
        EXPECT_TRUE(offAxis == 0 || offAxis > 1e-5) << line;
        double nearest = 1e9;
        for (const Point2& q : written) {
            const double d = (nx * (q.x - point[0][0]) + ny * (q.y - point[0][1])) / length;
            EXPECT_LE(d, 1e-9) << line;
            nearest = std::min(nearest, -d);
        }
        EXPECT_LT(nearest, 1) << line;
    }
    EXPECT_EQ(sides, 5) << text;
}

TEST_F(MapFormatTest, QuakeOneWholeFileWithEmptyTexturePath) {
    MapData map = sampleMap();
    const std::string text = write(map, "", true);
    EXPECT_EQ(text, crlf(R"(// entity 0
{
"classname" "worldspawn"
"wad" ".wad"
// sector[0], brush[0]
{
( 0 -0 -32 ) ( 64 -0 -32 ) ( 0 -64 -32 ) 1 8 -4.5 90 0.5 0.5
( 0 -0 -40 ) ( 0 -64 -40 ) ( 64 -0 -40 ) caulk 0 0 0 1 1
( 0 -64 1 ) ( 64 -64 1 ) ( 64 -64 0 ) caulk 0 0 0 1 1
( 64 -64 1 ) ( 64 -0 1 ) ( 64 -0 0 ) 0 1 1 0 1 1
( 64 -0 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1
( 0 -0 1 ) ( 0 -64 1 ) ( 0 -64 0 ) caulk 0 0 0 1 1
}
// sector[0], brush[1]
{
( 1 1 32 ) ( 1 -0 32 ) ( 0 -0 32 ) caulk 0 0 0 1 1
( 0 -0 -32 ) ( 1 -0 -32 ) ( 0 1 -32 ) caulk 0 0 0 1 1
( 0 -0 1 ) ( 64 -0 1 ) ( 64 -0 0 ) 0 1 1 0 1 1
( 64 -0 1 ) ( 64 2 1 ) ( 64 2 0 ) caulk 0 0 0 1 1
( 64 2 1 ) ( -0 2 1 ) ( -0 2 0 ) caulk 0 0 0 1 1
( -0 2 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1
}
}
)"));
    const MapCheck check = checkMapText(text);
    EXPECT_TRUE(check.sound()) << check.report();
    EXPECT_FALSE(check.quake2);
}

TEST_F(MapFormatTest, ConsoleLinesOfAWrite) {
    MapData map = sampleMap();
    write(map, "tex", true);
    EXPECT_EQ(consoleCaptured(),
              "\n-- writeQuakeMap --\n  mapFormat: Quake I\n"
              " mapScale: 0.0625, -0.0625, -0.00390625\n");
    EXPECT_EQ(runState().indent, 0);
    EXPECT_EQ(runState().warningCount, 0);
}

TEST_F(MapFormatTest, NoAreaWritesNoFileAndFails) {
    MapData map;
    EXPECT_EQ(mapFormat(dir.path("out.map"), "tex", map, false), -1);
    EXPECT_FALSE(dir.exists("out.map"));
    EXPECT_TRUE(hasLine(consoleCaptured(), "  writeQuakeMap:: no area to write"));
}

TEST(MapScale, ScalesEveryPointAboutTheOrigin) {
    resetRunState();
    consoleCaptureBegin();
    MapData map;
    Area area = floorArea(0, {shapeOf({vertex(48, 32), vertex(80, 32), vertex(80, 64)})});
    area.top.points[0] = {48, 32, 1024};
    setAreas(map, {area});
    mapScale(map, Point3{16, -32, 512}, 2.0, 0.5);
    EXPECT_EQ(consoleCaptured(), " mapScale: 0.125, -0.125, -0.001953125\n");
    consoleCaptureEnd();
    const Area& a = map.areas[0];
    EXPECT_DOUBLE_EQ(a.top.points[0].x, 4);
    EXPECT_DOUBLE_EQ(a.top.points[0].y, -8);
    EXPECT_DOUBLE_EQ(a.top.points[0].z, -1);
    EXPECT_DOUBLE_EQ(a.bottom.points[1].y, -(1024 + 32) * 0.125);
    EXPECT_DOUBLE_EQ(a.shapes[0].vertices[2].x, 8);
    EXPECT_DOUBLE_EQ(a.shapes[0].vertices[2].y, -12);
}

// Shapes that would reach the file as brushes no map compiler accepts.
struct UnsoundCase {
    const char* fault;
    std::vector<ShapeVertex> vertices;
    bool wall;  // a wall area whose top and bottom are written at one height
    const char* message;
};

const char* const kNoVolume = "  writeQuakeMap:: Sector[7], Shape[0] has no volume, skipped";
const char* const kNotConvex = "  writeQuakeMap:: Sector[7], Shape[0] is not convex, skipped";

const UnsoundCase kUnsound[] = {
    {"two distinct points", {vertex(0, 0), vertex(256, 0), vertex(0, 0)}, false, kNoVolume},
    {"points on one line", {vertex(0, 0), vertex(256, 0), vertex(512, 0)}, false, kNoVolume},
    {"sides too short to write",
     {vertex(0, 0), vertex(0.05, 0), vertex(0.05, 0.05), vertex(0, 0.05)},
     false,
     kNoVolume},
    {"counter-clockwise",
     {vertex(0, 0), vertex(0, 512), vertex(512, 512), vertex(512, 0)},
     false,
     kNotConvex},
    {"winds twice",
     {vertex(0, 0), vertex(512, 0), vertex(512, 512), vertex(0, 512), vertex(0, 0), vertex(512, 0),
      vertex(512, 512), vertex(0, 512)},
     false,
     kNotConvex},
    {"spike folding back",
     {vertex(0, 0), vertex(512, 0), vertex(256, 0), vertex(256, 512)},
     false,
     kNotConvex},
    {"no height once written",
     {vertex(0, 0), vertex(512, 0), vertex(512, 512), vertex(0, 512)},
     true,
     kNoVolume},
};

TEST_F(MapFormatTest, UnsoundShapesAreCountedNotWritten) {
    for (const UnsoundCase& c : kUnsound) {
        resetRunState();
        runState().settings.verbosity = 1;
        runState().settings.runFlags = FLAG_REPLACE;
        restartCapture();
        MapData map;
        std::vector<Area> areas;
        // Heights a hair apart are one height once written.
        areas.push_back(c.wall ? wallArea(7, {shapeOf(c.vertices)}, 8192 - 1e-4, 8192)
                               : floorArea(7, {shapeOf(c.vertices)}));
        areas.push_back(floorArea(
            8, {shapeOf({vertex(0, 0), vertex(512, 0), vertex(512, 512), vertex(0, 512)})}));
        setAreas(map, std::move(areas));
        const std::string text = write(map, "tex", false);
        EXPECT_TRUE(hasLine(consoleCaptured(), c.message)) << c.fault << "\n" << consoleCaptured();
        EXPECT_EQ(runState().warningCount, 1) << c.fault;
        // The sound brush after it is still written, and numbered from 0.
        const MapCheck check = checkMapText(text);
        EXPECT_TRUE(check.sound()) << c.fault << "\n" << check.report();
        ASSERT_EQ(check.brushes.size(), 1u) << c.fault;
        EXPECT_EQ(check.brushes[0].sector, 8) << c.fault;
        EXPECT_EQ(check.brushes[0].number, 0) << c.fault;
    }
}

// Corners on a straight side would give two sides in one plane; the brush is
// written without them, and the side that swallows a textured one takes its
// texture.
TEST_F(MapFormatTest, CornersMergedByScalingAreLeftOut) {
    MapData map;
    const int32_t tile = poolAdd(map.textureNames, "5");
    setAreas(
        map,
        {floorArea(3, {shapeOf({vertex(0, 0), vertex(512, 0), vertex(512, 256, textured(map, tile)),
                                vertex(512, 512), vertex(8, 512), vertex(0, 512)})})});
    const std::string text = write(map, "tex", false);
    EXPECT_EQ(text, crlf(R"(// entity 0
{
"classname" "worldspawn"
// sector[3], brush[0]
{
( 0 -0 -32 ) ( 64 -0 -32 ) ( 0 -64 -32 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 -40 ) ( 0 -64 -40 ) ( 64 -0 -40 ) caulk 0 0 0 1 1 0 0 0
( 0 -32 1 ) ( 32 -32 1 ) ( 32 -32 0 ) caulk 0 0 0 1 1 0 0 0
( 32 -32 1 ) ( 32 -0 1 ) ( 32 -0 0 ) tex/5 1 1 0 1 1 0 0 0
( 32 -0 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 1 ) ( 0 -32 1 ) ( 0 -32 0 ) caulk 0 0 0 1 1 0 0 0
}
}
)"));
    EXPECT_EQ(runState().warningCount, 0);
    EXPECT_TRUE(checkMapText(text).sound());
}

// A corner between whole units stays where it is: on the edge it shares with
// a neighbour. Corners a hair off a whole unit are that unit.
TEST_F(MapFormatTest, CornersBetweenWholeUnitsAreWrittenExactly) {
    MapData map;
    // (792, 203.69...) in output units: a cut point on a sloped wall.
    setAreas(map, {floorArea(2, {shapeOf({vertex(0, 0), vertex(12672, -3259.076923076923),
                                          vertex(12672, 1e-12), vertex(0, 512 - 1e-11)})})});
    const std::string text = write(map, "tex", false);
    EXPECT_EQ(text, crlf(R"(// entity 0
{
"classname" "worldspawn"
// sector[2], brush[0]
{
( 0 -0 -32 ) ( 64 -0 -32 ) ( 0 -64 -32 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 -40 ) ( 0 -64 -40 ) ( 64 -0 -40 ) caulk 0 0 0 1 1 0 0 0
( 0 -32 1 ) ( 792 -0 1 ) ( 792 -0 0 ) caulk 0 0 0 1 1 0 0 0
( 792 -0 1 ) ( 792 203.6923076923077 1 ) ( 792 203.6923076923077 0 ) caulk 0 0 0 1 1 0 0 0
( 792 203.6923076923077 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1 0 0 0
( 0 -0 1 ) ( 0 -32 1 ) ( 0 -32 0 ) caulk 0 0 0 1 1 0 0 0
}
}
)"));
    EXPECT_TRUE(checkMapText(text).sound());
}

// A shape that comes out concave is cut into convex brushes that cover it
// all, the cuts hidden, rather than dropped with its floor.
TEST_F(MapFormatTest, ConcaveShapesAreCutNotDropped) {
    runState().settings.verbosity = 1;
    restartCapture();
    MapData map;
    const int32_t tile = poolAdd(map.textureNames, "5");
    setAreas(
        map,
        {floorArea(7, {shapeOf({vertex(0, 0), vertex(512, 0, textured(map, tile)), vertex(512, 256),
                                vertex(256, 256), vertex(256, 512), vertex(0, 512)})})});
    const std::string text = write(map, "tex", false);
    EXPECT_TRUE(hasLine(consoleCaptured(),
                        "  writeQuakeMap:: Sector[7], Shape[0] is not convex, cut into 4"))
        << consoleCaptured();
    EXPECT_EQ(runState().warningCount, 0);
    const MapCheck check = checkMapText(text);
    EXPECT_TRUE(check.sound()) << check.report();
    EXPECT_NEAR(check.footprintArea(), 32.0 * 32 - 16.0 * 16, 1e-6);
    // The textured side is written once, whole.
    size_t textured = 0;
    for (size_t at = text.find("tex/5"); at != std::string::npos; at = text.find("tex/5", at + 1))
        ++textured;
    EXPECT_EQ(textured, 1u);
}

// --- Where the file goes ---

TEST_F(MapFormatTest, UnwritableDirectoryIsAnErrorNamingTheFile) {
    MapData map = sampleMap();
    const std::string target = dir.path("missing/out.map");
    EXPECT_EQ(mapFormat(target, "tex", map, false), -1);
    EXPECT_TRUE(hasLine(consoleCaptured(),
                        "writeQuakeMap:: cannot write " + target + ": No such file or directory"))
        << consoleCaptured();
    EXPECT_EQ(runState().indent, 0);
}

TEST_F(MapFormatTest, ReadOnlyTargetIsReplacedWholeWithReplace) {
    dir.write("out.map", std::string("old"));
    ASSERT_EQ(::chmod(dir.path("out.map").c_str(), 0444), 0);
    runState().settings.runFlags |= FLAG_REPLACE;
    MapData map = sampleMap();
    const std::string text = write(map, "tex", false);
    EXPECT_EQ(text.rfind("// entity 0\r\n", 0), 0u);
    EXPECT_TRUE(checkMapText(text).sound());
    // Nothing but the target is left in the directory: no temporary file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.root())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"out.map"});
}

TEST_F(MapFormatTest, AnswerNoKeepsTheOldFile) {
    dir.write("out.map", std::string("old"));
    consoleFeedKeys("n");
    MapData map = sampleMap();
    EXPECT_EQ(mapFormat(dir.path("out.map"), "tex", map, false), 0);
    EXPECT_EQ(dir.readText("out.map"), "old");
    EXPECT_EQ(consoleCaptured().find("mapFormat: Quake"), std::string::npos);
    EXPECT_EQ(runState().indent, 0);
}

}  // namespace

namespace {

// One side of a square floor made of two halves that show different textures.
TEST_F(MapFormatTest, AlignedSidesThatChangeTextureMidwayBecomeTwoBrushes) {
    auto build = [](MapData& map) {
        const int32_t left = poolAdd(map.textureNames, "left");
        const int32_t right = poolAdd(map.textureNames, "right");
        setAreas(map, {floorArea(0, {shapeOf({vertex(0, 0, textured(map, left)),
                                              vertex(512, 0, textured(map, right)), vertex(1024, 0),
                                              vertex(1024, 1024), vertex(0, 1024)})})});
    };
    struct Case {
        bool align;
        size_t brushes;
        std::vector<std::string> sides;  // the textured side lines' names, in order
    };
    const Case cases[] = {{false, 1, {"tex/left"}}, {true, 2, {"tex/left", "tex/right"}}};
    for (const Case& c : cases) {
        runState().settings.runFlags = FLAG_REPLACE | (c.align ? FLAG_ALIGN_TEXTURES : 0);
        MapData map;
        build(map);
        const std::string text = write(map, "tex", false);
        const MapCheck check = checkMapText(text);
        EXPECT_TRUE(check.sound()) << check.report();
        EXPECT_EQ(check.brushes.size(), c.brushes) << text;
        std::vector<std::string> sides;
        for (const std::string& line : lines(text)) {
            for (const char* name : {"tex/left", "tex/right"}) {
                if (line.find(name) != std::string::npos)
                    sides.push_back(name);
            }
        }
        EXPECT_EQ(sides, c.sides) << text;
    }
}

// A narrow rim whose long side changes texture at a row of corners: each
// piece is cut square across the rim. Cut from the row to one far corner, the
// pieces made a fan of slivers meeting there, and ericw's qbsp leaked through
// the floor where they met (freedoom2 MAP15, a 4-unit rim under -Playable).
TEST_F(MapFormatTest, AlignedRowOfCornersIsCutSquareAcross) {
    struct Case {
        const char* rim;
        double ux, uy;  // along the row, map units per step
    };
    const Case cases[] = {{"level", 1, 0}, {"slanted", 2, 1}};
    runState().settings.runFlags = FLAG_REPLACE | FLAG_ALIGN_TEXTURES;
    for (const Case& c : cases) {
        MapData map;
        const SurfaceTexture looks[2] = {textured(map, poolAdd(map.textureNames, "a")),
                                         textured(map, poolAdd(map.textureNames, "b"))};
        // Screen y points down: across the rim is (-uy, ux), 64 map units.
        const double ax = -c.uy * 64 / std::hypot(c.ux, c.uy);
        const double ay = c.ux * 64 / std::hypot(c.ux, c.uy);
        std::vector<ShapeVertex> rim;
        const double row[] = {0, 256, 384, 704, 832};
        for (size_t k = 0; k < std::size(row); ++k)
            rim.push_back(vertex(row[k] * c.ux, row[k] * c.uy, looks[k % 2]));
        rim.push_back(vertex(1536 * c.ux, 1536 * c.uy));
        rim.push_back(vertex(1536 * c.ux + ax, 1536 * c.uy + ay));
        rim.push_back(vertex(ax, ay));
        setAreas(map, {floorArea(4, {shapeOf(rim)})});
        const std::string text = write(map, "tex", false);
        const MapCheck check = checkMapText(text);
        EXPECT_TRUE(check.sound()) << c.rim << "\n" << check.report();
        ASSERT_EQ(check.brushes.size(), 5u) << c.rim << "\n" << text;
        double area = 0;
        for (const CheckedBrush& brush : check.brushes) {
            area += brush.footprintArea;
            // The corners, those a rounding apart taken once.
            std::vector<std::array<double, 2>> f;
            for (const auto& p : brush.footprint) {
                if (f.empty() || std::hypot(p[0] - f.back()[0], p[1] - f.back()[1]) > 1e-6)
                    f.push_back(p);
            }
            if (f.size() > 1 && std::hypot(f[0][0] - f.back()[0], f[0][1] - f.back()[1]) <= 1e-6)
                f.pop_back();
            ASSERT_EQ(f.size(), 4u) << c.rim << " brush " << brush.number << "\n" << text;
            for (size_t i = 0; i < 4; ++i) {
                const auto& p = f[(i + 3) % 4];
                const auto& q = f[i];
                const auto& r = f[(i + 1) % 4];
                const double turn =
                    ((q[0] - p[0]) * (r[0] - q[0]) + (q[1] - p[1]) * (r[1] - q[1])) /
                    std::hypot(q[0] - p[0], q[1] - p[1]) / std::hypot(r[0] - q[0], r[1] - q[1]);
                EXPECT_NEAR(turn, 0, 1e-9) << c.rim << " brush " << brush.number << " corner " << i;
            }
        }
        const double length = 96 * std::hypot(c.ux, c.uy);
        EXPECT_NEAR(area, length * 4, 1e-6) << c.rim;
    }
}

}  // namespace

namespace {

// --- Writing areas as they are made ---

class MapStreamTest : public MapFormatTest {
  protected:
    struct Written {
        std::string text, console;
        int32_t warnings = 0, code = 0;
    };

    // The map through mapFormat, the way a run writes its areas at the end.
    Written whole(MapData map) {
        restartCapture();
        runState().warningCount = 0;
        Written w;
        w.code = mapFormat(dir.path("whole.map"), "tex", map, false);
        w.text = dir.exists("whole.map") ? dir.readText("whole.map") : "";
        w.console = consoleCaptured();
        w.warnings = runState().warningCount;
        return w;
    }

    // The same areas handed over one by one while "made", with a line of the
    // conversion printed between them; keys answer a question.
    Written streamed(MapData map, std::string_view keys = {}) {
        restartCapture();
        if (!keys.empty())
            consoleFeedKeys(keys);
        runState().warningCount = 0;
        std::vector<Area> areas = std::move(map.areas);
        map.areas.clear();
        map.numAreas = 0;
        Written w;
        {
            MapStream stream(dir.path("streamed.map"), "tex", map, false);
            for (Area& area : areas) {
                stream.write(area);
                printMessage(0, "made an area");
            }
            w.code = stream.finish();
        }
        w.text = dir.exists("streamed.map") ? dir.readText("streamed.map") : "";
        w.console = consoleCaptured();
        w.warnings = runState().warningCount;
        return w;
    }

    // What the directory holds besides the given files.
    std::vector<std::string> otherFiles(const std::vector<std::string>& known) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root())) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                names.push_back(name);
        }
        return names;
    }
};

// The file, the messages (after the conversion's own lines, in the write's
// block), the warning count and the result are those of the whole write.
TEST_F(MapStreamTest, WritesWhatTheWholeWriteWrites) {
    runState().settings.verbosity = 1;
    runState().settings.runFlags |= FLAG_REPLACE;
    struct Case {
        const char* name;
        MapData map;
    };
    std::vector<Case> cases;
    cases.push_back({"sample", sampleMap()});
    cases.push_back({"nothing", MapData{}});
    for (const UnsoundCase& c : kUnsound) {
        MapData map;
        setAreas(map, {c.wall ? wallArea(7, {shapeOf(c.vertices)}, 8192 - 1e-4, 8192)
                              : floorArea(7, {shapeOf(c.vertices)}),
                       floorArea(8, {shapeOf({vertex(0, 0), vertex(512, 0), vertex(512, 512),
                                              vertex(0, 512)})})});
        cases.push_back({c.fault, std::move(map)});
    }
    MapData concave;
    setAreas(concave,
             {floorArea(7, {shapeOf({vertex(0, 0), vertex(512, 0), vertex(512, 256),
                                     vertex(256, 256), vertex(256, 512), vertex(0, 512)})})});
    cases.push_back({"concave", std::move(concave)});

    for (const Case& c : cases) {
        const Written a = whole(c.map);
        const Written b = streamed(c.map);
        EXPECT_EQ(b.code, a.code) << c.name;
        EXPECT_EQ(b.text, a.text) << c.name;
        EXPECT_EQ(b.warnings, a.warnings) << c.name;
        // The conversion's lines come first, then the write's block as a whole.
        std::string made;
        for (size_t n = 0; n < c.map.areas.size(); ++n)
            made += "made an area\n";
        EXPECT_EQ(b.console, made + a.console) << c.name;
        EXPECT_EQ(runState().indent, 0) << c.name;
    }
    EXPECT_EQ(otherFiles({"whole.map", "streamed.map"}), std::vector<std::string>{});
}

TEST_F(MapStreamTest, AnswerNoKeepsTheOldFileAndLeavesNoTemporaryOne) {
    dir.write("streamed.map", std::string("old"));
    const Written w = streamed(sampleMap(), "n");
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(dir.readText("streamed.map"), "old");
    EXPECT_EQ(w.console.find("mapFormat: Quake"), std::string::npos);
    EXPECT_EQ(runState().output.map, MapOutcome::Kept);
    EXPECT_EQ(otherFiles({"streamed.map"}), std::vector<std::string>{});
}

}  // namespace
