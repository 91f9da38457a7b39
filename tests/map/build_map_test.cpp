/*
 * Checks loadBuild on plain maps of versions 3 to 7 and on three Blood variants, from file bytes
 * made in memory to the arrays of a BuildMap. The bytes come from BuildMapBuilder or are typed by
 * hand; the typed ones do not depend on the builder, so a mistake it shares with the loader still
 * shows. The fixture captures the console around a load, and the tests compare code, printed text,
 * counts and records. The last two tests send seeded random data through loading, conversion and
 * clean-up in that order and check that sector ranges then lie within the walls.
 */
#include "map/build_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bridge/build_bridge.h"
#include "loops/bridge_clean.h"
#include "support/build_map_builder.h"
#include "support/captured_test.h"
#include "support/container_builders.h"

namespace {

// What one load gave back: the return value of loadBuild, 0 for success, and the text it printed.
// The text is one string, so a test compares the whole of it and an extra line fails too.
struct Loaded {
    int32_t code = 0;
    std::string output;
};

// States what a failed load must leave behind. The counts are checked apart from the arrays
// because they are separate fields, and a stale count over an empty array would let later code
// index past its end. The start position is not looked at.
void expectEmpty(const BuildMap& build) {
    EXPECT_EQ(build.version, 0);
    EXPECT_EQ(build.numSectors, 0);
    EXPECT_EQ(build.numWalls, 0);
    EXPECT_EQ(build.numSprites, 0);
    EXPECT_TRUE(build.sectors.empty());
    EXPECT_TRUE(build.walls.empty());
    EXPECT_TRUE(build.sprites.empty());
}

// A fresh run state and the console captured: loadBytes hands back what one
// load printed.
class LoadBuild : public CapturedTest {
  protected:
    static Loaded loadBytes(const std::vector<uint8_t>& bytes, BuildMap& build) {
        ByteReader reader;
        setReaderData(reader, bytes, "e1l1.map");
        // The capture restarts right before the load, so the output holds nothing from an earlier
        // load; several tests call this function in a loop.
        restartCapture();
        Loaded result;
        result.code = loadBuild(reader, build);
        result.output = consoleCaptured();
        return result;
    }

