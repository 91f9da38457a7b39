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

#include "driver/run_summary.h"
#include "support/sample_levels.h"
#include "support/samples_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFreedoom = "/usr/share/games/doom/freedoom1.wad";

// Goes up from the running test binary: with the test at build/tests/name, the program is expected
// at build/brushforge.
fs::path programPath() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "brushforge";
}

struct Outcome {
    std::string output;
    // Stays -1 for a program that did not end by itself, which no exit status can equal.
    int status = -1;
};

// Makes a text one shell word. Within single quotes only the quote itself is special, so it closes
// the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class Program : public ::testing::Test {
  protected:
    TempDir dir;
    // A skip raised in SetUp keeps the test body from running, so the bodies can rely on the
    // binary being there.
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
        // Joins the error stream to the pipe, so messages are seen whichever stream they go to.
        command += " < /dev/null 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t n;
        // Reads to the end before pclose; a program with much to say would otherwise block on a
        // full pipe or lose its reader.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.output.append(buffer, n);
        // The shell passes on the status of its last command, which is the program's own once the
        // cd has worked.
        int status = pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
};

std::string banner80() {
    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    // At 80 columns the 23-character title leaves 57, and the odd one goes left: 29 blanks. The
    // empty line is centred as well, which gives it 40 blanks, half the width.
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
        {{"-ResFile", "a.wad,b.grp"},
         "main:: mixed resources\n"
         "main:: a.wad is Doom/Hexen, b.grp is Build/Blood, but a run takes the files of one "
         "family only\n"},
        {{"-ResFile", "x.pak", "-Level", "e1m1", "out"},
         "main:: working mode undefined\n"
         "main:: a Doom level needs its WAD given with -ResFile; a Build level a .map source, or "
         "a GRP/RFF; a Dark Forces level a .lev source, or a GOB\n"},
        {{"-Level"}, "Missing parameters: \"-Level <source> <target>\"\n"},
        {{"-TGA", "t", "-MIP", "t", "p"},
         "-textureMIP, value unknown/invalid\n"
         "parseCommandLine:: only one texture option can be given per run, and -textureTGA came "
         "first\n"},
        {{"-Level", "missing.map", "out", "-Replace"}, nullptr},
        // Texture paths that faces or the wad value could not hold, refused
        // before anything is read or written.
        {{"-TGA", "my tex", "-Level", "e1m1.map", "out"},
         "main:: the texture path \"my tex\" cannot begin face texture names: use letters, "
         "digits, \"/\" and _-+[]~!$&@^=.\n"},
        {{"-Quake1", "-WAD3", "pak\"s", "-Level", "e1m1.map", "out"},
         "main:: the texture path \"pak\"s\" cannot be written in the worldspawn's wad value\n"},
    };
    for (const auto& c : kRuns) {
        Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 255) << c.args[0];
        EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
        // Has to hold before the rest is cut off behind the banner, because substr throws when the
        // output is shorter.
        ASSERT_EQ(outcome.output.substr(0, banner80().size()), banner80());
        // The row for the missing map has a null here: only its status and banner are checked, not
        // its message.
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
    // Compares up to the first "-Level" only: enough to show that the name in the first line comes
    // from the binary that was run.
    EXPECT_EQ(screen.substr(0, screen.find("-Level")),
              "Syntax: BRUSHFORGE.EXE [Commands]\n\n   -ResFile <file>                Resources "
              "(GRP|RFF|DAT|WAD|GOB)\n   ");
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
}

