/*
 * Checks the set itself: adding lumps, looking them up, loading them into a reader and releasing
 * everything. Names live in a pool that ignores case and is shared by lumps and containers, and
 * each lump records its container, offset and size. loadLump goes from the name to the lump, then
 * to the container, and reads the range; a failure at any of these steps has its own code and
 * console line. The container read last is held open between loads, so the order of loads matters
 * in some tests.
 */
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

TEST_F(ResourceSetTest, LoadLumpFillsEveryReaderField) {
    WadBuilder()
        .marker("E1M1")
        .lump("LINEDEFS", {9, 8, 7})
        .lump("EMPTY", {})
        .write(dir.path("level.wad"));
    ASSERT_EQ(appendCaptured(set, "level.wad").code, 0);

    // The request is trimmed and matched without regard to case, but the reader gets the name as
    // stored, with the marker's name as its prefix.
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
    // Code 0 with an empty reader is also what the empty lump gave, so the code alone does not
    // tell the two apart; lumpExists does.
    EXPECT_EQ(container.code, 0);
    EXPECT_TRUE(readerEmpty(container.reader));
}

TEST_F(ResourceSetTest, LoadLumpFailuresPrintTheirLineAndLeaveTheReaderEmpty) {
    // Appending accepts both bad ranges. WRAPS tests the sum: 0xFFFFFFF0 + 0x20 is 0x10 in 32
    // bits, which would seem to lie inside the file.
    WadBuilder()
        .lump("GOOD", textBytes("good"))
        .entry("BEYOND", 4, 1000)
        .entry("WRAPS", 0xFFFFFFF0u, 0x20)
        .write(dir.path("main.wad"));
    WadBuilder().lump("DOOMED", textBytes("x")).write(dir.path("doomed.wad"));
    ASSERT_EQ(appendCaptured(set, "main.wad").code, 0);
    ASSERT_EQ(appendCaptured(set, "doomed.wad").code, 0);
    // An empty container name makes a lump that belongs to no file, which fails earlier than one
    // whose file has gone.
    addLump(set, "", "orphan", 4, 0, 0);
    // Removed only after appending, so the lump is still listed and the failure comes when its
    // container has to be opened.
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
        // The reader starts out filled, so a failing load has to clear it and not just leave it
        // alone.
        setReaderData(reader, {1, 2, 3}, "stale", 4);
        Captured run = captureConsole([&] { return loadLump(set, c.name, reader); });
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_EQ(run.output, c.line);
        EXPECT_TRUE(readerEmpty(reader)) << c.name;
        EXPECT_EQ(reader.name, "") << c.name;
    }
    // The failed loads must not spoil the set or the access to its containers.
    EXPECT_EQ(textOf("good"), "good");
}

TEST_F(ResourceSetTest, LoadsSwitchingBetweenContainersReadEachFromItsOwn) {
    WadBuilder()
        .lump("A1", textBytes("first"))
        .lump("A2", textBytes("second"))
        .write(dir.path("a.wad"));
    WadBuilder().lump("B1", textBytes("other")).write(dir.path("b.wad"));
    dir.write("loose.txt", std::string("loose"));
    ASSERT_EQ(appendLooseFiles(set, ""), 0);
    ASSERT_EQ(appendCaptured(set, "a.wad").code, 0);
    ASSERT_EQ(appendCaptured(set, "b.wad").code, 0);
    // Same offsets in different files: a lump read from the file held open
    // for the one before would give the wrong bytes.
    const std::pair<const char*, const char*> loads[] = {
        {"a1", "first"},        {"b1", "other"}, {"a2", "second"}, {"a1", "first"},
        {"loose.txt", "loose"}, {"b1", "other"}, {"a2", "second"},
    };
    for (const auto& [name, text] : loads)
        EXPECT_EQ(textOf(name), text) << name;

    // The container read last stays open, so its lumps still load once the
    // file is gone; another container is looked up by name again.
    std::filesystem::remove(dir.path("a.wad"));
    std::filesystem::remove(dir.path("b.wad"));
    // The loop ended with a2, so a.wad is the file still held open. Had it ended with b1, these
    // two results would change places.
    EXPECT_EQ(textOf("a1"), "first");
    std::string output;
    EXPECT_EQ(loadCaptured(set, "b1", &output).code, 105);
    EXPECT_EQ(output, "loadLump:: cannot load b1, container undefined\n");
}

TEST_F(ResourceSetTest, UnreadableFilesAreInputOutputErrors) {
    // Root may read a file whatever its permission bits say, so the expected failures would not
    // occur.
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
    // nullopt keeps expectFaults from writing the file again. It exists but cannot be read, so the
    // code is 106 and not the 101 of a missing file.
    expectFaults({{"locked.grp", std::nullopt, 106,
                   "appendGRP:: locked.grp, general input/output error\n"}});
}

// The lookup ignores case, so PNAMES is found as pnames. Unlike loadLump it does not strip blanks,
// so a caller has to trim the name first.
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
    // After the two names come size, offset and flags. This entry is dropped as a second Alpha,
    // and its 2 and 20 must not show up in the rows.
    addLump(set, "ONE.WAD", "ALPHA", 2, 20, 4);
    // The pool already holds this string as a container name, yet the lump is new: duplicates are
    // judged among the lumps, not among the pooled strings.
    addLump(set, "one.wad", "one.wad", 3, 30, 260);
    addLump(set, "two.wad", "alpha", 4, 40, 4);
    addLump(set, "two.wad", "Beta", 5, 50, 0);

    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{
                                 {"Alpha", 10, 1, 4}, {"one.wad", 30, 3, 4}, {"Beta", 50, 5, 0}}));
    EXPECT_EQ(set.numLumps, 3u);
    EXPECT_EQ(set.names.count, 4u);  // one.wad, Alpha, two.wad, Beta

    // A released set can be filled again. Nothing of the old names remains, so ALPHA is now the
    // first of its name and keeps its own spelling.
    releaseResources(set);
    EXPECT_EQ(set.numLumps, 0u);
    EXPECT_TRUE(set.lumps.empty());
    EXPECT_EQ(set.names.length, 0u);
    EXPECT_FALSE(lumpExists(set, "alpha"));
    addLump(set, "three.wad", "ALPHA", 6, 60, 4);
    EXPECT_EQ(lumpRows(set), (std::vector<LumpRow>{{"ALPHA", 60, 6, 4}}));
}

}  // namespace
