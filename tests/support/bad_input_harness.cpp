/*
 * Runs the program in a forked child and judges the result against a Row. checkRow lays out the
 * earlier files and the row's fixture, runIsolated brings back status and console text through a
 * pipe, and missingLine and the file comparisons decide. The other functions build inputs or whole
 * rows. Fixtures are closures that run only inside checkRow, long after the row was made, so they
 * hold copies of what they need.
 */
#include "support/bad_input_harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "driver/main_sequence.h"
#include "platform/console.h"
#include "support/brush_checker.h"

namespace badInput {

namespace {

// A run that takes longer than this is taken for a hang; a sound run of these
// tiny fixtures takes milliseconds.
constexpr int kHangLimitSeconds = 60;

// One write may take only part of the data, so the rest is offered again until nothing is left. An
// error gives false, which the child turns into exit code 1.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// The child sends the 4 raw bytes of the status and then the console text up to the end of the
// pipe. When fault is set, status keeps its -1 and output stays empty.
Outcome runIsolated(std::vector<std::string> args, rlim_t fileSizeLimit, rlim_t memoryMargin) {
    args.insert(args.begin(), "brushforge");
    Outcome outcome;
    int channel[2];
    if (::pipe(channel) != 0) {
        outcome.fault = "no pipe";
        return outcome;
    }
    // The child must not write out what the parent has buffered.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = ::fork();
    if (child < 0) {
        outcome.fault = "no fork";
        return outcome;
    }
    if (child == 0) {
        ::close(channel[0]);
        // By default SIGXFSZ kills the process at the limit; ignored, it lets the write fail with
        // an error that the program has to handle.
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (memoryMargin > 0) {
            unsigned long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%lu", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            // RLIMIT_AS counts the whole address space, including what the child inherited from
            // the test process, so the margin is added to the present size. With 50000 pages of
            // 4096 bytes that size is 204800000.
            const rlim_t size = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + memoryMargin;
            const rlimit limit{size, size};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // The pointers lead into the strings of args, which must not change until runMain returns.
        // The null pointer at the end is part of what main may expect of argv.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        consoleCaptureBegin();
        int32_t status = runMain(static_cast<int>(args.size()), argv.data());
        std::string output = consoleCaptured();
        consoleCaptureEnd();
        // The status goes first because the parent splits the stream by size alone.
        bool sent = writeAll(channel[1], &status, sizeof status) &&
                    writeAll(channel[1], output.data(), output.size());
        ::close(channel[1]);
        // A leak makes the exit code 1, so the row fails even if its status and output were right.
        // _exit also keeps the child from running exit handlers and flushing buffers copied from
        // the test process.
        bool leaked = false;
#ifdef __SANITIZE_ADDRESS__
        // _exit skips the leak check that an ordinary exit would make.
        leaked = __lsan_do_recoverable_leak_check() != 0;
#endif
        ::_exit(sent && !leaked ? 0 : 1);
    }
    ::close(channel[1]);
    // With the parent's write end closed, read reports the end once the child closes its own or
    // dies. Reading while the child runs also matters: a long output would fill the pipe and block
    // it.
    std::string received;
    // One fixed deadline for the whole run: output that trickles in does not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangLimitSeconds);
    bool hung = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The rest is cut to whole milliseconds, so 0.6 ms counts as 0 and ends the wait.
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the clock decides.
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    // SIGKILL cannot be caught, so the waitpid below does not wait on a hung program.
    if (hung)
        ::kill(child, SIGKILL);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    // Tested first, because the SIGKILL sent above would otherwise be reported as a death by
    // signal 9.
    if (hung) {
        outcome.fault = "no end within " + std::to_string(kHangLimitSeconds) + " s";
    } else if (WIFSIGNALED(wstatus)) {
        outcome.fault = "killed by signal " + std::to_string(WTERMSIG(wstatus));
    } else if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 ||
               received.size() < sizeof(int32_t)) {
        // Also reached with exit code 0 if fewer than 4 bytes came, as when the program calls
        // exit(0) within runMain and never gets to send its status.
        outcome.fault = "ended abnormally (exit " + std::to_string(WEXITSTATUS(wstatus)) + ")";
    } else {
        int32_t status = 0;
        // Copied byte by byte, since the string's buffer need not be aligned for an int32_t.
        std::copy(received.data(), received.data() + sizeof status,
                  reinterpret_cast<char*>(&status));
        outcome.status = status;
        outcome.output = received.substr(sizeof status);
    }
    return outcome;
}

// Strips spaces only, not tabs; a line of nothing but spaces becomes empty.
std::string withoutIndent(const std::string& line) {
    size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// A single pass that never goes back. With output lines a, b, c and expected b, a, the b matches
// and the search goes on at c, so a is returned. A line expected twice must appear twice.
std::string missingLine(const std::string& output, const std::vector<std::string>& expected) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        lines.push_back(withoutIndent(output.substr(start, end - start)));
        // May end up one past the size when the last line has no newline, hence the loop's test
        // with less-than.
        start = end + 1;
    }
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != withoutIndent(want))
            ++at;
        if (at == lines.size())
            return want;
        ++at;
    }
    return {};
}

