// Damaged input, one row per kind of damage: what the user sees, the exit
// status, and what becomes of the files an earlier run left behind. Every row
// runs the whole program in a child process of its own, in a fresh scratch
// directory, so that a crash or a hang shows as that row's failure instead of
// taking the suite down with it.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "driver/main_sequence.h"
#include "platform/console.h"
#include "support/brush_checker.h"
#include "support/build_map_builder.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/lev_text.h"
#include "support/map_fixtures.h"
#include "support/temp_dir.h"
#include "support/texture_builders.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Writes the input files of a row into its scratch directory.
using Fixture = std::function<void(const TempDir&)>;

// A run that takes longer than this is taken for a hang; a sound run of these
// tiny fixtures takes milliseconds.
constexpr int kHangLimitSeconds = 60;

struct Outcome {
    int status = -1;
    std::string output;
    std::string fault;  // empty, or how the run ended abnormally
};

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

// The program with these arguments, run in the current directory by a child
// process; its console output comes back through a pipe. A file size limit
// above 0 makes every write beyond it fail, as a full disk would; a memory
// margin above 0 lets the child's address space grow only by that much.
Outcome runIsolated(std::vector<std::string> args, rlim_t fileSizeLimit = 0,
                    rlim_t memoryMargin = 0) {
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
            const rlim_t size = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + memoryMargin;
            const rlimit limit{size, size};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        consoleCaptureBegin();
        int32_t status = runMain(static_cast<int>(args.size()), argv.data());
        std::string output = consoleCaptured();
        consoleCaptureEnd();
        bool sent = writeAll(channel[1], &status, sizeof status) &&
                    writeAll(channel[1], output.data(), output.size());
        ::close(channel[1]);
        bool leaked = false;
#ifdef __SANITIZE_ADDRESS__
        // _exit skips the leak check that an ordinary exit would make.
        leaked = __lsan_do_recoverable_leak_check() != 0;
#endif
        ::_exit(sent && !leaked ? 0 : 1);
    }
    ::close(channel[1]);
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangLimitSeconds);
    bool hung = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    if (hung)
        ::kill(child, SIGKILL);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    if (hung) {
        outcome.fault = "no end within " + std::to_string(kHangLimitSeconds) + " s";
    } else if (WIFSIGNALED(wstatus)) {
        outcome.fault = "killed by signal " + std::to_string(WTERMSIG(wstatus));
    } else if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 ||
               received.size() < sizeof(int32_t)) {
        outcome.fault = "ended abnormally (exit " + std::to_string(WEXITSTATUS(wstatus)) + ")";
    } else {
        int32_t status = 0;
        std::copy(received.data(), received.data() + sizeof status,
                  reinterpret_cast<char*>(&status));
        outcome.status = status;
        outcome.output = received.substr(sizeof status);
    }
    return outcome;
}

// What an earlier run left in the directory: a converted map and a texture
// package, under the names every row writes to.
const char* const kTarget = "out";
const char* const kTargetFile = "out.map";
const char* const kTextureFile = "tex.wad";
const std::string kEarlierMap = "// entity 0\r\n{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
const std::string kEarlierTextures = "WAD3 of an earlier run";

// A run that ends with 255 must leave both files as they were, unless only
// its texture export failed. A run that ends with 0, or whose texture export
// alone failed, must have written a map of sound brushes (every fixture holds
// at least one sound room), and the texture package stays unless the row
// writes one.
struct Row {
    std::string damage;
    Fixture make;
    std::vector<std::string> args;   // ending with "-Level" and the source
    std::vector<std::string> lines;  // lines of the output, in this order
    int status;
    std::vector<std::string> absent = {};  // files the run must not have made
    bool texturesFailed = false;           // 255 although the map was written
};

std::string withoutIndent(const std::string& line) {
    size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// Empty when every expected line appears, as a whole line (indentation aside),
// after the one before it; otherwise the first line that does not.
std::string missingLine(const std::string& output, const std::vector<std::string>& expected) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        lines.push_back(withoutIndent(output.substr(start, end - start)));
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

// Names of what a writer left behind half done: its temporary files.
std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.root())) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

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

// ---------------------------------------------------------------- fixtures

// A fixture of one file.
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

Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

Bytes withU16(Bytes bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
    return bytes;
}

Bytes withU32(Bytes bytes, size_t offset, uint32_t value) {
    patchU32(bytes, offset, value);
    return bytes;
}

// A square room of a Build map, 512 units wide, at (x, y).
BuildMapBuilder& room(BuildMapBuilder& map, int32_t x = 0, int32_t y = 0) {
    return map.sector({squareLoop(x, y, 512)}, 0, -16384);
}

Bytes buildRoom(int32_t version = 7) {
    BuildMapBuilder map(version);
    return room(map).bytes();
}

// One room and one sprite: every section of the file has a record.
Bytes buildRoomWithSprite(int32_t version) {
    BuildMapBuilder map(version);
    return room(map).sprite(BuildSprite{}).bytes();
}

// A sound room far east of the damaged sector that the row adds first, so
// that the run has something to convert whatever becomes of the damage.
Bytes withSoundRoom(BuildMapBuilder map) {
    return room(map, 4096, 0).bytes();
}

// The walls of one sector, one by one: points and pt2 as given.
BuildMapBuilder wallsOf(const std::vector<std::tuple<int32_t, int32_t, int16_t>>& walls) {
    BuildMapBuilder map(7);
    map.emptySector();
    for (const auto& [x, y, pt2] : walls)
        map.wall(x, y, pt2);
    return map;
}

BuildMapBuilder loopOf(const FixtureLoop& loop) {
    BuildMapBuilder map(7);
    return std::move(map.sector({loop}, 0, -16384));
}

void looseMap(const TempDir& dir, const Bytes& bytes) {
    dir.write("room.map", bytes);
}

const std::vector<std::string> kBuildArgs = {"-Level", "room.map"};
const std::vector<std::string> kGrpArgs = {"-ResFile", "game.grp", "-Level", "room.map"};
const std::vector<std::string> kRffArgs = {"-ResFile", "game.rff", "-Level", "room.map"};
// A PAK decides no working mode: beside a sound GRP the run goes on without it.
const std::vector<std::string> kPakArgs = {"-ResFile", "game.grp,base.pak", "-Level", "room.map"};

// A Doom room of 256 units, clockwise with y up, facing sector s.
void doomRoom(DoomMapBuilder& doom, int32_t s, int16_t x = 0) {
    doom.room({{x, 0}, {x, 256}, {int16_t(x + 256), 256}, {int16_t(x + 256), 0}}, s);
}

DoomMapBuilder doomRoomMap() {
    DoomMapBuilder doom;
    doomRoom(doom, doom.sector(0, 128));
    return doom;
}

// Damaged Doom geometry with a sound room far east of it.
DoomMapBuilder withSoundDoomRoom(DoomMapBuilder doom) {
    doomRoom(doom, doom.sector(0, 128), 2048);
    return doom;
}

Bytes doomWad(const DoomMapBuilder& doom, bool hexen = false) {
    WadBuilder wad;
    doom.addTo(wad, "E1M1", hexen);
    return wad.bytes();
}

// The four map lumps as given, under the marker E1M1.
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

const std::vector<std::string> kDoomArgs = {"-ResFile", "doom.wad", "-Level", "E1M1"};

// A Dark Forces level of one square sector.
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

const std::vector<std::string> kJediArgs = {"-ResFile", "dark.gob", "-Level", "room.lev"};
// A level file beside no container selects the Dark Forces mode by itself.
const std::vector<std::string> kLevArgs = {"-Level", "room.lev"};

// The text without its lines that start with prefix (after indentation).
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

// Number of the first line (from 1) that starts with prefix after indentation.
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

using LevLines = std::function<std::vector<std::string>(const std::string&)>;

// One LEV row: the level text made from the sound room by edit.
Row levRow(const std::string& damage, std::function<std::string(const std::string&)> edit,
           LevLines lines, int status) {
    const std::string lev = edit(levRoom().text());
    return {damage, file("room.lev", lev), kLevArgs, lines(lev), status};
}

std::vector<std::string> none(const std::string&) {
    return {};
}

// The error line jediLoad gives for the first line that starts with prefix.
LevLines levError(const char* prefix, const char* what) {
    return [=](const std::string& lev) {
        return std::vector<std::string>{lineError(lev, prefix, what)};
    };
}

// ---------------------------------------------------------------- truncations

struct Cut {
    std::string where;
    size_t size;
    std::vector<std::string> lines;
    int status;
};

// The whole file cut at each of the given sizes, one row per cut; also writes
// the other files of the fixture.
std::vector<Row> truncations(const std::string& what, const Bytes& whole, const std::string& file,
                             const std::vector<std::string>& args, const std::vector<Cut>& cuts,
                             Fixture others = {}) {
    std::vector<Row> rows;
    for (const Cut& c : cuts) {
        rows.push_back({what + " cut " + c.where + " (" + std::to_string(c.size) + " bytes)",
                        [=](const TempDir& d) {
                            d.write(file, cut(whole, c.size));
                            if (others)
                                others(d);
                        },
                        args, c.lines, c.status});
    }
    return rows;
}

