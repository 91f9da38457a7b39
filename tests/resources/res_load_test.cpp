/*
 * Checks how resLoad and the append functions fill one set from loose files and containers, and
 * which source wins when names collide. A name already in the set is kept and later ones are
 * dropped, so precedence follows from the order of appending: loose files first, then the listed
 * containers from last to first. The tests also fix the console block, the return codes, and the
 * trimming and lower-casing of container names.
 */
#include "resources/res_load.h"

#include <gtest/gtest.h>

#include "resource_test_util.h"
#include "support/container_builders.h"
#include "support/temp_dir.h"

namespace {

using ResourceSetTest = ContainerTest;

StringPool resourceList(std::initializer_list<const char*> names) {
    StringPool list;
    for (const char* name : names) {
        poolAdd(list, name);
    }
    return list;
}

TEST_F(ResourceSetTest, LooseFileOverridesEveryContainerWhateverTheCase) {
    dir.write("PALETTE.DAT", std::string("loose"));
    GrpBuilder().lump("palette.dat", textBytes("from grp")).write(dir.path("art.grp"));
    WadBuilder().lump("Palette.Dat", textBytes("from wad")).write(dir.path("more.wad"));

    EXPECT_EQ(captureConsole([&] {
                  return resLoad(set, resourceList({"art.grp", "more.wad"}));
              }).code,
              0);
    EXPECT_EQ(textOf("palette.dat"), "loose");
    EXPECT_EQ(textOf("Palette.DAT"), "loose");
}

TEST_F(ResourceSetTest, LaterContainerOverridesEarlierAndFirstEntryWinsInside) {
    WadBuilder()
        .lump("SHARED", textBytes("a"))
        .lump("ONLYA", textBytes("a only"))
        .write(dir.path("a.wad"));
    WadBuilder()
        .lump("SHARED", textBytes("b"))
        .lump("TWICE", textBytes("first"))
        .lump("twice", textBytes("second"))
        .write(dir.path("b.wad"));

    // b.wad is appended before a.wad, so its SHARED is already there when the one from a.wad
    // arrives. The same rule inside b.wad keeps "first" and drops "second".
    EXPECT_EQ(captureConsole([&] {
                  return resLoad(set, resourceList({"a.wad", "b.wad"}));
              }).code,
              0);
    EXPECT_EQ(textOf("shared"), "b");
    EXPECT_EQ(textOf("onlya"), "a only");
    EXPECT_EQ(textOf("TWICE"), "first");
}

TEST_F(ResourceSetTest, ResLoadPrintsItsBlockAndCounts) {
    dir.write("readme.txt", std::string("x"));
    GrpBuilder().lump("tiles000.art", {1, 2, 3}).write(dir.path("Duke.GRP"));

    // The blanks around the name are printed as given but trimmed before the file is opened.
    // notes.zip has no reader, yet the run goes on, and only one container is counted.
    Captured run = captureConsole([&] {
        return resLoad(set, resourceList({" Duke.GRP ", "notes.zip"}));
    });

    // The string length counts one extra byte per name: 9 for Duke.GRP, 11 for readme.txt and 13
    // for tiles000.art make 33. The name notes.zip is not kept.
    EXPECT_EQ(run.code, 0);
    // Names: readme.txt, Duke.GRP (loose), duke.grp is the same string, tiles000.art.
    EXPECT_EQ(run.output, R"(
-- resLoad --
     adding: notes.zip...
     adding:  Duke.GRP ...
     numRes: 1
   numLumps: 3
  stringLen: 33
)");
    // The GRP is 16 + 16 + 3 = 35 bytes long, and it is listed as a loose file as well as being
    // opened as a container.
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"Duke.GRP", 0, 35, 0},
                                                   {"readme.txt", 0, 1, 0},
                                                   {"tiles000.art", 32, 3, LUMP_FROM_GRP}}));
}

TEST_F(ResourceSetTest, EmptyRunIsNotReadyAndStaysEmpty) {
    Captured run = captureConsole([&] { return resLoad(set, resourceList({"gone.wad"})); });

    EXPECT_EQ(run.code, 102);
    EXPECT_EQ(run.output, R"(
-- resLoad --
     adding: gone.wad...
appendWAD:: gone.wad no found
stuffResources:: file system not ready
)");
    EXPECT_EQ(set.numLumps, 0u);
    // A container that fails to open must not leave its name behind in the pool.
    EXPECT_EQ(set.names.count, 0u);
    std::string output;
    EXPECT_EQ(loadCaptured(set, "anything", &output).code, 102);
    EXPECT_EQ(output, "loadLump:: file system not ready\n");
}

TEST_F(ResourceSetTest, ContainerChosenByTrimmedLowerCaseExtension) {
    GrpBuilder().lump("a", {1}).write(dir.path("sounds.dat"));
    WadBuilder().lump("B", {2}).write(dir.path("doom.wad"));

    EXPECT_EQ(appendCaptured(set, "  SOUNDS.DAT  ").code, 0);
    EXPECT_EQ(appendCaptured(set, "DOOM.WAD").code, 0);
    // A lump's container field is a position in the name pool, where the container's name stands
    // trimmed and in lower case.
    EXPECT_EQ(poolGetAt(set.names, set.lumps[0].container), std::string("sounds.dat"));
    EXPECT_EQ(poolGetAt(set.names, set.lumps[1].container), std::string("doom.wad"));

    Captured unknown = appendCaptured(set, "sounds.zip");
    EXPECT_NE(unknown.code, 0);
    EXPECT_EQ(unknown.output, "");
    Captured empty = appendCaptured(set, "   ");
    EXPECT_EQ(empty.code, 108);
    // Neither an unknown extension nor a blank name prints anything, so the caller has only the
    // code to go by.
    EXPECT_EQ(empty.output, "");
    EXPECT_EQ(set.numLumps, 2u);
}

TEST_F(ResourceSetTest, LooseFilesAreOrdinaryFilesOnly) {
    dir.write("Level.MAP", std::string("12345"));
    dir.write(".hidden", std::string("x"));
    dir.makeDirectory("sub.grp");
    dir.write("sub.grp/inner.txt", std::string("x"));

    EXPECT_EQ(appendLooseFiles(set, ""), 0);
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"Level.MAP", 0, 5, 0}}));
    EXPECT_EQ(poolGetAt(set.names, set.lumps[0].container), std::string("Level.MAP"));

    // The prefix selects the directory and also stays part of the lump name, so the file can be
    // opened by that name from the current directory.
    ResourceSet prefixed;
    EXPECT_EQ(appendLooseFiles(prefixed, "sub.grp/"), 0);
    EXPECT_EQ(lumpRows(prefixed), (std::vector<LumpRow>{{"sub.grp/inner.txt", 0, 1, 0}}));

    // The new directory becomes the current one, and with no file to list the result is -1 instead
    // of 0.
    TempDir empty(/*enter=*/true);
    ResourceSet none;
    EXPECT_EQ(appendLooseFiles(none, ""), -1);
}

}  // namespace
