/*
 * Feeds raw lump bytes to loadDoom and loadDoomThings and compares the return code, the records,
 * the counts and the console text. The bytes are either written by hand, which pins down record
 * sizes and field order, or come from DoomMapBuilder, which supplies whole rooms in the Doom or
 * the Hexen layout. Both routes end in the fixture's one DoomMap, which a test may load several
 * times, so leftovers of an earlier load would show up in later checks. Things go into the same
 * map by a call of their own after the map lumps.
 */
#include "map/doom_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_set.h"
#include "support/captured_test.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"

namespace {

ByteReader reader(std::vector<uint8_t> bytes, uint8_t flags = 0) {
    ByteReader r;
    // An empty vector leaves the reader as constructed, with no data set; a size of 0 in a case
    // therefore stands for a missing lump.
    if (!bytes.empty())
        setReaderData(r, std::move(bytes), "lump", flags);
    return r;
}

// Zero bytes are enough where only the lump lengths matter, because loadDoom accepts them as
// records.
std::vector<uint8_t> zeros(size_t n) {
    return std::vector<uint8_t>(n, 0);
}

class LoadDoomTest : public CapturedTest {
  protected:
    // Only the LINEDEFS reader gets flags, since they decide its record size. The readers are
    // locals that end with the call, while the tests go on reading doom.
    int32_t load(std::vector<uint8_t> lines, uint8_t lineFlags, std::vector<uint8_t> sides,
                 std::vector<uint8_t> vertices, std::vector<uint8_t> sectors) {
        ByteReader l = reader(std::move(lines), lineFlags), s = reader(std::move(sides)),
                   v = reader(std::move(vertices)), c = reader(std::move(sectors));
        return loadDoom(l, s, v, c, doom);
    }