// Byte offset of the start of the n-th line (from 0) that starts with prefix
// after indentation.
size_t lineStart(const std::string& text, const std::string& prefix, int occurrence = 0) {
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

constexpr size_t kCountSize = 2;  // the int16 record counts of a Build map

const std::string kNotBuild = "loadBuild:: room.map is not a valid Build map";
const std::string kSectors = "loadBuild:: Unexpected number of Sectors";
const std::string kWalls = "loadBuild:: Unexpected number of Walls";
const std::string kSprites = "loadBuild:: Unexpected number of Sprites";

std::vector<Row> buildTruncations() {
    using namespace buildLayout;
    const std::string& sectors = kSectors;
    const std::string& walls = kWalls;
    const std::string& sprites = kSprites;
    std::vector<Row> rows;

    // Version 7: each count right before its records.
    const size_t v7Sectors = headerSize + kCountSize;
    const size_t v7Walls = v7Sectors + sectorSize + kCountSize;
    const size_t v7Sprites = v7Walls + 4 * wallSize + kCountSize;
    for (Row& row :
         truncations("Build map v7", buildRoomWithSprite(7), "room.map", kBuildArgs,
                     {
                         {"to nothing", 0, {kNotBuild}, 255},
                         {"inside the version", 2, {sectors}, 255},
                         {"after the version", 4, {sectors}, 255},
                         {"after the header", headerSize, {sectors}, 255},
                         {"after the sector count", v7Sectors, {sectors}, 255},
                         {"inside the sector", v7Sectors + sectorSize / 2, {sectors}, 255},
                         {"after the sectors", v7Sectors + sectorSize, {walls}, 255},
                         {"after the wall count", v7Walls, {walls}, 255},
                         {"inside the walls", v7Walls + wallSize + wallSize / 2, {walls}, 255},
                         // No sprite count reads as no sprites: the map is whole.
                         {"after the walls", v7Walls + 4 * wallSize, {"numSectors: 1"}, 0},
                         {"after the sprite count", v7Sprites, {sprites}, 255},
                         {"inside the sprite", v7Sprites + spriteSize / 2, {sprites}, 255},
                     }))
        rows.push_back(std::move(row));

    // Version 4: the three counts first, then the three arrays.
    const size_t v4Records = headerSize + 3 * kCountSize;
    for (Row& row : truncations(
             "Build map v4", buildRoomWithSprite(4), "room.map", kBuildArgs,
             {
                 {"after the header", headerSize, {sectors}, 255},
                 {"after the counts", v4Records, {sectors}, 255},
                 {"after the sectors", v4Records + sectorSizeV4, {walls}, 255},
                 {"inside the walls", v4Records + sectorSizeV4 + 2 * wallSizeV4, {walls}, 255},
                 {"after the walls", v4Records + sectorSizeV4 + 4 * wallSizeV4, {sprites}, 255},
                 {"inside the sprite",
                  v4Records + sectorSizeV4 + 4 * wallSizeV4 + 7,
                  {sprites},
                  255},
             }))
        rows.push_back(std::move(row));

    // Blood 7.00: header, scrambled block, a skipped block of 2 bytes, records.
    const size_t bloodSectors = bloodLayout::headerSize + bloodLayout::scrambledBlockSize + 2;
    const size_t bloodWalls = bloodSectors + sectorSize;
    const size_t bloodSprites = bloodWalls + 4 * wallSize;
    for (Row& row : truncations(
             "Blood map 7.00", buildRoomWithSprite(BuildMapBuilder::kBlood700), "room.map",
             kBuildArgs,
             {
                 {"to nothing", 0, {kNotBuild}, 255},
                 {"after the signature", 4, {"loadBuild:: Unsupported version"}, 255},
                 {"inside the header", 20, {sectors}, 255},
                 {"after the header", bloodLayout::headerSize, {sectors}, 255},
                 {"after the scrambled block", bloodLayout::headerSize + 128, {sectors}, 255},
                 {"after the skipped block", bloodSectors, {sectors}, 255},
                 {"after the sectors", bloodWalls, {walls}, 255},
                 {"inside the walls", bloodWalls + 3 * wallSize, {walls}, 255},
                 {"after the walls", bloodSprites, {sprites}, 255},
                 {"inside the sprite", bloodSprites + 20, {sprites}, 255},
             }))
        rows.push_back(std::move(row));
    return rows;
}

std::vector<Row> containerTruncations() {
    std::vector<Row> rows;
    auto add = [&](std::vector<Row> more) {
        for (Row& row : more)
            rows.push_back(std::move(row));
    };
    const std::string noRoom = "loadLump:: room.map no found";

    // GRP: signature, count, 16-byte entries, then the data.
    const Bytes map = buildRoom();
    add(truncations(
        "GRP", GrpBuilder().lump("ROOM.MAP", map).bytes(), "game.grp", kGrpArgs,
        {
            {"to nothing", 0, {"appendGRP:: game.grp, lump overflow", noRoom}, 255},
            {"after the signature",
             12,
             {"appendGRP:: no directory found in game.grp", noRoom},
             255},
            {"after the header", 16, {"appendGRP:: game.grp, lump overflow", noRoom}, 255},
            {"after the directory", 32, {"loadLump:: room.map, lump overflow"}, 255},
            {"inside the data", 32 + map.size() / 2, {"loadLump:: room.map, lump overflow"}, 255},
        }));

    // RFF: 16-byte header, the data, the 48-byte directory at the end.
    const size_t rffDirectory = 16 + map.size();
    add(truncations(
        "RFF", RffBuilder(3).lump("ROOM", "MAP", map).bytes(), "game.rff", kRffArgs,
        {
            {"to nothing", 0, {"appendRFF:: game.rff, lump overflow", noRoom}, 255},
            {"after the signature", 4, {"appendRFF:: game.rff version unsupported", noRoom}, 255},
            {"after the version", 8, {"appendRFF:: no directory found in game.rff", noRoom}, 255},
            {"after the header", 16, {"appendRFF:: game.rff, lump overflow", noRoom}, 255},
            {"after the data", rffDirectory, {"appendRFF:: game.rff, lump overflow", noRoom}, 255},
            {"inside the directory",
             rffDirectory + 24,
             {"appendRFF:: game.rff, lump overflow", noRoom},
             255},
        }));

    // WAD: header, the data, the 16-byte directory at the end.
    const Bytes wad = doomWad(doomRoomMap());
    const size_t wadDirectory = wad.size() - 6 * 16;  // E1M1, THINGS and the four map lumps
    const std::string noLines = "loadLump:: e1m1/linedefs no found";
    const std::string noLineDefs = "loadDoom:: Unexpected number of LineDefs";
    add(truncations(
        "WAD", wad, "doom.wad", kDoomArgs,
        {
            {"to nothing", 0, {"appendWAD:: doom.wad, lump overflow", noLines, noLineDefs}, 255},
            {"after the signature",
             4,
             {"appendWAD:: no directory found in doom.wad", noLines, noLineDefs},
             255},
            {"after the count",
             8,
             {"appendWAD:: doom.wad, lump overflow", noLines, noLineDefs},
             255},
            {"after the header",
             12,
             {"appendWAD:: doom.wad, lump overflow", noLines, noLineDefs},
             255},
            {"after the data",
             wadDirectory,
             {"appendWAD:: doom.wad, lump overflow", noLines, noLineDefs},
             255},
            {"inside the directory",
             wadDirectory + 40,
             {"appendWAD:: doom.wad, lump overflow", noLines, noLineDefs},
             255},
        }));

    // GOB: header, the data, then the count and the 21-byte entries.
    const std::string lev = levRoom().text();
    const size_t gobDirectory = 8 + lev.size();
    const std::string noLev = "loadLump:: room.lev no found";
    add(truncations(
        "GOB", gobOf(lev), "dark.gob", kJediArgs,
        {
            {"to nothing", 0, {"appendGOP:: dark.gob, lump overflow", noLev}, 255},
            {"after the signature", 4, {"appendGOP:: no directory found in dark.gob", noLev}, 255},
            {"after the header", 8, {"appendGOP:: no directory found in dark.gob", noLev}, 255},
            {"after the data",
             gobDirectory,
             {"appendGOP:: no directory found in dark.gob", noLev},
             255},
            {"after the count",
             gobDirectory + 4,
             {"appendGOP:: dark.gob, lump overflow", noLev},
             255},
            {"inside the entry",
             gobDirectory + 4 + 10,
             {"appendGOP:: dark.gob, lump overflow", noLev},
             255},
        }));

    // PAK: header, the data, 64-byte entries. A PAK decides no working mode:
    // beside a sound GRP the run goes on without it.
    const Bytes pak = PakBuilder().lump("maps/start.bsp", textBytes("0123456789")).bytes();
    auto grp = file("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    add(truncations(
        "PAK beside a GRP", pak, "base.pak", kPakArgs,
        {
            {"to nothing", 0, {"appendPAK:: base.pak, lump overflow"}, 0},
            {"after the signature", 4, {"appendPAK:: no directory found in base.pak"}, 0},
            {"after the directory offset", 8, {"appendPAK:: no directory found in base.pak"}, 0},
            {"after the header", 12, {"appendPAK:: base.pak, lump overflow"}, 0},
            {"after the data", 22, {"appendPAK:: base.pak, lump overflow"}, 0},
            {"inside the directory", 22 + 32, {"appendPAK:: base.pak, lump overflow"}, 0},
        },
        grp));
    return rows;
}

size_t fieldCount(const std::string& line) {
    size_t count = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ' ' && (i == 0 || line[i - 1] == ' '))
            ++count;
    }
    return count;
}

