/*
 * Checks how message templates become text and how that text reaches the console and the debug
 * log. formatMessage and formatMessageArgs return the filled template and print nothing;
 * printMessage also applies the verbosity, the block indentation and the log. Those settings live
 * in runState(), so an open block or a changed verbosity carries over to later calls until the
 * state is reset.
 */
#include "base/print.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "resources/res_load.h"
#include "support/captured_test.h"
#include "support/temp_dir.h"

namespace {

class PrintTest : public CapturedTest {};

struct FormatCase {
    const char* text;
    MsgArg arg;
    const char* expected;
};

// The letter and the type of the argument together choose the form. %f rounds down to two
// decimals, so 2.999 gives 2.99 and -0.001 gives -0.01, while %F rounds down to a whole number. %t
// splits 3725 into 3600 + 120 + 5; in 75.5 the seconds beside the minute are rounded to 16.
// Unknown letters and a final % stay as they are.
const FormatCase kFormats[] = {
    {"%i", -42, "-42"},
    {"%i", 2147483647, "2147483647"},
    {"%i", 0, "0"},
    {"%i", -7, "-7"},
    {"%b", Reals(9, 10, 99, 100), "9 10 99 100"},
    {"%b", Reals(-999, 1000, 9999, -10000), "-999 1000 9999 -10000"},
    {"%i", -9223372036854775807LL - 1, "-9223372036854775808"},
    {"%i", 9223372036854775807LL, "9223372036854775807"},
    {"%s", "FLOOR1", "FLOOR1"},
    {"%s", static_cast<const char*>(nullptr), ""},
    {"%f", 2.999, "2.99"},
    {"%f", -0.001, "-0.01"},
    {"%f", 3.0, "3"},
    {"%F", -0.5, "-1"},
    {"%F", 7.99, "7"},
    {"%F", 1e17, "1e+17"},
    {"%s", 0.1, "0.1"},
    {"%s", -0.0, "-0"},
    {"%s", 9007199254740991.0, "9007199254740991"},
    {"%s", 9007199254740994.0, "9007199254740994"},
    {"%s", -1e16, "-1e+16"},
    {"%s", 1e300, "1e+300"},
    {"%V", Reals(-0.25, 0.75), "-1 0"},
    {"%v", Reals(-0.0 * 16, 65535.5), "-0 65535.5"},
    {"%v", Reals(0.5, -2), "0.5 -2"},
    {"%V", Reals(10.7, -0.2), "10 -1"},
    {"%w", Reals(1.0 / 3, 2e-5, 1e16), "0.3333333333333333 2e-05 1e+16"},
    {"%W", Reals(1024, -3.5, 0.25), "1024 -4 0"},
    {"%b", Reals(1, 2.5, -3, 4), "1 2.5 -3 4"},
    {"%t", 3725.0, "1 h 2 m 5 s"},
    {"%t", 86400.0, "1 D 0 s"},
    {"%t", 90061.0, "1 D 1 h 1 m 1 s"},
    {"%t", 12.3456, "12.34 s"},
    {"%t", 75.5, "1 m 16 s"},
    {"%t", 0.5, "0.5 s"},
    {"%t", 0.0, "0 s"},
    {"%t", 0.29, "0.29 s"},
    {"%t", 0.0000123, "0 s"},
    {"%d stays", 1, "%d stays"},
    {"ends in %", 1, "ends in %"},
};

TEST_F(PrintTest, NumberFormats) {
    for (const auto& c : kFormats) {
        EXPECT_EQ(formatMessageArgs(c.text, {c.arg}), c.expected) << c.text;
    }
}

// Whole numbers take a shorter way than the general form; both must give the
// same digits, for whole numbers of every size and for the reals between them.
TEST_F(PrintTest, WholeNumbersAreWrittenAsTheGeneralFormWritesThem) {
    auto general = [](double value) {
        char buffer[32];
        auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
        return std::string(buffer, end.ptr);
    };
    std::mt19937_64 random(16);
    for (int bits = 0; bits <= 62; ++bits) {
        for (int k = 0; k < 50; ++k) {
            // The shift leaves at most bits + 1 bits, so the sizes run from 0 or 1 up to just
            // below 2^63. Odd k negates the value, which also brings in -0.
            const double whole = static_cast<double>(random() >> (63 - bits)) * (k % 2 ? -1 : 1);
            // The neighbour toward zero is the hard case: just below 3 lies 2.9999999999999996,
            // which 16 digits round back to 3.
            for (double value : {whole, whole + 0.5, whole / 16, std::nextafter(whole, 0.0)})
                EXPECT_EQ(formatReal(value), general(value)) << value;
        }
    }
}

TEST_F(PrintTest, FormattingFillsTheTextAndPrintsNothing) {
    runState().settings.verbosity = -5;
    EXPECT_EQ(formatMessage("( %V 1 )", Reals(10.7, 20)), "( 10 20 1 )");
    EXPECT_EQ(formatMessage("%i %s %i", 1, "a", 2), "1 a 2");
    EXPECT_EQ(formatMessage("%i and %i", 1), "1 and %i");
    printMessage(0, "hidden %i", 1);
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(PrintTest, BlocksIndentMessages) {
    printMessage(0, "[[ resLoad ]]");
    printMessage(0, "lumps %i", 12);
    printMessage(0, "[[inner]]");
    printMessage(0, "deep");
    printMessage(0, "//");
    printMessage(0, "//");
    // One close more than there are open blocks: the indentation must stop at 0 rather than go
    // negative.
    printMessage(0, "//");
    printMessage(0, "left");
    EXPECT_EQ(consoleCaptured(),
              "\n-- resLoad --\n"
              "  lumps 12\n"
              "\n  -- inner --\n"
              "    deep\n"
              "left\n");
    EXPECT_EQ(runState().indent, 0);
}

TEST_F(PrintTest, FilteredBlockLeavesIndentation) {
    printMessage(0, "[[outer]]");
    // This header is filtered out at level 2, so neither it nor its closing // may move the
    // indentation. If only the // counted, it would close the outer block and "after" would lose
    // its two spaces.
    printMessage(2, "[[details]]");
    printMessage(2, "sector[%i]", 3);
    printMessage(2, "//");
    printMessage(0, "after");
    EXPECT_EQ(consoleCaptured(), "\n-- outer --\n  after\n");
    EXPECT_EQ(runState().indent, 2);

    restartCapture();
    runState().settings.verbosity = 2;
    printMessage(2, "sector[%i]", 3);
    printMessage(3, "not shown");
    EXPECT_EQ(consoleCaptured(), "  sector[3]\n");
}

TEST_F(PrintTest, DebugLogHoldsOnlyTheLatestRun) {
    TempDir dir;
    for (int run = 1; run <= 2; ++run) {
        // The reset begins a new run while the file still holds the first run's text, which the
        // second must replace, not extend.
        resetRunState();
        runState().logPath = dir.path("debug.log");
        runState().settings.runFlags = FLAG_DEBUG_LOG;
        printMessage(0, "[[run]]");
        printMessage(0, "run %i of %s", run, "two");
        printMessage(1, "too detailed");
        printMessage(0, "//");
    }
    EXPECT_EQ(dir.readText("debug.log"), "\n\r-- run --\r\n  run 2 of two\r\n");

    resetRunState();
    runState().logPath = dir.path("missing/debug.log");
    runState().settings.runFlags = FLAG_DEBUG_LOG;
    printMessage(0, "console only");
    // The output of the earlier runs is still captured, so only the tail from the last "console"
    // is compared.
    EXPECT_EQ(consoleCaptured().substr(consoleCaptured().rfind("console")), "console only\n");
}

}  // namespace