std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.root())) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// The earlier files are written before the row's own, and the target is appended to arguments that
// must end with the source. Those arguments name files relatively, so the scratch directory has to
// be the current one.
void checkRow(const Row& row) {
    SCOPED_TRACE(row.damage);
    TempDir dir(true);
    dir.write(kTargetFile, kEarlierMap);
    dir.write(kTextureFile, kEarlierTextures);
    row.make(dir);
    // -Replace: nothing but the run's own judgement keeps the earlier files.
    std::vector<std::string> args = row.args;
    args.push_back(kTarget);
    args.push_back("-Replace");
    const Outcome outcome = runIsolated(args);

    // After a fault the status and output mean nothing. ASSERT leaves only this function, so
    // checkRows goes on with the next row.
    ASSERT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.status, row.status) << outcome.output;
    EXPECT_EQ(missingLine(outcome.output, row.lines), "") << outcome.output;
    if (row.status != 0 && !row.texturesFailed) {
        EXPECT_EQ(dir.readText(kTargetFile), kEarlierMap);
    } else {
        const MapCheck check = checkMapFile(dir.path(kTargetFile));
        EXPECT_TRUE(check.sound()) << check.report();
        EXPECT_FALSE(check.brushes.empty());
    }
    EXPECT_EQ(dir.readText(kTextureFile), kEarlierTextures);
    for (const std::string& name : row.absent)
        EXPECT_FALSE(dir.exists(name)) << name;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

void checkRows(const std::vector<Row>& rows) {
    for (const Row& row : rows)
        checkRow(row);
}

// Captures by value, because the closure outlives both parameters.
Fixture file(std::string name, Bytes bytes) {
    return [=](const TempDir& d) { d.write(name, bytes); };
}

Fixture file(std::string name, std::string text) {
    return file(std::move(name), Bytes(text.begin(), text.end()));
}

Fixture both(Fixture first, Fixture second) {
    return [=](const TempDir& d) {
        first(d);
        second(d);
    };
}

// Never grows the data: without the minimum, resize would pad a short input with zeros.
Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

// The last byte to be changed is tested: for 10 bytes and offset 9, at(10) throws before setU16
// writes through its bare pointer.
Bytes withU16(Bytes bytes, size_t offset, uint16_t value) {
    static_cast<void>(bytes.at(offset + 1));  // a fixture edited past its end must fail
    setU16(bytes.data() + offset, value);
    return bytes;
}

Bytes withU32(Bytes bytes, size_t offset, uint32_t value) {
    patchU32(bytes, offset, value);
    return bytes;
}

// Build's z grows downwards, so -16384 lies above 0. Returns the same builder, so that calls can
// be chained.
BuildMapBuilder& room(BuildMapBuilder& map, int32_t x, int32_t y) {
    return map.sector({squareLoop(x, y, 512)}, 0, -16384);
}

Bytes buildRoom(int32_t version) {
    BuildMapBuilder map(version);
    return room(map).bytes();
}

Bytes buildRoomWithSprite(int32_t version) {
    BuildMapBuilder map(version);
    return room(map).sprite(BuildSprite{}).bytes();
}

// Added last, so the indexes of the damaged sector and its walls stay as the row set them.
Bytes withSoundRoom(BuildMapBuilder map) {
    return room(map, 4096, 0).bytes();
}

BuildMapBuilder wallsOf(const std::vector<std::tuple<int32_t, int32_t, int16_t>>& walls) {
    BuildMapBuilder map(7);
    map.emptySector();
    for (const auto& [x, y, pt2] : walls)
        map.wall(x, y, pt2);
    return map;
}

// sector returns a reference to the local map; without std::move the return would copy it.
BuildMapBuilder loopOf(const FixtureLoop& loop) {
    BuildMapBuilder map(7);
    return std::move(map.sector({loop}, 0, -16384));
}

// The name must match the level in kBuildArgs, kGrpArgs, kRffArgs and kPakArgs.
void looseMap(const TempDir& dir, const Bytes& bytes) {
    dir.write("room.map", bytes);
}

// The sum x + 256 is an int, which braces do not narrow by themselves. It fits an int16_t for x up
// to 32511.
void doomRoom(DoomMapBuilder& doom, int32_t s, int16_t x) {
    doom.room({{x, 0}, {x, 256}, {int16_t(x + 256), 256}, {int16_t(x + 256), 0}}, s);
}