// A Dark Forces level ends at a line boundary, or inside a line.
std::vector<Row> levTruncations() {
    const std::string lev = levRoom().text();
    const Bytes whole(lev.begin(), lev.end());
    const size_t lastWall = lineStart(lev, "WALL ", 3);
    const size_t lastWallLine = std::count(lev.begin(), lev.begin() + lastWall, '\n') + 1;
    const std::string cutWall = lev.substr(lastWall, 40);
    const std::vector<std::string> noWalls = {
        "bridgeStuff:: skipping sector[0] (only has 0 walls)"};
    return truncations(
        "LEV", whole, "room.lev", kLevArgs,
        {
            {"before NUMSECTORS", lineStart(lev, "NUMSECTORS"), {"numSectors: 0"}, 255},
            {"before the first SECTOR", lineStart(lev, "SECTOR"), noWalls, 255},
            {"before VERTICES", lineStart(lev, "VERTICES"), noWalls, 255},
            {"inside the vertices", lineStart(lev, "X:", 2), noWalls, 255},
            {"before WALLS", lineStart(lev, "WALLS"), noWalls, 255},
            // The loose end is tied to the nearest free one.
            {"before the last WALL",
             lastWall,
             {"Link:: magnetized wall[3] to wall[2] (1448.15 units away)"},
             0},
            {"inside the last WALL",
             lastWall + cutWall.size(),
             {"jediLoad:: LINE[" + std::to_string(lastWallLine) +
              "], expected 36 arguments, found " + std::to_string(fieldCount(cutWall))},
             255},
        });
}

TEST(BadInput, TruncatedAtEveryRecordBoundary) {
    checkRows(buildTruncations());
    checkRows(containerTruncations());
    checkRows(levTruncations());
}

// ---------------------------------------------------------------- counts

// The Build room (and a sprite) as the row damages it, in a loose map file.
Row buildRow(const std::string& damage, std::function<void(BuildMapBuilder&)> damageIt,
             std::vector<std::string> lines, int status, int32_t version = 7) {
    return {damage,
            [=](const TempDir& d) {
                BuildMapBuilder map(version);
                room(map).sprite(BuildSprite{});
                damageIt(map);
                looseMap(d, map.bytes());
            },
            kBuildArgs, std::move(lines), status};
}

