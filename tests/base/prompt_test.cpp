/*
 * Feeds key presses to the replace question and to the general choice prompt, then checks the
 * answer, the flag bits and the exact text shown. confirmReplace asks only when the path names an
 * existing file and the given bit is not yet set; answering Always sets that bit, which silences
 * later calls that share the same flags. Keys are queued before the call that consumes them.
 */
#include "base/prompt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_state.h"
#include "platform/console.h"
#include "support/captured_test.h"
#include "support/temp_dir.h"

namespace {

class Prompt : public CapturedTest {
  protected:
    // Must stay above existing, whose initializer calls dir.path: members are initialized in
    // declaration order.
    TempDir dir;
    std::string existing = dir.path("out.map");
    void SetUp() override {
        CapturedTest::SetUp();
        dir.write("out.map", std::string("old"));
    }
    std::string question() const {
        return "\"" + existing + "\" already exists, replace? [Yes/No/Always]";
    }
};

TEST_F(Prompt, AnswersFromKeys) {
    struct AnswerCase {
        const char* keys;
        bool mayWrite;
        uint32_t flagsAfter;
        const char* shown;
    };
    // Keys that match no option are skipped, so in "\r\nxq n" only the n counts. When the keys run
    // out the answer is No, and nothing may be written.
    const AnswerCase kAnswers[] = {
        {"y", true, 0, "Yes"},
        {"Y", true, 0, "Yes"},
        {"\r\nxq n", false, 0, "No"},
        {"N", false, 0, "No"},
        {"a", true, FLAG_REPLACE, "Always"},
        {"zA", true, FLAG_REPLACE, "Always"},
        {"", false, 0, "No"},
        {"?!", false, 0, "No"},
    };
    for (const auto& c : kAnswers) {
        restartCapture();
        consoleWrite("   ");  // the prompt starts where the cursor stands
        consoleFeedKeys(c.keys);
        uint32_t flags = 0;
        EXPECT_EQ(confirmReplace(existing, flags, FLAG_REPLACE), c.mayWrite) << c.keys;
        EXPECT_EQ(flags, c.flagsAfter) << c.keys;
        EXPECT_EQ(consoleCaptured(), "   " + question() + " " + c.shown + "\n   ") << c.keys;
        // Three blanks put the cursor in column 4, counted from 1; the prompt must restore that
        // indentation on the line after the answer.
        EXPECT_EQ(consoleColumn(), 4);
        EXPECT_TRUE(std::filesystem::exists(existing));  // never deleted here
    }
}

TEST_F(Prompt, NoQuestionWithoutFileOrWithTheBit) {
    uint32_t flags = 0;
    EXPECT_TRUE(confirmReplace(dir.path("new.map"), flags, FLAG_REPLACE));
    flags = FLAG_REPLACE | FLAG_QUAKE1;
    EXPECT_TRUE(confirmReplace(existing, flags, FLAG_REPLACE));
    EXPECT_EQ(flags, FLAG_REPLACE | FLAG_QUAKE1);
    flags = 0;
    EXPECT_TRUE(confirmReplace(dir.root(), flags, FLAG_REPLACE));  // a directory is no file
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(Prompt, AlwaysStopsLaterQuestions) {
    consoleFeedKeys("a");
    uint32_t& flags = runState().settings.runFlags;
    EXPECT_TRUE(confirmReplace(existing, flags, FLAG_REPLACE));
    std::string afterFirst = consoleCaptured();
    // No keys are left, so a second question would be answered No and fail here.
    EXPECT_TRUE(confirmReplace(existing, flags, FLAG_REPLACE));
    EXPECT_EQ(consoleCaptured(), afterFirst);
}

// Permissions do not hide a file: a read-only target is still protected.
TEST_F(Prompt, ReadOnlyFileIsAskedFor) {
    std::filesystem::permissions(existing, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    consoleFeedKeys("n");
    uint32_t flags = 0;
    EXPECT_FALSE(confirmReplace(existing, flags, FLAG_REPLACE));
    EXPECT_EQ(consoleCaptured(), question() + " No\n");
}

TEST_F(Prompt, ChoiceNumbersAndKeys) {
    struct ChoiceCase {
        const char* options;
        const char* keys;
        int32_t answer;
    };
    // Answers count from 1. A closing slash adds no option, and with a shared initial the first
    // option wins, so k picks Keep. Without keys, One/Two gives 2 but No/Never gives 1.
    const ChoiceCase kChoices[] = {
        {"Yes/No/Always", "A", 3}, {"Yes/No/Always/", "n", 2}, {"Keep/Kill", "k", 1},
        {"One/Two", "", 2},        {"No/Never", "", 1},        {"Left/Right", "xr", 2},
    };
    for (const auto& c : kChoices) {
        restartCapture();
        consoleFeedKeys(c.keys);
        EXPECT_EQ(askChoice("Pick", c.options), c.answer) << c.options << " " << c.keys;
    }
    restartCapture();
    consoleFeedKeys("w");
    askChoice("Pick", "Red/White/");
    EXPECT_EQ(consoleCaptured(), "Pick? [Red/White] White\n");
}

}  // namespace
