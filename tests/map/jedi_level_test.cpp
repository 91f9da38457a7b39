/*
 * Loads small level texts into a JediLevel and checks the return code, the exact console message
 * and the values kept. Tables cover the line kinds with their errors and the reading of numbers;
 * the other tests build fuller levels with LevText. The loader works line by line with a current
 * sector: counts such as VERTICES and WALLS size the arrays that later lines fill, and sector
 * lines apply to the last SECTOR line. An error ends the load and leaves the level empty, so the
 * order of lines in a text matters as much as their content.
 */
#include "map/jedi_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_test.h"
#include "support/lev_text.h"

namespace {

class JediLoadTest : public CapturedTest {
  protected:
    // The level is released before the base class cleans up. The base call has to stay, because
    // this override would otherwise replace the base's own cleanup.
    void TearDown() override {
        releaseJediLevel(level);
        CapturedTest::TearDown();
    }
    int32_t load(const std::string& text) { return loadLevText(text, level); }

    JediLevel level;
};

// Each entry becomes one line of the text, so the position in the list, counted from 1, is the
// number a message gives as LINE[n].
std::string lines(const std::vector<std::string>& list) {
    LevText text;
    for (const std::string& l : list)
        text.line(l);
    return text.text();
}

// The tables below copy this string while they are initialised, so it has to be defined above
// them.
const std::string kWall = LevText::wallLine({});
// A comment line that makes a text long enough to list two walls, not four.
const std::string kRoomForTwoWalls = "# " + std::string(100, 'x');
// Only corners are listed; the builder adds a wall for each, giving the four walls that the line
// ending test counts.
const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};

struct LineKindCase {
    const char* name;
    std::vector<std::string> lines;
    int32_t code;
    // Compared in full, including the line number and the final line feed; empty for a text that
    // loads without complaint.
    const char* message;
};

// Blank lines and comments count towards LINE[n]: the short FLOOR line is the twelfth entry and is
// reported as 12. Argument counts include the keyword, so "FLOOR TEXTURE 1 0.0 0.0" has 5. Valid
// sector numbers run from 0 to the count less one, so 7 of 7 is refused. That row also shows that
// the first error ends the load, because the OBJECTS line after it would give 402.
const LineKindCase kLineKinds[] = {
    {"version 2.0", {"LEV 2.0"}, 400, "jediLoad:: only maps version 2.1 are supported\n"},
    {"comment cuts the line", {"LEV 2.1", "TEXTURES 3 # three of them"}, 0, ""},
    {"ignored kinds take any count",
     {"LEVELNAME A B C", "MUSIC", "PARALLAX 1 2", "NAME", "AMBIENT 1 2 3", "SECOND x",
      "FLAGS 0 0 0 0", "LAYER"},
     0,
     ""},
    {"floor of five fields",
     {"LEV 2.1", "", "# comment", "", "", "", "", "", "", "", "", "FLOOR TEXTURE 1 0.0 0.0"},
     401,
     "jediLoad:: LINE[12], expected 6 arguments, found 5\n"},
    {"palette without its name",
     {"PALETTE"},
     401,
     "jediLoad:: LINE[1], expected 2 arguments, found 1\n"},
    {"wall before any sector is still counted",
     {"WALL LEFT: 0"},
     401,
     "jediLoad:: LINE[1], expected 36 arguments, found 3\n"},
    {"wall before any sector changes nothing", {kWall, "VERTICES 4", "X: 1 Z: 2"}, 0, ""},
    {"unknown kind", {"LEV 2.1", "  ", "OBJECTS 3"}, 402, "jediLoad:: LINE[3], argument unknown\n"},
    {"lower-case kind",
     {"NUMSECTORS 1", "sector 0"},
     402,
     "jediLoad:: LINE[2], argument unknown\n"},
    {"fifth wall of four",
     {"NUMSECTORS 1", "SECTOR 0", "WALLS 4", kWall, kWall, kWall, kWall, kWall},
     403,
     "jediLoad:: LINE[8], vertex out of range\n"},
    {"vertex beyond the count",
     {"NUMSECTORS 1", "SECTOR 0", "VERTICES 1", "X: 0 Z: 0", "X: 1 Z: 1"},
     403,
     "jediLoad:: LINE[5], vertex out of range\n"},
    {"texture beyond the count",
     {"TEXTURES 1", "TEXTURE: A.BM", "TEXTURE: B.BM"},
     404,
     "jediLoad:: LINE[3], texture out of range\n"},
    {"sector number equal to the count",
     {"NUMSECTORS 7", "SECTOR 7", "OBJECTS"},
     405,
     "jediLoad:: LINE[2], sector out of range\n"},
    {"negative sector number",
     {"NUMSECTORS 7", "SECTOR -1"},
     405,
     "jediLoad:: LINE[2], sector out of range\n"},
    // Counts the text cannot possibly hold are refused before anything is made.
    {"sector count beyond the text",
     {"NUMSECTORS 1000000000"},
     405,
     "jediLoad:: LINE[1], sector out of range\n"},
    {"vertex count beyond the text",
     {"NUMSECTORS 1", "SECTOR 0", "VERTICES 99999999"},
     403,
     "jediLoad:: LINE[3], vertex out of range\n"},
    {"wall count beyond the text",
     {"NUMSECTORS 1", "SECTOR 0", "WALLS 99999999"},
     403,
     "jediLoad:: LINE[3], vertex out of range\n"},
    // Walls are counted over all sectors: each sector of a short text must not
    // claim the whole text's worth.
    {"walls of all sectors beyond the text",
     {kRoomForTwoWalls, "NUMSECTORS 2", "SECTOR 0", "WALLS 2", "SECTOR 1", "WALLS 2"},
     403,
     "jediLoad:: LINE[6], vertex out of range\n"},
    {"a repeated wall count replaces the earlier one",
     {kRoomForTwoWalls, "NUMSECTORS 1", "SECTOR 0", "WALLS 2", "WALLS 2"},
     0,
     ""},
};