// Converting a loose level over itself would destroy the source, however
// the name that finds it is spelt.
TEST_F(Program, TargetThatIsTheSourceIsRefused) {
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: 4 header bytes and 12 letters make 16.
    const std::string source(std::string("\x07\0\0\0source bytes", 16));  // a Build v7 map, so far
    dir.write("e1.map", source);
    for (const char* source : {"e1.map", "E1.MAP", " e1.map"}) {
        // The target "e1" becomes e1.map, the very file being read. The refusal must hold even
        // though -Replace gives consent to overwrite.
        Outcome outcome = run({"-Level", source, "e1", "-Replace"});
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.output.substr(banner80().size()),
                  "main:: target e1.map would replace the source level\n")
            << source;
    }
    // The outer source again, the file's bytes; inside the loop that name stood for the spelling
    // of the level.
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

    // A text the converter would not write, so it shows whether the second run touched the file.
    dir.write("out.map", std::string("keep me"));
    Outcome second = run({"-ResFile", kFreedoom, "-Level", "E1M1", "out"});
    EXPECT_EQ(second.status, 0);
    // With standard input at its end nobody can answer, and the question settles on No. Keeping
    // the old file is not an error: the status is 0.
    EXPECT_NE(second.output.find("\"out.map\" already exists, replace? [Yes/No/Always] No\n"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(dir.readText("out.map"), "keep me");

    Outcome third = run({"-ResFile", kFreedoom, "-Level", "E1M1", "out", "-Replace"});
    EXPECT_EQ(third.status, 0);
    // Compares the whole text, so converting the same level twice has to give the same bytes.
    EXPECT_EQ(dir.readText("out.map"), written);
}

std::string lastLine(const std::string& output) {
    // Leaves out one closing newline, then takes what follows the newline before it: "a\nbc\n"
    // gives end 4, start 1 and two characters, "bc". Without an earlier newline start is npos, and
    // the length wraps around to exactly end.
    size_t end = output.size() - (output.ends_with('\n') ? 1 : 0);
    size_t start = output.rfind('\n', end - 1);
    return output.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
}

// The closing line counts what the files hold; a second run without consent
// keeps both files and says so.
TEST_F(Program, ClosingLineSaysWhatWasWritten) {
    const char* freedoom2 = "/usr/share/games/doom/freedoom2.wad";
    if (!fs::exists(freedoom2))
        GTEST_SKIP() << "freedoom is not installed";
    const std::vector<std::string> args = {"-RF",     freedoom2, "-L",       "MAP01",  "map01",
                                           "-Quake1", "-WAD2",   "map01tex", "playpal"};
    Outcome first = run(args);
    EXPECT_EQ(first.status, 0) << first.output;
    std::string map = dir.readText("map01.map");
    int64_t brushes = 0;
    // Counts the comment that marks a brush in the written map, so the expected number comes from
    // the file and not from the program's own counter.
    for (size_t at = map.find("// sector["); at != std::string::npos;
         at = map.find("// sector[", at + 1)) {
        ++brushes;
    }
    std::vector<uint8_t> wad = dir.readBytes("map01tex.wad");
    ASSERT_GE(wad.size(), 8u);
    // Bytes 4 to 7 of a WAD hold its number of entries, lowest byte first. The top byte is widened
    // to unsigned before the shift, which could otherwise reach the sign bit of an int.
    const uint32_t entries = wad[4] | wad[5] << 8 | wad[6] << 16 | uint32_t(wad[7]) << 24;
    EXPECT_GT(brushes, 1000);
    EXPECT_EQ(lastLine(first.output), "wrote map01.map: " + groupThousands(brushes) +
                                          " brushes, 0 warnings; " + std::to_string(entries) +
                                          " textures in map01tex.wad");

    // The same arguments without -Replace, so both questions about existing files end in No.
    Outcome second = run(args);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(lastLine(second.output),
              "kept the old file map01.map; kept the old file map01tex.wad");
    EXPECT_EQ(dir.readText("map01.map"), map);
}

// The program on a terminal of that width, in the scratch directory: a key
// is typed once the output shows keyText.
struct TerminalRun {
    std::string output;
    bool keySent = false;
    bool exited = false;
    int status = -1;
};

TerminalRun runOnTerminal(const std::string& directory, const std::vector<std::string>& args,
                          const std::string& keyText, unsigned short columns = 60) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 40;
    int master = -1;
    // Gives the child a terminal of its own as standard input, output and error; the parent holds
    // the other end in master. On failure the caller gets a run with exited still false.
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    TerminalRun run;
    if (child < 0)
        return run;
    if (child == 0) {
        std::string path = programPath().string();
        std::vector<char*> argv = {path.data()};
        // execv wants writable char pointers, so they are taken from a copy that lives until the
        // call.
        std::vector<std::string> own = args;
        for (std::string& arg : own)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The program's path is absolute, so changing the directory first does not affect finding
        // it.
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        execv(path.c_str(), argv.data());
        // Reached only if execv failed. _exit leaves at once, without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    while (true) {
        pollfd fd{master, POLLIN, 0};
        // The ten seconds apply to each wait for output, not to the whole run.
        if (poll(&fd, 1, 10000) <= 0)
            break;  // a hang fails the caller's checks
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        // On Linux, reading the master fails once the child's side is closed, so an error here is
        // the usual end of the output.
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(n));
        // Searches all output so far, since the awaited text may arrive split over two reads, and
        // keySent stops a second key.
        if (!run.keySent && !keyText.empty() && run.output.find(keyText) != std::string::npos)
            run.keySent = ::write(master, "x", 1) == 1;
    }
    int status = 0;
    // Zero means that the child is still running. It is killed and waited for, so no process stays
    // behind, and exited becomes false because a signal ended it.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(master);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

