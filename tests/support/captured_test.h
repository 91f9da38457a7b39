#pragma once
// A test fixture that starts from a fresh run state and captures the console:
// what a test prints is read back with consoleCaptured().
//
//   class LinkTest : public CapturedTest {};
//   TEST_F(LinkTest, ...) { ...; EXPECT_EQ(consoleCaptured(), "Link:: ...\n"); }

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "platform/console.h"

class CapturedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetRunState();
        consoleCaptureBegin();
    }
    void TearDown() override {
        consoleCaptureEnd();
        resetRunState();
    }
    // Forgets what was captured so far, for the next case of a table.
    static void restartCapture() {
        consoleCaptureEnd();
        consoleCaptureBegin();
    }
};
