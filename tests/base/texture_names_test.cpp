/*
 * Checks how level texture names become export names, and which texture paths are refused. The
 * name cases go through a pool, since export names are looked up by the offset of the level name.
 * Both tests walk a table, so a new case is a new row, and failures print the row's label or path.
 */
#include "base/texture_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The export names a pool of level names gets, in the order they were added.
std::vector<std::string> exported(const std::vector<std::string>& levelNames) {
    StringPool pool;
    for (const std::string& name : levelNames)
        poolAdd(pool, name);
    const TextureNames names = exportTextureNames(pool);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < pool.count; ++i) {
        const std::string* name = exportName(names, pool.offsets[i]);
        out.push_back(name ? *name : "<none>");
    }
    return out;
}

struct NamesCase {
    const char* fault;
    // The names in a row must differ by more than case, since the pool merges such duplicates and
    // the result would then be shorter than the row.
    std::vector<std::string> level;
    std::vector<std::string> names;
};
// Clashes ignore case and count names already given out: "A.B" becomes "A_B", which meets "a_b",
// and "~2" is taken, so it gets "~3". The suffix counts towards the limit of 15, so a long name is
// cut to 13 characters before "~2" is added.
const NamesCase kNames[] = {
    {"plain names stay",
     {"startan3", "f_floor4_8", "123", "SW1-[x]+"},
     {"startan3", "f_floor4_8", "123", "SW1-[x]+"}},
    {"a path cannot leave the folder", {"../../ev", "a\\b/c"}, {"______ev", "a_b_c"}},
    {"no dot, so no extension is cut off", {"wall.bm", "."}, {"wall_bm", "_"}},
    {"blanks, quotes, comment starts",
     {"two words", "q\"uote", ";x", "#y", "//z"},
     {"two_words", "q_uote", "_x", "_y", "__z"}},
    {"bytes of 0x80 and above", {"caf\xe9", "\x80\xff"}, {"caf_", "__"}},
    {"cut to what a package entry holds", {"abcdefghijklmnopqrstuvwxyz"}, {"abcdefghijklmno"}},
    {"two names never share a file",
     {"a b", "a_b", "A.B", "a_b~2"},
     {"a_b", "a_b~2", "A_B~3", "a_b~2~2"}},
    {"clashes after the cut stay within 15",
     {"abcdefghijklmnop", "abcdefghijklmnoq"},
     {"abcdefghijklmno", "abcdefghijklm~2"}},
    {"empty stays empty", {""}, {""}},
};

TEST(TextureNames, OneSafeUniqueNamePerLevelName) {
    for (const NamesCase& c : kNames)
        EXPECT_EQ(exported(c.level), c.names) << c.fault;
}

struct PathCase {
    const char* path;
    bool quake1;
    bool fits;
};
// Blanks are accepted only with quake1 set, while quotes and bytes of 0x80 and above are refused
// either way.
const PathCase kPaths[] = {
    {"", false, true},        {"textures/doom", false, true}, {"../out/tex", false, true},
    {"my tex", false, false}, {"a\\b", false, false},         {"caf\xe9", false, false},
    {"my tex", true, true},   {"pak\"s", true, false},        {"line\nbreak", true, false},
    {"caf\xe9", true, false}, {"pak\"s", false, false},
};

TEST(TextureNames, TexturePathsThatTheMapCannotHoldAreNamed) {
    for (const PathCase& c : kPaths) {
        const std::string problem = texturePathProblem(c.path, c.quake1);
        EXPECT_EQ(problem.empty(), c.fits) << c.path << (c.quake1 ? " Quake I" : " Quake II");
        if (!c.fits) {
            // The message must repeat the refused path in double quotes, so the user can see which
            // setting is meant.
            EXPECT_NE(problem.find(std::string("\"") + c.path + "\""), std::string::npos);
        }
    }
}

}  // namespace
