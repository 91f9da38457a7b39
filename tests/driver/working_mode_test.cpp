#include "driver/working_mode.h"

#include <gtest/gtest.h>

#include "driver/banner.h"
#include "platform/console.h"

namespace {

struct ModeCase {
    std::vector<const char*> resources;
    const char* source;
    WorkingMode mode;
};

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

TEST(Banner, CentredOnTheConsoleWidth) {
    std::string rule40;
    for (int i = 0; i < 40; ++i)
        rule40 += "\u2500";
    consoleCaptureBegin();
    consoleSetWidth(40);
    printBanner();
    EXPECT_EQ(
        consoleCaptured(),
        rule40 + "\n" + "         brushForge, version 0.2\n" + std::string(20, ' ') + "\n" +
            "One hundred bucks to whoever recognize the layout I'm shamelessly ripping off.\n" +
            rule40 + "\n");
    consoleSetWidth(0);
    consoleCaptureEnd();

    consoleCaptureBegin();
    printBanner();
    std::string banner = consoleCaptured();
    EXPECT_NE(banner.find("\n                             brushForge, version 0.2\n"),
              std::string::npos);
    EXPECT_NE(banner.find("\n One hundred bucks"), std::string::npos);
    consoleCaptureEnd();
}

}  // namespace
