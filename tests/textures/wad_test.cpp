/*
 * Checks writeWad, which packs a list of canvases into one WAD2 or WAD3 file: a 12-byte header,
 * the texture records, then a directory of 32-byte entries. readPackage parses the written bytes
 * independently of the writer, and the tests compare offsets, sizes and names with values worked
 * out by hand. Version 3 records also carry the palette after the pixels. The remaining tests
 * cover canvases that change size or have no pixels, long names, an empty palette, an empty list
 * and a path that can't be opened.
 */
#include "textures/wad.h"

#include "writer_test.h"

namespace {

// What a reader of texture packages sees in a file.
struct PackageEntry {
    // Fields in file order: three 32-bit values, then type and compression at bytes 12 and 13, and
    // the name at 16. Bytes 14 and 15 are skipped.
    uint32_t offset, diskSize, memorySize;
    uint8_t type, compression;
    std::string name;
};
struct Package {
    std::string signature;
    uint32_t count = 0, directory = 0;
    std::vector<PackageEntry> entries;
};

Package readPackage(const std::vector<uint8_t>& bytes) {
    Package package;
    package.signature = readFieldAt(bytes, 0, 4);
    package.count = readU32At(bytes, 4);
    package.directory = readU32At(bytes, 8);
    // Stops at the first entry that would run past the end of the file, so entries can be shorter
    // than count; the layout tests therefore assert its size before indexing.
    for (uint32_t i = 0; i < package.count; ++i) {
        size_t at = package.directory + 32 * i;
        if (at + 32 > bytes.size())
            break;
        package.entries.push_back({readU32At(bytes, at), readU32At(bytes, at + 4),
                                   readU32At(bytes, at + 8), bytes[at + 12], bytes[at + 13],
                                   readFieldAt(bytes, at + 16, 16)});
    }
    return package;
}

class WadTest : public WriterTest {
  protected:
    TextureList list;
    void SetUp() override {
        WriterTest::SetUp();
        for (const char* name : {"123", "e1m1.map.old"}) {
            Canvas& canvas = appendCanvas(list, name);
            resetCanvas(canvas, 16, 16);
            // count is already 1 while the first canvas is filled, so "123" gets grey 30 and the
            // second 60. Both are multiples of 15 and come back as the same index.
            for (auto& pixel : canvas.pixels)
                pixel = grey(list.count == 1 ? 30 : 60);
        }
    }
};

TEST_F(WadTest, Wad2Layout) {
    writeWad("out.wad", list, palette, 2);
    auto bytes = dir.readBytes("out.wad");
    ASSERT_EQ(bytes.size(), 836u);
    Package package = readPackage(bytes);
    EXPECT_EQ(package.signature, "WAD2");
    EXPECT_EQ(package.directory, 772u);
    ASSERT_EQ(package.entries.size(), 2u);
    // A record is 40 header bytes and 340 pixels, 380 in all: the second starts at 12 + 380 = 392,
    // the directory at 772, and two entries end the file at 836.
    const uint32_t offsets[] = {12, 392};
    const char* names[] = {"123", "e1m1.map"};
    for (int i = 0; i < 2; ++i) {
        const auto& entry = package.entries[i];
        EXPECT_EQ(entry.offset, offsets[i]);
        EXPECT_EQ(entry.diskSize, 380u);
        EXPECT_EQ(entry.memorySize, 380u);
        EXPECT_EQ(entry.type, 68);
        EXPECT_EQ(entry.compression, 0);
        EXPECT_EQ(entry.name, names[i]);
        EXPECT_EQ(readFieldAt(bytes, entry.offset, 16), names[i]) << "record name field";
        EXPECT_EQ(readU32At(bytes, entry.offset + 16), 16u);
        EXPECT_EQ(readU32At(bytes, entry.offset + 20), 16u);
        // Level offsets count from the start of the record, not of the file, so both records hold
        // the same four values.
        const uint32_t levelOffsets[] = {40, 296, 360, 376};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(readU32At(bytes, entry.offset + 24 + 4 * k), levelOffsets[k]);
        }
        EXPECT_EQ(bytes[entry.offset + 40], i == 0 ? 30 : 60);
        // Byte 379 is the last pixel of the smallest level.
        EXPECT_EQ(bytes[entry.offset + 379], i == 0 ? 30 : 60);
    }
}

