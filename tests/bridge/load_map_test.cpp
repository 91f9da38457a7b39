/*
 * Runs loadMap on small containers built on the spot and compares its return code, its console
 * report and the resulting map. The builders write a level into a loose file, GRP, RFF, WAD or
 * GOB, which is opened into a ResourceSet; runLoadMap then loads one level through the loader for
 * its format. Since loadMap also cleans the map, the expected reports carry the counts before and
 * after cleaning. Failing runs must return -1 and leave an empty map, even when the map passed in
 * held old data.
 */
#include "bridge/load_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "resources/res_load.h"
#include "support/build_map_builder.h"
#include "support/captured_test.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/lev_text.h"
#include "support/temp_dir.h"

namespace {

struct LoadRun {
    int32_t result = 0;
    std::string output;
};

// Every test starts from a fresh run state with the console captured;
// runLoadMap hands back what one loadMap printed, from a fresh state too.
class LoadMap : public CapturedTest {
  protected:
    // Resetting and restarting the capture first drops whatever opening a container or an earlier
    // load printed. The map is deliberately not cleared: a test that passes the same one twice
    // relies on loadMap to release its old contents.
    static LoadRun runLoadMap(const ResourceSet& set, const std::string& source, SourceLoader load,
                              MapData& map) {
        resetRunState();
        restartCapture();
        LoadRun run;
        run.result = loadMap(set, source, load, map);
        run.output = consoleCaptured();
        return run;
    }
};

// The report of loadMap: what was loaded, then the counts after cleaning.
// Each line is indented by its block (two spaces) before its own text.
std::string report(const std::string& source, const std::string& version, int sectors, int walls,
                   const std::string& sectorsAfter, const std::string& wallsAfter,
                   const std::string& messages = "") {
    // Labels are right-aligned to one column, hence three spaces before numSectors and five before
    // numWalls. Loader messages come between the heading and the loadSource line, because the
    // loader prints them before the summary is written.
    return "\n-- loadMap --\n" + messages + "   loadSource: " + source +
           "\n   mapVersion: " + version + "\n   numSectors: " + std::to_string(sectors) +
           "\n     numWalls: " + std::to_string(walls) +
           "\n\n-- bridgeClean --\n   numSectors: " + sectorsAfter +
           "\n     numWalls: " + wallsAfter + "\n";
}

// A GRP holding the given lumps, opened into a fresh set.
struct GrpSet {
    TempDir dir;
    ResourceSet set;
    explicit GrpSet(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps) {
        GrpBuilder grp;
        for (const auto& [name, bytes] : lumps) {
            grp.lump(name, bytes);
        }
        grp.write(dir.path("maps.grp"));
        // A constructor cannot use ASSERT_EQ, which returns a value-less result from its function,
        // so a container that fails to open is recorded and the test goes on.
        EXPECT_EQ(appendContainer(set, dir.path("maps.grp")), 0);
    }
    // The destructor body runs before the members are destroyed, so the set is released while the
    // directory object still exists.
    ~GrpSet() { releaseResources(set); }
};

// Two rooms side by side, sharing the wall x = 64.
std::vector<uint8_t> twoRooms(int32_t version) {
    return BuildMapBuilder(version)
        .sector({squareLoop(0, 0, 64)})
        .sector({squareLoop(64, 0, 64)})
        .bytes();
}

TEST_F(LoadMap, BuildMapFromEachKindOfSourceIsLoadedCleanedAndReported) {
    struct SourceCase {
        const char* kind;
        int32_t version;
        const char* versionText;
    };
    const SourceCase cases[] = {
        {"loose", 7, "Build v7"},
        {"grp", 5, "Build v5"},
        {"rff", BuildMapBuilder::kBlood700, "Build v7.00"},
    };
    for (const SourceCase& c : cases) {
        TempDir dir(true);
        ResourceSet set;
        const std::string kind = c.kind;
        if (kind == "loose") {
            dir.write("E1L1.MAP", twoRooms(c.version));
            ASSERT_EQ(appendLooseFiles(set, ""), 0);
        } else if (kind == "grp") {
            GrpBuilder().lump("E1L1.MAP", twoRooms(c.version)).write(dir.path("game.grp"));
            ASSERT_EQ(appendContainer(set, dir.path("game.grp")), 0);
        } else {
            // Blood's own container scrambles the head of its map files as well.
            RffBuilder()
                .lump("E1L1", "MAP", twoRooms(c.version), RffBuilder::kEntryScrambled)
                .write(dir.path("blood.rff"));
            ASSERT_EQ(appendContainer(set, dir.path("blood.rff")), 0);
        }
        MapData map;
        const LoadRun run = runLoadMap(set, "e1l1.map", loadBuildSource, map);
        EXPECT_EQ(run.result, 0) << c.kind;
        EXPECT_EQ(run.output, report("e1l1.map", c.versionText, 2, 8, "2", "8")) << c.kind;
        ASSERT_EQ(map.numSectors, 2) << c.kind;
        EXPECT_EQ(map.version, c.versionText);
        // The shared wall is linked both ways: bridgeClean ran.
        int32_t linked = 0;
        // Each room has four walls, and the edge x = 64 appears once in each of them. Those two
        // walls get a neighbour and the other six keep a negative nextWall, which makes 2.
        for (const Wall& w : map.walls) {
            linked += w.nextWall >= 0 ? 1 : 0;
        }
        EXPECT_EQ(linked, 2) << c.kind;
        releaseResources(set);
    }
}

TEST_F(LoadMap, ReportShowsWhatCleaningChanged) {
    // One loaded sector of two separate squares becomes two sectors.
    const std::vector<uint8_t> split =
        BuildMapBuilder(7).sector({squareLoop(0, 0, 64), squareLoop(128, 0, 64)}).bytes();
    // A 2-wall sector is dropped with its walls.
    const std::vector<uint8_t> dropped =
        BuildMapBuilder(7).sector({squareLoop(0, 0, 64)}).sector({{{200, 0}, {264, 0}}}).bytes();
    GrpSet source({{"split.map", split}, {"dropped.map", dropped}});

    MapData map;
    LoadRun run = runLoadMap(source.set, "split.map", loadBuildSource, map);
    EXPECT_EQ(run.result, 0);
    // The number in front is the count after cleaning and the bracket the change: one sector
    // became two, giving "2 (+1)". The 8 walls were only shared out, and an unchanged count has no
    // bracket.
    EXPECT_EQ(run.output, report("split.map", "Build v7", 1, 8, "2 (+1)", "8"));
    EXPECT_EQ(map.numSectors, 2);

    run = runLoadMap(source.set, "dropped.map", loadBuildSource, map);
    EXPECT_EQ(run.result, 0);
    // Loaded were 4 + 2 = 6 walls in two sectors; dropping the 2-wall sector leaves 4 walls in
    // one. The map still held split.map before this call, so its contents must not add to these
    // counts.
    EXPECT_EQ(run.output, report("dropped.map", "Build v7", 2, 6, "1 (-1)", "4 (-2)"));
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.numWalls, 4);
}

