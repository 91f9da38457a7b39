#pragma once
// The harness of the damaged-input rows: each row runs the whole program in a
// child process of its own, in a fresh scratch directory, so that a crash or
// a hang shows as that row's failure instead of taking the suite down with
// it. Also the small fixtures the rows are made of.

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/build_map_builder.h"
#include "support/container_builders.h"
#include "support/doom_map_builder.h"
#include "support/lev_text.h"
#include "support/map_fixtures.h"
#include "support/temp_dir.h"
#include "support/texture_builders.h"

namespace badInput {

using Bytes = std::vector<uint8_t>;

// Writes the input files of a row into its scratch directory.
using Fixture = std::function<void(const TempDir&)>;

struct Outcome {
    int status = -1;
    std::string output;
    std::string fault;  // empty, or how the run ended abnormally
};

// The program with these arguments, run in the current directory by a child
// process; its console output comes back through a pipe. A file size limit
// above 0 makes every write beyond it fail, as a full disk would; a memory
// margin above 0 lets the child's address space grow only by that much.
Outcome runIsolated(std::vector<std::string> args, rlim_t fileSizeLimit = 0,
                    rlim_t memoryMargin = 0);

// What an earlier run left in the directory: a converted map and a texture
// package, under the names every row writes to.
inline const char* const kTarget = "out";
inline const char* const kTargetFile = "out.map";
inline const char* const kTextureFile = "tex.wad";
inline const std::string kEarlierMap = "// entity 0\r\n{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
inline const std::string kEarlierTextures = "WAD3 of an earlier run";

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

std::string withoutIndent(const std::string& line);

// Empty when every expected line appears, as a whole line (indentation aside),
// after the one before it; otherwise the first line that does not.
std::string missingLine(const std::string& output, const std::vector<std::string>& expected);

// Names of what a writer left behind half done: its temporary files.
std::vector<std::string> leftovers(const TempDir& dir);

void checkRow(const Row& row);

void checkRows(const std::vector<Row>& rows);

// A fixture of one file.
Fixture file(std::string name, Bytes bytes);

Fixture file(std::string name, std::string text);

Fixture both(Fixture first, Fixture second);

Bytes cut(Bytes bytes, size_t size);

Bytes withU16(Bytes bytes, size_t offset, uint16_t value);

Bytes withU32(Bytes bytes, size_t offset, uint32_t value);

// A square room of a Build map, 512 units wide, at (x, y).
BuildMapBuilder& room(BuildMapBuilder& map, int32_t x = 0, int32_t y = 0);

Bytes buildRoom(int32_t version = 7);

// One room and one sprite: every section of the file has a record.
Bytes buildRoomWithSprite(int32_t version);

// A sound room far east of the damaged sector that the row adds first, so
// that the run has something to convert whatever becomes of the damage.
Bytes withSoundRoom(BuildMapBuilder map);

// The walls of one sector, one by one: points and pt2 as given.
BuildMapBuilder wallsOf(const std::vector<std::tuple<int32_t, int32_t, int16_t>>& walls);

BuildMapBuilder loopOf(const FixtureLoop& loop);

void looseMap(const TempDir& dir, const Bytes& bytes);

inline const std::vector<std::string> kBuildArgs = {"-Level", "room.map"};
inline const std::vector<std::string> kGrpArgs = {"-ResFile", "game.grp", "-Level", "room.map"};
inline const std::vector<std::string> kRffArgs = {"-ResFile", "game.rff", "-Level", "room.map"};

// A PAK decides no working mode: beside a sound GRP the run goes on without it.
inline const std::vector<std::string> kPakArgs = {"-ResFile", "game.grp,base.pak", "-Level",
                                                  "room.map"};

// A Doom room of 256 units, clockwise with y up, facing sector s.
void doomRoom(DoomMapBuilder& doom, int32_t s, int16_t x = 0);

DoomMapBuilder doomRoomMap();

// Damaged Doom geometry with a sound room far east of it.
DoomMapBuilder withSoundDoomRoom(DoomMapBuilder doom);

Bytes doomWad(const DoomMapBuilder& doom, bool hexen = false);

// The four map lumps as given, under the marker E1M1.
Bytes doomLumps(const Bytes& lineDefs, const Bytes& sideDefs, const Bytes& vertexes,
                const Bytes& sectors);

inline const std::vector<std::string> kDoomArgs = {"-ResFile", "doom.wad", "-Level", "E1M1"};

// A Dark Forces level of one square sector.
LevText levRoom();

Bytes gobOf(const std::string& lev);

inline const std::vector<std::string> kJediArgs = {"-ResFile", "dark.gob", "-Level", "room.lev"};

// A level file beside no container selects the Dark Forces mode by itself.
inline const std::vector<std::string> kLevArgs = {"-Level", "room.lev"};

// The text without its lines that start with prefix (after indentation).
std::string withoutLines(const std::string& text, const std::string& prefix);

// Number of the first line (from 1) that starts with prefix after indentation.
int32_t lineNumber(const std::string& text, const std::string& prefix);

std::string lineError(const std::string& text, const std::string& prefix, const char* what);

using LevLines = std::function<std::vector<std::string>(const std::string&)>;

// One LEV row: the level text made from the sound room by edit.
Row levRow(const std::string& damage, std::function<std::string(const std::string&)> edit,
           LevLines lines, int status);

std::vector<std::string> none(const std::string&);

// The error line jediLoad gives for the first line that starts with prefix.
LevLines levError(const char* prefix, const char* what);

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
                             Fixture others = {});