TEST_F(WadTest, Wad3RecordsCarryTheirPalette) {
    writeWad("out.wad", list, palette, 3);
    auto bytes = dir.readBytes("out.wad");
    Package package = readPackage(bytes);
    EXPECT_EQ(package.signature, "WAD3");
    EXPECT_EQ(package.directory, 2316u);
    EXPECT_EQ(bytes.size(), 2316u + 64u);
    ASSERT_EQ(package.entries.size(), 2u);
    EXPECT_EQ(package.entries[0].offset, 12u);
    EXPECT_EQ(package.entries[1].offset, 1164u);
    for (const auto& entry : package.entries) {
        EXPECT_EQ(entry.diskSize, 1152u);
        EXPECT_EQ(entry.type, 67);
        // The palette part follows the 380 bytes of header and pixels: a 2-byte count, 768 colour
        // bytes and 2 zero bytes, which makes 380 + 772 = 1152 for the record.
        size_t tail = entry.offset + 380;
        // Half-Life readers take this value as the number of colours.
        EXPECT_EQ(bytes[tail] | bytes[tail + 1] << 8, 256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(bytes[tail + 2 + 3 * i], i);
            ASSERT_EQ(bytes[tail + 4 + 3 * i], i);
        }
        EXPECT_EQ(bytes[tail + 770] | bytes[tail + 771] << 8, 0);
    }
}

// The directory is laid out before any record is made: an enlarged canvas
// and one without pixels between others must not shift what follows.
TEST_F(WadTest, EnlargedAndEmptyCanvasesKeepTheDirectoryTrue) {
    TextureList mixed;
    resetCanvas(appendCanvas(mixed, "wide"), 20, 8);
    // A canvas without pixels gets neither a record nor a directory entry, so two entries are
    // expected from three canvases.
    appendCanvas(mixed, "nothing");
    resetCanvas(appendCanvas(mixed, "plain"), 16, 16);
    // The same list is written twice, and the second pass must give the same texture sizes as the
    // first.
    for (int version : {2, 3}) {
        const std::string name = "out" + std::to_string(version) + ".wad";
        writeWad(name, mixed, palette, version);
        auto bytes = dir.readBytes(name);
        Package package = readPackage(bytes);
        const uint32_t tail = version == 3 ? 772 : 0;
        // 20 x 8 grows to 32 x 16, so its levels take 512 + 128 + 32 + 8 = 680 bytes. In version 2
        // the second record then starts at 12 + 720 = 732 and the directory at 1112.
        const uint32_t sizes[] = {40 + 680 + tail, 40 + 340 + tail};  // 32 x 16, 16 x 16
        ASSERT_EQ(package.entries.size(), 2u) << version;
        EXPECT_EQ(package.entries[0].offset, 12u);
        EXPECT_EQ(package.entries[1].offset, 12u + sizes[0]);
        EXPECT_EQ(package.directory, 12u + sizes[0] + sizes[1]);
        EXPECT_EQ(bytes.size(), package.directory + 64u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(package.entries[i].diskSize, sizes[i]) << version << " " << i;
        EXPECT_EQ(readFieldAt(bytes, package.entries[1].offset, 16), "plain");
        // The first record starts at 12, with width and height after its 16-byte name; they must
        // give the enlarged size.
        EXPECT_EQ(readU32At(bytes, 12 + 16), 32u);
        EXPECT_EQ(readU32At(bytes, 12 + 20), 16u);
    }
}

TEST_F(WadTest, NamesAreCutToSixteenCharacters) {
    TextureList one;
    // Without its extension the name still has 21 characters. The 16 that are kept fill the field,
    // leaving no zero byte to end it.
    Canvas& canvas = appendCanvas(one, "abcdefghijklmnopqrstu.bm");
    resetCanvas(canvas, 16, 16);
    writeWad("out.wad", one, palette, 2);
    EXPECT_EQ(readPackage(dir.readBytes("out.wad")).entries.at(0).name, "abcdefghijklmnop");
}

TEST_F(WadTest, EmptyPaletteGivesAnEmptyPackage) {
    Palette none;
    writeWad("out.wad", list, none, 2);
    auto bytes = dir.readBytes("out.wad");
    // The header is still written, with a count of 0 and a directory offset of 12, right behind
    // itself. An empty list, by contrast, creates no file.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'W', 'A', 'D', '2', 0, 0, 0, 0, 12, 0, 0, 0}));
}

TEST_F(WadTest, EmptyListWritesNothing) {
    TextureList none;
    writeWad("out.wad", none, palette, 2);
    EXPECT_FALSE(dir.exists("out.wad"));
}

TEST_F(WadTest, UnwritableFileIsReportedByName) {
    writeWad("missing/out.wad", list, palette, 3);
    EXPECT_EQ(output(), "writeWad:: cannot write missing/out.wad (No such file or directory)\n");
}

}  // namespace