// On a terminal: colours, the terminal's width, and a key ends the syntax screen.
TEST_F(Program, TerminalGetsColoursAndWaitsForAKey) {
    TerminalRun run = runOnTerminal(dir.root(), {}, "Align textures as the level shows them");
    EXPECT_TRUE(run.keySent);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 255);
    std::string rule;
    for (int i = 0; i < 60; ++i)
        rule += "\u2500";
    // The full-width rule wraps by itself: the title follows without a line break.
    EXPECT_NE(run.output.find(rule + std::string(19, ' ') + "brushForge, version 0.2"),
              std::string::npos)
        << run.output;
    // Within an option name the letters of its short form, here R and F for -RF, are bright (97),
    // the others normal (37) and the parameter grey (90).
    EXPECT_NE(run.output.find("\x1b[97mR\x1b[37mes\x1b[97mF\x1b[37mile\x1b[90m <file>"),
              std::string::npos)
        << run.output;
}

// While the finished run waits for its key, a hint says so; the key wipes it
// off again, from where it began to the end of the line.
TEST_F(Program, TerminalWaitSaysSoAndWipesItsHint) {
    for (const SampleFile& file : doomRoomsSample().files)
        dir.write(file.name, file.bytes);
    TerminalRun run =
        runOnTerminal(dir.root(), {"-RF", "doomrooms.wad", "-L", "E1M1", "out"}, "press a key");
    EXPECT_TRUE(run.keySent) << run.output;
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0);
    size_t summary = run.output.find("wrote out.map: ");
    // ESC 7 saves the cursor position before the hint. The literal is split because "\x1b7" would
    // be read as one longer hex escape.
    size_t hint = run.output.find(
        "\x1b"
        "7\x1b[90mpress a key\x1b[37m");
    ASSERT_NE(summary, std::string::npos) << run.output;
    ASSERT_NE(hint, std::string::npos) << run.output;
    EXPECT_LT(summary, hint);
    // 11 is the length of "press a key". What follows restores the colour, returns to the saved
    // position with ESC 8, clears to the end of the line and resets the attributes, with nothing
    // after it.
    EXPECT_EQ(run.output.substr(run.output.find("press a key") + 11),
              "\x1b[37m\x1b"
              "8\x1b[K\x1b[0m");
}

// Error lines stand out in red; the line after them does not, and a refused
// run ends without waiting.
TEST_F(Program, TerminalShowsErrorLinesInRed) {
    // The empty key text means that no key is ever typed: a program that waited for one would run
    // into the timeout and fail the check on exited.
    TerminalRun run = runOnTerminal(dir.root(), {"-RF", "a.wad,b.grp"}, "");
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 255);
    // Red (91) ends with the default colour (39) before the line break, and the terminal turns
    // that newline into \r\n.
    EXPECT_NE(run.output.find("\x1b[91mmain:: mixed resources\x1b[39m\r\nmain:: a.wad is "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("press a key"), std::string::npos);
}

}  // namespace