std::vector<Row> countRows() {
    const int32_t blood = BuildMapBuilder::kBlood603;
    return {
        buildRow(
            "no sectors", [](auto& m) { m.sectorCount(0); }, {kSectors}, 255),
        buildRow(
            "1025 sectors", [](auto& m) { m.sectorCount(1025); }, {kSectors}, 255),
        buildRow(
            "-1 sectors", [](auto& m) { m.sectorCount(-1); }, {kSectors}, 255),
        buildRow(
            "1000 sectors in a file of one", [](auto& m) { m.sectorCount(1000); }, {kSectors}, 255),
        buildRow(
            "no walls", [](auto& m) { m.wallCount(0); }, {kWalls}, 255),
        buildRow(
            "8193 walls", [](auto& m) { m.wallCount(8193); }, {kWalls}, 255),
        buildRow(
            "-4 walls", [](auto& m) { m.wallCount(-4); }, {kWalls}, 255),
        buildRow(
            "8000 walls in a file of four", [](auto& m) { m.wallCount(8000); }, {kWalls}, 255),
        buildRow(
            "-1 sprites", [](auto& m) { m.spriteCount(-1); }, {kSprites}, 255),
        buildRow(
            "4097 sprites", [](auto& m) { m.spriteCount(4097); }, {kSprites}, 255),
        buildRow(
            "4000 sprites in a file of one", [](auto& m) { m.spriteCount(4000); }, {kSprites}, 255),
        buildRow(
            "v4 map with 0x7FFF walls", [](auto& m) { m.wallCount(0x7FFF); }, {kWalls}, 255, 4),
        buildRow(
            "Blood map with no sectors", [](auto& m) { m.sectorCount(0); }, {kSectors}, 255, blood),
        buildRow(
            "Blood map with 65535 walls", [](auto& m) { m.wallCount(65535); }, {kWalls}, 255,
            blood),
        buildRow(
            "Blood map with 4097 sprites", [](auto& m) { m.spriteCount(4097); }, {kSprites}, 255,
            blood),
        buildRow(
            "Blood map with 3000 sprites in a file of one", [](auto& m) { m.spriteCount(3000); },
            {kSprites}, 255, blood),
        buildRow(
            "Build map of version 8", [](auto& m) { m.rawVersion(8); },
            {"loadBuild:: room.map is not a valid Build map"}, 255),
        buildRow(
            "Blood map of version 6.01", [](auto& m) { m.rawVersion(0x0601); },
            {"loadBuild:: Unsupported version"}, 255, blood),
        {"Blood map skipping 2^65536 bytes",
         [](const TempDir& d) {
             BuildMapBuilder map(BuildMapBuilder::kBlood603);
             looseMap(d, withU16(room(map).bytes(), 22, 0xFFFF));
         },
         kBuildArgs,
         {kSectors},
         255},

        // Containers.
        {"GRP of 0 files",
         file("game.grp", GrpBuilder().fileCount(0).bytes()),
         kGrpArgs,
         {"appendGRP:: no directory found in game.grp", "loadLump:: room.map no found"},
         255},
        {"GRP of 4294967295 files",
         file("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).fileCount(0xFFFFFFFF).bytes()),
         kGrpArgs,
         {"appendGRP:: game.grp, lump overflow", "loadLump:: room.map no found"},
         255},
        {"RFF of 0 files",
         file("game.rff", RffBuilder(3).lump("ROOM", "MAP", buildRoom()).fileCount(0).bytes()),
         kRffArgs,
         {"appendRFF:: no directory found in game.rff", "loadLump:: room.map no found"},
         255},
        {"RFF of 100000000 files",
         file("game.rff",
              RffBuilder(3).lump("ROOM", "MAP", buildRoom()).fileCount(100000000).bytes()),
         kRffArgs,
         {"appendRFF:: game.rff, lump overflow", "loadLump:: room.map no found"},
         255},
        {"WAD of 0 lumps",
         file("doom.wad", withU32(doomWad(doomRoomMap()), 4, 0)),
         kDoomArgs,
         {"appendWAD:: no directory found in doom.wad", "loadLump:: e1m1/linedefs no found",
          "loadDoom:: Unexpected number of LineDefs"},
         255},
        {"WAD of 4294967295 lumps",
         file("doom.wad", withU32(doomWad(doomRoomMap()), 4, 0xFFFFFFFF)),
         kDoomArgs,
         {"appendWAD:: doom.wad, lump overflow", "loadLump:: e1m1/linedefs no found"},
         255},
        {"GOB of 0 entries",
         file("dark.gob", GobBuilder().lump("ROOM.LEV", levRoom().bytes()).entryCount(0).bytes()),
         kJediArgs,
         {"appendGOP:: no directory found in dark.gob", "loadLump:: room.lev no found"},
         255},
        {"GOB of 4294967295 entries",
         [](const TempDir& d) {
             d.write(
                 "dark.gob",
                 GobBuilder().lump("ROOM.LEV", levRoom().bytes()).entryCount(0xFFFFFFFF).bytes());
         },
         kJediArgs,
         {"appendGOP:: dark.gob, lump overflow", "loadLump:: room.lev no found"},
         255},
        {"PAK directory of 0 bytes",
         [](const TempDir& d) {
             d.write("base.pak",
                     PakBuilder().lump("a.txt", textBytes("a")).directorySize(0).bytes());
             d.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
         },
         kPakArgs,
         {"appendPAK:: no directory found in base.pak"},
         0},
        {"PAK directory of 100 bytes",
         [](const TempDir& d) {
             d.write("base.pak",
                     PakBuilder().lump("a.txt", textBytes("a")).directorySize(100).bytes());
             d.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
         },
         kPakArgs,
         {"appendPAK:: no directory found in base.pak"},
         0},
        {"PAK directory of 4294967232 bytes",
         [](const TempDir& d) {
             d.write("base.pak",
                     PakBuilder().lump("a.txt", textBytes("a")).directorySize(0xFFFFFFC0).bytes());
             d.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
         },
         kPakArgs,
         {"appendPAK:: base.pak, lump overflow"},
         0},

        // A Dark Forces level describes its counts in its text.
        {"LEV with 2000000000 sectors",
         [](const TempDir& d) {
             d.write("room.lev",
                     LevText().header().textures({"WALL.BM"}).numSectors(2000000000).text());
         },
         kLevArgs,
         {"jediLoad:: LINE[8], sector out of range"},
         255},
        {"LEV with 0 sectors",
         [](const TempDir& d) {
             d.write("room.lev", LevText().header().textures({"WALL.BM"}).numSectors(0).text());
         },
         kLevArgs,
         {"loadSource: room.lev", "numSectors: 0"},
         255},
        levRow(
            "LEV sector with 2000000000 vertices",
            [](std::string lev) {
                return lev.replace(lev.find("VERTICES 4"), 10, "VERTICES 2000000000");
            },
            levError("VERTICES", "vertex out of range"), 255),
        levRow(
            "LEV sector with 2000000000 walls",
            [](std::string lev) { return lev.replace(lev.find("WALLS 4"), 7, "WALLS 2000000000"); },
            levError("WALLS", "vertex out of range"), 255),
        // The count of textures only limits the list.
        levRow(
            "LEV with 2000000000 textures",
            [](std::string lev) {
                return lev.replace(lev.find("TEXTURES 1"), 10, "TEXTURES 2000000000");
            },
            none, 0),
    };
}

TEST(BadInput, ZeroAndHugeCounts) {
    checkRows(countRows());
}

// ---------------------------------------------------------------- sizes and offsets

// The Doom room's lumps with one of them replaced by a directory entry.
Bytes doomLumpsWithEntry(const std::string& replaced, uint32_t offset, uint32_t size) {
    const DoomMapBuilder doom = doomRoomMap();
    WadBuilder wad;
    wad.marker("E1M1");
    const std::pair<const char*, Bytes> lumps[] = {
        {"LINEDEFS", doom.lineDefs()},
        {"SIDEDEFS", doom.sideDefs()},
        {"VERTEXES", doom.vertexes()},
        {"SECTORS", doom.sectors()},
    };
    for (const auto& [name, bytes] : lumps) {
        if (replaced == name)
            wad.entry(name, offset, size);
        else
            wad.lump(name, bytes);
    }
    return wad.bytes();
}

std::vector<Row> sizeAndOffsetRows() {
    const std::string vertexesOverflow = "loadLump:: e1m1/vertexes, lump overflow";
    const std::string noLineDefs = "loadDoom:: Unexpected number of LineDefs";
    auto grpBeside = file("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    return {
        // Negative sizes.
        buildRow(
            "Build sector of -4 walls", [](auto& m) { m.sectorAt(0).wallNum = -4; },
            {"numSectors: 0 (-1)", "numWalls: 0 (-4)"}, 255),
        buildRow(
            "Build sector of -32768 walls beside a sound one",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallNum = -32768; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build sector starting at wall -1",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallPtr = -1; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        {"WAD lump of 4294967295 bytes",
         file("doom.wad", doomLumpsWithEntry("VERTEXES", 12, 0xFFFFFFFF)),
         kDoomArgs,
         {vertexesOverflow, noLineDefs},
         255},
        {"GRP entry of 4294967295 bytes before the map",
         [](const TempDir& d) {
             d.write(
                 "game.grp",
                 GrpBuilder().entry("BIG.DAT", 0xFFFFFFFF).lump("ROOM.MAP", buildRoom()).bytes());
         },
         kGrpArgs,
         {"loadLump:: room.map, lump overflow"},
         255},
        levRow(
            "LEV sector of -4 vertices",
            [](std::string lev) { return lev.replace(lev.find("VERTICES 4"), 10, "VERTICES -4"); },
            levError("X:", "vertex out of range"), 255),
        levRow(
            "LEV of -1 sectors",
            [](std::string lev) {
                return lev.replace(lev.find("NUMSECTORS 1"), 12, "NUMSECTORS -1");
            },
            levError("SECTOR ", "sector out of range"), 255),
        levRow(
            "LEV sector -1",
            [](std::string lev) { return lev.replace(lev.find("SECTOR 0"), 8, "SECTOR -1"); },
            levError("SECTOR ", "sector out of range"), 255),

        // Offsets past the end.
        {"WAD directory past the end of the file",
         [](const TempDir& d) {
             WadBuilder wad;
             doomRoomMap().addTo(wad, "E1M1");
             d.write("doom.wad", wad.directoryOffset(1000000).bytes());
         },
         kDoomArgs,
         {"appendWAD:: doom.wad, lump overflow", "loadLump:: e1m1/linedefs no found", noLineDefs},
         255},
        {"WAD lump past the end of the file",
         file("doom.wad", doomLumpsWithEntry("VERTEXES", 1000000, 16)),
         kDoomArgs,
         {vertexesOverflow, noLineDefs},
         255},
        {"WAD lump whose end wraps past 4 GiB",
         file("doom.wad", doomLumpsWithEntry("VERTEXES", 0xFFFFFFF0, 0x20)),
         kDoomArgs,
         {vertexesOverflow, noLineDefs},
         255},
        {"GRP entry longer than the file",
         file("game.grp", GrpBuilder().entry("ROOM.MAP", 100000).bytes()),
         kGrpArgs,
         {"loadLump:: room.map, lump overflow"},
         255},
        {"RFF directory past the end of the file",
         [](const TempDir& d) {
             d.write(
                 "game.rff",
                 RffBuilder(3).lump("ROOM", "MAP", buildRoom()).directoryOffset(1000000).bytes());
         },
         kRffArgs,
         {"appendRFF:: game.rff, lump overflow", "loadLump:: room.map no found"},
         255},
        {"RFF lump past the end of the file",
         file("game.rff", RffBuilder(3).entry("ROOM", "MAP", 1000000, 194).bytes()),
         kRffArgs,
         {"loadLump:: room.map, lump overflow"},
         255},
        {"GOB directory past the end of the file",
         [](const TempDir& d) {
             d.write(
                 "dark.gob",
                 GobBuilder().lump("ROOM.LEV", levRoom().bytes()).directoryOffset(1000000).bytes());
         },
         kJediArgs,
         {"appendGOP:: no directory found in dark.gob", "loadLump:: room.lev no found"},
         255},
        {"GOB directory inside its header",
         file("dark.gob",
              GobBuilder().lump("ROOM.LEV", levRoom().bytes()).directoryOffset(4).bytes()),
         kJediArgs,
         {"appendGOP:: no directory found in dark.gob", "loadLump:: room.lev no found"},
         255},
        {"GOB lump past the end of the file",
         file("dark.gob", GobBuilder().entry("ROOM.LEV", 1000000, 100).bytes()),
         kJediArgs,
         {"loadLump:: room.lev, lump overflow"},
         255},
        {"PAK directory past the end of the file",
         both(file("base.pak",
                   PakBuilder().lump("a.txt", textBytes("a")).directoryOffset(1000000).bytes()),
              grpBeside),
         kPakArgs,
         {"appendPAK:: base.pak, lump overflow"},
         0},
        {"PAK directory inside its header",
         both(file("base.pak",
                   PakBuilder().lump("a.txt", textBytes("a")).directoryOffset(8).bytes()),
              grpBeside),
         kPakArgs,
         {"appendPAK:: no directory found in base.pak"},
         0},
        buildRow(
            "Build sector starting past the walls",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallPtr = 30000; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build sector running past the walls",
            [](auto& m) { room(m, 4096, 0).sectorAt(0).wallNum = 400; },
            {"numSectors: 1 (-1)", "numWalls: 4 (-4)"}, 0),
        buildRow(
            "Build wall whose other side is past the walls",
            [](auto& m) {
                m.wallAt(0).nextWall = 30000;
                m.wallAt(0).stat = 2;  // lower texture from the other side
            },
            {"numSectors: 1"}, 0),
    };
}

TEST(BadInput, NegativeSizesAndOffsetsPastTheEnd) {
    checkRows(sizeAndOffsetRows());
}

// ---------------------------------------------------------------- geometry

// Damaged geometry converts: what cannot be used is dropped or repaired, the
// rest is written, and every brush written is sound.
Row buildGeometry(const std::string& damage, BuildMapBuilder damaged,
                  std::vector<std::string> lines) {
    return {damage, [=](const TempDir& d) { looseMap(d, withSoundRoom(damaged)); }, kBuildArgs,
            std::move(lines), 0};
}

// The square (0, 0) to (512, 512) walked with the given pt2 of each wall.
BuildMapBuilder squareWithPt2(int16_t a, int16_t b, int16_t c, int16_t d) {
    return wallsOf({{0, 0, a}, {512, 0, b}, {512, 512, c}, {0, 512, d}});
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

using LevPoints = std::vector<std::pair<double, double>>;

// A damaged sector 0 and a sound sector 1 far east of it; the walls of sector
// 0 as (left, right) vertex pairs, or none for the ring of its points.
Row levGeometry(const std::string& damage, const LevPoints& points,
                const std::vector<std::pair<int32_t, int32_t>>& pairs,
                std::vector<std::string> lines) {
    std::vector<LevWall> walls;
    for (const auto& [left, right] : pairs) {
        LevWall wall;
        wall.left = left;
        wall.right = right;
        walls.push_back(wall);
    }
    const std::string lev = LevText()
                                .header()
                                .textures({"WALL.BM"})
                                .numSectors(2)
                                .sector(0, points, 0.0, -16.0, walls)
                                .sector(1, {{64, -8}, {72, -8}, {72, 0}, {64, 0}})
                                .text();
    return {damage, file("room.lev", lev), kLevArgs, std::move(lines), 0};
}

// A slab of no area is reported and left out, for the floor and the ceiling.
const std::vector<std::string> kTooSmall = {
    "Sector[0] is too small to process", "Something went wrong with sector[0]",
    "Sector[0] is too small to process", "Something went wrong with sector[0]"};

std::vector<Row> geometryRows() {
    return {
        // pt2 chains that never come back to their first wall.
        buildGeometry("pt2 cycle that never returns to its first wall", squareWithPt2(1, 2, 3, 1),
                      {"numSectors: 2"}),
        buildGeometry("pt2 pointing to its own wall", squareWithPt2(1, 2, 2, 0), {"numSectors: 2"}),
        buildGeometry("pt2 past the walls", squareWithPt2(1, 2, 3, 30000), {"numSectors: 2"}),
        buildGeometry("pt2 of -1", squareWithPt2(1, 2, 3, -1), {"numSectors: 2"}),
        buildGeometry("pt2 into another sector", squareWithPt2(1, 2, 3, 5), {"numSectors: 2"}),
        buildGeometry("every pt2 0", squareWithPt2(0, 0, 0, 0),
                      {"numWalls: 7 (-1)", "Sector[0] is too small to process"}),

        // Outlines without area, or crossing themselves. A bow tie winds both
        // ways; the mean of its angles takes it for a hole, and a sector of
        // holes only is dropped.
        buildGeometry("self-intersecting sector (a bow tie)",
                      loopOf({{0, 0}, {512, 512}, {512, 0}, {0, 512}}),
                      {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        buildGeometry("self-intersecting sector (a pentagram)",
                      loopOf({{0, -500}, {294, 405}, {-476, -155}, {476, -155}, {-294, 405}}),
                      {"numSectors: 2", "0 warning(s), 0 error(s)"}),
        buildGeometry("zero-area sector (three points on a line)",
                      loopOf({{0, 0}, {256, 0}, {512, 0}}), kTooSmall),
        buildGeometry("zero-area sector (walls back and forth)",
                      loopOf({{0, 0}, {512, 0}, {1024, 0}, {512, 0}}), kTooSmall),
        buildGeometry("sector whose walls all start at one point",
                      loopOf({{100, 100}, {100, 100}, {100, 100}, {100, 100}}), kTooSmall),
        buildGeometry("sliver 1 unit high and 4096 wide", loopOf({{0, 0}, {4096, 0}, {2048, 1}}),
                      kTooSmall),
        buildGeometry("duplicate vertex (a corner twice)",
                      loopOf({{0, 0}, {0, 0}, {512, 0}, {512, 512}, {0, 512}}), {}),
        buildGeometry(
            "duplicate vertices (every corner twice)",
            loopOf(
                {{0, 0}, {0, 0}, {512, 0}, {512, 0}, {512, 512}, {512, 512}, {0, 512}, {0, 512}}),
            {}),
        buildGeometry(
            "zero-length walls around a spike",
            loopOf({{0, 0}, {256, 0}, {256, -256}, {256, 0}, {512, 0}, {512, 512}, {0, 512}}),
            {"numSectors: 2", "0 warning(s), 0 error(s)"}),
        buildGeometry("counter-clockwise outline only", loopOf(holeLoop(0, 0, 512)),
                      {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        buildGeometry("hole as large as its sector",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(
                              map.sector({squareLoop(0, 0, 512), holeLoop(0, 0, 512)}, 0, -16384));
                      }(),
                      {"numWalls: 8 (-4)"}),
        buildGeometry("hole crossing its sector's outline",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector(
                              {squareLoop(0, 0, 512), holeLoop(384, 128, 256)}, 0, -16384));
                      }(),
                      {"numWalls: 8 (-4)"}),
        buildGeometry("sector of zero height",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector({squareLoop(0, 0, 512)}, 0, 0));
                      }(),
                      {}),
        buildGeometry("ceiling below the floor",
                      [] {
                          BuildMapBuilder map(7);
                          return std::move(map.sector({squareLoop(0, 0, 512)}, -16384, 0));
                      }(),
                      {}),
        // Products of such coordinates overflow 32 bits; the brushes stay
        // within what map tools accept.
        buildGeometry("coordinates of 8 million units",
                      loopOf(squareLoop(-8000000, -8000000, 16000000)), {}),

        // Line-based maps: segments that meet nothing, or have no length.
        doomGeometry("linedef of length 0",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(1, 1, static_cast<uint16_t>(doom.side(s)));
                     },
                     {}),
        doomGeometry(
            "duplicate vertices (a corner twice)",
            [](DoomMapBuilder& doom) {
                doom.room({{0, 0}, {0, 256}, {0, 256}, {256, 256}, {256, 0}}, doom.sector(0, 128));
            },
            {}),
        doomGeometry("self-intersecting sector (a bow tie)",
                     [](DoomMapBuilder& doom) {
                         doom.room({{0, 0}, {256, 256}, {256, 0}, {0, 256}}, doom.sector(0, 128));
                     },
                     {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
        doomGeometry("zero-area sector (one line each way)",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         const int32_t a = doom.vertex(0, 0);
                         const int32_t b = doom.vertex(256, 0);
                         doom.line(uint16_t(a), uint16_t(b), uint16_t(doom.side(s)));
                         doom.line(uint16_t(b), uint16_t(a), uint16_t(doom.side(s)));
                     },
                     {"bridgeStuff:: skipping sector[0] (only has 2 walls)"}),
        doomGeometry("sector that never closes (three walls of four)",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         for (int16_t i = 0; i < 4; ++i)
                             doom.vertex(i == 0 || i == 1 ? 0 : 256, i == 0 || i == 3 ? 0 : 256);
                         for (uint16_t i = 0; i < 3; ++i)
                             doom.line(i, uint16_t(i + 1), uint16_t(doom.side(s)));
                     },
                     {"Link:: magnetized wall[2] to wall[0] (4096 units away)"}),
        doomGeometry("sector of 16 triangles meeting at one point",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         const uint16_t centre = uint16_t(doom.vertex(0, 0));
                         for (int k = 0; k < 16; ++k) {
                             const double a = k * 3.14159265358979 / 8,
                                          b = (k + 0.8) * 3.14159265358979 / 8;
                             const uint16_t p =
                                 uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(a))),
                                                      int16_t(std::lround(512 * std::sin(a)))));
                             const uint16_t q =
                                 uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(b))),
                                                      int16_t(std::lround(512 * std::sin(b)))));
                             // Clockwise with y up: centre, q, p.
                             doom.line(centre, q, uint16_t(doom.side(s)));
                             doom.line(q, p, uint16_t(doom.side(s)));
                             doom.line(p, centre, uint16_t(doom.side(s)));
                         }
                     },
                     {}),
        doomGeometry("linedef naming a vertex past the vertices",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 999, uint16_t(doom.side(s)));
                     },
                     {"bridgeStuff:: skipping linedef[4] (vertex 999 out of range)"}),
        doomGeometry("linedef naming a sidedef past the sidedefs",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, 999);
                     },
                     {"bridgeStuff:: skipping linedef[4] (sidedef 999 out of range)"}),
        doomGeometry("sidedef facing a sector past the sectors",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, uint16_t(doom.side(77)));
                     },
                     {"bridgeStuff:: skipping sidedef[4] (sector 77 out of range)"}),
        doomGeometry("linedef without a front side",
                     [](DoomMapBuilder& doom) {
                         const int32_t s = doom.sector(0, 128);
                         doomRoom(doom, s);
                         doom.line(0, 2, DoomMapBuilder::kNone, uint16_t(doom.side(s)));
                     },
                     {}),

        levGeometry("LEV wall naming a vertex the sector does not have",
                    {{0, -8}, {8, -8}, {8, 0}, {0, 0}}, {{1, 0}, {2, 1}, {3, 2}, {9, 3}},
                    {"bridgeStuff:: skipping wall[3] of sector[0] (vertex 9 out of range)",
                     "Link:: magnetized wall[0] to wall[2] (1024 units away)"}),
        levGeometry("LEV wall of length 0", {{0, -8}, {8, -8}, {8, 0}, {0, 0}},
                    {{1, 0}, {1, 1}, {2, 1}, {3, 2}, {0, 3}}, {}),
        levGeometry("LEV zero-area sector", {{0, 0}, {4, 0}, {8, 0}}, {}, kTooSmall),
        levGeometry("LEV duplicate vertices", {{0, -8}, {8, -8}, {8, -8}, {8, 0}, {0, 0}}, {}, {}),
        levGeometry("LEV self-intersecting sector", {{0, -8}, {8, 0}, {8, -8}, {0, 0}}, {},
                    {"loopOrderingList:: something went terribly wrong", "numSectors: 1 (-1)"}),
    };
}

