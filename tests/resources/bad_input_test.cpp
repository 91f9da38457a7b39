// Damaged containers, one row per kind of damage: GRP, RFF, WAD, GOB and PAK
// files cut short, with impossible counts, or with sizes and offsets past
// their end.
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

// Builds the rows for files cut short. For each format one sound container is made in memory, and
// truncations() turns it into one row per cut: a label, the number of bytes kept, the messages
// expected and the exit status. The cuts fall on record boundaries and inside records, because a
// reader that checks only whole headers would pass the first kind and miss the second.
std::vector<Row> containerTruncations() {
    std::vector<Row> rows;
    // Joins the per-format lists into one. The list is taken by value, so its rows can be moved
    // out without touching anything the caller still holds.
    auto add = [&](std::vector<Row> more) {
        for (Row& row : more)
            rows.push_back(std::move(row));
    };
    // Expected next to an append message: when the directory can't be read, the run still goes on
    // to look for the map, finds nothing under that name and exits with 255.
    const std::string noRoom = "loadLump:: room.map no found";

    // GRP: signature, count, 16-byte entries, then the data.
    const Bytes map = buildRoom();
    // With one lump the header ends at 16 and the directory at 32. Up to 16 bytes the directory
    // itself can't be read, so the append step complains and the map is not found. From 32 on the
    // entry is intact and the name resolves, so the complaint moves to loadLump and becomes an
    // overflow. At 12 bytes the count is gone, which is expected to read as no directory instead
    // of an overflow.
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
    // The directory comes last here, so a cut anywhere in the data also loses the directory, and
    // no row reaches the loadLump overflow seen for GRP. The last cut keeps 24 of the entry's 48
    // bytes, which must count as no entry at all.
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
    // Counted back from the end, since the directory is the last thing in the file. Six entries of
    // 16 bytes make 96. If doomRoomMap() gains or loses a lump, this factor has to change too, or
    // the two cuts based on it land in the wrong place.
    const size_t wadDirectory = wad.size() - 6 * 16;  // E1M1, THINGS and the four map lumps
    const std::string noLines = "loadLump:: e1m1/linedefs no found";
    // Follows the failed lookup: with no LINEDEFS to read, the map loader stops with this message
    // of its own, so a damaged WAD is expected to give three messages where the other formats give
    // two.
    const std::string noLineDefs = "loadDoom:: Unexpected number of LineDefs";
    // The count sits at byte 4 and the directory offset at byte 8. Keeping 4 bytes loses the count
    // and reads as no directory; keeping 8 leaves a count of six with nothing behind it, an
    // overflow. The last cut, 40 bytes into the directory, leaves two whole entries and half of
    // the third, and even the two whole ones must not make the map's lumps available.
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
    // Holds as long as gobOf() stores this text as the only lump, directly behind the 8-byte
    // header.
    const size_t gobDirectory = 8 + lev.size();
    const std::string noLev = "loadLump:: room.lev no found";
    // The count lives at the directory offset and not in the header, so a file that ends exactly
    // where the directory should start has no count and is expected to report no directory. Four
    // bytes more bring in a count of one without its entry, and the message changes to an
    // overflow. The last cut keeps 10 of the entry's 21 bytes.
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
    // Written undamaged next to each cut PAK. It supplies ROOM.MAP, which is why these rows expect
    // status 0 and no failed lookup.
    auto grp = file("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    // Ten bytes of data behind a 12-byte header put the directory at 22, so 22 + 32 stops halfway
    // through its single 64-byte entry. A change to the lump's text moves both numbers.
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

// All five formats share this one test; a row's label says which container and which cut it
// covers.
TEST(BadInput, ContainersTruncatedAtEveryRecordBoundary) {
    checkRows(containerTruncations());
}

// Whole files whose count field lies. Zero must be reported as no directory, and a huge count as
// an overflow, before it is used to size or walk the entries. PAK stores its directory's length in
// bytes instead of a count, so its rows damage that length.
std::vector<Row> countRows() {
    // A row holds a label, the step that writes its files into the temporary directory, the
    // program's arguments, the expected messages and the exit status. The WAD rows patch the
    // finished bytes at offset 4, where the count follows the 4-byte signature; the other formats
    // set it through their builders.
    return {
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
             // Inside a lambda the bytes are built when the row writes its files, whereas the
             // arguments of file() are built along with the table.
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
             // 100 is not a multiple of the 64-byte entry, so the length can't describe a
             // directory and is expected to be refused as none, not rounded down to one entry.
             d.write("base.pak",
                     PakBuilder().lump("a.txt", textBytes("a")).directorySize(100).bytes());
             d.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
         },
         kPakArgs,
         {"appendPAK:: no directory found in base.pak"},
         0},
        {"PAK directory of 4294967232 bytes",
         [](const TempDir& d) {
             // 0xFFFFFFC0 is 67108863 times 64, so it passes as a whole number of entries and only
             // a comparison with the file's size can refuse it. That is why an overflow is
             // expected here and no directory in the row above.
             d.write("base.pak",
                     PakBuilder().lump("a.txt", textBytes("a")).directorySize(0xFFFFFFC0).bytes());
             d.write("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
         },
         kPakArgs,
         {"appendPAK:: base.pak, lump overflow"},
         0},
    };
}

TEST(BadInput, ZeroAndHugeDirectoryCounts) {
    checkRows(countRows());
}

// The Doom room's lumps with one of them replaced by a directory entry.
Bytes doomLumpsWithEntry(const std::string& replaced, uint32_t offset, uint32_t size) {
    // The name must be one of the four below, spelled exactly; with any other name nothing is
    // replaced and the WAD comes out sound. The replaced lump keeps its place in the order but
    // gets no data, only an entry with the given offset and size.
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
        // Compares text, not pointers, because the left side is a std::string.
        if (replaced == name)
            wad.entry(name, offset, size);
        else
            wad.lump(name, bytes);
    }
    return wad.bytes();
}

