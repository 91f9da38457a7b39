/*
 * Checks the advice that follows a user's mistake, and the short form in which a list of level
 * names is printed. The fixture fills a scratch directory with a small Doom WAD and the Build
 * sample files, then sends whole command lines through runMain and reads back the captured console
 * text. Mistakes are judged by how the output ends, so the advice has to be the last thing
 * printed. The name shortening is tested by calling levelRanges directly.
 */
#include "driver/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "support/captured_test.h"
#include "support/doom_map_builder.h"
#include "support/sample_levels.h"
#include "support/temp_dir.h"

namespace {

// A WAD holding MAP01 to MAP03 and MAP05, and the Build sample beside it.
class MistakeTest : public CapturedTest {
  protected:
    TempDir dir{true};
    void SetUp() override {
        CapturedTest::SetUp();
        DoomMapBuilder doom;
        doom.room({{0, 0}, {0, 64}, {64, 64}, {64, 0}}, doom.sector(0, 128));
        WadBuilder wad;
        // MAP04 is left out on purpose: it is the level the first mistake asks for, and the gap
        // splits the listed names into a range and a single one.
        for (const char* name : {"MAP01", "MAP02", "MAP03", "MAP05"})
            doom.addTo(wad, name);
        dir.write("levels.wad", wad.bytes());
        for (const SampleFile& file : buildRoomsSample().files)
            dir.write(file.name, file.bytes);
    }
    std::string run(std::vector<std::string> args) {
        // The program name goes in before the pointers are taken, because growing the vector later
        // could move the strings and leave argv dangling.
        args.insert(args.begin(), "brushforge");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Starts the capture afresh, so that a row sees only the output of its own run.
        restartCapture();
        runMain(static_cast<int>(args.size()), argv.data());
        return consoleCaptured();
    }
};

// Each mistake: the line it has always printed, then the one that says what to do.
TEST_F(MistakeTest, EachMistakeEndsWithWhatToDo) {
    struct MistakeCase {
        std::vector<std::string> args;
        const char* lines;
    };
    const MistakeCase kMistakes[] = {
        {{"-ResFile", "levels.wad", "-Level", "MAP04", "out"},
         "main:: the resources hold no level MAP04; they hold MAP01 \u2026 MAP03, MAP05\n"},
        {{"-ResFile", "levelz.wad", "-Level", "MAP01", "out"},
         "main:: the run failed because the resource file levelz.wad does not exist\n"},
        {{"-ResFile", "gone.wad,none.wad", "-Level", "MAP01", "out"},
         "main:: the run failed because the resource files gone.wad, none.wad do not exist\n"},
        {{"-ResFile", "levels.wad"},
         "main:: no level given: name it and the map to write with -Level source target\n"},
        {{"-Level", "room.map", "out"},
         "main:: the resources hold no level room.map; they hold rooms.map\n"},
        {{"-ResFile", "levels.wad,tiles.grp,x.pak", "-Level", "e1.lev", "out"},
         "main:: mixed resources\n"
         "main:: levels.wad is Doom/Hexen, tiles.grp is Build/Blood, e1.lev is Dark Forces, "
         "but a run takes the files of one family only\n"},
        {{"-Level", "MAP01", "out"},
         "main:: working mode undefined\n"
         "main:: a Doom level needs its WAD given with -ResFile; a Build level a .map source, "
         "or a GRP/RFF; a Dark Forces level a .lev source, or a GOB\n"},
        {{"-RF", "levels.wad", "-L", "MAP01", "out", "-DebugVerbose", "abc"},
         "-DebugVerbose, value unknown/invalid\n"
         "parseCommandLine:: the level is a number: 0 (the default) to 4 show more details, a "
         "negative level hides the progress messages\n"},
    };
    for (const auto& c : kMistakes) {
        std::string output = run(c.args);
        std::string lines = c.lines;
        // Without this check a short output would make the subtraction below wrap around, and
        // substr would throw instead of showing what was printed.
        ASSERT_GE(output.size(), lines.size()) << output;
        EXPECT_EQ(output.substr(output.size() - lines.size()), lines) << output;
        EXPECT_FALSE(dir.exists("out.map"));
    }
}

// A level that is there but cannot be read gets its loader's message only.
TEST_F(MistakeTest, NoAdviceForALevelThatIsThere) {
    WadBuilder wad;
    // Three bytes cannot make up whole LineDef records, so the level is found by name but its
    // loader gives up.
    wad.marker("MAP01").lump("LINEDEFS", {1, 2, 3});
    dir.write("broken.wad", wad.bytes());
    for (const char* level : {"MAP01", " map01 "}) {
        std::string output = run({"-ResFile", "broken.wad", "-Level", level, "out"});
        EXPECT_NE(output.find("loadDoom:: Unexpected number of LineDefs\n"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("main::"), std::string::npos) << output;
    }
}

TEST(LevelRanges, ConsecutiveNumbersShorten) {
    struct RangeCase {
        std::vector<std::string> names;
        const char* text;
    };
    std::vector<std::string> many;
    // Steps of two, L0.map to L88.map, keep the names from joining into ranges. The fortieth is
    // L78.map, which leaves 5 of the 45 to be counted.
    for (int i = 0; i < 45; ++i)
        many.push_back(std::string("L").append(std::to_string(i * 2)).append(".map"));
    // Three names in a row shorten, two do not: E1M8, E1M9 stays as it is. The digits must also be
    // equally wide, so MAP1 does not join MAP02 and MAP03.
    const RangeCase kRanges[] = {
        {{"MAP01", "MAP02", "MAP03", "MAP05"}, "MAP01 \u2026 MAP03, MAP05"},
        {{"MAP08", "MAP09", "MAP10", "MAP11"}, "MAP08 \u2026 MAP11"},
        {{"E1M8", "E1M9", "E2M1", "E2M2"}, "E1M8, E1M9, E2M1, E2M2"},
        {{"MAP1", "MAP02", "MAP03"}, "MAP1, MAP02, MAP03"},
        {{"a.map", "b.map"}, "a.map, b.map"},
        {{"99999999999", "100000000000", "100000000001"},
         "99999999999, 100000000000, 100000000001"},
        {many, nullptr},
    };
    for (const auto& c : kRanges) {
        std::string text = levelRanges(c.names);
        // The long list has no full text to compare with; only its cut-off end is checked.
        if (c.text) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_TRUE(text.ends_with(", L78.map, and 5 more")) << text;
        }
    }
}

}  // namespace
