/*
 * Compares the console text of reportError with the exact line expected for each code tried. The
 * table holds the messages that one text argument can fill; codes that take integers or two texts
 * have tests of their own, because the table loop passes the same single string for each row. A
 * line starts with the context and "::", followed by the message with its placeholders filled in
 * order. The remaining tests pin that code zero is silent and that neither the verbosity nor the
 * debug log setting touches error output.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include "support/captured_test.h"

namespace {

struct ErrorCase {
    const char* context;
    // Signed, and not limited to codes with a message: 108, 505, 999 and -5 are rows too and get
    // the fallback text with the number in it.
    int32_t code;
    const char* expected;
};

// One line per code of the table, with the arguments its callers pass.
const ErrorCase kErrors[] = {
    {"loadLump", 100, "loadLump:: no handle available for E1M1\n"},
    {"appendGRP", 101, "appendGRP:: E1M1 no found\n"},
    {"stuffResources", 102, "stuffResources:: file system not ready\n"},
    {"loadLump", 103, "loadLump:: E1M1 no found\n"},
    {"loadLump", 104, "loadLump:: container of E1M1 no found\n"},
    {"loadLump", 105, "loadLump:: cannot load E1M1, container undefined\n"},
    {"loadLump", 106, "loadLump:: E1M1, general input/output error\n"},
    {"loadLump", 107, "loadLump:: E1M1, lump overflow\n"},
    {"loadLump", 108, "loadLump:: unhandled error code 108\n"},
    {"appendWAD", 109, "appendWAD:: no directory found in E1M1\n"},
    {"appendRFF", 110, "appendRFF:: E1M1 version unsupported\n"},
    {"appendGRP", 111, "appendGRP:: E1M1 is not a valid GRP file\n"},
    {"appendRFF", 112, "appendRFF:: E1M1 is not a valid RFF file\n"},
    {"appendWAD", 113, "appendWAD:: E1M1 is not a valid WAD file\n"},
    {"appendGOP", 114, "appendGOP:: unhandled error code 114\n"},
    {"appendPAK", 115, "appendPAK:: E1M1 is not a valid PAK file\n"},
    {"loadBuild", 200, "loadBuild:: E1M1 is not a valid Build map\n"},
    {"loadBuild", 201, "loadBuild:: Unsupported version\n"},
    {"loadBuild", 202, "loadBuild:: Unexpected number of Sectors\n"},
    {"loadBuild", 203, "loadBuild:: Unexpected number of Walls\n"},
    {"loadBuild", 204, "loadBuild:: Unexpected number of Sprites\n"},
    {"loadDoom", 300, "loadDoom:: Unexpected number of LineDefs\n"},
    {"loadDoom", 301, "loadDoom:: Unexpected number of SideDefs\n"},
    {"loadDoom", 302, "loadDoom:: Unexpected number of Vertices\n"},
    {"loadDoom", 303, "loadDoom:: Unexpected number of Sectors\n"},
    {"loadDoomArt", 304, "loadDoomArt:: E1M1 is not a valid flat texture\n"},
    {"loadDoomArt", 305, "loadDoomArt:: E1M1 is not a supported Doom texture\n"},
    {"doomLoadTex", 306, "doomLoadTex:: PNAMES corrupted\n"},
    {"doomLoadTex", 307, "doomLoadTex:: No wall patches found\n"},
    {"jediLoad", 400, "jediLoad:: only maps version 2.1 are supported\n"},
    {"jediLoad", 402, "jediLoad:: LINE[E1M1], argument unknown\n"},
    {"main", 500, "main:: mixed resources\n"},
    {"main", 501, "main:: working mode undefined\n"},
    {"main", 502, "main:: target E1M1 would replace the source level\n"},
    {"main", 504, "main:: out of memory\n"},
    {"loadArt", 601, "loadArt:: textures not written\n"},
    {"main", 999, "main:: unhandled error code 999\n"},
    {"main", -5, "main:: unhandled error code -5\n"},
    {"main", 505, "main:: unhandled error code 505\n"},
};

class ReportError : public CapturedTest {};

TEST_F(ReportError, EveryCodeOfTheTable) {
    for (const auto& c : kErrors) {
        // Captured text adds up over calls, so without this the second row would be compared with
        // two lines.
        restartCapture();
        // The argument is passed even to messages without a placeholder, such as 501, which must
        // ignore it. Unhandled codes return -1 as well.
        EXPECT_EQ(reportError(c.context, c.code, "E1M1"), -1) << c.code;
        EXPECT_EQ(consoleCaptured(), c.expected) << c.code;
    }
}

TEST_F(ReportError, IntegerPlaceholdersTakeArgumentsInOrder) {
    reportError("jediLoad", 401, 12, 4, -3);
    reportError("jediLoad", 403, 7);
    reportError("jediLoad", 404, 8);
    // The message for 405 has one placeholder, filled by 9, so the surplus text must not show up.
    reportError("jediLoad", 405, 9, "unused");
    reportError("loadArt", 602, 92, 101);
    EXPECT_EQ(consoleCaptured(),
              "jediLoad:: LINE[12], expected 4 arguments, found -3\n"
              "jediLoad:: LINE[7], vertex out of range\n"
              "jediLoad:: LINE[8], texture out of range\n"
              "jediLoad:: LINE[9], sector out of range\n"
              "loadArt:: 92 of 101 textures not written\n");
}

TEST_F(ReportError, TextPlaceholdersTakeArgumentsInOrder) {
    EXPECT_EQ(reportError("writeQuakeMap", 600, "out.map", "File too large"), -1);
    // Both arguments contain debug.log; the second must still come out whole and in second place.
    EXPECT_EQ(reportError("main", 503, "debug.log", "the palette debug.log"), -1);
    EXPECT_EQ(consoleCaptured(), "writeQuakeMap:: cannot write out.map: File too large\n"
                                 "main:: debug.log would replace the palette debug.log\n");
}

TEST_F(ReportError, CodeZeroPrintsNothing) {
    // Zero means no error, so the result must stay distinct from the -1 of a reported one.
    EXPECT_EQ(reportError("appendGRP", 0, "x.grp"), 0);
    EXPECT_EQ(consoleCaptured(), "");
}

// Errors are not diagnostics: no verbosity hides them and the log never has them.
TEST_F(ReportError, ShownWhateverTheVerbosityAndNeverLogged) {
    // At -5 even a level 0 printMessage is hidden, so any output here shows that errors bypass
    // that filter.
    runState().settings.verbosity = -5;
    runState().settings.runFlags = FLAG_DEBUG_LOG;
    runState().logPath = "/nonexistent-dir/debug.log";
    reportError("main", 501);
    EXPECT_EQ(consoleCaptured(), "main:: working mode undefined\n");
    // The log was switched on above, so a false value here shows that reportError did not start
    // it.
    EXPECT_FALSE(runState().logStarted);
}

}  // namespace