TEST_F(JediLoadTest, LineKindsAndCodes) {
    for (const LineKindCase& c : kLineKinds) {
        restartCapture();
        EXPECT_EQ(load(lines(c.lines)), c.code) << c.name;
        EXPECT_EQ(consoleCaptured(), c.message) << c.name;
        // Lines before the bad one may already have set the version, a texture or a sector, and
        // all of that must be gone after a failure.
        if (c.code != 0) {
            EXPECT_TRUE(level.sectors.empty() && level.numSectors == 0 && !level.hasVersion &&
                        level.textures.count == 0)
                << c.name;
        }
    }
}

TEST_F(JediLoadTest, EmptyTextLoadsNothing) {
    // The reader has no data set. For the loader this is an empty level and not an error.
    ByteReader reader;
    EXPECT_EQ(jediLoad(reader, level), 0);
    EXPECT_FALSE(level.hasVersion);
    EXPECT_EQ(level.numSectors, 0);
}

TEST_F(JediLoadTest, ReadsEveryValue) {
    LevWall wall;
    wall.left = 1;
    wall.right = 0;
    // The four values are texture, horizontal offset, vertical offset and last value. They differ
    // within each part and between the parts, so a swapped field shows up.
    wall.middle = {2, 1.5, -2.25, 7};
    wall.top = {1, 0.5, 0.25, 3};
    wall.bottom = {0, 4, 8, 1};
    // The level has one sector, yet adjoin 3 loads and is kept. The loader does not check it
    // against the sector count, so users of the wall have to.
    wall.adjoin = 3;
    LevText text;
    text.header("SECBASE.PAL")
        .textures({"DEFAULT.BM", "WALL01.BM", "BM"})
        .numSectors(1)
        .sector(0, {{1.5, -2}, {8, 0}}, 2.5, -16.0, {wall});
    // Sector 0 is still the current one, so the line goes to it. The leading blank has to be
    // skipped before the keyword is read.
    text.line(" FLOOR TEXTURE 2 1.25 -3.5 4");
    ASSERT_EQ(load(text.text()), 0);

    EXPECT_TRUE(level.hasVersion);
    EXPECT_EQ(level.version, "2.1");
    EXPECT_EQ(level.palette, "SECBASE.PAL");
    EXPECT_EQ(level.numTextures, 3);
    ASSERT_EQ(level.textures.count, 3u);
    // Texture names are put in lower case and lose the three characters of ".BM", while the
    // palette above keeps its case and its extension.
    EXPECT_STREQ(poolGet(level.textures, 0), "default");
    EXPECT_STREQ(poolGet(level.textures, 1), "wall01");
    EXPECT_STREQ(poolGet(level.textures, 2), "");  // three characters or fewer
    ASSERT_EQ(level.numSectors, 1);
    const JediSector& s = level.sectors[0];
    EXPECT_FLOAT_EQ(s.floorAltitude, 2.5f);
    EXPECT_FLOAT_EQ(s.ceilingAltitude, -16.0f);
    EXPECT_EQ(s.floorTexture.texture, 2);
    EXPECT_FLOAT_EQ(s.floorTexture.offsetX, 1.25f);
    EXPECT_FLOAT_EQ(s.floorTexture.offsetY, -3.5f);
    EXPECT_FLOAT_EQ(s.floorTexture.lastValue, 4.0f);
    // Two vertices and one wall: the two counts are independent and need not match.
    ASSERT_EQ(s.numVertices, 2);
    EXPECT_FLOAT_EQ(s.vertices[0].x, 1.5f);
    EXPECT_FLOAT_EQ(s.vertices[0].z, -2.0f);
    ASSERT_EQ(s.numWalls, 1);
    const JediWall& w = s.walls[0];
    EXPECT_EQ(w.left, 1);
    EXPECT_EQ(w.right, 0);
    EXPECT_EQ(w.middle.texture, 2);
    EXPECT_FLOAT_EQ(w.middle.offsetX, 1.5f);
    EXPECT_FLOAT_EQ(w.middle.offsetY, -2.25f);
    EXPECT_FLOAT_EQ(w.middle.lastValue, 7.0f);
    EXPECT_EQ(w.top.texture, 1);
    EXPECT_FLOAT_EQ(w.top.offsetX, 0.5f);
    EXPECT_EQ(w.bottom.texture, 0);
    EXPECT_FLOAT_EQ(w.bottom.offsetY, 8.0f);
    EXPECT_EQ(w.adjoin, 3);
    EXPECT_EQ(consoleCaptured(), "");
}