// Directories that read well but carry sizes or offsets that don't fit the file. Where the
// directory itself is out of reach, the append step must complain; where only one lump is, the
// container opens and loadLump must complain. Several values are picked so that a sum kept in 32
// bits would wrap back into the file: offset 0xFFFFFFF0 plus size 0x20 gives 0x10, which looks
// like a valid end.
std::vector<Row> sizeAndOffsetRows() {
    const std::string vertexesOverflow = "loadLump:: e1m1/vertexes, lump overflow";
    // Expected as well when only VERTEXES is damaged and LINEDEFS is intact.
    const std::string noLineDefs = "loadDoom:: Unexpected number of LineDefs";
    // Shared by both PAK rows below; both() writes it in addition to the damaged PAK.
    auto grpBeside = file("game.grp", GrpBuilder().lump("ROOM.MAP", buildRoom()).bytes());
    return {
        // Sizes.
        {"WAD lump of 4294967295 bytes",
         file("doom.wad", doomLumpsWithEntry("VERTEXES", 12, 0xFFFFFFFF)),
         kDoomArgs,
         {vertexesOverflow, noLineDefs},
         255},
        {"GRP entry of 4294967295 bytes before the map",
         [](const TempDir& d) {
             // GRP entries carry sizes but no offsets, so a lump starts where the sizes before it
             // add up to. Two entries end at byte 48, and adding 0xFFFFFFFF puts ROOM.MAP at 4 GiB
             // + 47. Kept in 32 bits that would be 47, one byte before the map's real data, so the
             // row expects ROOM.MAP to be refused although its own entry is correct.
             d.write(
                 "game.grp",
                 GrpBuilder().entry("BIG.DAT", 0xFFFFFFFF).lump("ROOM.MAP", buildRoom()).bytes());
         },
         kGrpArgs,
         {"loadLump:: room.map, lump overflow"},
         255},

        // Offsets past the end.
        {"WAD directory past the end of the file",
         [](const TempDir& d) {
             // The builder needs a name here because addTo() fills it in place before the
             // directory offset is overridden.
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
             // Reported as no directory, unlike the WAD, RFF and PAK rows with the same offset,
             // because in a GOB the count itself is read from that place.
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
    };
}

// The fields are 32 bits wide, so 0xFFFFFFFF is also what -1 looks like when read as a signed
// number; those rows cover both readings.
TEST(BadInput, NegativeSizesAndOffsetsPastTheEnd) {
    checkRows(sizeAndOffsetRows());
}

}  // namespace
