/*
 * Checks the path and name helpers: normalizePath cleans a path as text, textureName drops the
 * extension, and makePath creates directories.
 */
#include "textures/texture_file.h"

#include "writer_test.h"

namespace {

TEST(NormalizePath, Components) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // A ".." removes the component before it; with nothing left to remove it stays, so
    // "../a/../../b" keeps two.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"out", "out/"},
        {" out\\textures\\..\\tiles ", "out/tiles/"},
        {"a//./b/", "a/b/"},
        {"../a/../../b", "../../b/"},
        {"/tmp/x/../y", "/tmp/y/"},  // an absolute path stays absolute
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizePath(c.path), c.expected) << c.path;
}

TEST(TextureNames, CutBeforeTheLastDot) {
    EXPECT_EQ(textureName("zaswall1.bm"), "zaswall1");
    EXPECT_EQ(textureName("e1m1.map.old"), "e1m1.map");
    EXPECT_EQ(textureName("123"), "123");
}

class MakePathTest : public WriterTest {};

TEST_F(MakePathTest, CreatesEveryMissingDirectory) {
    makePath("out\\textures\\..\\tiles");
    EXPECT_TRUE(dir.exists("out"));
    EXPECT_TRUE(dir.exists("out/tiles"));
    // The ".." is resolved before anything is created, so out/textures never appears.
    EXPECT_FALSE(dir.exists("out/textures"));
    makePath(dir.path("abs/deep"));
    EXPECT_TRUE(dir.exists("abs/deep"));
}

}  // namespace