TEST(BadInput, DamagedGeometryConverts) {
    checkRows(geometryRows());
}

// ---------------------------------------------------------------- lumps and sections

std::vector<Row> doomLumpRows() {
    const DoomMapBuilder doom = doomRoomMap();
    const Bytes lines = doom.lineDefs(), sides = doom.sideDefs(), vertexes = doom.vertexes(),
                sectors = doom.sectors();
    auto lumps = [](Bytes l, Bytes s, Bytes v, Bytes c) {
        return file("doom.wad", doomLumps(l, s, v, c));
    };
    return {
        {"linedefs lump ending inside a record",
         lumps(cut(lines, lines.size() - 1), sides, vertexes, sectors),
         kDoomArgs,
         {"loadDoom:: Unexpected number of LineDefs"},
         255},
        {"empty sidedefs lump",
         lumps(lines, {}, vertexes, sectors),
         kDoomArgs,
         {"loadDoom:: Unexpected number of SideDefs"},
         255},
        {"vertexes lump of 6 bytes",
         lumps(lines, sides, cut(vertexes, 6), sectors),
         kDoomArgs,
         {"loadDoom:: Unexpected number of Vertices"},
         255},
        {"sectors lump ending inside a record",
         lumps(lines, sides, vertexes, cut(sectors, 25)),
         kDoomArgs,
         {"loadDoom:: Unexpected number of Sectors"},
         255},
        {"no sectors lump",
         file("doom.wad", WadBuilder()
                              .marker("E1M1")
                              .lump("LINEDEFS", lines)
                              .lump("SIDEDEFS", sides)
                              .lump("VERTEXES", vertexes)
                              .bytes()),
         kDoomArgs,
         {"loadLump:: e1m1/sectors no found", "loadDoom:: Unexpected number of LineDefs"},
         255},
        {"map not in the WAD",
         lumps(lines, sides, vertexes, sectors),
         {"-ResFile", "doom.wad", "-Level", "E1M2"},
         {"loadLump:: e1m2/linedefs no found", "loadDoom:: Unexpected number of LineDefs"},
         255},
        {"Hexen map marker over Doom linedefs",
         file("doom.wad", WadBuilder()
                              .lump("MAP01", Bytes(12, 1))
                              .lump("LINEDEFS", lines)
                              .lump("SIDEDEFS", sides)
                              .lump("VERTEXES", vertexes)
                              .lump("SECTORS", sectors)
                              .bytes()),
         {"-ResFile", "doom.wad", "-Level", "MAP01"},
         {"loadDoom:: Unexpected number of LineDefs"},
         255},
    };
}