DoomMapBuilder doomRoomMap() {
    DoomMapBuilder doom;
    doomRoom(doom, doom.sector(0, 128));
    return doom;
}

// Starts at x = 2048, well clear of the fan from triangleFan, which reaches 512 units from the
// origin.
DoomMapBuilder withSoundDoomRoom(DoomMapBuilder doom) {
    doomRoom(doom, doom.sector(0, 128), 2048);
    return doom;
}

Bytes doomWad(const DoomMapBuilder& doom, bool hexen) {
    WadBuilder wad;
    doom.addTo(wad, "E1M1", hexen);
    return wad.bytes();
}

Bytes doomLumps(const Bytes& lineDefs, const Bytes& sideDefs, const Bytes& vertexes,
                const Bytes& sectors) {
    return WadBuilder()
        .marker("E1M1")
        .lump("LINEDEFS", lineDefs)
        .lump("SIDEDEFS", sideDefs)
        .lump("VERTEXES", vertexes)
        .lump("SECTORS", sectors)
        .bytes();
}

// WALL.BM is the lump name under which jediArt stores its texture.
LevText levRoom() {
    return LevText()
        .header()
        .textures({"WALL.BM"})
        .numSectors(1)
        .sector(0, {{0, -8}, {8, -8}, {8, 0}, {0, 0}});
}

Bytes gobOf(const std::string& lev) {
    return GobBuilder().lump("ROOM.LEV", Bytes(lev.begin(), lev.end())).bytes();
}

// Works on CRLF text. A dropped line takes its line break along, so removing B from "A\r\n  B
// 2\r\nC" leaves "A\r\nC".
std::string withoutLines(const std::string& text, const std::string& prefix) {
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        std::string line = text.substr(start, end - start);
        if (withoutIndent(line).rfind(prefix, 0) != 0)
            out += line;
        start = end;
    }
    return out;
}

// Gives -1 if no line matches. In "LEV\r\n  TEXTURES 1", the prefix TEXTURES gives 2. For a last
// line without a break, end - start is a huge count, which substr cuts to the rest of the text.
int32_t lineNumber(const std::string& text, const std::string& prefix) {
    int32_t number = 1;
    for (size_t start = 0; start < text.size(); ++number) {
        size_t end = text.find("\r\n", start);
        if (withoutIndent(text.substr(start, end - start)).rfind(prefix, 0) == 0)
            return number;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return -1;
}

std::string lineError(const std::string& text, const std::string& prefix, const char* what) {
    return "jediLoad:: LINE[" + std::to_string(lineNumber(text, prefix)) + "], " + what;
}

// The edit is applied once, here, and the same text goes into the file and to lines, so expected
// line numbers count in the damaged text.
Row levRow(const std::string& damage, std::function<std::string(const std::string&)> edit,
           LevLines lines, int status) {
    const std::string lev = edit(levRoom().text());
    return {damage, file("room.lev", lev), kLevArgs, lines(lev), status};
}

std::vector<std::string> none(const std::string&) {
    return {};
}

// Only the pointers are captured, so prefix and what must outlive the row, as string literals do.
LevLines levError(const char* prefix, const char* what) {
    return [=](const std::string& lev) {
        return std::vector<std::string>{lineError(lev, prefix, what)};
    };
}

// The capture copies whole, file and c although they are references, so the rows may outlive the
// arguments.
std::vector<Row> truncations(const std::string& what, const Bytes& whole, const std::string& file,
                             const std::vector<std::string>& args, const std::vector<Cut>& cuts,
                             Fixture others) {
    std::vector<Row> rows;
    for (const Cut& c : cuts) {
        rows.push_back({what + " cut " + c.where + " (" + std::to_string(c.size) + " bytes)",
                        [=](const TempDir& d) {
                            d.write(file, cut(whole, c.size));
                            // Calling an empty std::function would throw, and others is empty by
                            // default.
                            if (others)
                                others(d);
                        },
                        args, c.lines, c.status});
    }
    return rows;
}

// The count goes down only at lines that match, because && skips it otherwise: with occurrence 1
// the first match lowers it to 0 and the second is returned. Without a match the result is the
// text's size, where a cut removes nothing.
size_t lineStart(const std::string& text, const std::string& prefix, int occurrence) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (withoutIndent(text.substr(start, end - start)).rfind(prefix, 0) == 0 &&
            occurrence-- == 0)
            return start;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return text.size();
}

// damageIt gets a builder that already holds the room and the sprite, so it can alter their
// records or add to them.
Row buildRow(const std::string& damage, std::function<void(BuildMapBuilder&)> damageIt,
             std::vector<std::string> lines, int status, int32_t version) {
    return {damage,
            [=](const TempDir& d) {
                BuildMapBuilder map(version);
                room(map).sprite(BuildSprite{});
                damageIt(map);
                looseMap(d, map.bytes());
            },
            kBuildArgs, std::move(lines), status};
}

