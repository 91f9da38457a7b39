/*
 * Runs confirmReplace and askChoice against a captured console: keys are queued first, then the
 * return value, the flag word and the captured text are compared. The fixture gives each test its
 * own existing file in a directory named after the process, and starts the capture before the test
 * body. Loops over cases end and begin the capture again, so each comparison sees the output of
 * one case.
 */
#include "driver/prompt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/run_state.h"
#include "platform/console.h"

namespace {

class Prompt : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::string existing;
    void SetUp() override {
        resetRunState();
        dir = std::filesystem::temp_directory_path() /
              ("brushforge_prompt_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        existing = (dir / "out.map").string();
        std::ofstream(existing) << "old";
        consoleCaptureBegin();
    }
    void TearDown() override {
        consoleCaptureEnd();
        // ReadOnlyFileIsAskedFor leaves the file with the owner's read bit alone, so the owner's
        // rights are added back before the tree is removed. This overload throws when the file is
        // missing, so a test must leave it in place.
        std::filesystem::permissions(existing, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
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
    // Keys that match no option are skipped: in "\r\nxq n" five keys pass before n answers. When
    // the keys run out, as with "" or "?!", the answer is No.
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
        consoleCaptureEnd();
        consoleCaptureBegin();
        consoleWrite("   ");  // the prompt starts where the cursor stands
        consoleFeedKeys(c.keys);
        uint32_t flags = 0;
        EXPECT_EQ(confirmReplace(existing, flags, FLAG_REPLACE), c.mayWrite) << c.keys;
        EXPECT_EQ(flags, c.flagsAfter) << c.keys;
        // The three spaces return after the newline: the prompt moves to the next line and indents
        // it to the column where it started.
        EXPECT_EQ(consoleCaptured(), "   " + question() + " " + c.shown + "\n   ") << c.keys;
        // Columns count from 1, so three spaces leave the cursor at 4.
        EXPECT_EQ(consoleColumn(), 4);
        EXPECT_TRUE(std::filesystem::exists(existing));  // never deleted here
    }
}

TEST_F(Prompt, NoQuestionWithoutFileOrWithTheBit) {
    uint32_t flags = 0;
    // No keys are queued in this test, so a question asked by mistake would be answered No and
    // return false.
    EXPECT_TRUE(confirmReplace((dir / "new.map").string(), flags, FLAG_REPLACE));
    flags = FLAG_REPLACE | FLAG_QUAKE1;
    EXPECT_TRUE(confirmReplace(existing, flags, FLAG_REPLACE));
    EXPECT_EQ(flags, FLAG_REPLACE | FLAG_QUAKE1);
    flags = 0;
    EXPECT_TRUE(confirmReplace(dir.string(), flags, FLAG_REPLACE));  // a directory is no file
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(Prompt, AlwaysStopsLaterQuestions) {
    consoleFeedKeys("a");
    // A reference, so the bit set by Always lands in the shared run state and the second call
    // reads it there.
    uint32_t& flags = runState().settings.runFlags;
    EXPECT_TRUE(confirmReplace(existing, flags, FLAG_REPLACE));
    std::string afterFirst = consoleCaptured();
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
    // Answers count from 1. A trailing slash adds no option, and k fits both Keep and Kill, where
    // the first wins. Without keys One/Two gives its last option but No/Never its first, so the
    // fallback is not simply the last one.
    const ChoiceCase kChoices[] = {
        {"Yes/No/Always", "A", 3}, {"Yes/No/Always/", "n", 2}, {"Keep/Kill", "k", 1},
        {"One/Two", "", 2},        {"No/Never", "", 1},        {"Left/Right", "xr", 2},
    };
    for (const auto& c : kChoices) {
        consoleCaptureEnd();
        consoleCaptureBegin();
        consoleFeedKeys(c.keys);
        EXPECT_EQ(askChoice("Pick", c.options), c.answer) << c.options << " " << c.keys;
    }
    consoleCaptureEnd();
    consoleCaptureBegin();
    consoleFeedKeys("w");
    askChoice("Pick", "Red/White/");
    // The closing slash of the option list is not shown, and the single key w is echoed as the
    // whole word.
    EXPECT_EQ(consoleCaptured(), "Pick? [Red/White] White\n");
}

}  // namespace