TEST(BadInput, DamagedDoomLumps) {
    checkRows(doomLumpRows());
}

std::vector<Row> levSectionRows() {
    auto without = [](const char* prefix) {
        return [=](const std::string& lev) { return withoutLines(lev, prefix); };
    };
    const std::vector<std::string> noWalls = {
        "bridgeStuff:: skipping sector[0] (only has 0 walls)"};
    return {
        levRow(
            "no LEV line", without("LEV "),
            [](const std::string&) {
                return std::vector<std::string>{"mapVersion: ", "numSectors: 1"};
            },
            255),
        levRow(
            "LEV version 2.0",
            [](std::string lev) { return lev.replace(lev.find("2.1"), 3, "2.0"); },
            [](const std::string&) {
                return std::vector<std::string>{"jediLoad:: only maps version 2.1 are supported"};
            },
            255),
        levRow("no TEXTURES line", without("TEXTURES"),
               levError("TEXTURE:", "texture out of range"), 255),
        levRow("no NUMSECTORS line", without("NUMSECTORS"),
               levError("SECTOR ", "sector out of range"), 255),
        levRow(
            "no SECTOR line", without("SECTOR "), [=](const std::string&) { return noWalls; }, 255),
        levRow("no VERTICES line", without("VERTICES"), levError("X:", "vertex out of range"), 255),
        // Every vertex stays at (0, 0): walls of no length close nothing.
        levRow(
            "no X: lines", without("X:"),
            [](const std::string&) {
                return std::vector<std::string>{
                    "bridgeStuff:: skipping sector[0] (shape not closed)"};
            },
            255),
        levRow("no WALLS line", without("WALLS"), levError("WALL ", "vertex out of range"), 255),
        // WALLS 4 made four walls from vertex 0 to vertex 0.
        levRow(
            "no WALL lines", without("WALL "),
            [](const std::string&) {
                return std::vector<std::string>{
                    "bridgeStuff:: skipping sector[0] (shape not closed)"};
            },
            255),
        levRow("no PALETTE line", without("PALETTE"), none, 0),
        levRow(
            "no FLOOR and CEILING lines",
            [](const std::string& lev) {
                return withoutLines(withoutLines(lev, "FLOOR"), "CEILING");
            },
            none, 0),
        levRow(
            "empty level", [](const std::string&) { return std::string(); },
            [](const std::string&) {
                return std::vector<std::string>{"mapVersion: ", "numSectors: 0"};
            },
            255),
        levRow(
            "unknown line",
            [](std::string lev) { return lev.insert(lineStart(lev, "MUSIC"), "wall 1\r\n"); },
            levError("wall", "argument unknown"), 255),
        levRow(
            "FLOOR line of 5 fields",
            [](std::string lev) {
                return lev.replace(lev.find("FLOOR TEXTURE 0 0.00 0.00 0"), 27,
                                   "FLOOR TEXTURE 0 0.00 0.00");
            },
            [](const std::string& lev) {
                return std::vector<std::string>{
                    lineError(lev, "FLOOR", "expected 6 arguments, found 5")};
            },
            255),
        levRow(
            "second NUMSECTORS after the sectors",
            [](const std::string& lev) { return lev + "NUMSECTORS 1\r\n"; }, none, 255),
    };
}

TEST(BadInput, LevelTextWithMissingSections) {
    checkRows(levSectionRows());
}

// ---------------------------------------------------------------- textures

// A failed texture export leaves the earlier package alone and the map is
// still written; images of no size are not written at all.

Bytes greyPalette(size_t size = 768) {
    return PaletteBuilder().greyRamp().bytes(size);
}

// The Build room with its palette and art file, either of them replaced.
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

struct DoomArt {
    std::optional<Bytes> playpal = greyPalette(10752);
    std::optional<Bytes> pnames = pnamesBytes({"WALL00"});
    std::optional<Bytes> texture1 =
        TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 0}}).bytes();
    Bytes patch = PatchBuilder(64, 64).solid(5).bytes();
    Bytes flat = flatBytes([](size_t i) { return static_cast<uint8_t>(i); });
};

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

Bytes goodBm() {
    return BmBuilder(8, 8).pixels(Bytes(64, 7)).bytes();
}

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

std::vector<std::string> withTextures(const char* kind, std::vector<std::string> args) {
    args.insert(args.begin(), {kind, "tex"});
    return args;
}

std::vector<Row> textureRows() {
    const auto wad3Build = withTextures("-textureWAD3", kBuildArgs);
    const auto tgaBuild = withTextures("-textureTGA", kBuildArgs);
    const auto wad3Doom = withTextures("-textureWAD3", kDoomArgs);
    const auto tgaDoom = withTextures("-textureTGA", kDoomArgs);
    const auto wad3Jedi = withTextures("-textureWAD3", kJediArgs);
    const auto tgaJedi = withTextures("-textureTGA", kJediArgs);
    const std::vector<std::string> tile = {"tex/0.tga"};
    const std::vector<std::string> wall = {"tex/startan3.tga"};
    const std::vector<std::string> doomAll = {"tex/startan3.tga", "tex/f_floor4_8.tga"};
    const std::vector<std::string> bm = {"tex/wall.tga"};
    const std::string notValidArt = "TILES000.ART is not a valid ART file";
    const std::string kNoTextures = "loadArt:: textures not written";
    Bytes hugeRange;
    for (uint32_t value : {1u, 0u, 0x80000000u, 0x7FFFFFFFu})
        appendU32(hugeRange, value);
    Bytes texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 0}}).bytes();

    return {
        // Palettes.
        {"empty palette",
         buildArt(Bytes{}, goodArt()),
         wad3Build,
         {"palette.dat isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"palette of 767 bytes",
         buildArt(greyPalette(767), goodArt()),
         wad3Build,
         {"palette.dat isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"no palette",
         buildArt(std::nullopt, goodArt()),
         wad3Build,
         {"loadLump:: palette.dat no found", kNoTextures},
         255,
         {},
         true},
        {"empty destination palette",
         [=](const TempDir& d) {
             buildArt(greyPalette(), goodArt())(d);
             d.write("dst.pal", Bytes{});
         },
         {"-textureWAD2", "tex", "dst.pal", "-Level", "room.map"},
         {"dst.pal isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"empty PLAYPAL",
         doomArt([](DoomArt& a) { a.playpal = Bytes{}; }),
         wad3Doom,
         {"PLAYPAL isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"empty Dark Forces palette",
         jediArt(Bytes{}, goodBm()),
         wad3Jedi,
         {"secbase.pal isn't a palette", kNoTextures},
         255,
         {},
         true},
        {"no Dark Forces palette",
         jediArt(std::nullopt, goodBm()),
         wad3Jedi,
         {"loadLump:: secbase.pal no found", kNoTextures},
         255,
         {},
         true},

        // Build art.
        {"empty ART file",
         buildArt(greyPalette(), Bytes{}),
         tgaBuild,
         {"TILES000.ART is not version 1"},
         0,
         tile},
        {"ART file of version 2",
         buildArt(greyPalette(), ArtBuilder(0).version(2).emptyTile().bytes()),
         tgaBuild,
         {"TILES000.ART is not version 1"},
         0,
         tile},
        {"ART file cut after its header",
         buildArt(greyPalette(), cut(goodArt(), 16)),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART file cut inside its size tables",
         buildArt(greyPalette(), cut(goodArt(), 18)),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile range ending before it starts",
         buildArt(greyPalette(), ArtBuilder(0).localEnd(-5).bytes()),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile range of 2^32 tiles",
         buildArt(greyPalette(), hugeRange),
         tgaBuild,
         {notValidArt},
         0,
         tile},
        {"ART tile of 0 x 0",
         buildArt(greyPalette(), ArtBuilder(0).emptyTile().bytes()),
         tgaBuild,
         {},
         0,
         tile},
        {"ART tile of 0 x 16",
         buildArt(greyPalette(), ArtBuilder(0).tile(0, 16, {}).bytes()),
         tgaBuild,
         {},
         0,
         tile},
        {"ART tile of 65535 x 65535 without its pixels",
         buildArt(greyPalette(), ArtBuilder(0).tile(65535, 65535, {}).bytes()),
         tgaBuild,
         {"loadBuildArt:: 0 is 65535x65535, larger than 4096x4096, skipped"},
         0,
         tile},

        // Doom textures.
        {"no PNAMES",
         doomArt([](DoomArt& a) { a.pnames.reset(); }),
         tgaDoom,
         {"loadLump:: pnames no found", kNoTextures},
         255,
         doomAll,
         true},
        {"PNAMES counting 5 of 1 names",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL00"}, 5); }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"PNAMES counting -1 names",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL00"}, -1); }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"empty PNAMES",
         doomArt([](DoomArt& a) { a.pnames = Bytes{}; }),
         tgaDoom,
         {"doomLoadTex:: PNAMES corrupted", kNoTextures},
         255,
         doomAll,
         true},
        {"no TEXTURE1",
         doomArt([](DoomArt& a) { a.texture1.reset(); }),
         tgaDoom,
         {"doomLoadTex:: No wall patches found", kNoTextures},
         255,
         doomAll,
         true},
        {"empty TEXTURE1",
         doomArt([](DoomArt& a) { a.texture1 = Bytes{}; }),
         tgaDoom,
         {"doomLoadTex:: No wall patches found", kNoTextures},
         255,
         doomAll,
         true},
        {"TEXTURE1 counting 2147483647 textures",
         doomArt([=](DoomArt& a) { a.texture1 = withU32(texture1, 0, 0x7FFFFFFF); }),
         tgaDoom,
         {"doomLoadTexName:: TEXTURE1 is cut short, 9 of 2147483647 wall textures read"},
         0},
        {"TEXTURE1 record past the end",
         doomArt([=](DoomArt& a) { a.texture1 = withU32(texture1, 4, 100000); }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of 0 x 0",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 0, 0, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of -64 x 64",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", -64, 64, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {},
         0,
         wall},
        {"texture of 32767 x 32767",
         doomArt([](DoomArt& a) {
             a.texture1 =
                 TextureLumpBuilder().texture("STARTAN3", 32767, 32767, {{0, 0, 0}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 is 32767x32767, larger than 4096x4096, skipped"},
         0,
         wall},
        {"texture claiming 30000 patches",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder()
                              .texture("STARTAN3", 64, 64, {{0, 0, 0}})
                              .claimedPatchCount(30000)
                              .bytes();
         }),
         tgaDoom,
         {"doomLoadTexName:: startan3 is cut short, 1 of 30000 patches read"},
         0},
        {"texture naming patch 999",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 999}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 uses patch 999, PNAMES holds 1"},
         0},
        {"texture naming patch -1",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, -1}}).bytes();
         }),
         tgaDoom,
         {"composeTexture:: startan3 uses patch -1, PNAMES holds 1"},
         0},
        {"patch of 0 x 0",
         doomArt([](DoomArt& a) { a.patch = PatchBuilder(0, 0).bytes(); }),
         tgaDoom,
         {},
         0},
        {"patch of -1 x 64",
         doomArt([](DoomArt& a) { a.patch = PatchBuilder(-1, 64).bytes(); }),
         tgaDoom,
         {},
         0},
        {"patch column past the end",
         doomArt([](DoomArt& a) {
             a.patch = PatchBuilder(64, 64).solid(5).columnOffset(3, 100000).bytes();
         }),
         tgaDoom,
         {},
         0},
        {"patch cut inside its column offsets",
         doomArt([](DoomArt& a) { a.patch = cut(PatchBuilder(64, 64).solid(5).bytes(), 20); }),
         tgaDoom,
         {},
         0},
        {"patch missing",
         doomArt([](DoomArt& a) { a.pnames = pnamesBytes({"WALL99"}); }),
         tgaDoom,
         {"loadLump:: wall99 no found", "loadDoomArt:: wall99 is not a supported Doom texture"},
         0},
        {"flat of 0 bytes",
         doomArt([](DoomArt& a) { a.flat = Bytes{}; }),
         tgaDoom,
         {"loadDoomArt:: f_CEIL3_5 is not a supported Doom texture",
          "loadDoomArt:: f_FLOOR4_8 is not a supported Doom texture"},
         0,
         {"tex/f_ceil3_5.tga", "tex/f_floor4_8.tga"}},
        {"flat of 4000 bytes",
         doomArt([](DoomArt& a) { a.flat = cut(a.flat, 4000); }),
         tgaDoom,
         {"loadDoomArt:: f_CEIL3_5 is not a valid flat texture",
          "loadDoomArt:: f_FLOOR4_8 is not a valid flat texture"},
         0},

        // Dark Forces images.
        {"BM of 0 bytes", jediArt(greyPalette(), Bytes{}), tgaJedi, {}, 0, bm},
        {"BM of 0 x 0", jediArt(greyPalette(), BmBuilder(0, 0).bytes()), tgaJedi, {}, 0, bm},
        {"BM of -8 x 8", jediArt(greyPalette(), BmBuilder(-8, 8).bytes()), tgaJedi, {}, 0, bm},
        {"BM of 32767 x 32767 without its pixels",
         jediArt(greyPalette(), BmBuilder(32767, 32767).bytes()),
         tgaJedi,
         {"loadJediArt:: wall.bm is 32767x32767, larger than 4096x4096, skipped"},
         0,
         bm},
        {"compressed BM",
         jediArt(greyPalette(), BmBuilder(8, 8).compression(2).bytes()),
         tgaJedi,
         {"wall.bm compression flag is 2 (unsupported yet)"},
         0,
         bm},
        {"BM with a wrong signature",
         jediArt(greyPalette(), BmBuilder(8, 8).signature(0x12345678).bytes()),
         tgaJedi,
         {"wall.bm is not a BM file"},
         0,
         bm},
        {"BM cut inside its header", jediArt(greyPalette(), cut(goodBm(), 8)), tgaJedi, {}, 0},
        {"BM cut inside its pixels", jediArt(greyPalette(), cut(goodBm(), 40)), tgaJedi, {}, 0},
    };
}