// The expected status is fixed at 0, so checkRow requires a newly written map with sound brushes.
Row buildGeometry(const std::string& damage, BuildMapBuilder damaged,
                  std::vector<std::string> lines) {
    return {damage, [=](const TempDir& d) { looseMap(d, withSoundRoom(damaged)); }, kBuildArgs,
            std::move(lines), 0};
}

Row doomGeometry(const std::string& damage, std::function<void(DoomMapBuilder&)> damageIt,
                 std::vector<std::string> lines) {
    return {damage,
            [=](const TempDir& d) {
                DoomMapBuilder doom;
                damageIt(doom);
                d.write("doom.wad", doomWad(withSoundDoomRoom(doom)));
            },
            kDoomArgs, std::move(lines), 0};
}

// Each triangle fills 0.8 of its step, so neighbours meet only at the centre: a count of 8 gives
// steps of 45 degrees, 36 filled and 9 open. The count must be even and at least 2; 9 would also
// give steps of 45 degrees and lay the ninth triangle over the first.
void triangleFan(DoomMapBuilder& doom, int count) {
    const int32_t s = doom.sector(0, 128);
    const uint16_t centre = uint16_t(doom.vertex(0, 0));
    const int half = count / 2;
    for (int k = 0; k < count; ++k) {
        const double a = k * 3.14159265358979 / half, b = (k + 0.8) * 3.14159265358979 / half;
        const uint16_t p = uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(a))),
                                                int16_t(std::lround(512 * std::sin(a)))));
        // q lies counterclockwise of p, so the order centre, q, p keeps the inside on the right of
        // each line, where a Doom line has its front side.
        const uint16_t q = uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(b))),
                                                int16_t(std::lround(512 * std::sin(b)))));
        // Clockwise with y up: centre, q, p.
        doom.line(centre, q, uint16_t(doom.side(s)));
        doom.line(q, p, uint16_t(doom.side(s)));
        doom.line(p, centre, uint16_t(doom.side(s)));
    }
}

Bytes greyPalette(size_t size) {
    return PaletteBuilder().greyRamp().bytes(size);
}

// nullopt leaves a file out altogether, while a damaged one is passed as bytes. The map itself
// stays sound.
Fixture buildArt(std::optional<Bytes> palette, std::optional<Bytes> art) {
    return [=](const TempDir& d) {
        looseMap(d, buildRoom());
        if (palette)
            d.write("palette.dat", *palette);
        if (art)
            d.write("TILES000.ART", *art);
    };
}

Bytes goodArt() {
    return ArtBuilder(0).filledTile(16, 16, 3).bytes();
}

// damage starts from a sound DoomArt and changes or resets its members. The patch and the flat are
// not optional, so they can be spoiled but not left out.
Fixture doomArt(std::function<void(DoomArt&)> damage) {
    return [=](const TempDir& d) {
        DoomArt art;
        damage(art);
        WadBuilder wad;
        doomRoomMap().addTo(wad, "E1M1");
        if (art.playpal)
            wad.lump("PLAYPAL", *art.playpal);
        if (art.pnames)
            wad.lump("PNAMES", *art.pnames);
        if (art.texture1)
            wad.lump("TEXTURE1", *art.texture1);
        wad.marker("P_START").lump("WALL00", art.patch).marker("P_END");
        wad.marker("F_START").lump("FLOOR4_8", art.flat).lump("CEIL3_5", art.flat).marker("F_END");
        d.write("doom.wad", wad.bytes());
    };
}

// The 64 bytes are the 8 x 8 pixels, all of colour 7.
Bytes goodBm() {
    return BmBuilder(8, 8).pixels(Bytes(64, 7)).bytes();
}

// The level is stored as ROOM.LEV but kJediArgs asks for room.lev, so these rows need a lookup
// that ignores case.
Fixture jediArt(std::optional<Bytes> palette, std::optional<Bytes> bm) {
    return [=](const TempDir& d) {
        GobBuilder gob;
        gob.lump("ROOM.LEV", levRoom().bytes());
        if (palette)
            gob.lump("SECBASE.PAL", *palette);
        if (bm)
            gob.lump("WALL.BM", *bm);
        d.write("dark.gob", gob.bytes());
    };
}

// Goes in front because checkRow appends the target straight after the source: kBuildArgs becomes
// kind, tex, -Level, room.map.
std::vector<std::string> withTextures(const char* kind, std::vector<std::string> args) {
    args.insert(args.begin(), {kind, "tex"});
    return args;
}

}  // namespace badInput
