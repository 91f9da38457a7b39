// The program as a script or a terminal sees it: the built binary run in a
// scratch directory.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFreedoom = "/usr/share/games/doom/freedoom1.wad";

fs::path programPath() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "brushforge";
}

struct Outcome {
    std::string output;
    int status = -1;
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class Program : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        if (!fs::exists(programPath()))
            GTEST_SKIP() << "brushforge is not built";
    }

    // stdin from /dev/null, stdout into a pipe.
    Outcome run(const std::vector<std::string>& args) {
        std::string command = "cd ";
        command += quoted(dir.root());
        command += " && ";
        command += quoted(programPath().string());
        for (const auto& arg : args) {
            command += ' ';
            command += quoted(arg);
        }
        command += " < /dev/null 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.output.append(buffer, n);
        int status = pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
};

std::string banner80() {
    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    return rule + "\n" + std::string(29, ' ') + "brushForge, version 0.2\n" + std::string(40, ' ') +
           "\n" +
           " One hundred bucks to whoever recognize the layout I'm shamelessly ripping off.\n" +
           rule + "\n";
}

TEST_F(Program, RefusedRunsEndWith255WithoutWaiting) {
    struct RunCase {
        std::vector<std::string> args;
        const char* after;  // what follows the banner; "" for the syntax screen
    };
    const RunCase kRuns[] = {
        {{"-ResFile", "a.wad,b.grp"}, "main:: mixed resources\n"},
        {{"-ResFile", "x.pak", "-Level", "e1m1", "out"}, "main:: working mode undefined\n"},
        {{"-Level"}, "Missing parameters: \"-Level <source> <target>\"\n"},
        {{"-TGA", "t", "-MIP", "t", "p"}, "-textureMIP, value unknown/invalid\n"},
        {{"-Level", "missing.map", "out", "-Replace"}, nullptr},
    };
    for (const auto& c : kRuns) {
        Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 255) << c.args[0];
        EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
        ASSERT_EQ(outcome.output.substr(0, banner80().size()), banner80());
        if (c.after) {
            EXPECT_EQ(outcome.output.substr(banner80().size()), c.after);
        }
    }
    EXPECT_FALSE(dir.exists("out.map"));
}

TEST_F(Program, NoArgumentShowsTheSyntaxScreen) {
    Outcome outcome = run({});
    EXPECT_EQ(outcome.status, 255);
    std::string screen = outcome.output.substr(banner80().size());
    EXPECT_EQ(screen.substr(0, screen.find("-Level")),
              "Syntax: BRUSHFORGE.EXE [Commands]\n\n   -ResFile <file>                Resources "
              "(GRP|RFF|DAT|WAD|GOB)\n   ");
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
}

// Converting a loose level over itself would destroy the source, however
// the name that finds it is spelt.
TEST_F(Program, TargetThatIsTheSourceIsRefused) {
    const std::string source(std::string("\x07\0\0\0source bytes", 16));  // a Build v7 map, so far
    dir.write("e1.map", source);
    for (const char* source : {"e1.map", "E1.MAP", " e1.map"}) {
        Outcome outcome = run({"-Level", source, "e1", "-Replace"});
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.output.substr(banner80().size()),
                  "main:: target e1.map would replace the source level\n")
            << source;
    }
    EXPECT_EQ(dir.readText("e1.map"), source);
}

TEST_F(Program, ConvertsAndKeepsAnExistingTargetWithoutConsent) {
    if (!fs::exists(kFreedoom))
        GTEST_SKIP() << "freedoom is not installed";
    Outcome first = run({"-ResFile", kFreedoom, "-Level", "E1M1", "out"});
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output.find('\x1b'), std::string::npos);
    std::string written = dir.readText("out.map");
    EXPECT_FALSE(written.empty());

    dir.write("out.map", std::string("keep me"));
    Outcome second = run({"-ResFile", kFreedoom, "-Level", "E1M1", "out"});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.output.find("\"out.map\" already exists, replace? [Yes/No/Always] No\n"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(dir.readText("out.map"), "keep me");

    Outcome third = run({"-ResFile", kFreedoom, "-Level", "E1M1", "out", "-Replace"});
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(dir.readText("out.map"), written);
}

// On a terminal: colours, the terminal's width, and a key ends the syntax screen.
TEST_F(Program, TerminalGetsColoursAndWaitsForAKey) {
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 40;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string path = programPath().string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string output;
    bool keySent = false;
    while (true) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0)
            break;  // a hang fails the checks below
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
        if (!keySent && output.find("Write DEBUG.LOG") != std::string::npos) {
            keySent = ::write(master, "x", 1) == 1;
        }
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(master);
    EXPECT_TRUE(keySent);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::string rule;
    for (int i = 0; i < 60; ++i)
        rule += "\u2500";
    // The full-width rule wraps by itself: the title follows without a line break.
    EXPECT_NE(output.find(rule + std::string(19, ' ') + "brushForge, version 0.2"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\x1b[97mR\x1b[37mes\x1b[97mF\x1b[37mile\x1b[90m <file>"),
              std::string::npos)
        << output;
}

}  // namespace