struct NumberCase {
    const char* field;
    int32_t integer;  // as a texture position
    float real;       // as an offset
};

// Halves round to the even neighbour as a texture position: 2.5 gives 2 and 3.5 gives 4. Reading
// stops at the first character that does not fit, so "7abc" is 7 and "0x1A" is 0. Words such as
// "inf" and "nan", and a value too large such as 1e999, give 0, so no infinity or NaN gets into a
// level.
const NumberCase kNumbers[] = {
    {"2.5", 2, 2.5f},       {"3.5", 4, 3.5f},  {"-2.5", -2, -2.5f}, {"7abc", 7, 7.0f},
    {"abc", 0, 0.0f},       {"0x1A", 0, 0.0f}, {"inf", 0, 0.0f},    {"nan", 0, 0.0f},
    {"1e3", 1000, 1000.0f}, {"-.5", 0, -0.5f}, {"1e999", 0, 0.0f},
};

TEST_F(JediLoadTest, NumbersAreDecimalFromTheirLeadingCharacters) {
    for (const NumberCase& c : kNumbers) {
        // The field is written twice, once as the texture position and once as the horizontal
        // offset, so one load tests both readings. No TEXTURES line is given, yet position 1000 is
        // accepted; floor textures are not checked against the list here.
        ASSERT_EQ(load(lines({"NUMSECTORS 1", "SECTOR 0",
                              std::string("FLOOR TEXTURE ") + c.field + " " + c.field + " 0 0"})),
                  0)
            << c.field;
        EXPECT_EQ(level.sectors[0].floorTexture.texture, c.integer) << c.field;
        EXPECT_FLOAT_EQ(level.sectors[0].floorTexture.offsetX, c.real) << c.field;
    }
}

