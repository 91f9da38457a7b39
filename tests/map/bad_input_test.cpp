// Damaged maps and levels, one row per kind of damage: Build and Blood maps
// cut short or with impossible counts, Doom map lumps and Dark Forces level
// text that are missing, cut or out of range.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"

namespace {

using namespace badInput;

// Cuts a whole one-room map at chosen offsets, for two Build versions and one Blood version. Each
// entry gives the place in words, the number of bytes kept, text expected in the output and the
// exit status. The message names the kind of record that could not be read, so it changes from
// sectors to walls to sprites as the cut moves on.
std::vector<Row> buildTruncations() {
    using namespace buildLayout;
    const std::string& sectors = kSectors;
    const std::string& walls = kWalls;
    const std::string& sprites = kSprites;
    std::vector<Row> rows;

    // Version 7: each count right before its records.
    const size_t v7Sectors = headerSize + kCountSize;
    // Each offset is the start of the first record of its kind, just behind its count, and builds
    // on the one before. The room has one sector and four walls, hence one sectorSize here and 4 *
    // wallSize below.
    const size_t v7Walls = v7Sectors + sectorSize + kCountSize;
    const size_t v7Sprites = v7Walls + 4 * wallSize + kCountSize;
    // A cut directly behind a count leaves records announced but absent, which must fail like a
    // cut inside a record. The returned vector lives until the loop ends, so its rows can be moved
    // out.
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
    // Here the sprite count is read before the walls. A file that ends after the walls still owes
    // one sprite and fails, while the same cut in version 7 removes the sprite count as well and
    // loads.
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
    // No count stands in front of the single arrays as in version 7, so the walls begin right
    // after the sector record and the sprites right after the fourth wall.
    const size_t bloodWalls = bloodSectors + sectorSize;
    const size_t bloodSprites = bloodWalls + 4 * wallSize;
    // Four bytes are enough to recognise a Blood map but not to read its version, so that row
    // expects the version message and not the one for a file of another kind. Cuts in the header
    // and in the two blocks behind it report sectors, the first records that cannot be reached.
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

// Counts the starts of fields: a character other than a space that stands first or behind a space.
// Runs of spaces count once and spaces at either end add nothing, so WALL  LEFT: 0 gives 3. A tab
// or a carriage return is part of a field.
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
    // Occurrences count from 0, so this is the fourth and last wall line. The space in the prefix
    // keeps the WALLS line out.
    const size_t lastWall = lineStart(lev, "WALL ", 3);
    const size_t lastWallLine = std::count(lev.begin(), lev.begin() + lastWall, '\n') + 1;
    // The same 40 characters give both the cut position and the expected field count, so the two
    // stay in step when the text of the wall line changes.
    const std::string cutWall = lev.substr(lastWall, 40);
    const std::vector<std::string> noWalls = {
        "bridgeStuff:: skipping sector[0] (only has 0 walls)"};
    // Once NUMSECTORS is read, sector 0 exists even if its own lines are cut off, so the later
    // cuts report a sector with 0 walls and the first one reports no sectors. Losing the whole
    // last wall leaves an open outline, which is closed with exit status 0; half a wall line is an
    // error in the text.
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

TEST(BadInput, BuildMapsTruncatedAtEveryRecordBoundary) {
    checkRows(buildTruncations());
}

TEST(BadInput, LevelTextTruncatedAtEveryLine) {
    checkRows(levTruncations());
}

std::vector<Row> countRows() {
    const int32_t blood = BuildMapBuilder::kBlood603;
    // The counts are changed while the records stay those of one room. 1025, 8193 and 4097 are one
    // above the Build limits for sectors, walls and sprites; 1000, 8000 and 4000 are within them
    // but more than the file holds. Both kinds must give the message of that record type. The last
    // argument, where present, selects another map version.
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
             // The two bytes at offset 22 are overwritten in the finished map, after everything
             // else is laid out. The file cannot hold a skipped block of the size they ask for, so
             // the loader finds no sector behind it.
             looseMap(d, withU16(room(map).bytes(), 22, 0xFFFF));
         },
         kBuildArgs,
         {kSectors},
         255},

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
             // A count of 0 passes the reader: the level is loaded and shown with 0 sectors, and
             // the run still ends with 255.
             d.write("room.lev", LevText().header().textures({"WALL.BM"}).numSectors(0).text());
         },
         kLevArgs,
         {"loadSource: room.lev", "numSectors: 0"},
         255},
        levRow(
            "LEV sector with 2000000000 vertices",
            [](std::string lev) {
                // The length 10 is that of VERTICES 4 and has to follow the searched text. If that
                // text is not found, replace gets npos as its position and throws
                // std::out_of_range, so a changed fixture cannot turn the row into a run on an
                // undamaged level.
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

TEST(BadInput, ZeroAndHugeRecordCounts) {
    checkRows(countRows());
}

std::vector<Row> negativeSizeRows() {
    // A negative count is not refused on its own line, as a huge one is. It leaves no valid index,
    // so the error comes at the first entry that needs one: the X: line for -4 vertices, the
    // SECTOR line for -1 sectors. The last row keeps the count and makes the index itself
    // negative.
    return {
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
    };
}

TEST(BadInput, NegativeSizes) {
    checkRows(negativeSizeRows());
}

std::vector<Row> doomLumpRows() {
    const DoomMapBuilder doom = doomRoomMap();
    const Bytes lines = doom.lineDefs(), sides = doom.sideDefs(), vertexes = doom.vertexes(),
                sectors = doom.sectors();
    // The arguments stand for linedefs, sidedefs, vertexes and sectors, in that order. All four
    // have the same type, so a swapped pair would still compile.
    auto lumps = [](Bytes l, Bytes s, Bytes v, Bytes c) {
        return file("doom.wad", doomLumps(l, s, v, c));
    };
    // A lump has to hold a whole number of records. A Doom vertex takes 4 bytes, so 6 bytes are
    // one and a half; a sector takes 26, so 25 are one short. When a lump or the level is not
    // found, the first message names it in lower case and the second is the one about LineDefs,
    // even if the linedefs are there.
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
        // Capturing by value copies the pointer, which leads to a string literal and stays valid
        // after the outer lambda has returned. A capture by reference would refer to a parameter
        // that is gone when the row runs.
        return [=](const std::string& lev) { return withoutLines(lev, prefix); };
    };
    const std::vector<std::string> noWalls = {
        "bridgeStuff:: skipping sector[0] (only has 0 walls)"};
    // Expected messages are functions of the level text because their line numbers depend on where
    // a line stands. The prefix TEXTURES does not match the TEXTURE: lines, and WALL with a space
    // does not match WALLS, so a count can go while its entries stay, or the reverse. A removed
    // count acts like a count of zero: the first entry after it is out of range.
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
                // An empty text breaks no rule of the reader, so no line error is expected. It
                // gives a level of 0 sectors, which ends with 255 just like NUMSECTORS 0.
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
                // Takes away the sixth field and the space before it. The line break behind them
                // stays, so the next line is not drawn in and 5 fields are found.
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

}  // namespace
