/*
 * Checks the exact banner text and its centring, first at a forced console width of 40 and then at
 * the width used without one.
 */
#include "driver/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace {

TEST(Banner, CentredOnTheConsoleWidth) {
    std::string rule40;
    for (int i = 0; i < 40; ++i)
        rule40 += "\u2500";
    consoleCaptureBegin();
    consoleSetWidth(40);
    printBanner();
    // Of 40 columns the 23-character title leaves 17, and the odd one goes left: 9 blanks. The
    // longer line gets none.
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