// Byte offset of the start of the n-th line (from 0) that starts with prefix
// after indentation.
size_t lineStart(const std::string& text, const std::string& prefix, int occurrence = 0);

inline constexpr size_t kCountSize = 2;  // the int16 record counts of a Build map

inline const std::string kNotBuild = "loadBuild:: room.map is not a valid Build map";
inline const std::string kSectors = "loadBuild:: Unexpected number of Sectors";
inline const std::string kWalls = "loadBuild:: Unexpected number of Walls";
inline const std::string kSprites = "loadBuild:: Unexpected number of Sprites";

// The Build room (and a sprite) as the row damages it, in a loose map file.
Row buildRow(const std::string& damage, std::function<void(BuildMapBuilder&)> damageIt,
             std::vector<std::string> lines, int status, int32_t version = 7);

// Damaged geometry converts: what cannot be used is dropped or repaired, the
// rest is written, and every brush written is sound. The damaged Build sector
// comes first, a sound room far east of it.
Row buildGeometry(const std::string& damage, BuildMapBuilder damaged,
                  std::vector<std::string> lines);
// The same for Doom geometry, made by damageIt.
Row doomGeometry(const std::string& damage, std::function<void(DoomMapBuilder&)> damageIt,
                 std::vector<std::string> lines);

// One Doom sector of count thin triangles around (0, 0), 512 units long,
// all meeting at the centre.
void triangleFan(DoomMapBuilder& doom, int count);

Bytes greyPalette(size_t size = 768);

// The Build room with its palette and art file, either of them replaced.
Fixture buildArt(std::optional<Bytes> palette, std::optional<Bytes> art);

Bytes goodArt();

struct DoomArt {
    std::optional<Bytes> playpal = greyPalette(10752);
    std::optional<Bytes> pnames = pnamesBytes({"WALL00"});
    std::optional<Bytes> texture1 =
        TextureLumpBuilder().texture("STARTAN3", 64, 64, {{0, 0, 0}}).bytes();
    Bytes patch = PatchBuilder(64, 64).solid(5).bytes();
    Bytes flat = flatBytes([](size_t i) { return static_cast<uint8_t>(i); });
};

Fixture doomArt(std::function<void(DoomArt&)> damage);

Bytes goodBm();

Fixture jediArt(std::optional<Bytes> palette, std::optional<Bytes> bm);

std::vector<std::string> withTextures(const char* kind, std::vector<std::string> args);

}  // namespace badInput
