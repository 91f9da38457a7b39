/*
 * Checks a pool that stores strings back to back in one buffer, each with its terminator, so that
 * a string is known both by its index and by its byte offset. Adding and finding return offsets,
 * with -1 for a text not held, while the two getters return null outside their range. Each test
 * starts from fresh pools, and its expected offsets depend on the order of the adds before them.
 * The last test covers the array helpers on a plain vector.
 */
#include "base/string_pool.h"

#include <gtest/gtest.h>

#include <string>

#include "base/dyn_array.h"

namespace {

TEST(StringPool, OffsetsAndLengths) {
    StringPool pool;
    EXPECT_EQ(poolFind(pool, "ab"), -1);
    EXPECT_EQ(poolGet(pool, 0), nullptr);
    EXPECT_EQ(poolAdd(pool, "ab"), 0);
    // "ab" and its terminator fill bytes 0 to 2, so "cde" starts at 3 and the length becomes 3 + 4
    // = 7.
    EXPECT_EQ(poolAdd(pool, "cde"), 3);
    EXPECT_EQ(pool.length, 7u);
    EXPECT_EQ(pool.count, 2u);
    EXPECT_STREQ(poolGet(pool, 1), "cde");
    EXPECT_EQ(poolGet(pool, 2), nullptr);
    EXPECT_EQ(poolGet(pool, -1), nullptr);
    // An offset may point inside a string: byte 4 is the second letter of "cde".
    EXPECT_STREQ(poolGetAt(pool, 4), "de");
    EXPECT_EQ(poolGetAt(pool, 7), nullptr);
    EXPECT_EQ(poolGetAt(pool, -1), nullptr);
}

TEST(StringPool, CaseInsensitiveReuseKeepsFirstSpelling) {
    StringPool pool;
    poolAdd(pool, "x");
    // The "x" in front makes the shared offset 2 rather than 0, so a reused string can't be
    // confused with the first one.
    EXPECT_EQ(poolAdd(pool, "Floor1"), 2);
    EXPECT_EQ(poolAdd(pool, "FLOOR1"), 2);
    EXPECT_EQ(poolFind(pool, "floor1"), 2);
    EXPECT_EQ(poolFind(pool, "floor"), -1);
    EXPECT_EQ(pool.length, 9u);
    EXPECT_EQ(pool.count, 2u);
    EXPECT_STREQ(poolGet(pool, 1), "Floor1");
}

TEST(StringPool, EmptyTextIsAString) {
    StringPool pool;
    EXPECT_EQ(poolAdd(pool, ""), 0);
    EXPECT_EQ(pool.length, 1u);
    EXPECT_EQ(pool.count, 1u);
    EXPECT_EQ(poolAdd(pool, "a"), 1);
    EXPECT_EQ(poolFind(pool, ""), 0);
}

TEST(StringPool, CopyAndRelease) {
    StringPool source, destination;
    poolAdd(destination, "old");
    // Copying an empty pool has to replace the old content too, lookup included, or "old" would
    // still be found.
    poolCopy(destination, source);
    EXPECT_EQ(destination.count, 0u);
    EXPECT_EQ(poolFind(destination, "old"), -1);

    poolAdd(source, "a");
    poolAdd(source, "B");
    poolCopy(destination, source);
    EXPECT_EQ(destination.length, 4u);
    EXPECT_EQ(poolFind(destination, "b"), 2);
    // The add goes after the copied 4 bytes and must leave the source's count at 2, so the two
    // pools can't share storage.
    EXPECT_EQ(poolAdd(destination, "c"), 4);
    EXPECT_EQ(source.count, 2u);

    poolRelease(destination);
    EXPECT_EQ(destination.length, 0u);
    EXPECT_EQ(poolGetAt(destination, 0), nullptr);
    EXPECT_EQ(poolAdd(destination, "again"), 0);
}

// The index must give what a scan in order of addition would give.
TEST(StringPool, ManyNamesMatchTheScan) {
    StringPool pool;
    std::vector<int32_t> expected;
    for (int i = 0; i < 5000; ++i) {
        std::string name = "Tile" + std::to_string(i);
        expected.push_back(poolAdd(pool, name));
    }
    for (int i = 0; i < 5000; i += 7) {
        std::string upper = "TILE" + std::to_string(i);
        // Compares offsets, not just success, so a hit on a different name fails as well.
        ASSERT_EQ(poolFind(pool, upper), expected[i]);
        ASSERT_EQ(foldCase(poolGetAt(pool, expected[i])), foldCase(upper));
    }
    // Names the scan would not find: one past the end, a prefix, a suffix.
    for (const char* missing : {"TILE5000", "Tile", "ile12", "Tile12 ", ""})
        EXPECT_EQ(poolFind(pool, missing), -1) << missing;
    EXPECT_EQ(pool.count, 5000u);
}

TEST(DynArray, GrowthZeroFillsAndShrinkToNothingFrees) {
    struct Record {
        int32_t a;
        double b;
    };
    std::vector<Record> array(3, Record{7, 1.5});
    resizeArray(array, 5);
    ASSERT_EQ(array.size(), 5u);
    EXPECT_EQ(array[2].a, 7);
    EXPECT_EQ(array[3].a, 0);
    EXPECT_EQ(array[4].b, 0.0);
    // A count is cut to the records held, never raised; a negative one stays.
    EXPECT_EQ(heldCount(9, array), 5);
    EXPECT_EQ(heldCount(2, array), 2);
    EXPECT_EQ(heldCount(-1, array), -1);
    resizeArray(array, 0);
    // Capacity is checked because a vector resized to zero would normally keep its memory.
    EXPECT_EQ(array.capacity(), 0u);
    resizeArray(array, -3);
    EXPECT_TRUE(array.empty());
}

}  // namespace