    // Loads any bytes, converts what loads and cleans it; false when the load
    // failed. Run under the sanitizers this shows any read outside the data or
    // the arrays.
    static bool loadConvertAndClean(const std::vector<uint8_t>& bytes) {
        BuildMap build;
        const int32_t code = loadBytes(bytes, build).code;
        if (code != 0) {
            // A refusal is fine for random input, but it must be one of the five codes 200 to 204
            // and must leave nothing half loaded.
            EXPECT_GE(code, 200);
            EXPECT_LE(code, 204);
            expectEmpty(build);
            return false;
        }
        // Later code may use a count as the bound for its array, so each count has to agree with
        // the length of its array.
        EXPECT_EQ(build.sectors.size(), static_cast<size_t>(build.numSectors));
        EXPECT_EQ(build.walls.size(), static_cast<size_t>(build.numWalls));
        EXPECT_EQ(build.sprites.size(), static_cast<size_t>(build.numSprites));
        MapData map = bridgeBuild(build);
        EXPECT_EQ(map.numWalls, build.numWalls);
        // The conversion gives the lower texture of a wall as an index into the name pool. A null
        // here would mean that the index names no entry.
        for (const Wall& w : map.walls) {
            EXPECT_NE(poolGetAt(map.textureNames, w.lower.texture), nullptr);
        }
        // The sector ranges are checked after this call and against the wall count as it stands
        // then. Whatever the file said in wallPtr and wallNum, the ranges must be usable from here
        // on.
        bridgeClean(map);
        for (const Sector& s : map.sectors) {
            // A range may end exactly at the end of the array: wallPtr 2 with wallNum 2 fits in 4
            // walls, because the sum is one past the last wall used.
            EXPECT_GE(s.wallPtr, 0);
            EXPECT_LE(s.wallPtr + s.wallNum, map.numWalls);
        }
        return true;
    }
};

// Every field a distinct value, both bytes of 16-bit fields distinct, so that
// a field read from the wrong place or in the wrong order shows. Stat values
// lie above 127 to catch a signed widening of the one-byte stat of old
// versions. seed makes the second record of a kind differ from the first.
BuildSector fullSector(int seed) {
    BuildSector s;
    s.wallPtr = static_cast<int16_t>(seed);
    s.wallNum = 1;
    // The 32-bit fields take both signs and differing bytes, so a lost sign or swapped bytes show.
    // 0x234567, for example, is stored as 67 45 23 00.
    s.ceilingZ = -0x123456 - seed;
    s.floorZ = 0x234567 + seed;
    // 0xC2 is 194. Stored in one byte and widened as signed it would come back as -62, so the
    // comparison holds only if the byte is read as unsigned.
    s.ceilingStat = static_cast<int16_t>(0xC2 + seed);
    s.floorStat = static_cast<int16_t>(0x9A + seed);
    // 0x1301 consists of the bytes 01 and 13, and reading them in the wrong order would give
    // 0x0113.
    s.ceilingTile = static_cast<int16_t>(0x1301 + seed);
    s.ceilingSlope = static_cast<int16_t>(-0x1402 - seed);
    s.ceilingShade = static_cast<int8_t>(-7 - seed);
    s.ceilingPal = static_cast<uint8_t>(11 + seed);
    s.ceilingPanX = static_cast<uint8_t>(12 + seed);
    s.ceilingPanY = static_cast<uint8_t>(13 + seed);
    s.floorTile = static_cast<int16_t>(0x1503 + seed);
    s.floorSlope = static_cast<int16_t>(0x1604 + seed);
    s.floorShade = static_cast<int8_t>(-9 - seed);
    s.floorPal = static_cast<uint8_t>(14 + seed);
    s.floorPanX = static_cast<uint8_t>(15 + seed);
    s.floorPanY = static_cast<uint8_t>(16 + seed);
    s.visibility = static_cast<uint8_t>(17 + seed);
    s.lowTag = static_cast<int16_t>(0x1705 + seed);
    s.highTag = static_cast<int16_t>(0x1806 + seed);
    s.extra = static_cast<int16_t>(-0x1907 - seed);  // no extension block in Blood maps
    return s;
}

BuildWall fullWall(int seed) {
    BuildWall w;
    w.x = -0x345678 - seed;
    w.y = 0x456789 + seed;
    // Seeds 0 and 1 give 1 and 0, so two walls point at each other. Seed 2 gives -1, which is no
    // wall at all, and the tests expect it back as it was stored.
    w.pt2 = static_cast<int16_t>(1 - seed);
    // 0x2101 is 8449, far beyond the two or three walls of the maps that use this record. The
    // tests expect it unchanged, so loading must hand indexes through and leave their checking to
    // later steps.
    w.nextWall = static_cast<int16_t>(0x2101 + seed);
    w.nextSector = static_cast<int16_t>(0x2202 + seed);
    w.stat = static_cast<int16_t>(0xD3 + seed);
    w.tile = static_cast<int16_t>(0x2303 + seed);
    w.overTile = static_cast<int16_t>(0x2404 + seed);
    w.shade = static_cast<int8_t>(-21 - seed);
    w.pal = static_cast<uint8_t>(22 + seed);
    w.repeatX = static_cast<uint8_t>(23 + seed);
    w.repeatY = static_cast<uint8_t>(24 + seed);
    w.panX = static_cast<uint8_t>(25 + seed);
    w.panY = static_cast<uint8_t>(26 + seed);
    w.lowTag = static_cast<int16_t>(0x2505 + seed);
    w.highTag = static_cast<int16_t>(0x2606 + seed);
    w.extra = static_cast<int16_t>(-0x2707 - seed);
    return w;
}

BuildSprite fullSprite(int seed) {
    BuildSprite s;
    s.x = 0x567890 + seed;
    s.y = -0x678901 - seed;
    s.z = 0x789012 + seed;
    s.stat = static_cast<int16_t>(0xE4 + seed);
    s.tile = static_cast<int16_t>(0x3101 + seed);
    s.shade = static_cast<int8_t>(-31 - seed);
    s.pal = static_cast<uint8_t>(32 + seed);
    s.clipDist = static_cast<uint8_t>(33 + seed);
    s.repeatX = static_cast<uint8_t>(34 + seed);
    s.repeatY = static_cast<uint8_t>(35 + seed);
    // The offsets are signed, unlike the unsigned bytes above: -36 is stored as 0xDC and must not
    // come back as 220.
    s.offsetX = static_cast<int8_t>(-36 - seed);
    s.offsetY = static_cast<int8_t>(37 + seed);
    s.sector = static_cast<int16_t>(0x3202 + seed);
    s.status = static_cast<int16_t>(0x3303 + seed);
    s.angle = static_cast<int16_t>(0x3404 + seed);
    s.owner = static_cast<int16_t>(0x3505 + seed);
    s.velX = static_cast<int16_t>(0x3606 + seed);
    s.velY = static_cast<int16_t>(0x3707 + seed);
    s.velZ = static_cast<int16_t>(0x3808 + seed);
    s.lowTag = static_cast<int16_t>(0x3909 + seed);
    s.highTag = static_cast<int16_t>(0x3A0A + seed);
    s.extra = static_cast<int16_t>(-0x3B0B - seed);
    return s;
}

// Which fields each version stores; the others must load as 0.
struct FieldOrderCase {
    int32_t version;
    // One flag for four fields, both pals, visibility and extra, because they appear together from
    // version 5 on.
    bool sectorPalVisibilityExtra;
    bool panY;  // sector and wall vertical panning
    // True from version 6 on, one version later than wallExtra.
    bool wallPal;
    bool wallExtra;
    // Covers pal, clipDist and both offsets, which come together from version 6 on.
    bool spritePalClipOffsets;
    bool spriteExtra;
    // True from version 4 on, whereas velX and velZ are stored in version 3 as well.
    bool spriteVelY;
};
// Versions 6 and 7 have equal rows because both store the full set of fields. They differ in the
// layout of the records, which the comparison catches since the fields hold distinct values.
const FieldOrderCase kFieldOrders[] = {
    {7, true, true, true, true, true, true, true},
    {6, true, true, true, true, true, true, true},
    {5, true, true, false, true, false, true, true},
    {4, false, true, false, false, false, false, true},
    {3, false, false, false, false, false, false, false},
};

// Turns the record given to the builder into the one the loader should return, by zeroing what the
// version cannot store. The builder was given nonzero values for those fields, so the test also
// shows that they are not filled from neighbouring bytes. storedWall and storedSprite do the same
// for their kinds.
BuildSector storedSector(BuildSector s, const FieldOrderCase& c) {
    if (!c.sectorPalVisibilityExtra) {
        s.ceilingPal = s.floorPal = s.visibility = 0;
        s.extra = 0;
    }
    if (!c.panY) {
        s.ceilingPanY = s.floorPanY = 0;
    }
    return s;
}

BuildWall storedWall(BuildWall w, const FieldOrderCase& c) {
    if (!c.wallPal) {
        w.pal = 0;
    }
    // Kept apart from pal because version 5 stores extra without pal.
    if (!c.wallExtra) {
        w.extra = 0;
    }
    if (!c.panY) {
        w.panY = 0;
    }
    return w;
}

BuildSprite storedSprite(BuildSprite s, const FieldOrderCase& c) {
    if (!c.spritePalClipOffsets) {
        s.pal = s.clipDist = 0, s.offsetX = s.offsetY = 0;
    }
    if (!c.spriteExtra) {
        s.extra = 0;
    }
    if (!c.spriteVelY) {
        s.velY = 0;
    }
    return s;
}

// Each version gets two records of a kind, because a wrong record size can leave the first intact
// and shift the second. The builder uses the loader's layout tables, so an error in a table can
// pass here; the hand-written maps further down are there for that.
TEST_F(LoadBuild, EachVersionPutsEveryFieldInPlace) {
    for (const FieldOrderCase& c : kFieldOrders) {
        BuildMapBuilder builder(c.version);
        // The negative x and z check that the sign survives. Sector 1 is the second of the two
        // built below.
        builder.start(-1000, 2000, -3000, 1536, 1);
        for (int i = 0; i < 2; ++i) {
            // The sector and wall added here only make room: both records are overwritten as a
            // whole. With one wall per sector, wall i belongs to sector i.
            builder.emptySector().wall(0, 0, 0);
            builder.lastSector() = fullSector(i);
            builder.wallAt(static_cast<size_t>(i)) = fullWall(i);
            builder.sprite(fullSprite(i));
        }
        BuildMap build;
        const Loaded loaded = loadBytes(builder.bytes(), build);
        ASSERT_EQ(loaded.code, 0) << "version " << c.version;
        EXPECT_EQ(loaded.output, "");
        EXPECT_EQ(build.version, c.version);
        EXPECT_EQ(build.startX, -1000);
        EXPECT_EQ(build.startY, 2000);
        EXPECT_EQ(build.startZ, -3000);
        EXPECT_EQ(build.startAngle, 1536);
        EXPECT_EQ(build.startSector, 1);
        // These stop the test on a wrong count, because the loop below indexes the arrays without
        // checking.
        ASSERT_EQ(build.numSectors, 2);
        ASSERT_EQ(build.numWalls, 2);
        ASSERT_EQ(build.numSprites, 2);
        ASSERT_EQ(build.sprites.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(build.sectors[i] == storedSector(fullSector(i), c))
                << "version " << c.version << " sector " << i;
            EXPECT_TRUE(build.walls[i] == storedWall(fullWall(i), c))
                << "version " << c.version << " wall " << i;
            EXPECT_TRUE(build.sprites[i] == storedSprite(fullSprite(i), c))
                << "version " << c.version << " sprite " << i;
        }
    }
}

// The version-7 wall record from literal bytes, independently of the builder.
TEST_F(LoadBuild, Version7WallFieldOffsets) {
    std::vector<uint8_t> bytes;
    appendU32(bytes, 7);
    // The version takes 4 bytes, the three coordinates 12 and angle and sector 2 each, which makes
    // 20. The resize fills the 16 bytes after the version.
    bytes.resize(20, 0);  // start position, angle, sector
    appendU16(bytes, 1);  // one sector, zero-filled
    // A version 7 sector record is 40 bytes long. One byte more or less would move the wall count
    // behind it, and the wall would be read from the wrong place.
    bytes.resize(bytes.size() + 40, 0);
    appendU16(bytes, 1);  // one wall
    // The record is 32 bytes long with the low byte of each value first. So 34 12 reads as 0x1234,
    // and FB FF FF FF as 0xFFFFFFFB, which is -5 as a signed 32-bit number.
    const std::vector<uint8_t> wall = {
        0x01, 0x02, 0x03, 0x04,              // x
        0xFB, 0xFF, 0xFF, 0xFF,              // y = -5
        0x07, 0x00,                          // pt2
        0x08, 0x00,                          // nextWall
        0x09, 0x00,                          // nextSector
        0x12, 0x00,                          // stat
        0x34, 0x12,                          // tile
        0x78, 0x56,                          // overTile
        0xFE,                                // shade -2
        0x0A, 0x0B, 0x0C, 0x0D, 0x0E,        // pal, repeatX, repeatY, panX, panY
        0x11, 0x00, 0x22, 0x00, 0x33, 0x00,  // lowTag, highTag, extra
    };
    appendBytes(bytes, wall);
    appendU16(bytes, 0);  // no sprites

    BuildMap build;
    ASSERT_EQ(loadBytes(bytes, build).code, 0);
    // at() throws on an empty array, so a missing wall fails the test instead of being read
    // outside the array.
    const BuildWall& w = build.walls.at(0);
    EXPECT_EQ(w.x, 0x04030201);
    EXPECT_EQ(w.y, -5);
    EXPECT_EQ(w.pt2, 7);
    EXPECT_EQ(w.nextWall, 8);
    EXPECT_EQ(w.nextSector, 9);
    EXPECT_EQ(w.stat, 0x12);
    EXPECT_EQ(w.tile, 0x1234);
    EXPECT_EQ(w.overTile, 0x5678);
    EXPECT_EQ(w.shade, -2);
    EXPECT_EQ(w.pal, 0x0A);
    EXPECT_EQ(w.repeatX, 0x0B);
    EXPECT_EQ(w.repeatY, 0x0C);
    EXPECT_EQ(w.panX, 0x0D);
    EXPECT_EQ(w.panY, 0x0E);
    EXPECT_EQ(w.lowTag, 0x11);
    EXPECT_EQ(w.highTag, 0x22);
    EXPECT_EQ(w.extra, 0x33);
    EXPECT_EQ(build.numSprites, 0);
    EXPECT_TRUE(build.sprites.empty());
}

// Hand-written maps, one per version, that check the layout tables the loader
// and BuildMapBuilder share: a header, then one sector, one wall and one
// sprite, each field holding its place in its record in the file (1, 2, 3,
// ...; a dropped field keeps its place, filled with 0x77 bytes).
using Bytes = std::vector<uint8_t>;

// This and the next two helpers give a field of one, two or four bytes that holds its place, low
// byte first. Places go no higher than 23, so signed and unsigned reads agree: these maps test
// positions and widths, not the handling of signs.
Bytes b1(uint8_t place) {
    return {place};
}
Bytes b2(uint8_t place) {
    return {place, 0};
}
Bytes b4(uint8_t place) {
    return {place, 0, 0, 0};
}
// Had the loader put such a field into a record after all, it would show up as 0x7777, while the
// expected records leave it unset.
const Bytes kDrop2 = {0x77, 0x77};
const Bytes kDrop4 = {0x77, 0x77, 0x77, 0x77};

// Puts the parts one after another with nothing in between, so the order of the arguments is the
// layout of the file.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Version, start point (1, 2, 3), angle 4, sector 5; versions up to 4 keep
// the three counts together before the records, later ones put each count
// before its records.
Bytes handMap(int32_t version, const Bytes& sector, const Bytes& wall, const Bytes& sprite) {
    // Sector 5 does not exist in a map with one sector, yet the test expects it back. The start
    // sector is handed through like the other indexes.
    const Bytes header =
        joined({b4(static_cast<uint8_t>(version)), b4(1), b4(2), b4(3), b2(4), b2(5)});
    // The header is 20 bytes long. Up to version 4 the counts sit at offsets 20, 22 and 24 and the
    // sector begins at 26; from version 5 on it begins at 22, right after its own count.
    if (version <= 4)
        return joined({header, b2(1), b2(1), b2(1), sector, wall, sprite});
    return joined({header, b2(1), sector, b2(1), wall, b2(1), sprite});
}

// One map as file bytes, together with the records that loading it must give.
struct HandMapCase {
    int32_t version;
    Bytes bytes;
    BuildSector sector;
    BuildWall wall;
    BuildSprite sprite;
};

// The number in a byte list is the place in the record, and the number in the expected record is
// the place the field must have been read from. Version 3 stores ceilingZ as b4(6), for example,
// and expects .ceilingZ = 6. To check or change a layout, keep both sides in step: inserting a
// field moves the numbers of those after it in the list and in the expectation.
std::vector<HandMapCase> handMaps() {
    // Versions 5 and 6 store sectors alike.
    const Bytes sector56 = joined({b2(1),  b2(2),  b2(3),  b2(4),  b2(5),  b2(6),  b4(7),  b4(8),
                                   b1(9),  b1(10), b1(11), b1(12), b1(13), b1(14), b1(15), b1(16),
                                   b1(17), b1(18), b1(19), b2(20), b2(21), b2(22)});
    // The stored order is not the order of the struct. The two x pannings (11, 12) come before the
    // two y pannings (13, 14), and the stats follow them at 15 and 16, ahead of the pals.
    const BuildSector expected56 = {.wallPtr = 1,
                                    .wallNum = 2,
                                    .ceilingZ = 7,
                                    .floorZ = 8,
                                    .ceilingStat = 15,
                                    .floorStat = 16,
                                    .ceilingTile = 3,
                                    .ceilingSlope = 5,
                                    .ceilingShade = 9,
                                    .ceilingPal = 17,
                                    .ceilingPanX = 11,
                                    .ceilingPanY = 13,
                                    .floorTile = 4,
                                    .floorSlope = 6,
                                    .floorShade = 10,
                                    .floorPal = 18,
                                    .floorPanX = 12,
                                    .floorPanY = 14,
                                    .visibility = 19,
                                    .lowTag = 20,
                                    .highTag = 21,
                                    .extra = 22};
    // Several differences are easy to miss. Walls store nextSector before nextWall in versions 3
    // to 6 and the other way round in version 7. The stat is one byte up to version 6 in sectors,
    // up to version 4 in walls and up to version 5 in sprites, and two bytes after that. Dropped
    // fields stand just before the tags in the walls of versions 3 to 5 and at the end of the
    // sprites of versions 3 and 4.
    return {
        {3,
         handMap(3,
                 joined({b2(1), b2(2), b1(3), b1(4), b1(5), b4(6), b2(7), b2(8), b1(9), b1(10),
                         b1(11), b4(12), b2(13), b2(14), b2(15), b2(16)}),
                 joined({b4(1), b4(2), b2(3), b1(4), b1(5), b1(6), b1(7), b1(8), b2(9), b2(10),
                         b2(11), b2(12), kDrop2, kDrop2, b2(15), b2(16)}),
                 joined({b4(1), b4(2), b4(3), b1(4), b1(5), b1(6), b1(7), b2(8), b2(9), b2(10),
                         b2(11), b2(12), b2(13), b2(14), b2(15), b2(16), kDrop4})),
         {.wallPtr = 1,
          .wallNum = 2,
          .ceilingZ = 6,
          .floorZ = 12,
          .ceilingStat = 3,
          .floorStat = 9,
          .ceilingTile = 7,
          .ceilingSlope = 8,
          .ceilingShade = 5,
          .ceilingPanX = 4,
          .floorTile = 13,
          .floorSlope = 14,
          .floorShade = 11,
          .floorPanX = 10,
          .lowTag = 15,
          .highTag = 16},
         {.x = 1,
          .y = 2,
          .pt2 = 3,
          .nextWall = 12,
          .nextSector = 11,
          .stat = 4,
          .tile = 9,
          .overTile = 10,
          .shade = 5,
          .repeatX = 6,
          .repeatY = 7,
          .panX = 8,
          .lowTag = 15,
          .highTag = 16},
         {.x = 1,
          .y = 2,
          .z = 3,
          .stat = 4,
          .tile = 8,
          .shade = 5,
          .repeatX = 6,
          .repeatY = 7,
          .sector = 13,
          .status = 14,
          .angle = 9,
          .owner = 12,
          .velX = 10,
          .velZ = 11,
          .lowTag = 15,
          .highTag = 16}},
        {4,
         handMap(4,
                 joined({b2(1), b2(2), b1(3), b1(4), b1(5), b1(6), b4(7), b2(8), b2(9), b1(10),
                         b1(11), b1(12), b1(13), b4(14), b2(15), b2(16), b2(17), b2(18)}),
                 joined({b4(1), b4(2), b2(3), b1(4), b1(5), b1(6), b1(7), b1(8), b1(9), b2(10),
                         b2(11), b2(12), b2(13), kDrop2, kDrop2, b2(16), b2(17)}),
                 joined({b4(1), b4(2), b4(3), b1(4), b1(5), b1(6), b1(7), b2(8), b2(9), b2(10),
                         b2(11), b2(12), b2(13), b2(14), b2(15), b2(16), b2(17), kDrop4})),
         {.wallPtr = 1,
          .wallNum = 2,
          .ceilingZ = 7,
          .floorZ = 14,
          .ceilingStat = 3,
          .floorStat = 10,
          .ceilingTile = 8,
          .ceilingSlope = 9,
          .ceilingShade = 6,
          .ceilingPanX = 4,
          .ceilingPanY = 5,
          .floorTile = 15,
          .floorSlope = 16,
          .floorShade = 13,
          .floorPanX = 11,
          .floorPanY = 12,
          .lowTag = 17,
          .highTag = 18},
         {.x = 1,
          .y = 2,
          .pt2 = 3,
          .nextWall = 13,
          .nextSector = 12,
          .stat = 4,
          .tile = 10,
          .overTile = 11,
          .shade = 5,
          .repeatX = 6,
          .repeatY = 7,
          .panX = 8,
          .panY = 9,
          .lowTag = 16,
          .highTag = 17},
         {.x = 1,
          .y = 2,
          .z = 3,
          .stat = 4,
          .tile = 8,
          .shade = 5,
          .repeatX = 6,
          .repeatY = 7,
          .sector = 14,
          .status = 15,
          .angle = 9,
          .owner = 13,
          .velX = 10,
          .velY = 11,
          .velZ = 12,
          .lowTag = 16,
          .highTag = 17}},
        {5,
         handMap(5, sector56,
                 joined({b4(1), b4(2), b2(3), b2(4), b2(5), b1(6), b2(7), b1(8), b1(9), b1(10),
                         b1(11), b2(12), b2(13), kDrop2, kDrop2, b2(16), b2(17), b2(18)}),
                 joined({b4(1), b4(2), b4(3), b1(4), b1(5), b1(6), b1(7), b2(8), b2(9), b2(10),
                         b2(11), b2(12), b2(13), b2(14), b2(15), b2(16), b2(17), b2(18)})),
         expected56,
         {.x = 1,
          .y = 2,
          .pt2 = 3,
          .nextWall = 13,
          .nextSector = 12,
          .stat = 7,
          .tile = 4,
          .overTile = 5,
          .shade = 6,
          .repeatX = 8,
          .repeatY = 9,
          .panX = 10,
          .panY = 11,
          .lowTag = 16,
          .highTag = 17,
          .extra = 18},
         {.x = 1,
          .y = 2,
          .z = 3,
          .stat = 4,
          .tile = 8,
          .shade = 5,
          .repeatX = 6,
          .repeatY = 7,
          .sector = 14,
          .status = 15,
          .angle = 9,
          .owner = 13,
          .velX = 10,
          .velY = 11,
          .velZ = 12,
          .lowTag = 16,
          .highTag = 17,
          .extra = 18}},
        {6,
         handMap(6, sector56,
                 joined({b4(1), b4(2), b2(3), b2(4), b2(5), b2(6), b2(7), b1(8), b1(9), b2(10),
                         b1(11), b1(12), b1(13), b1(14), b2(15), b2(16), b2(17)}),
                 joined({b4(1),  b4(2),  b4(3),  b2(4),  b1(5),  b1(6),  b1(7),  b1(8),
                         b1(9),  b1(10), b1(11), b2(12), b2(13), b2(14), b2(15), b2(16),
                         b2(17), b2(18), b2(19), b2(20), b2(21), b2(22)})),
         expected56,
         {.x = 1,
          .y = 2,
          .pt2 = 3,
          .nextWall = 5,
          .nextSector = 4,
          .stat = 10,
          .tile = 6,
          .overTile = 7,
          .shade = 8,
          .pal = 9,
          .repeatX = 11,
          .repeatY = 12,
          .panX = 13,
          .panY = 14,
          .lowTag = 15,
          .highTag = 16,
          .extra = 17},
         {.x = 1,
          .y = 2,
          .z = 3,
          .stat = 4,
          .tile = 12,
          .shade = 5,
          .pal = 6,
          .clipDist = 7,
          .repeatX = 8,
          .repeatY = 9,
          .offsetX = 10,
          .offsetY = 11,
          .sector = 18,
          .status = 19,
          .angle = 13,
          .owner = 17,
          .velX = 14,
          .velY = 15,
          .velZ = 16,
          .lowTag = 20,
          .highTag = 21,
          .extra = 22}},
        // Version 7 has one byte of nothing in the sector (place 20) and in
        // the sprite (place 9).
        {7,
         handMap(7, joined({b2(1),  b2(2),  b4(3),  b4(4),  b2(5),  b2(6),  b2(7),  b2(8),
                            b1(9),  b1(10), b1(11), b1(12), b2(13), b2(14), b1(15), b1(16),
                            b1(17), b1(18), b1(19), b1(20), b2(21), b2(22), b2(23)}),
                 joined({b4(1), b4(2), b2(3), b2(4), b2(5), b2(6), b2(7), b2(8), b1(9), b1(10),
                         b1(11), b1(12), b1(13), b1(14), b2(15), b2(16), b2(17)}),
                 joined({b4(1),  b4(2),  b4(3),  b2(4),  b2(5),  b1(6),  b1(7),  b1(8),
                         b1(9),  b1(10), b1(11), b1(12), b1(13), b2(14), b2(15), b2(16),
                         b2(17), b2(18), b2(19), b2(20), b2(21), b2(22), b2(23)})),
         {.wallPtr = 1,
          .wallNum = 2,
          .ceilingZ = 3,
          .floorZ = 4,
          .ceilingStat = 5,
          .floorStat = 6,
          .ceilingTile = 7,
          .ceilingSlope = 8,
          .ceilingShade = 9,
          .ceilingPal = 10,
          .ceilingPanX = 11,
          .ceilingPanY = 12,
          .floorTile = 13,
          .floorSlope = 14,
          .floorShade = 15,
          .floorPal = 16,
          .floorPanX = 17,
          .floorPanY = 18,
          .visibility = 19,
          .lowTag = 21,
          .highTag = 22,
          .extra = 23},
         {.x = 1,
          .y = 2,
          .pt2 = 3,
          .nextWall = 4,
          .nextSector = 5,
          .stat = 6,
          .tile = 7,
          .overTile = 8,
          .shade = 9,
          .pal = 10,
          .repeatX = 11,
          .repeatY = 12,
          .panX = 13,
          .panY = 14,
          .lowTag = 15,
          .highTag = 16,
          .extra = 17},
         {.x = 1,
          .y = 2,
          .z = 3,
          .stat = 4,
          .tile = 5,
          .shade = 6,
          .pal = 7,
          .clipDist = 8,
          .repeatX = 10,
          .repeatY = 11,
          .offsetX = 12,
          .offsetY = 13,
          .sector = 14,
          .status = 15,
          .angle = 16,
          .owner = 17,
          .velX = 18,
          .velY = 19,
          .velZ = 20,
          .lowTag = 21,
          .highTag = 22,
          .extra = 23}},
    };
}

// A field read from the wrong place brings the number of its neighbour: with the two indexes
// swapped, a version 6 wall would give nextWall 4 where 5 is expected. A wrong sector size shows
// too, since it shifts what follows.
TEST_F(LoadBuild, HandWrittenMapOfEachVersion) {
    for (const HandMapCase& c : handMaps()) {
        BuildMap build;
        ASSERT_EQ(loadBytes(c.bytes, build).code, 0) << c.version;
        EXPECT_EQ(build.version, c.version);
        EXPECT_EQ(build.startX, 1) << c.version;
        EXPECT_EQ(build.startY, 2) << c.version;
        EXPECT_EQ(build.startZ, 3) << c.version;
        EXPECT_EQ(build.startAngle, 4) << c.version;
        EXPECT_EQ(build.startSector, 5) << c.version;
        ASSERT_EQ(build.sectors.size(), 1u) << c.version;
        ASSERT_EQ(build.walls.size(), 1u) << c.version;
        ASSERT_EQ(build.sprites.size(), 1u) << c.version;
        EXPECT_TRUE(build.sectors[0] == c.sector) << c.version;
        EXPECT_TRUE(build.walls[0] == c.wall) << c.version;
        EXPECT_TRUE(build.sprites[0] == c.sprite) << c.version;
    }
}

// A small valid map for other cases to damage or extend: one sector with a loop of four walls and
// no sprites. The skip test relies on wall 3 lying at (0, 64).
BuildMapBuilder squareMap(int32_t version) {
    BuildMapBuilder builder(version);
    builder.sector({squareLoop(0, 0, 64)});
    return builder;
}

// The single wall is needed because a map without walls is refused with code 203, which would
// spoil the cases that have to load.
BuildMapBuilder manySectors(int32_t version, int count) {
    BuildMapBuilder builder(version);
    for (int i = 0; i < count; ++i) {
        builder.emptySector();
    }
    builder.wall(0, 0, 0);
    return builder;
}

// Each wall names itself as its pt2, which loading accepts. The index must fit in 16 signed bits,
// which holds for the 8193 walls used at most.
BuildMapBuilder manyWalls(int32_t version, int count) {
    BuildMapBuilder builder(version);
    builder.emptySector();
    for (int i = 0; i < count; ++i) {
        builder.wall(i, 0, static_cast<int16_t>(i));
    }
    return builder;
}

// Built on squareMap so that the sectors and walls are valid and the sprite count alone decides
// the result.
BuildMapBuilder manySprites(int32_t version, int count) {
    BuildMapBuilder builder = squareMap(version);
    for (int i = 0; i < count; ++i) {
        builder.sprite(BuildSprite{});
    }
    return builder;
}

// at() throws if the offset lies outside, so a map shorter than expected stops the test instead of
// being written past its end.
std::vector<uint8_t> withByte(std::vector<uint8_t> bytes, size_t offset, uint8_t value) {
    bytes.at(offset) = value;
    return bytes;
}

// fault names the case when a check fails. line is the complete expected output with its line
// break, so a second message after the right one would fail as well.
struct CodeCase {
    const char* fault;
    std::vector<uint8_t> bytes;
    int32_t code;
    const char* line;
};

// The five lines belong to the codes 200 to 204 in this order. This one contains the name that
// loadBytes gives its reader, so the two must be changed together.
const char* const kNotBuild = "loadBuild:: e1l1.map is not a valid Build map\n";
const char* const kVersion = "loadBuild:: Unsupported version\n";
const char* const kSectors = "loadBuild:: Unexpected number of Sectors\n";
const char* const kWalls = "loadBuild:: Unexpected number of Walls\n";
const char* const kSprites = "loadBuild:: Unexpected number of Sprites\n";

// The limits are 1024 sectors, 8192 walls and 4096 sprites, and cases one above each must be
// refused. Sectors and walls also need at least one record, while a map without sprites is valid.
// Negative counts are refused with the code of their kind.
std::vector<CodeCase> codeCases() {
    using B = BuildMapBuilder;
    // The counts in the BeyondData cases lie within the limits, so only the length of the data can
    // refuse them: 1000 sectors are fewer than 1024, but in version 7 they would take 1000 * 40 =
    // 40000 bytes. A wrong version gives 200 in a plain map and 201 in a Blood map, also when the
    // data ends right after the four signature bytes.
    return {
        {"EmptyLump", {}, 200, kNotBuild},
        {"Version2", squareMap(7).rawVersion(2).bytes(), 200, kNotBuild},
        {"Version8", squareMap(7).rawVersion(8).bytes(), 200, kNotBuild},
        {"BloodVersion601", squareMap(B::kBlood603).rawVersion(0x0601).bytes(), 201, kVersion},
        {"BloodHeaderCut", textBytes("BLM\x1a"), 201, kVersion},
        {"NoSector", squareMap(7).sectorCount(0).bytes(), 202, kSectors},
        {"V7Sectors1025", manySectors(7, 1025).bytes(), 202, kSectors},
        {"V3Sectors1025", manySectors(3, 1025).bytes(), 202, kSectors},
        {"V5NegativeSectors", squareMap(5).sectorCount(-1).bytes(), 202, kSectors},
        {"V3NoWall", squareMap(3).wallCount(0).bytes(), 203, kWalls},
        {"V5Walls8193", manyWalls(5, 8193).bytes(), 203, kWalls},
        {"V4Walls8193", manyWalls(4, 8193).bytes(), 203, kWalls},
        {"V6NegativeSprites", squareMap(6).spriteCount(-1).bytes(), 204, kSprites},
        {"V7Sprites4097", manySprites(7, 4097).bytes(), 204, kSprites},
        {"V4Sprites4097", manySprites(4, 4097).bytes(), 204, kSprites},
        // Counts promising more records than the file holds fail before
        // anything is allocated for them.
        {"V7SectorsBeyondData", squareMap(7).sectorCount(1000).bytes(), 202, kSectors},
        {"V6WallsBeyondData", squareMap(6).wallCount(8000).bytes(), 203, kWalls},
        {"V3WallsBeyondData", squareMap(3).wallCount(500).bytes(), 203, kWalls},
        {"V4SpritesBeyondData", squareMap(4).spriteCount(3).bytes(), 204, kSprites},
        {"V5SpritesBeyondData", squareMap(5).spriteCount(3).bytes(), 204, kSprites},
        {"Blood603Sectors30000", squareMap(B::kBlood603).sectorCount(30000).bytes(), 202, kSectors},
        {"Blood600NoSector", squareMap(B::kBlood600).sectorCount(0).bytes(), 202, kSectors},
        {"Blood700NoWall", squareMap(B::kBlood700).wallCount(0).bytes(), 203, kWalls},
        {"Blood700Walls8193", squareMap(B::kBlood700).wallCount(8193).bytes(), 203, kWalls},
        {"Blood600Sprites4097", squareMap(B::kBlood600).spriteCount(4097).bytes(), 204, kSprites},
        {"Blood700SectorsBeyondData", squareMap(B::kBlood700).sectorCount(1000).bytes(), 202,
         kSectors},
        {"Blood603WallsBeyondData", squareMap(B::kBlood603).wallCount(900).bytes(), 203, kWalls},
        {"Blood603SpritesBeyondData", squareMap(B::kBlood603).spriteCount(9).bytes(), 204,
         kSprites},
        // A skip exponent of 40 would skip 2^41 bytes: the read stops at the
        // end, where the sectors are missing.
        {"Blood603SkipExponentBeyondData", withByte(squareMap(B::kBlood603).bytes(), 22, 40), 202,
         kSectors},
    };
}

// The map handed in already holds a count, so finding it empty afterwards shows that loadBuild
// also clears what was there before the call. The checks do not stop the loop, so one failing case
// does not hide those after it.
TEST_F(LoadBuild, FailuresGiveTheirCodeAndLineAndLeaveTheMapEmpty) {
    for (const CodeCase& c : codeCases()) {
        BuildMap build;
        build.numSectors = 99;  // must be released first
        const Loaded loaded = loadBytes(c.bytes, build);
        EXPECT_EQ(loaded.code, c.code) << c.fault;
        EXPECT_EQ(loaded.output, c.line) << c.fault;
        expectEmpty(build);
    }
}

// One count stands at its limit while the other two are small and valid, so a failure points to a
// single limit.
struct LimitCase {
    const char* name;
    BuildMapBuilder builder;
    int32_t sectors, walls, sprites;
};

TEST_F(LoadBuild, CountsAtTheirLimitsLoad) {
    // Together with the refused 1025, 8193 and 4097 these cases pin each limit to one exact
    // number. V5Sprites4096 expects 4 walls because it is built on squareMap.
    const LimitCase cases[] = {
        {"V7Sectors1024", manySectors(7, 1024), 1024, 1, 0},
        {"V3Sectors1024", manySectors(3, 1024), 1024, 1, 0},
        {"V6Walls8192", manyWalls(6, 8192), 1, 8192, 0},
        {"V5Sprites4096", manySprites(5, 4096), 1, 4, 4096},
        {"Blood700Sectors1024", manySectors(BuildMapBuilder::kBlood700, 1024), 1024, 1, 0},
    };
    for (const LimitCase& c : cases) {
        BuildMap build;
        ASSERT_EQ(loadBytes(c.builder.bytes(), build).code, 0) << c.name;
        EXPECT_EQ(build.numSectors, c.sectors) << c.name;
        EXPECT_EQ(build.numWalls, c.walls) << c.name;
        EXPECT_EQ(build.numSprites, c.sprites) << c.name;
        EXPECT_EQ(build.sectors.size(), static_cast<size_t>(c.sectors)) << c.name;
        EXPECT_EQ(build.walls.size(), static_cast<size_t>(c.walls)) << c.name;
        EXPECT_EQ(build.sprites.size(), static_cast<size_t>(c.sprites)) << c.name;
    }
}

TEST_F(LoadBuild, BloodMapsRoundTripWithExtensionsAndSkippedBlock) {
    for (int32_t version :
         {BuildMapBuilder::kBlood600, BuildMapBuilder::kBlood603, BuildMapBuilder::kBlood700}) {
        // The product with 40 is 0x2D82D82C0, of which 32 bits keep 0xD82D82C0. A small key base
        // would never reach that wrap.
        BuildMapBuilder builder(version);
        // 0x12345678 * 40 and * 44 wrap in 32 bits: the keys must wrap the same way.
        builder.start(0x1234, -0x5678, 0x9ABC, 512, 1).keyBase(0x12345678).skipExponent(4);
        // With three records an extension block can stand between two records as well as after the
        // last one: sprite 0 is followed by more sprites, sprite 2 ends its array.
        for (int i = 0; i < 3; ++i) {
            builder.emptySector().wall(0, 0, 0);
            builder.lastSector() = fullSector(i);
            builder.wallAt(static_cast<size_t>(i)) = fullWall(i);
            builder.sprite(fullSprite(i));
        }
        // extra above 0 announces an extension block; 0 and below do not.
        builder.sectorAt(0).extra = 5;
        // Sector 0 announces a block, sector 1 holds 0 and sector 2 keeps the negative value of
        // fullSector, so the three cases meet in one array. A block missed, or one skipped where
        // there is none, would make the next record start at the wrong offset.
        builder.sectorAt(1).extra = 0;
        // 1 is the smallest value that announces a block, and the 0x7FFF of the next wall is the
        // largest a 16-bit signed field can hold.
        builder.wallAt(1).extra = 1;
        builder.wallAt(2).extra = 0x7FFF;
        builder.spriteAt(0).extra = 3;
        builder.spriteAt(2).extra = 9;
        const std::vector<uint8_t> bytes = builder.bytes();
        // 0x34 is the low byte of start x 0x1234 and is stored first; combined with the key it
        // becomes 0x79. Without this check, a builder and a loader that both left out the
        // scrambling would still agree with each other.
        if (version == BuildMapBuilder::kBlood700) {
            // The header really is scrambled: start x sits at offset 6, key 0x4D.
            EXPECT_EQ(bytes[6], 0x34 ^ 0x4D);
        }

        BuildMap build;
        const Loaded loaded = loadBytes(bytes, build);
        ASSERT_EQ(loaded.code, 0) << std::hex << version;
        EXPECT_EQ(loaded.output, "");
        EXPECT_EQ(build.version, version);
        EXPECT_EQ(build.startX, 0x1234);
        EXPECT_EQ(build.startY, -0x5678);
        EXPECT_EQ(build.startZ, 0x9ABC);
        EXPECT_EQ(build.startAngle, 512);
        EXPECT_EQ(build.startSector, 1);
        ASSERT_EQ(build.numSectors, 3);
        ASSERT_EQ(build.numWalls, 3);
        ASSERT_EQ(build.numSprites, 3);
        for (size_t i = 0; i < 3; ++i) {
            // The builder's own records are the expectation, with nothing zeroed as for the older
            // plain versions. The extra values set above must come back too, although they also
            // steer how the file is read.
            EXPECT_TRUE(build.sectors[i] == builder.sectors()[i]) << std::hex << version << i;
            EXPECT_TRUE(build.walls[i] == builder.walls()[i]) << std::hex << version << i;
            EXPECT_TRUE(build.sprites[i] == builder.sprites()[i]) << std::hex << version << i;
        }
    }
}

TEST_F(LoadBuild, BloodSkipExponentSkipsTwoToTheExponentPlusOneBytes) {
    // These exponents skip 2, 32 and 2048 bytes. Exponent 0 still skips 2 bytes, so it does not
    // mean that the block is absent.
    for (uint16_t exponent : {0, 4, 10}) {
        for (int32_t version : {BuildMapBuilder::kBlood603, BuildMapBuilder::kBlood700}) {
            BuildMapBuilder builder = squareMap(version);
            builder.skipExponent(exponent, 0x5A).sectorAt(0).ceilingTile = 77;
            BuildMap build;
            ASSERT_EQ(loadBytes(builder.bytes(), build).code, 0) << exponent;
            // Tile 77 shows that the sector was read from the right place after the skip, and wall
            // 3 at (0, 64) shows the same for the last of the walls behind it.
            EXPECT_EQ(build.sectors.at(0).ceilingTile, 77) << exponent;
            EXPECT_EQ(build.walls.at(3).x, 0) << exponent;
            EXPECT_EQ(build.walls.at(3).y, 64) << exponent;
        }
    }
}

// Both random tests walk this list with a single generator, so adding or moving a version changes
// the random input of the versions after it.
const int32_t kAllVersions[] = {3,
                                4,
                                5,
                                6,
                                7,
                                BuildMapBuilder::kBlood600,
                                BuildMapBuilder::kBlood603,
                                BuildMapBuilder::kBlood700};

TEST_F(LoadBuild, RandomBytesAfterAValidHeaderLoadOrFailWithACode) {
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated. Eight
    // versions with 300 rounds make 2400 inputs, of which more than 100 must load.
    std::mt19937 random(20261220);
    int loaded = 0;
    for (int32_t version : kAllVersions) {
        // This works because the Blood version numbers are greater than the plain ones, which end
        // at 7.
        const bool blood = version >= BuildMapBuilder::kBlood600;
        // The header of a tiny valid map; Blood headers hold its counts too.
        const std::vector<uint8_t> valid = squareMap(version).bytes();
        // The plain 20 bytes stop just before the first count, so the counts have to be added or
        // come from the random bytes. The 43 bytes of a Blood header bring valid counts along.
        const size_t headerSize = blood ? 43 : 20;
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes(valid.begin(), valid.begin() + headerSize);
            // Odd rounds leave the counts random as well, which exercises the refusals. Even
            // rounds ask for 1 to 4 sectors, few enough for the random bytes to often cover them.
            if (round % 2 == 0 && !blood) {
                // Plausible counts first, so that the records themselves are random.
                appendU16(bytes, static_cast<uint16_t>(1 + random() % 4));
                // Up to version 4 the wall and sprite counts follow at once, here 1 to 16 walls
                // and 0 to 2 sprites. From version 5 on the wall count comes after the sector
                // records and stays random.
                if (version <= 4) {
                    appendU16(bytes, static_cast<uint16_t>(1 + random() % 16));
                    appendU16(bytes, static_cast<uint16_t>(random() % 3));
                }
            }
            // An exponent of at most 3 skips at most 2^4 = 16 bytes, which leaves random data for
            // the records. kBlood700 is left out because its header is scrambled, so a plain value
            // written here would not be read as that value.
            if (round % 2 == 0 && blood && version != BuildMapBuilder::kBlood700) {
                bytes[22] = static_cast<uint8_t>(random() % 4);  // small skip exponent
                bytes[23] = 0;
            }
            // Between 0 and 2047 bytes follow, so the data may end before, within or after any
            // record.
            const size_t n = random() % 2048;
            for (size_t i = 0; i < n; ++i) {
                bytes.push_back(static_cast<uint8_t>(random()));
            }
            // Counts the inputs that loaded. Those that were refused have had their code and the
            // empty map checked inside the call.
            loaded += loadConvertAndClean(bytes) ? 1 : 0;
        }
    }
    EXPECT_GT(loaded, 100);  // random records did reach the conversion
}