    // Each test gets a new fixture and so a fresh map, but repeated load calls within one test
    // share it.
    DoomMap doom;
};

// The lumps of a case: their sizes in bytes, all zero bytes, and the flags of
// the LINEDEFS lump.
struct LumpBytes {
    size_t lines = 0;
    uint8_t lineFlags = 0;
    size_t sides = 0, vertices = 0, sectors = 0;
};

// What loadDoom gives for them: its code, the record counts, the kind (1 Doom,
// 2 Hexen) and what it printed.
struct Loaded {
    // Rows that should load leave the code at 0 and the message empty. Rows that should fail leave
    // the counts and the kind at 0, which also demands that lumps that passed their own check
    // leave no count behind.
    int32_t code = 0;
    int32_t lines = 0, sides = 0, vertices = 0, sectors = 0, kind = 0;
    const char* message = "";
};

struct LayoutCase {
    const char* name;
    LumpBytes lumps;
    Loaded expected;
};

const char* const kBadLineDefs = "loadDoom:: Unexpected number of LineDefs\n";
const char* const kBadSideDefs = "loadDoom:: Unexpected number of SideDefs\n";

// A Doom linedef takes 14 bytes, a Hexen one 16, a sidedef 30, a vertex 4 and a sector 26. The
// first row thus gives 140 / 14 = 10, 60 / 30 = 2, 8 / 4 = 2 and 52 / 26 = 2. With the Hexen flag
// the same 140 bytes make 8 records with 12 bytes over, which is refused with 300.
const LayoutCase kLayouts[] = {
    {"doom linedefs",
     {.lines = 140, .sides = 60, .vertices = 8, .sectors = 52},
     {.lines = 10, .sides = 2, .vertices = 2, .sectors = 2, .kind = 1}},
    {"hexen linedefs",
     {.lines = 160, .lineFlags = LUMP_HEXEN_MAP, .sides = 30, .vertices = 4, .sectors = 26},
     {.lines = 10, .sides = 1, .vertices = 1, .sectors = 1, .kind = 2}},
    {"doom length read as hexen",
     {.lines = 140, .lineFlags = LUMP_HEXEN_MAP, .sides = 30, .vertices = 4, .sectors = 26},
     {.code = 300, .message = kBadLineDefs}},
    {"partial linedef",
     {.lines = 15, .sides = 30, .vertices = 4, .sectors = 26},
     {.code = 300, .message = kBadLineDefs}},
    {"missing linedefs",
     {.lines = 0, .sides = 30, .vertices = 4, .sectors = 26},
     {.code = 300, .message = kBadLineDefs}},
    {"partial sidedef",
     {.lines = 14, .sides = 31, .vertices = 4, .sectors = 26},
     {.code = 301, .message = kBadSideDefs}},
    {"six vertex bytes",
     {.lines = 14, .sides = 30, .vertices = 6, .sectors = 26},
     {.code = 302, .message = "loadDoom:: Unexpected number of Vertices\n"}},
    {"missing sectors",
     {.lines = 14, .sides = 30, .vertices = 4, .sectors = 0},
     {.code = 303, .message = "loadDoom:: Unexpected number of Sectors\n"}},
    // The first bad lump decides; later ones are not looked at.
    {"bad sidedefs before bad sectors",
     {.lines = 14, .sides = 29, .vertices = 4, .sectors = 1},
     {.code = 301, .message = kBadSideDefs}},
};

TEST_F(LoadDoomTest, RecordLayoutsAndCodes) {
    for (const LayoutCase& c : kLayouts) {
        // The whole captured text is compared for each row, so the message of the row before must
        // not still be in it.
        restartCapture();
        const LumpBytes& in = c.lumps;
        const Loaded& want = c.expected;
        EXPECT_EQ(load(zeros(in.lines), in.lineFlags, zeros(in.sides), zeros(in.vertices),
                       zeros(in.sectors)),
                  want.code)
            << c.name;
        // The map is reused from row to row. The third row fails right after one that loaded 10
        // linedefs, so a zero here means that a failed load also clears the old map.
        EXPECT_EQ(doom.numLineDefs, want.lines) << c.name;
        EXPECT_EQ(doom.lineDefs.size(), static_cast<size_t>(want.lines)) << c.name;
        EXPECT_EQ(doom.numSideDefs, want.sides) << c.name;
        EXPECT_EQ(doom.numVertices, want.vertices) << c.name;
        EXPECT_EQ(doom.numSectors, want.sectors) << c.name;
        EXPECT_EQ(doom.kind, want.kind) << c.name;
        EXPECT_EQ(consoleCaptured(), want.message) << c.name;
    }
}

TEST_F(LoadDoomTest, DoomFieldsAndNames) {
    // The values go in by record order: start vertex, end vertex, flags, special, tag, right side,
    // left side, seven numbers of 2 bytes making 14.
    std::vector<uint8_t> line;
    // Vertex and sidedef numbers above 32767 are plain unsigned numbers.
    for (uint16_t v : {uint16_t{40000}, uint16_t{2}, uint16_t{0x0001}, uint16_t{11}, uint16_t{7},
                       uint16_t{33000}, uint16_t{0xFFFF}}) {
        appendU16(line, v);
    }
    // The three names are stored as upper, lower, middle. With two offsets before and the sector
    // after, that is 2 + 2 + 3 * 8 + 2 = 30 bytes.
    std::vector<uint8_t> side;
    appendS16(side, -8);
    appendS16(side, 16);
    appendName(side, "STARTAN3", 8);
    appendName(side, "-", 8);
    appendName(side, "Door3", 8);
    appendS16(side, 5);
    std::vector<uint8_t> vertex;
    // Coordinates are signed, unlike the vertex numbers of a linedef; -32768 is the lowest value
    // 16 bits can hold.
    appendS16(vertex, -32768);
    appendS16(vertex, 1024);
    std::vector<uint8_t> sector;
    appendS16(sector, -24);
    appendS16(sector, 128);
    appendName(sector, "FLOOR4_8", 8);
    appendName(sector, "F_SKY1", 8);
    appendS16(sector, 160);
    appendS16(sector, 9);
    appendS16(sector, 3);
    // The checks below index element 0 of each array, so a failed load has to stop the test here.
    ASSERT_EQ(load(line, 0, side, vertex, sector), 0);

    const DoomLineDef& l = doom.lineDefs[0];
    EXPECT_EQ(l.startVertex, 40000);
    EXPECT_EQ(l.endVertex, 2);
    EXPECT_EQ(l.flags, 1);
    EXPECT_EQ(l.special, 11);
    EXPECT_EQ(l.tag, 7);
    EXPECT_EQ(l.rightSide, 33000);
    // The stored 0xFFFF reads as "no sidedef", while 33000 on the right side stays an ordinary
    // index.
    EXPECT_EQ(l.leftSide, DOOM_NONE);
    const DoomSideDef& s = doom.sideDefs[0];
    EXPECT_EQ(s.offsetX, -8);
    EXPECT_EQ(s.offsetY, 16);
    // Names come out in lower case, so later lookups need not care how the lump spelled them.
    EXPECT_EQ(s.upperTexture, "startan3");
    EXPECT_EQ(s.lowerTexture, "-");
    EXPECT_EQ(s.middleTexture, "door3");
    EXPECT_EQ(s.sector, 5);
    EXPECT_EQ(doom.vertices[0].x, -32768);
    EXPECT_EQ(doom.vertices[0].y, 1024);
    const DoomSector& c = doom.sectors[0];
    EXPECT_EQ(c.floorHeight, -24);
    EXPECT_EQ(c.ceilingHeight, 128);
    EXPECT_EQ(c.floorFlat, "floor4_8");  // eight characters, no zero byte
    EXPECT_EQ(c.ceilingFlat, "f_sky1");
    EXPECT_EQ(c.light, 160);
    EXPECT_EQ(c.special, 9);
    EXPECT_EQ(c.tag, 3);
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(LoadDoomTest, HexenLinedefSkipsItsAction) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, room);
    ASSERT_EQ(builder.load(doom, true), 0);
    ASSERT_EQ(doom.numLineDefs, 4);
    for (int32_t i = 0; i < 4; ++i) {
        const DoomLineDef& l = doom.lineDefs[static_cast<size_t>(i)];
        EXPECT_EQ(l.special, 0);
        EXPECT_EQ(l.tag, 0);
        EXPECT_EQ(l.startVertex, i);
        // The walls form a closed loop: wall 3 runs from vertex 3 back to (3 + 1) % 4 = 0.
        EXPECT_EQ(l.endVertex, (i + 1) % 4);
        EXPECT_EQ(l.rightSide, i);
        EXPECT_EQ(l.leftSide, DOOM_NONE);
    }
}

