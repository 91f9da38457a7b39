/*
 * Checks which mode detectWorkingMode picks from the source name and the extensions of the
 * resource names, with a fresh pool for each row.
 */
#include "driver/working_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ModeCase {
    std::vector<const char*> resources;
    const char* source;
    WorkingMode mode;
};

// Kinds that disagree give MODE_MIXED, as dark.gob with secbase.map does. Unknown extensions are
// ignored, case does not matter, and the dot in v1.2/level starts no extension.
const ModeCase kModes[] = {
    {{"a.wad", "b.grp"}, "", MODE_MIXED},
    {{"x.pak"}, "e1m1", MODE_UNDEFINED},
    {{}, "", MODE_UNDEFINED},
    {{}, "e1.map", MODE_BUILD},
    {{}, "map", MODE_BUILD},
    {{"dark.gob"}, "secbase.lev", MODE_JEDI},
    {{"dark.gob"}, "secbase.map", MODE_MIXED},
    {{"DOOM.WAD"}, "E1M1", MODE_DOOM},
    {{"doom.wad"}, "e1m1.lev", MODE_MIXED},
    {{"x.pak", "blood.rff", "sounds.dat", "tiles.grp"}, "e1m1.map", MODE_BUILD},
    {{"a.txt", "b.gob"}, "", MODE_JEDI},
    {{"v1.2/level"}, "", MODE_UNDEFINED},
};

TEST(WorkingMode, FromExtensions) {
    for (const auto& c : kModes) {
        StringPool resources;
        for (const char* name : c.resources)
            poolAdd(resources, name);
        EXPECT_EQ(detectWorkingMode(c.source, resources), c.mode)
            << c.source << " with " << c.resources.size() << " resource files";
    }
}

}  // namespace