TEST_F(LoadMap, FailuresAreReportedAndLeaveTheMapEmpty) {
    const std::vector<uint8_t> onlyBroken =
        BuildMapBuilder(7).sector({{{0, 0}, {64, 0}}}).bytes();  // nothing survives cleaning
    GrpSet source({{"room.map", twoRooms(7)},
                   {"notbuild.map", {9, 0, 0, 0, 1, 2, 3}},
                   {"broken.map", onlyBroken}});
    struct FailureCase {
        const char* fault;
        const char* name;
        SourceLoader load;
        std::string output;
    };
    // A load can fail before it yields anything, and then the counts are zero throughout, or after
    // cleaning: broken.map loads as one sector with 2 walls, none survive, and the result is -1
    // although the loader itself succeeded.
    const FailureCase cases[] = {
        {"MissingLump", "nothere.map", loadBuildSource,
         report("nothere.map", "", 0, 0, "0", "0", "loadLump:: nothere.map no found\n")},
        {"NotABuildMap", "notbuild.map", loadBuildSource,
         report("notbuild.map", "", 0, 0, "0", "0",
                "loadBuild:: notbuild.map is not a valid Build map\n")},
        {"NoSectorSurvives", "broken.map", loadBuildSource,
         report("broken.map", "Build v7", 1, 2, "0 (-1)", "0 (-2)")},
        {"NoLoader", "room.map", nullptr, report("room.map", "", 0, 0, "0", "0")},
        {"EmptySourceName", "", loadBuildSource, ""},
    };
    for (const FailureCase& c : cases) {
        MapData map;
        map.hasVersion = true;  // a map left over from before is released first
        map.version = "old";
        map.numSectors = 3;
        const LoadRun run = runLoadMap(source.set, c.name, c.load, map);
        EXPECT_EQ(run.result, -1) << c.fault;
        EXPECT_EQ(run.output, c.output) << c.fault;
        // The count was set to 3 above while the vectors stayed empty, so this shows that the
        // counters are reset too, not just the containers.
        EXPECT_EQ(map.numSectors, 0) << c.fault;
        EXPECT_EQ(map.numWalls, 0) << c.fault;
        EXPECT_FALSE(map.hasVersion) << c.fault;
        EXPECT_TRUE(map.sectors.empty()) << c.fault;
        EXPECT_TRUE(map.walls.empty()) << c.fault;
    }
}