TEST(BadInput, DamagedTexturesLeaveTheMapAndEarlierFiles) {
    checkRows(textureRows());
}

// Images of no size give no texture: when a level has no other, the export
// stores nothing, and the package of an earlier run is not replaced by an
// empty one.
std::vector<Row> emptyImageRows() {
    const auto wad3 = [](const std::vector<std::string>& args) {
        return withTextures("-textureWAD3", args);
    };
    return {
        {"ART tile of 0 x 0",
         buildArt(greyPalette(), ArtBuilder(0).emptyTile().bytes()),
         wad3(kBuildArgs),
         {},
         0},
        {"BM of 0 x 0", jediArt(greyPalette(), BmBuilder(0, 0).bytes()), wad3(kJediArgs), {}, 0},
        {"Doom texture of 0 x 0 and flats of 0 bytes",
         doomArt([](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 0, 0, {{0, 0, 0}}).bytes();
             a.flat = Bytes{};
         }),
         wad3(kDoomArgs),
         {},
         0},
    };
}

TEST(BadInput, EmptyImagesLeaveAnEarlierPackage) {
    checkRows(emptyImageRows());
}

// ---------------------------------------------------------------- failed writes

// A disk that fills up while the map and the textures are written: the
// writes that fail say so, the run ends with 255, and no temporary file is
// left. With room for neither, the files of the earlier run stay whole; with
// room for the map but not for a texture, the map is written.
TEST(BadInput, WritesThatFailKeepTheEarlierFilesWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Bytes art;
        rlim_t limit;
        std::vector<std::string> lines;
        bool mapWritten;
    };
    const Case cases[] = {
        {"room for neither",
         {"-textureWAD3", "tex", "-Level", "room.map", kTarget, "-Replace"},
         goodArt(),
         kEarlierMap.size() + kEarlierTextures.size(),
         {"writeWad:: cannot write tex.wad (File too large)",
          "writeQuakeMap:: cannot write out.map: File too large"},
         false},
        {"room for the map only",
         {"-textureTGA", "tex", "-Level", "room.map", kTarget, "-Replace"},
         ArtBuilder(0).filledTile(64, 64, 3).bytes(),
         8192,
         {"writeTga:: cannot write tex/0.tga (File too large)",
          "loadArt:: 1 of 1 textures not written"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(true);
        dir.write(kTargetFile, kEarlierMap);
        dir.write(kTextureFile, kEarlierTextures);
        buildArt(greyPalette(), c.art)(dir);
        const Outcome outcome = runIsolated(c.args, c.limit);
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(missingLine(outcome.output, c.lines), "") << outcome.output;
        if (c.mapWritten) {
            EXPECT_TRUE(checkMapFile(dir.path(kTargetFile)).sound());
        } else {
            EXPECT_EQ(dir.readText(kTargetFile), kEarlierMap);
        }
        EXPECT_EQ(dir.readText(kTextureFile), kEarlierTextures);
        EXPECT_FALSE(dir.exists("tex/0.tga"));
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------- outlines touching themselves

// An outline that touches itself at one point: two triangles of one sector
// joined at a corner, as Build maps store them and as the reconstruction of a
// line-based map joins two parts of a sector that meet at a vertex (real Doom
// levels have such sectors). Each part gets its floor and ceiling brushes.
std::vector<Row> touchingRows() {
    // Where the clipping fails on a pinched outline, the failure is still
    // reported and counted, and the area is rebuilt so the floor stays.
    const std::vector<std::string> clean = {"0 warning(s), 0 error(s)"};
    const std::vector<std::string> rebuiltOnce = {"areaClip:: Sector[0], Shape[0] failed to clip",
                                                  "0 warning(s), 2 error(s)"};
    const std::vector<std::string> rebuiltTwice = {"areaClip:: Sector[0], Shape[0] failed to clip",
                                                   "areaClip:: Sector[1], Shape[0] failed to clip",
                                                   "0 warning(s), 4 error(s)"};
    return {
        buildGeometry("outline touching itself, parts side by side",
                      loopOf({{2528, -7792}, {8192, 0}, {0, 0}, {7792, 2528}, {0, 8192}, {0, 0}}),
                      rebuiltOnce),
        buildGeometry("outline touching itself, parts facing each other",
                      loopOf({{256, 256}, {0, 0}, {512, 0}, {256, 256}, {512, 512}, {0, 512}}),
                      clean),
        doomGeometry(
            "sector of 4 triangles meeting at one point",
            [](DoomMapBuilder& doom) {
                const int32_t s = doom.sector(0, 128);
                const uint16_t centre = uint16_t(doom.vertex(0, 0));
                for (int k = 0; k < 4; ++k) {
                    const double a = k * 3.14159265358979 / 2, b = (k + 0.8) * 3.14159265358979 / 2;
                    const uint16_t p =
                        uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(a))),
                                             int16_t(std::lround(512 * std::sin(a)))));
                    const uint16_t q =
                        uint16_t(doom.vertex(int16_t(std::lround(512 * std::cos(b))),
                                             int16_t(std::lround(512 * std::sin(b)))));
                    // Clockwise with y up: centre, q, p.
                    doom.line(centre, q, uint16_t(doom.side(s)));
                    doom.line(q, p, uint16_t(doom.side(s)));
                    doom.line(p, centre, uint16_t(doom.side(s)));
                }
            },
            rebuiltTwice),
    };
}

