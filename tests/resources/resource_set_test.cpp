#include "resources/resource_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "resource_test_util.h"
#include "resources/res_load.h"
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

    Captured run = captureConsole([&] {
        return resLoad(set, resourceList({" Duke.GRP ", "notes.zip"}));
    });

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
    EXPECT_EQ(poolGetAt(set.names, set.lumps[0].container), std::string("sounds.dat"));
    EXPECT_EQ(poolGetAt(set.names, set.lumps[1].container), std::string("doom.wad"));

    Captured unknown = appendCaptured(set, "sounds.zip");
    EXPECT_NE(unknown.code, 0);
    EXPECT_EQ(unknown.output, "");
    Captured empty = appendCaptured(set, "   ");
    EXPECT_EQ(empty.code, 108);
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

    ResourceSet prefixed;
    EXPECT_EQ(appendLooseFiles(prefixed, "sub.grp/"), 0);
    EXPECT_EQ(lumpRows(prefixed), (std::vector<LumpRow>{{"sub.grp/inner.txt", 0, 1, 0}}));

    TempDir empty(/*enter=*/true);
    ResourceSet none;
    EXPECT_EQ(appendLooseFiles(none, ""), -1);
}

TEST_F(ResourceSetTest, LoadLumpFillsEveryReaderField) {
    WadBuilder()
        .marker("E1M1")
        .lump("LINEDEFS", {9, 8, 7})
        .lump("EMPTY", {})
        .write(dir.path("level.wad"));
    ASSERT_EQ(appendCaptured(set, "level.wad").code, 0);

    LoadedLump linedefs = loadCaptured(set, "  e1m1/LineDefs ");
    EXPECT_EQ(linedefs.code, 0);
    EXPECT_EQ(linedefs.bytes, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(linedefs.reader.length, 3u);
    EXPECT_EQ(linedefs.reader.position, 0u);
    EXPECT_EQ(linedefs.reader.flags, LUMP_FROM_WAD_PAK);
    EXPECT_EQ(linedefs.reader.name, "E1M1/LINEDEFS");

    std::string output = "unset";
    LoadedLump empty = loadCaptured(set, "empty", &output);
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(readerEmpty(empty.reader));
    EXPECT_EQ(output, "");

    // The container's name is in the pool too, but it is no lump.
    LoadedLump container = loadCaptured(set, "level.wad");
    EXPECT_EQ(container.code, 0);
    EXPECT_TRUE(readerEmpty(container.reader));
}

TEST_F(ResourceSetTest, LoadLumpFailuresPrintTheirLineAndLeaveTheReaderEmpty) {
    WadBuilder()
        .lump("GOOD", textBytes("good"))
        .entry("BEYOND", 4, 1000)
        .entry("WRAPS", 0xFFFFFFF0u, 0x20)
        .write(dir.path("main.wad"));
    WadBuilder().lump("DOOMED", textBytes("x")).write(dir.path("doomed.wad"));
    ASSERT_EQ(appendCaptured(set, "main.wad").code, 0);
    ASSERT_EQ(appendCaptured(set, "doomed.wad").code, 0);
    addLump(set, "", "orphan", 4, 0, 0);
    std::filesystem::remove(dir.path("doomed.wad"));

    struct Case {
        const char* name;
        int32_t code;
        const char* line;
    };
    const Case cases[] = {
        {" NoSuch ", 103, "loadLump:: nosuch no found\n"},
        {"beyond", 107, "loadLump:: beyond, lump overflow\n"},
        {"wraps", 107, "loadLump:: wraps, lump overflow\n"},
        {"orphan", 104, "loadLump:: container of orphan no found\n"},
        {"doomed", 105, "loadLump:: cannot load doomed, container undefined\n"},
    };
    for (const Case& c : cases) {
        ByteReader reader;
        setReaderData(reader, {1, 2, 3}, "stale", 4);
        Captured run = captureConsole([&] { return loadLump(set, c.name, reader); });
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_EQ(run.output, c.line);
        EXPECT_TRUE(readerEmpty(reader)) << c.name;
        EXPECT_EQ(reader.name, "") << c.name;
    }
    EXPECT_EQ(textOf("good"), "good");
}

TEST_F(ResourceSetTest, UnreadableFilesAreInputOutputErrors) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root from reading";
    }
    dir.write("locked.dat", std::string("secret"));
    std::filesystem::permissions(dir.path("locked.dat"), std::filesystem::perms::none);
    // Permissions do not hide a loose file: it is listed, and reading it fails.
    EXPECT_EQ(appendLooseFiles(set, ""), 0);
    std::string output;
    EXPECT_EQ(loadCaptured(set, "LOCKED.DAT", &output).code, 106);
    EXPECT_EQ(output, "loadLump:: locked.dat, general input/output error\n");

    GrpBuilder().lump("a", {1}).write(dir.path("locked.grp"));
    std::filesystem::permissions(dir.path("locked.grp"), std::filesystem::perms::none);
    expectFaults({{"locked.grp", std::nullopt, 106,
                   "appendGRP:: locked.grp, general input/output error\n"}});
}

TEST_F(ResourceSetTest, LumpExistsMatchesCaseButDoesNotTrim) {
    WadBuilder().lump("PNAMES", {1}).write(dir.path("t.wad"));
    EXPECT_FALSE(lumpExists(set, "pnames"));
    ASSERT_EQ(appendCaptured(set, "t.wad").code, 0);
    EXPECT_TRUE(lumpExists(set, "pnames"));
    EXPECT_FALSE(lumpExists(set, " pnames"));
    EXPECT_FALSE(lumpExists(set, "t.wad"));  // a container name only
    EXPECT_FALSE(lumpExists(set, "texture1"));
}

TEST_F(ResourceSetTest, AddLumpKeepsTheFirstOfEveryNameIgnoringCase) {
    // Names that only differ in case meet in one pool entry; their container
    // names share the pool with them.
    addLump(set, "one.wad", "Alpha", 1, 10, 4);
    addLump(set, "ONE.WAD", "ALPHA", 2, 20, 4);
    addLump(set, "one.wad", "one.wad", 3, 30, 260);
    addLump(set, "two.wad", "alpha", 4, 40, 4);
    addLump(set, "two.wad", "Beta", 5, 50, 0);

    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{
                                 {"Alpha", 10, 1, 4}, {"one.wad", 30, 3, 4}, {"Beta", 50, 5, 0}}));
    EXPECT_EQ(set.numLumps, 3u);
    EXPECT_EQ(set.names.count, 4u);  // one.wad, Alpha, two.wad, Beta

    releaseResources(set);
    EXPECT_EQ(set.numLumps, 0u);
    EXPECT_TRUE(set.lumps.empty());
    EXPECT_EQ(set.names.length, 0u);
    EXPECT_FALSE(lumpExists(set, "alpha"));
    addLump(set, "three.wad", "ALPHA", 6, 60, 4);
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"ALPHA", 60, 6, 4}}));
}

}  // namespace