TEST_F(JediLoadTest, RepeatedCountsRemakeTheirArrays) {
    const std::string text = lines({
        "NUMSECTORS 2",
        "SECTOR 1",
        "VERTICES 2",
        "X: 5 Z: 6",
        "X: 7 Z: 8",
        "WALLS 1",
        kWall,
        "FLOOR ALTITUDE 3",
        // Again within the sector: fresh zeroed arrays of the new size.
        "VERTICES 3",
        "WALLS 2",
        // Again for the level: every sector is new and empty.
        "NUMSECTORS 3",
    });
    ASSERT_EQ(load(text), 0);
    ASSERT_EQ(level.numSectors, 3);
    ASSERT_EQ(level.sectors.size(), 3u);
    // The last NUMSECTORS line wipes what SECTOR 1 had received, its altitude of 3 included. The
    // repeats inside the sector cannot be seen any more, which is why a second load follows.
    for (const JediSector& s : level.sectors) {
        EXPECT_EQ(s.numVertices, 0);
        EXPECT_TRUE(s.vertices.empty());
        EXPECT_EQ(s.numWalls, 0);
        EXPECT_TRUE(s.walls.empty());
        EXPECT_EQ(s.floorAltitude, 0.0f);
    }

    // Vertex 5, 6 goes to slot 0 and moves the counter to 1. VERTICES 3 makes three zeroed slots
    // but keeps the counter, so 1, 2 lands in slot 1 and slot 0 stays zero.
    ASSERT_EQ(load(lines({"NUMSECTORS 1", "SECTOR 0", "VERTICES 2", "X: 5 Z: 6", "VERTICES 3",
                          "X: 1 Z: 2"})),
              0);
    const JediSector& s = level.sectors[0];
    ASSERT_EQ(s.numVertices, 3);
    ASSERT_EQ(s.vertices.size(), 3u);
    // The vertex counter runs on; the first vertex of the old array is gone.
    EXPECT_EQ(s.vertices[0].x, 0.0f);
    EXPECT_EQ(s.vertices[1].x, 1.0f);
}

TEST_F(JediLoadTest, LinesEndAtLineFeedWithOrWithoutCarriageReturn) {
    // A file ending without a line end still has its last line read.
    ASSERT_EQ(load("LEV 2.1\r\nPALETTE\tSECBASE.PAL  "), 0);
    EXPECT_EQ(level.palette, "SECBASE.PAL");

    // The same level saved by a Unix editor, LF alone ending every line.
    LevText text;
    text.header("SECBASE.PAL").textures({"DEFAULT.BM"}).numSectors(1).sector(0, kSquare);
    std::string unix;
    // The builder ends its lines with carriage return and line feed; dropping the former leaves
    // the same text with bare line feeds.
    for (char c : text.text()) {
        if (c != '\r')
            unix += c;
    }
    ASSERT_EQ(load(unix), 0);
    EXPECT_EQ(level.version, "2.1");
    EXPECT_EQ(level.palette, "SECBASE.PAL");
    ASSERT_EQ(level.numSectors, 1);
    EXPECT_EQ(level.sectors[0].numWalls, 4);
    EXPECT_EQ(consoleCaptured(), "");
}

}  // namespace

namespace {

class JediSectorLines : public CapturedTest {
  protected:
    JediLevel level;
};

// AMBIENT and FLAGS belong to the sector they follow; before any sector they
// change nothing.
TEST_F(JediSectorLines, AmbientAndFlagsOfTheirSector) {
    // AMBIENT 9 comes before any sector and must neither fail nor reach sector 0. The later
    // AMBIENT 20 and FLAGS 3 follow the builder's own lines for sector 0 and replace their values.
    const std::string text = LevText()
                                 .header()
                                 .textures({"DEFAULT.BM"})
                                 .line("AMBIENT 9")
                                 .numSectors(2)
                                 .sector(0, {{0, 0}, {8, 0}, {8, 8}, {0, 8}})
                                 .line("AMBIENT 20")
                                 .line("FLAGS 3 0 0")
                                 .sector(1, {{8, 0}, {16, 0}, {16, 8}, {8, 8}})
                                 .text();
    // Both sectors list four corners, so a load without error also shows that the vertex counter
    // starts again at each SECTOR line.
    ASSERT_EQ(loadLevText(text, level), 0);
    EXPECT_EQ(level.sectors[0].ambient, 20);
    // Of the three numbers on the FLAGS line, the first is the one kept here.
    EXPECT_EQ(level.sectors[0].flags, 3);
    EXPECT_EQ(level.sectors[1].ambient, 31);  // the builder's own lines
    EXPECT_EQ(level.sectors[1].flags, 0);
}

}  // namespace