// Records that are well formed but whose indexes point anywhere near the
// arrays: wallPtr and wallNum past the wall array, pt2 outside the sector or
// the array, nextWall outside the array.
TEST_F(LoadBuild, DamagedIndexesNeverLeadOutsideTheArrays) {
    std::mt19937 random(4711);
    // Gives a value from low to high, both included; high must not be below low. near(-3, 19) has
    // 23 possible results. The remainder is unsigned and is cast before low is added, so that the
    // sum with a negative low is signed.
    auto near = [&](int32_t low, int32_t high) {
        return static_cast<int16_t>(low + static_cast<int32_t>(random() % (high - low + 1)));
    };
    for (int32_t version : kAllVersions) {
        for (int round = 0; round < 200; ++round) {
            BuildMapBuilder builder(version);
            const int walls = 1 + static_cast<int>(random() % 16);
            const int sectors = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < sectors; ++i) {
                builder.emptySector();
            }
            for (int i = 0; i < walls; ++i) {
                // The small coordinates can also make walls of no length or walls that cross. pt2
                // runs from -3 to walls + 3, so it may name the wall itself, a wall of another
                // sector or no wall.
                builder.wall(near(-64, 64), near(-64, 64), near(-3, walls + 3));
                builder.wallAt(static_cast<size_t>(i)).nextWall = near(-3, walls + 3);
                builder.wallAt(static_cast<size_t>(i)).stat = near(0, 31);
            }
            for (int i = 0; i < sectors; ++i) {
                // Written after the walls are in, so that nothing done while adding them can
                // change these values. With 16 walls both fields run from -2 to 18: a range may
                // begin before the array, end behind it, have a negative length or overlap that of
                // another sector.
                builder.sectorAt(static_cast<size_t>(i)).wallPtr = near(-2, walls + 2);
                builder.sectorAt(static_cast<size_t>(i)).wallNum = near(-2, walls + 2);
            }
            // Unlike the random bytes, these maps must load: their counts and sizes are right, and
            // loading does not judge the indexes. Bringing them into range is left to the
            // conversion and the clean-up, whose result is checked inside this call.
            EXPECT_TRUE(loadConvertAndClean(builder.bytes())) << version << " " << round;
        }
    }
}

}  // namespace
