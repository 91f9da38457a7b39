/*
 * Checks the console layer through its capture mode, in which written text gathers in a string and
 * key presses come from a fed queue. The Console fixture begins capture before each test and ends
 * it afterwards, so output, width and keys are tested without a terminal. A separate test checks
 * that the clock moves forward.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class Console : public ::testing::Test {
  protected:
    void SetUp() override { consoleCaptureBegin(); }
    void TearDown() override { consoleCaptureEnd(); }
};

TEST_F(Console, CaptureLeavesColoursOut) {
    consoleSetColor(ConsoleColor::White);
    consoleWrite("a");
    consoleSetColor(ConsoleColor::DarkGrey);
    consoleWrite("b\n");
    consoleSaveCursor();
    consoleRestoreCursor();
    EXPECT_EQ(consoleCaptured(), "ab\n");
    EXPECT_FALSE(stdoutIsTerminal());
    EXPECT_FALSE(stdinIsTerminal());
    EXPECT_EQ(consoleWidth(), 80);
    consoleSetWidth(40);
    EXPECT_EQ(consoleWidth(), 40);
    consoleSetWidth(0);
    EXPECT_EQ(consoleWidth(), 80);
}

TEST_F(Console, ColumnsCountCharactersNotBytes) {
    consoleWrite("\u2500\u2500x");
    // Columns start at 1 and three characters were written, so the cursor stands at 4. Moving to
    // 10 then pads with six spaces.
    EXPECT_EQ(consoleColumn(), 4);
    consoleMoveToColumn(10);
    EXPECT_EQ(consoleColumn(), 10);
    consoleMoveToColumn(5);  // cannot go back on a pipe: nothing written
    consoleWrite("|\n");
    EXPECT_EQ(consoleCaptured(), "\u2500\u2500x      |\n");
    EXPECT_EQ(consoleColumn(), 1);
}

TEST_F(Console, FedKeysThenEndOfInput) {
    EXPECT_EQ(consoleReadKey(), -1);  // nothing fed: never reads the real stdin
    consoleFeedKeys("aB");
    consoleWaitKey();  // returns at once and leaves the keys
    EXPECT_EQ(consoleReadKey(), 'a');
    EXPECT_EQ(consoleReadKey(), 'B');
    EXPECT_EQ(consoleReadKey(), -1);
}

TEST(Clock, RunsForward) {
    double start = clockSeconds();
    double later = start;
    // Two readings in a row may be equal on a coarse clock, so this spins until the value changes.
    while (later == start)
        later = clockSeconds();
    EXPECT_GT(later, start);
    EXPECT_LT(later - start, 1.0);
}

}  // namespace