TEST(BadInput, OutlinesTouchingThemselvesKeepTheirFloors) {
    checkRows(touchingRows());
}

// ---------------------------------------------------------------- runs that write too little

// A run that writes nothing, or writes the map but not all of its textures,
// ends with 255. The map of a failed texture export is still written.
std::vector<Row> incompleteRunRows() {
    const Fixture game = buildArt(greyPalette(), goodArt());
    return {
        {"nothing to write",
         file("room.map", buildRoom()),
         {"-SkipWall", "-SkipFloor", "-SkipCeiling", "-Level", "room.map"},
         {"writeQuakeMap:: no area to write"},
         255},
        {"texture folder that is a file",
         both(game, file("tex", std::string("a file"))),
         withTextures("-textureTGA", kBuildArgs),
         {"writeTga:: cannot write tex/0.tga (Not a directory)",
          "loadArt:: 1 of 1 textures not written"},
         255,
         {},
         true},
        {"texture package in a missing folder",
         game,
         {"-textureWAD3", "none/tex", "-Level", "room.map"},
         {"writeWad:: cannot write none/tex.wad (No such file or directory)",
          "loadArt:: 1 of 1 textures not written"},
         255,
         {},
         true},
    };
}

TEST(BadInput, RunsThatWriteTooLittleEndWith255) {
    checkRows(incompleteRunRows());
}

// ---------------------------------------------------------------- outputs over inputs

// No output of a run may take the place of one of its inputs: the run stops
// before it writes anything, with one line naming both, and the input stays.
TEST(BadInput, OutputsNeverReplaceInputs) {
    struct Case {
        std::string what;
        Fixture make;
        std::vector<std::string> args;
        std::string line;
        std::string input;
    };
    const Fixture doomGame = doomArt([](DoomArt&) {});
    const Fixture buildGame = buildArt(greyPalette(), goodArt());
    const Case cases[] = {
        {"texture package over the resource file",
         doomGame,
         {"-ResFile", "doom.wad", "-Level", "E1M1", kTarget, "-textureWAD3", "doom", "-Replace"},
         "main:: texture package doom.wad would replace the resource file doom.wad",
         "doom.wad"},
        {"texture package over the resource file, named with blanks and capitals",
         doomGame,
         {"-ResFile", " DOOM.WAD", "-Level", "E1M1", kTarget, "-textureWAD3", "doom", "-Replace"},
         "main:: texture package doom.wad would replace the resource file doom.wad",
         "doom.wad"},
        {"texture package over the palette",
         both(buildGame, file("pal.wad", greyPalette())),
         {"-textureWAD2", "pal", "pal.wad", "-Level", "room.map", kTarget, "-Replace"},
         "main:: texture package pal.wad would replace the palette pal.wad",
         "pal.wad"},
        {"texture file over the palette",
         both(buildGame, file("0.wal", greyPalette())),
         {"-textureWAL", ".", "0.wal", "-Level", "room.map", kTarget, "-Replace"},
         "main:: texture file ./0.wal would replace the palette 0.wal",
         "0.wal"},
        {"texture file over the palette the level names",
         [](const TempDir& d) {
             d.write("dark.gob",
                     GobBuilder()
                         .lump("ROOM.LEV", LevText()
                                               .header("WALL.TGA")
                                               .textures({"WALL.BM"})
                                               .numSectors(1)
                                               .sector(0, {{0, -8}, {8, -8}, {8, 0}, {0, 0}})
                                               .bytes())
                         .lump("WALL.BM", goodBm())
                         .bytes());
             d.write("wall.tga", greyPalette());
         },
         {"-textureTGA", ".", "-ResFile", "dark.gob", "-Level", "room.lev", kTarget, "-Replace"},
         "main:: texture file ./wall.tga would replace the palette wall.tga",
         "wall.tga"},
        {"debug.log over the palette",
         both(buildGame, file("debug.log", greyPalette())),
         {"-textureWAD2", "tex", "debug.log", "-DebugLog", "-Level", "room.map", kTarget,
          "-Replace"},
         "main:: debug.log would replace the palette debug.log",
         "debug.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(true);
        c.make(dir);
        const std::vector<uint8_t> before = dir.readBytes(c.input);
        const Outcome outcome = runIsolated(c.args);
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(missingLine(outcome.output, {c.line}), "") << outcome.output;
        EXPECT_EQ(dir.readBytes(c.input), before);
        EXPECT_FALSE(dir.exists(kTargetFile));
    }
}

// The converted map that a run writes under the level's own name does not
// hide the container's level on the next run, whatever that run's target.
TEST(BadInput, ConvertedMapDoesNotHideTheContainersLevel) {
    TempDir dir(true);
    dir.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    for (const char* target : {"room", "room", "other"}) {
        const Outcome outcome =
            runIsolated({"-ResFile", "game.grp", "-Level", "room.map", target, "-Replace"});
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 0) << target << "\n" << outcome.output;
    }
    const MapCheck check = checkMapFile(dir.path("other.map"));
    EXPECT_TRUE(check.sound()) << check.report();
    EXPECT_EQ(dir.readText("other.map"), dir.readText("room.map"));
}

// debug.log as a link, to a file or to none, is not written through.
TEST(BadInput, DebugLogIsWrittenOnlyIntoARegularFile) {
    for (const char* linked : {"victim.txt", "nowhere.txt"}) {
        SCOPED_TRACE(linked);
        TempDir dir(true);
        looseMap(dir, buildRoom());
        dir.write("victim.txt", std::string("keep me"));
        ASSERT_EQ(::symlink(linked, dir.path("debug.log").c_str()), 0);
        const Outcome outcome = runIsolated({"-DebugLog", "-Level", "room.map", kTarget});
        ASSERT_EQ(outcome.fault, "");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(missingLine(outcome.output,
                              {"debugLog:: debug.log is not a regular file, not written"}),
                  "")
            << outcome.output;
        EXPECT_EQ(dir.readText("victim.txt"), "keep me");
        EXPECT_FALSE(dir.exists("nowhere.txt"));
    }
}

// ---------------------------------------------------------------- inputs that cost gigabytes

// Files of a few hundred bytes that declare gigabytes of pixels or geometry:
// a size is trusted only as far as the data behind it goes, each patch is
// decoded once, and a wall belongs to one sector.
std::vector<Row> costlyInputRows() {
    const auto wad3 = [](const std::vector<std::string>& args) {
        return withTextures("-textureWAD3", args);
    };
    ArtBuilder bomb(0);
    for (int t = 0; t < 16; ++t)
        bomb.tile(4096, 4096, {});
    TextureLumpBuilder patchBomb;
    patchBomb.texture("STARTAN3", 4096, 64, std::vector<PatchPlacement>(6000, {0, 0, 0}));
    // Every reference at its own place, so that none repeats another.
    std::vector<PatchPlacement> spread;
    for (int16_t i = 0; i < 6000; ++i)
        spread.push_back({int16_t(i % 4096), int16_t(i / 4096), 0});
    BuildMapBuilder shared(7);
    room(shared);
    shared.emptySector();
    shared.lastSector().wallPtr = 0;
    shared.lastSector().wallNum = 4;
    return {
        {"ART tiles of 4096 x 4096 without their pixels",
         buildArt(greyPalette(), bomb.bytes()),
         wad3(kBuildArgs),
         {"loadBuildArt:: 0 is 4096x4096, 0 of 16777216 pixel bytes present, skipped"},
         0},
        {"BM of 4096 x 4096 without its pixels",
         jediArt(greyPalette(), BmBuilder(4096, 4096).bytes()),
         wad3(kJediArgs),
         {"loadJediArt:: wall.bm is 4096x4096, 0 of 16777216 pixel bytes present, skipped"},
         0},
        {"texture naming an empty 4096 x 4096 patch 6000 times",
         doomArt([=](DoomArt& a) {
             a.texture1 = patchBomb.bytes();
             a.patch = PatchBuilder(4096, 4096).bytes();
         }),
         withTextures("-textureTGA", kDoomArgs),
         {},
         0},
        {"texture naming an empty 4096 x 4096 patch at 6000 places",
         doomArt([=](DoomArt& a) {
             a.texture1 = TextureLumpBuilder().texture("STARTAN3", 4096, 64, spread).bytes();
             a.patch = PatchBuilder(4096, 4096).bytes();
         }),
         withTextures("-textureTGA", kDoomArgs),
         {},
         0},
        {"two sectors claiming the same walls",
         file("room.map", shared.bytes()),
         kBuildArgs,
         {"bridgeBuild:: Sector[1] claims walls of Sector[0], skipped"},
         0},
    };
}

TEST(BadInput, InputsThatWouldCostGigabytes) {
    checkRows(costlyInputRows());
}

// Memory that runs out ends the run with a message and 255, not an abort.
TEST(BadInput, MemoryThatRunsOutEndsTheRunWith255) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    TempDir dir(true);
    doomArt([](DoomArt& a) {
        a.texture1 = TextureLumpBuilder().texture("STARTAN3", 4096, 4096, {{0, 0, 0}}).bytes();
    })(dir);
    const Outcome outcome = runIsolated(
        withTextures("-textureTGA", {"-ResFile", "doom.wad", "-Level", "E1M1", kTarget}), 0,
        rlim_t(32) << 20);
    ASSERT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(missingLine(outcome.output, {"main:: out of memory"}), "") << outcome.output;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
#endif
}

}  // namespace
