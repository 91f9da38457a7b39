/*
 * Writes small WAD files with WadBuilder into a scratch directory, appends them to a ResourceSet
 * and compares what comes back: the return code, the console text and the listed lumps. The table
 * kGrouping drives the checks of marker handling, each case with a set of its own. The last two
 * tests use the fixture's set and also compare exact offsets, and the final one goes on to load
 * lumps.
 */
#include <gtest/gtest.h>

#include "resource_test_util.h"

namespace {

using WadTest = ContainerTest;

TEST_F(WadTest, FaultsAreReportedAndAddNothing) {
    // Each row gives a file name, its bytes (nullopt for the absent file), the return code and the
    // exact console text. The row offsetpastend.wad aims at wraparound: in 32 bits, 0xFFFFFFF8
    // plus one 16-byte directory entry gives 8, which would seem to lie inside the file, yet the
    // row demands the overflow fault.
    expectFaults({
        {"missing.wad", std::nullopt, 101, "appendWAD:: missing.wad no found\n"},
        {"empty.wad", std::vector<uint8_t>{}, 107, "appendWAD:: empty.wad, lump overflow\n"},
        {"zwad.wad", WadBuilder().signature("ZWAD").lump("A", {1}).bytes(), 113,
         "appendWAD:: zwad.wad is not a valid WAD file\n"},
        {"lowercase.wad", WadBuilder().signature("pwad").lump("A", {1}).bytes(), 113,
         "appendWAD:: lowercase.wad is not a valid WAD file\n"},
        {"nolumps.wad", WadBuilder().bytes(), 109,
         "appendWAD:: no directory found in nolumps.wad\n"},
        {"countpastend.wad", WadBuilder().directoryCount(2).lump("A", {1}).bytes(), 107,
         "appendWAD:: countpastend.wad, lump overflow\n"},
        {"hugecount.wad", WadBuilder().directoryCount(0xFFFFFFFFu).lump("A", {1}).bytes(), 107,
         "appendWAD:: hugecount.wad, lump overflow\n"},
        {"offsetpastend.wad", WadBuilder().directoryOffset(0xFFFFFFF8u).lump("A", {1}).bytes(), 107,
         "appendWAD:: offsetpastend.wad, lump overflow\n"},
    });
}

// A directory entry of the table below: a name and a data size.
struct Entry {
    const char* name;
    uint32_t size;
};

struct GroupingCase {
    // A label printed when the case fails, not a fault that the case expects.
    const char* fault;
    std::vector<Entry> directory;
    std::vector<std::pair<std::string, int>> lumps;  // name and flags, in order
};

// Every lump of a WAD carries this flag, so expected flags are compared whole and not bit by bit.
const int W = LUMP_FROM_WAD_PAK;
const int HEXEN = LUMP_HEXEN_MAP | LUMP_FROM_WAD_PAK;

// Empty markers are missing from the expected lists: they only change the names or flags of the
// lumps around them. A Hexen map is known in two ways here: by a MAPxx marker with data, whose
// flag then also covers an empty MAP02 after it, or by a BEHAVIOR lump, which also marks the lumps
// of its group listed before it. Expected names keep the stored case of a lump but show the map
// prefix in upper case, as in E1M2/things.
const GroupingCase kGrouping[] = {
    {"episode map",
     {{"E1M1", 0},
      {"THINGS", 10},
      {"LINEDEFS", 14},
      {"SIDEDEFS", 30},
      {"VERTEXES", 4},
      {"SEGS", 12},
      {"SSECTORS", 4},
      {"NODES", 28},
      {"SECTORS", 26},
      {"REJECT", 1},
      {"BLOCKMAP", 8},
      {"PLAYPAL", 768}},
     {{"E1M1/THINGS", W},
      {"E1M1/LINEDEFS", W},
      {"E1M1/SIDEDEFS", W},
      {"E1M1/VERTEXES", W},
      {"E1M1/SEGS", W},
      {"E1M1/SSECTORS", W},
      {"E1M1/NODES", W},
      {"E1M1/SECTORS", W},
      {"E1M1/REJECT", W},
      {"E1M1/BLOCKMAP", W},
      {"PLAYPAL", W}}},
    {"two maps in a row",
     {{"MAP01", 0},
      {"THINGS", 10},
      {"LINEDEFS", 14},
      {"MAP02", 0},
      {"THINGS", 10},
      {"LINEDEFS", 14}},
     {{"MAP01/THINGS", W}, {"MAP01/LINEDEFS", W}, {"MAP02/THINGS", W}, {"MAP02/LINEDEFS", W}}},
    {"marker with data, flag kept by the next map",
     {{"MAP01", 12}, {"THINGS", 20}, {"MAP02", 0}, {"LINEDEFS", 16}, {"COLORMAP", 1}},
     {{"MAP01/THINGS", HEXEN}, {"MAP02/LINEDEFS", HEXEN}, {"COLORMAP", W}}},
    {"episode marker with data is no Hexen map",
     {{"E2M3", 12}, {"THINGS", 20}},
     {{"E2M3/THINGS", W}}},
    {"empty marker with BEHAVIOR is a Hexen map",
     {{"MAP01", 0}, {"THINGS", 20}, {"LINEDEFS", 16}, {"BEHAVIOR", 16}, {"DEMO1", 2}},
     {{"MAP01/THINGS", HEXEN}, {"MAP01/LINEDEFS", HEXEN}, {"MAP01/BEHAVIOR", HEXEN}, {"DEMO1", W}}},
    {"BEHAVIOR of an episode map",
     {{"E1M1", 0}, {"THINGS", 20}, {"BEHAVIOR", 16}},
     {{"E1M1/THINGS", HEXEN}, {"E1M1/BEHAVIOR", HEXEN}}},
    {"BEHAVIOR after the group ended belongs to no map",
     {{"MAP01", 0}, {"THINGS", 20}, {"README", 5}, {"BEHAVIOR", 16}},
     {{"MAP01/THINGS", W}, {"README", W}, {"BEHAVIOR", W}}},
    {"map group ended by a stranger",
     {{"E1M1", 0}, {"THINGS", 10}, {"PLAYPAL", 768}, {"LINEDEFS", 14}},
     {{"E1M1/THINGS", W}, {"PLAYPAL", W}, {"LINEDEFS", W}}},
    {"names are tested ignoring case",
     {{"e1m2", 0}, {"things", 10}, {"LINEDEFS", 14}},
     {{"E1M2/things", W}, {"E1M2/LINEDEFS", W}}},
    {"flats",
     {{"F_START", 0},
      {"FLOOR0_1", 4096},
      {"F_END", 0},
      {"FF_START", 0},
      {"NUKAGE1", 4096},
      {"FF_END", 0},
      {"AFTER", 3}},
     {{"f_FLOOR0_1", LUMP_FLAT | W}, {"f_NUKAGE1", LUMP_FLAT | W}, {"AFTER", W}}},
    {"patches",
     {{"P_START", 0}, {"P1_START", 0}, {"WALL00_1", 100}, {"P1_END", 0}, {"P_END", 0}},
     {{"WALL00_1", LUMP_PATCH | W}}},
    {"sprites",
     {{"S_START", 0}, {"TROOA1", 50}, {"S_END", 0}, {"SS_START", 0}, {"BOSSA1", 50}, {"SS_END", 0}},
     {{"sprites/TROOA1", W}, {"sprites/BOSSA1", W}}},
    {"a start marker with data is an ordinary lump",
     {{"F_START", 10}, {"FLOOR0_1", 4096}, {"F_END", 3}},
     {{"F_START", W}, {"FLOOR0_1", W}, {"F_END", W}}},
    {"an unknown start marker opens no group and is not added",
     {{"TX_START", 0}, {"BRICK", 100}, {"TX_END", 0}, {"LAST", 1}},
     {{"BRICK", W}, {"LAST", W}}},
    {"an unknown start marker leaves a flat group open",
     {{"F_START", 0}, {"TX_START", 0}, {"SLIME", 4096}, {"F_END", 0}},
     {{"f_SLIME", LUMP_FLAT | W}}},
};

TEST_F(WadTest, GroupingNamesAndFlags) {
    for (const GroupingCase& c : kGrouping) {
        WadBuilder builder;
        for (const Entry& e : c.directory) {
            // Only the size matters for grouping, so the filler is arbitrary; size 0 makes an
            // empty marker.
            builder.lump(e.name, std::vector<uint8_t>(e.size, 1));
        }
        builder.write(dir.path("case.wad"));
        // A fresh set for each case, or the rows of earlier cases would be listed too.
        ResourceSet one;
        // ASSERT leaves the whole test, so the cases after a failed append are not tried.
        ASSERT_EQ(appendCaptured(one, "case.wad").code, 0) << c.fault;
        std::vector<std::pair<std::string, int>> lumps;
        for (const LumpRow& row : lumpRows(one)) {
            lumps.emplace_back(row.name, row.flags);
        }
        EXPECT_EQ(lumps, c.lumps) << c.fault;
        releaseResources(one);
    }
}

TEST_F(WadTest, StoredNameStopsAtTheFirstZeroByte) {
    // Tools leave garbage after the terminating zero of a name.
    WadBuilder()
        .marker(std::string("E1M1\0xyz", 8))
        .lump(std::string("THINGS\0Q", 8), {1, 2})
        .lump(" SPACED", {3})
        .write(dir.path("garbage.wad"));
    // The explicit length 8 above keeps the bytes after the zero, which a plain literal would
    // lose. THINGS starts at 12, right behind the 12-byte header, because the marker has no data;
    // its 2 bytes put the next lump at 14. The leading space of that name must survive.
    ASSERT_EQ(appendCaptured(set, "garbage.wad").code, 0);
    EXPECT_EQ(lumpRows(set),
              (std::vector<LumpRow>{{"E1M1/THINGS", 12, 2, W}, {" SPACED", 14, 1, W}}));
}

TEST_F(WadTest, EntriesPastTheEndAreListedAndFailWhenRead) {
    // GONE is a bare directory entry: its range would end at 4 + 5000 = 5004, far past the end of
    // this file. It adds no data, so NOTHING starts at 12 + 4 = 16.
    WadBuilder()
        .lump("HERE", textBytes("data"))
        .entry("GONE", 4, 5000)
        .lump("NOTHING", {})
        .write(dir.path("short.wad"));
    ASSERT_EQ(appendCaptured(set, "short.wad").code, 0);
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{
                                 {"HERE", 12, 4, W}, {"GONE", 4, 5000, W}, {"NOTHING", 16, 0, W}}));
    EXPECT_EQ(textOf("here"), "data");
    std::string output;
    // The message repeats the name as it was asked for, in lower case, not as stored.
    EXPECT_EQ(loadCaptured(set, "gone", &output).code, 107);
    EXPECT_EQ(output, "loadLump:: gone, lump overflow\n");
    // An empty lump is no fault: it loads with code 0 and an empty reader. Since output still
    // holds the earlier message, the last check also needs loadCaptured to replace that text.
    LoadedLump nothing = loadCaptured(set, "nothing", &output);
    EXPECT_EQ(nothing.code, 0);
    EXPECT_TRUE(readerEmpty(nothing.reader));
    EXPECT_EQ(output, "");
}

}  // namespace