// A square Doom room: the four map lumps, any of them left out.
WadBuilder doomRoom(const std::string& missing = "") {
    DoomMapBuilder doom;
    const int32_t room = doom.sector(0, 128);
    // The corners run clockwise with y pointing up, which puts the room on the right of each line,
    // the side Doom takes as the front.
    doom.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, room);
    WadBuilder wad;
    // Map lumps have the same names in each Doom level, so the marker must come before them to
    // tell whose they are.
    wad.marker("E1M1");
    const std::pair<const char*, std::vector<uint8_t>> lumps[] = {
        {"LINEDEFS", doom.lineDefs()},
        {"SIDEDEFS", doom.sideDefs()},
        {"VERTEXES", doom.vertexes()},
        {"SECTORS", doom.sectors()},
    };
    for (const auto& [name, bytes] : lumps) {
        // The left side is a std::string, so this compares the text of the names and not pointers.
        if (missing != name) {
            wad.lump(name, bytes);
        }
    }
    return wad;
}

TEST_F(LoadMap, DoomMapIsLoadedFromItsFourLumps) {
    TempDir dir;
    doomRoom().write(dir.path("doom.wad"));
    ResourceSet set;
    ASSERT_EQ(appendContainer(set, dir.path("doom.wad")), 0);
    MapData map;
    const LoadRun run = runLoadMap(set, "E1M1", loadDoomSource, map);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(map.version, "Doom");
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.numWalls, 4);
    EXPECT_NE(run.output.find("   loadSource: E1M1\n   mapVersion: Doom\n"), std::string::npos)
        << run.output;
    releaseResources(set);
}

// A lump that fails to load empties the readers loaded before it, so the
// loader reports the first lump of its list.
TEST_F(LoadMap, DoomMapWithAMissingLumpFailsWithTheFirstLumpsCode) {
    const char* const missing[] = {"SIDEDEFS", "SECTORS"};
    for (const char* lump : missing) {
        TempDir dir;
        doomRoom(lump).write(dir.path("doom.wad"));
        ResourceSet set;
        ASSERT_EQ(appendContainer(set, dir.path("doom.wad")), 0);
        MapData map;
        const LoadRun run = runLoadMap(set, "E1M1", loadDoomSource, map);
        EXPECT_EQ(run.result, -1) << lump;
        // The loader looks lumps up as level and lump name in lower case, so a missing SIDEDEFS is
        // reported as "e1m1/sidedefs".
        const std::string lumpName = "e1m1/" + foldCase(lump);
        EXPECT_EQ(run.output, report("E1M1", "", 0, 0, "0", "0",
                                     "loadLump:: " + lumpName + " no found\n" +
                                         "loadDoom:: Unexpected number of LineDefs\n"))
            << lump;
        EXPECT_EQ(map.numSectors, 0);
        releaseResources(set);
    }
}

TEST_F(LoadMap, RealDoomLevelLoads) {
    const std::string wad = "/usr/share/games/doom/freedoom1.wad";
    if (!std::filesystem::exists(wad)) {
        GTEST_SKIP() << "freedoom is not installed";
    }
    ResourceSet set;
    ASSERT_EQ(appendContainer(set, wad), 0);
    MapData map;
    const LoadRun run = runLoadMap(set, "E1M1", loadDoomSource, map);
    EXPECT_EQ(run.result, 0) << run.output;
    EXPECT_EQ(map.version, "Doom");
    EXPECT_GT(map.numSectors, 100);
    EXPECT_GT(map.numWalls, 1000);
    releaseResources(set);
}

TEST_F(LoadMap, JediLevelNeedsItsVersionLine) {
    const std::string room = LevText()
                                 .header()
                                 .textures({"DEFAULT.BM"})
                                 .numSectors(1)
                                 .sector(0, {{0, -8}, {8, -8}, {8, 0}, {0, 0}})
                                 .text();
    // The same level without its "LEV 2.1" line builds sectors but has no version.
    const std::string noVersion = room.substr(room.find('\n') + 1);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test. It proves that the line cut off for noVersion was the version line and not some other
    // header line.
    ASSERT_EQ(room.rfind("LEV 2.1", 0), 0u);
    TempDir dir;
    GobBuilder()
        .lump("SECBASE.LEV", std::vector<uint8_t>(room.begin(), room.end()))
        .lump("NOVER.LEV", std::vector<uint8_t>(noVersion.begin(), noVersion.end()))
        .write(dir.path("dark.gob"));
    ResourceSet set;
    ASSERT_EQ(appendContainer(set, dir.path("dark.gob")), 0);

    MapData map;
    LoadRun run = runLoadMap(set, "secbase.lev", loadJediSource, map);
    EXPECT_EQ(run.result, 0) << run.output;
    EXPECT_EQ(map.version, "Jedi v2.1");
    EXPECT_EQ(map.numSectors, 1);
    EXPECT_EQ(map.numWalls, 4);

    run = runLoadMap(set, "nover.lev", loadJediSource, map);
    // One sector was built, as the report below shows, but a map without a version counts as a
    // failure and is emptied. The map came in holding secbase.lev, so its version must not linger
    // and make this load pass.
    EXPECT_EQ(run.result, -1);
    EXPECT_NE(run.output.find("   mapVersion: \n   numSectors: 1\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(map.numSectors, 0);
    EXPECT_FALSE(map.hasVersion);
    releaseResources(set);
}

}  // namespace