// Things in either layout give the same starts; the Hexen layout has an id
// before and a height after the position.
TEST_F(LoadDoomTest, ThingsInBothLayouts) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, room);
    builder.thing(-32, 48, 270, 1).thing(100, -7, 45, 3001);
    for (bool hexen : {false, true}) {
        ASSERT_EQ(builder.load(doom, hexen), 0);
        ByteReader things;
        setReaderData(things, builder.things(hexen), "things");
        ASSERT_TRUE(loadDoomThings(things, doom)) << hexen;
        ASSERT_EQ(doom.things.size(), 2u) << hexen;
        EXPECT_EQ(doom.things[0].x, -32);
        EXPECT_EQ(doom.things[0].y, 48);
        EXPECT_EQ(doom.things[0].angle, 270);
        EXPECT_EQ(doom.things[0].type, 1);
        // The second record only reads correctly if the step from one record to the next fits the
        // layout.
        EXPECT_EQ(doom.things[1].type, 3001);
        // A partial record keeps nothing.
        std::vector<uint8_t> cut = builder.things(hexen);
        // One byte less leaves the first thing whole and the second short, yet both are dropped.
        cut.pop_back();
        setReaderData(things, cut, "things");
        EXPECT_FALSE(loadDoomThings(things, doom)) << hexen;
        EXPECT_TRUE(doom.things.empty());
    }
}

TEST_F(LoadDoomTest, HexenDoorActionAndTag) {
    DoomMapBuilder builder;
    const int32_t room = builder.sector(0, 128);
    builder.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, room);
    builder.special(2, 12, 5);  // Door_Raise on tag 5
    ASSERT_EQ(builder.load(doom, true), 0);
    EXPECT_EQ(doom.lineDefs[2].hexenAction, 12);
    EXPECT_EQ(doom.lineDefs[2].hexenTag, 5);
    // A Hexen action stays out of the Doom special field, so code that reads special cannot
    // mistake action 12 for a Doom line type.
    EXPECT_EQ(doom.lineDefs[2].special, 0);
}

TEST_F(LoadDoomTest, LoadingEmptiesTheMapFirst) {
    ASSERT_EQ(load(zeros(28), 0, zeros(30), zeros(4), zeros(26)), 0);
    // The first load made 28 / 14 = 2 linedefs. Appending instead of replacing would leave 3 here,
    // not 1.
    ASSERT_EQ(load(zeros(14), 0, zeros(30), zeros(4), zeros(26)), 0);
    EXPECT_EQ(doom.lineDefs.size(), 1u);
    releaseDoomMap(doom);
    EXPECT_TRUE(doom.lineDefs.empty() && doom.sideDefs.empty() && doom.vertices.empty() &&
                doom.sectors.empty());
    // The sum covers the counts and the kind in one check; it proves each of them 0 as long as
    // none is negative.
    EXPECT_EQ(doom.numLineDefs + doom.numSideDefs + doom.numVertices + doom.numSectors + doom.kind,
              0);
}

}  // namespace
