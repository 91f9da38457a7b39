/*
 * Pins down the command line parser: what the option table holds, which values the options take,
 * and what is printed and returned when a command line is refused. The fixture builds a fresh
 * table for a test, and its parse helper turns a list of strings into an argv and runs the parser
 * on the shared table and settings. Both keep what a parse leaves in them, so tests that loop over
 * independent command lines rebuild them first. A result of 0 means accepted, 1 a missing or bad
 * value, and 4 a refusal that also shows the syntax screen.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/captured_test.h"

namespace {

// argv for the parser: argument 0 is the program.
struct Arguments {
    std::vector<std::string> texts;
    // These point into the strings of texts, so texts must not change once they are taken, and a
    // copy of the struct would still point into the original.
    std::vector<char*> pointers;
    explicit Arguments(std::vector<std::string> args) : texts(std::move(args)) {
        // Goes by reference: the pointers must be to the stored strings, not to a loop copy that
        // is gone after one step.
        for (auto& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
    // Leaves out the closing null pointer, as argc does for main.
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }
};

// The CONV.EXE in the first line comes from the default program path of Parser::parse, so the two
// have to change together.
const char* const kSyntaxScreen = R"(Syntax: CONV.EXE [Commands]

   -ResFile <file>                Resources (GRP|RFF|DAT|WAD|GOB)
   -Level <source> <target>       Source and target map (MAP|LEV)
   -textureTGA <path>             Extract textures to TGA (Kingpin)
   -textureWAD2 <file> <palette>  Extract textures to WAD (Quake)
   -textureWAD3 <file>            Extract textures to WAD (Half-Life)
   -textureWAL <path> <palette>   Extract textures to WAL (Quake II)
   -textureMIP <path> <palette>   Extract textures to MIP (Quake)
   -SkipWall                      Skip wall conversion
   -SkipFloor                     Skip floor conversion
   -SkipCeiling                   Skip ceiling conversion
   -Quake1                        Output Quake1-style map
   -Replace                       Always replace existing files
   -DebugVerbose <level>          Print out more details
   -DebugLog                      Write DEBUG.LOG
   -AlignTextures                 Align textures as the level shows them
   -Playable                      Level ready to compile and play
   -Scale <factor>                Scale the whole level
)";

class Parser : public CapturedTest {
  protected:
    OptionTable table;
    RunSettings settings;
    void SetUp() override {
        CapturedTest::SetUp();
        buildOptionTable(table);
    }
    // The program path becomes argument 0. Settings are not reset here, so a second call in the
    // same test builds on the first.
    int32_t parse(std::vector<std::string> args, std::string program = "c:\\tools\\conv.exe") {
        args.insert(args.begin(), program);
        Arguments arguments(std::move(args));
        return parseCommandLine(table, arguments.argc(), arguments.argv(), settings);
    }
};

TEST_F(Parser, TableShortFormsAndKinds) {
    struct Expected {
        const char* shortName;
        // Has two meanings: for a flag it is the bit to set in runFlags, otherwise the number of
        // parameters. Thus -SW and -L both hold 2, and only the flag column tells them apart.
        int32_t count;
        bool flag;
    };
    const Expected kExpected[] = {
        {"-RF", 1, false},   {"-L", 2, false},    {"-TGA", 1, false},  {"-WAD2", 2, false},
        {"-WAD3", 1, false}, {"-WAL", 2, false},  {"-MIP", 2, false},  {"-SW", 2, true},
        {"-SF", 4, true},    {"-SC", 8, true},    {"-Q1", 1, true},    {"-R", 16, true},
        {"-DV", 1, false},   {"-DL", 2048, true}, {"-AT", 4096, true}, {"-P", 8192, true},
        {"-S", 1, false},
    };
    // Stops the test on a mismatch, since the loop would otherwise read past the end of kExpected.
    ASSERT_EQ(table.options.size(), std::size(kExpected));
    for (size_t i = 0; i < table.options.size(); ++i) {
        const CommandOption& option = table.options[i];
        EXPECT_EQ(option.shortName, kExpected[i].shortName) << option.name;
        EXPECT_EQ(option.count, kExpected[i].count) << option.name;
        EXPECT_EQ((option.state & OPTION_FLAG) != 0, kExpected[i].flag) << option.name;
    }
    EXPECT_EQ(descriptionColumn(table), 35);
}

TEST_F(Parser, RegistrationTrimsAndSplits) {
    OptionTable own;
    registerOption(own, "  -Two0 ", setLevelNames, "a b", "  text  ");
    registerOption(own, "-None", setLevelNames, "", "x");
    registerOption(own, "-Big", &RunSettings::runFlags, "99999999999", "x");
    registerOption(own, "-Padded", &RunSettings::runFlags, "016", "x");
    EXPECT_EQ(own.options[0].name, "-Two0");
    // The short form keeps the dash, the capitals and the digits: -Two0 gives -T0, just as
    // -textureWAD2 gives -WAD2.
    EXPECT_EQ(own.options[0].shortName, "-T0");
    EXPECT_EQ(own.options[0].description, "text");
    EXPECT_EQ(own.options[0].paramNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(own.options[1].count, 0);
    EXPECT_EQ(own.options[2].state, 0);  // does not read back as a 32-bit number
    // 016 has the value 16, which is written back as "16" and not as the same text, so the option
    // does not become a flag.
    EXPECT_EQ(own.options[3].state, 0);
}

TEST_F(Parser, NoArgumentShowsTheSyntaxScreen) {
    EXPECT_EQ(parse({}), 4);
    EXPECT_EQ(consoleCaptured(), kSyntaxScreen);
}

TEST_F(Parser, ProgramNameOnTheSyntaxScreen) {
    struct NameCase {
        const char* program;
        const char* label;
    };
    // The label is what follows the last slash of either kind, in capitals, with .EXE added where
    // the name lacks it. The third path mixes both kinds of slash.
    const NameCase kNames[] = {
        {"/usr/local/bin/brushforge", "BRUSHFORGE.EXE"},
        {"C:\\GAMES\\CONV.EXE", "CONV.EXE"},
        {"./build\\x/conv.exe", "CONV.EXE"},
        {"forge", "FORGE.EXE"},
    };
    for (const auto& c : kNames) {
        restartCapture();
        showSyntax(table, c.program);
        std::string screen = consoleCaptured();
        EXPECT_EQ(screen.substr(0, screen.find('\n')),
                  std::string("Syntax: ") + c.label + " [Commands]");
    }
}

// The parser's own line, then, where it alone does not say what to do, the
// line that does.
TEST_F(Parser, MessagesOfEveryRefusal) {
    struct RefusalCase {
        std::vector<std::string> args;
        int32_t result;
        const char* lines;
        bool syntaxScreen;
    };
    // An unknown parameter is quoted as it was typed, while a missing one is reported under the
    // option's full name: "-l" with one of its two values prints the -Level line. An empty string
    // in the place of a value counts as missing.
    const RefusalCase kRefusals[] = {
        {{"-Quake1", "-q1"},
         4,
         "Parameter unknown: \"-q1\"\n"
         "parseCommandLine:: -Quake1 was given twice; each option can be given once\n",
         true},
        {{"-Quake1", "-Quake1"},
         4,
         "Parameter unknown: \"-Quake1\"\n"
         "parseCommandLine:: -Quake1 was given twice; each option can be given once\n",
         true},
        {{"-L", "a", "b", "-Level", "c", "d"},
         4,
         "Parameter unknown: \"-Level\"\n"
         "parseCommandLine:: -Level was given twice; each option can be given once\n",
         true},
        {{"-Unknown"}, 4, "Parameter unknown: \"-Unknown\"\n", true},
        {{"e1m1.map"}, 4, "Lonely argument: \"e1m1.map\"\n", true},
        {{"-Level", "a", "b", "", "-Quake1"}, 4, "Parameter unknown: \"\"\n", true},
        {{"-Level"}, 1, "Missing parameters: \"-Level <source> <target>\"\n", false},
        {{"-l", "e1m1"}, 1, "Missing parameters: \"-Level <source> <target>\"\n", false},
        {{"-Level", "a", ""}, 1, "Missing parameters: \"-Level <source> <target>\"\n", false},
        {{"-textureTGA", "tex", "-textureWAL", "tex", "pal"},
         1,
         "-textureWAL, value unknown/invalid\n"
         "parseCommandLine:: only one texture option can be given per run, and -textureTGA "
         "came first\n",
         false},
        {{"-tga", "tex", "-WAD3", "x.wad"},
         1,
         "-textureWAD3, value unknown/invalid\n"
         "parseCommandLine:: only one texture option can be given per run, and -textureTGA "
         "came first\n",
         false},
        {{"-DV", "2", "-DV", "3"},
         4,
         "Parameter unknown: \"-DV\"\n"
         "parseCommandLine:: -DebugVerbose was given twice; each option can be given once\n",
         true},
        {{"-DV", "4xyz"},
         1,
         "-DebugVerbose, value unknown/invalid\n"
         "parseCommandLine:: the level is a number: 0 (the default) to 4 show more details, a "
         "negative level hides the progress messages\n",
         false},
        {{"-Scale", "0"},
         1,
         "-Scale, value unknown/invalid\n"
         "parseCommandLine:: the factor is a number from 0.01 to 100: 0.5 writes the level at "
         "half its size\n",
         false},
    };
    for (const auto& c : kRefusals) {
        restartCapture();
        // Settings and table start anew for the row; otherwise an option taken in one row could be
        // refused as a repeat in the next.
        settings = RunSettings();
        table = OptionTable();
        buildOptionTable(table);
        EXPECT_EQ(parse(c.args), c.result) << c.lines;
        std::string expected = c.lines;
        if (c.syntaxScreen)
            expected += kSyntaxScreen;
        EXPECT_EQ(consoleCaptured(), expected);
    }
}

TEST_F(Parser, NamesAndShortFormsIgnoreCase) {
    for (const char* spelling : {"-rf", "-RESFILE", "-Rf", "-resfile"}) {
        settings = RunSettings();
        table = OptionTable();
        buildOptionTable(table);
        EXPECT_EQ(parse({spelling, "a.grp"}), 0) << spelling;
        EXPECT_STREQ(poolGet(settings.resourceList, 0), "a.grp") << spelling;
    }
}

TEST_F(Parser, SettingsFromEveryOption) {
    EXPECT_EQ(parse({"-ResFile", " a.grp, A.GRP, ,b.rff ,", "-Level", "e1m1", "out", "-SkipWall",
                     "-sf", "-SkipCeiling", "-Q1", "-r", "-DebugLog", "-DV", "2.5", "-at",
                     "-textureWAL", "tex", "PALETTE.DAT"}),
              0);
    // Blanks around names are trimmed, empty entries dropped, and A.GRP is the same file as a.grp
    // when case is ignored, so five pieces leave two names.
    EXPECT_EQ(settings.resourceList.count, 2u);
    EXPECT_STREQ(poolGet(settings.resourceList, 0), "a.grp");
    EXPECT_STREQ(poolGet(settings.resourceList, 1), "b.rff");
    EXPECT_EQ(settings.sourceName, "e1m1");
    // The target was given as "out"; the ending is added for it.
    EXPECT_EQ(settings.targetName, "out.map");
    // In the order of the options: the three skips, Quake1, Replace, DebugLog and AlignTextures.
    // The last two bits belong to -textureWAL: 32 is set by every texture option and 128 by this
    // one.
    EXPECT_EQ(settings.runFlags, 2u + 4 + 8 + 1 + 16 + 2048 + 4096 + 32 + 128);
    EXPECT_EQ(settings.verbosity, 2);
    EXPECT_EQ(settings.texturePath, "tex");
    EXPECT_EQ(settings.paletteName, "PALETTE.DAT");
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(Parser, PlayableImpliesAlignedTextures) {
    struct Case {
        const char* option;
        uint32_t flags;
    };
    // The table holds only 8192 for -Playable, so the 4096 of -AlignTextures has to be added while
    // parsing.
    const Case kCases[] = {{"-P", 8192 + 4096}, {"-playable", 8192 + 4096}, {"-AT", 4096}};
    for (const Case& c : kCases) {
        table = OptionTable();
        buildOptionTable(table);
        settings = RunSettings();
        EXPECT_EQ(parse({c.option}), 0) << c.option;
        EXPECT_EQ(settings.runFlags, c.flags) << c.option;
    }
}

// Parameters are taken blindly; an empty argument in the place of an option
// is an unknown parameter (see MessagesOfEveryRefusal).
TEST_F(Parser, ParametersAreTakenAsTheyCome) {
    EXPECT_EQ(parse({"-Level", "-Quake1", "OUT.MAP"}), 0);
    EXPECT_EQ(settings.sourceName, "-Quake1");
    // A target that already ends in .MAP gets no second ending, whatever its case.
    EXPECT_EQ(settings.targetName, "OUT.MAP");
    EXPECT_EQ(settings.runFlags, 0u);
    EXPECT_EQ(parse({""}), 4);
}

// A level is a number, rounded half to even; the most detailed level is 4.
TEST_F(Parser, VerbosityValues) {
    struct VerbosityCase {
        const char* text;
        int32_t verbosity;  // kRefused: the option refuses the text
    };
    // Can serve as a marker because accepted levels are capped at 4.
    constexpr int32_t kRefused = 1000;
    const VerbosityCase kValues[] = {
        {"2.5", 2},         {"3.5", 4},
        {" 3 ", 3},         {"9", 4},
        {"1e12", 4},        {"99999999999999999999", 4},
        {"-5", -5},         {"+0", 0},
        {".5", 0},          {"-1e12", -2147483647 - 1},
        {"abc", kRefused},  {"4xyz", kRefused},
        {"nan", kRefused},  {"inf", kRefused},
        {"0x10", kRefused}, {"1e", kRefused},
        {"-", kRefused},    {".", kRefused},
    };
    for (const auto& c : kValues) {
        RunSettings own;
        // A value that no accepted text can give, so finding 7 afterwards proves that a refusal
        // left the setting alone.
        own.verbosity = 7;
        EXPECT_EQ(setVerbosity(own, {c.text}), c.verbosity == kRefused ? 1 : 0) << c.text;
        EXPECT_EQ(own.verbosity, c.verbosity == kRefused ? 7 : c.verbosity) << c.text;
    }
}

// A factor is a number from 0.01 to 100; anything else is refused.
TEST_F(Parser, ScaleFactors) {
    struct ScaleCase {
        const char* text;
        // Zero is free to mean this because a factor of 0 is itself refused.
        double scale;  // 0: the option refuses the text
    };
    const ScaleCase kFactors[] = {
        {"0.75", 0.75}, {" 2 ", 2},  {"1e-2", 0.01}, {"100", 100}, {"0.009", 0},
        {"0", 0},       {"-0.5", 0}, {"101", 0},     {"abc", 0},   {"nan", 0},
        {"inf", 0},     {"1,5", 0},  {"0x1", 0},     {".", 0},
    };
    for (const auto& c : kFactors) {
        RunSettings own;
        EXPECT_EQ(setScale(own, {c.text}), c.scale == 0 ? 1 : 0) << c.text;
        // After a refusal the default of 1.0 must still be there. Both limits, 0.01 and 100, are
        // accepted themselves.
        EXPECT_EQ(own.scale, c.scale == 0 ? 1.0 : c.scale) << c.text;
    }
}

TEST_F(Parser, TextureOptionsSetTheirBits) {
    struct TextureCase {
        OptionHandler handler;
        std::vector<std::string> params;
        uint32_t flags;
        const char* palette;
    };
    const TextureCase kTextures[] = {
        {textureTGA, {"dir"}, 32 + 64, ""},
        {textureWAD2, {"q.wad", "pal"}, 32 + 512, "pal"},
        {textureWAD3, {"h.wad"}, 32 + 1024, ""},
        {textureWAL, {"dir", "pal"}, 32 + 128, "pal"},
        {textureMIP, {"dir", "pal"}, 32 + 256, "pal"},
    };
    for (const auto& c : kTextures) {
        RunSettings own;
        EXPECT_EQ(c.handler(own, c.params), 0);
        EXPECT_EQ(own.runFlags, c.flags);
        EXPECT_EQ(own.texturePath, c.params[0]);
        EXPECT_EQ(own.paletteName, c.palette);
        // The settings now carry an export, so even the same option with the same values is turned
        // down.
        EXPECT_EQ(c.handler(own, c.params), 1);  // only one export per run
    }
}

}  // namespace
