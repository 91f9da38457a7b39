/*
 * Runs the ByteReader functions over small byte arrays and checks the values read, the counts
 * handed back and where the reader ends up. Most tests get a filled reader from readerOf and then
 * read in sequence; a read moves the shared position on, so the order of calls decides which bytes
 * come next. Counts passed by reference carry the wanted amount in and the granted amount out.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

ByteReader readerOf(std::vector<uint8_t> bytes) {
    ByteReader reader;
    setReaderData(reader, std::move(bytes), "LUMP");
    return reader;
}

// Every line read in turn from the bytes, then whether the reader is at its end.
struct LineCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
};
const LineCase kLines[] = {
    {"CR LF", {'X', 'Y', '\r', '\n', 'Z', 'W', '\r'}, {"XY", "ZW\r"}},
    {"LF alone", {'a', '\n', 'b', '\n', '\n', 'c'}, {"a", "b", "", "c"}},
    {"lone CR stays", {'a', '\r', 'b', '\n'}, {"a\rb"}},
    {"zero cuts the line", {'b', 0, 'c', '\r', '\n', 'd'}, {"b", "d"}},
};

TEST(ByteReader, LinesEndAtLineFeedWithOrWithoutCarriageReturn) {
    for (const LineCase& c : kLines) {
        ByteReader reader = readerOf(c.bytes);
        std::vector<std::string> lines;
        // The loop ends only because readLine moves on even when a line is empty: a, LF, b, LF,
        // LF, c yields a, b, an empty line and c. A final LF adds no further line.
        while (!atEnd(reader)) {
            std::string text;
            readLine(reader, text);
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        std::string text = "kept";
        readLine(reader, text);
        EXPECT_EQ(text, "") << c.name;  // at the end of the data
    }
}

TEST(ByteReader, FixedWidthReadsPastTheEndGiveZeros) {
    // Two of the four bytes exist; the missing high ones count as zero, so 34 12 gives 0x1234.
    ByteReader reader = readerOf({0x34, 0x12});
    uint32_t u32 = 99;
    readU32(reader, u32);
    EXPECT_EQ(u32, 0x1234u);
    EXPECT_EQ(reader.position, reader.length);
    readU32(reader, u32);
    EXPECT_EQ(u32, 0u);

    // Low byte first, two's complement: FE FF is 0xFFFE, so -2, and 80 FF FF FF is -128. The 7F
    // that remains is 127 and leaves nothing for readU16.
    reader = readerOf({0xFE, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x7F});
    int16_t s16 = 0;
    readS16(reader, s16);
    EXPECT_EQ(s16, -2);
    int32_t s32 = 0;
    readS32(reader, s32);
    EXPECT_EQ(s32, -128);
    uint8_t u8 = 0;
    readU8(reader, u8);
    EXPECT_EQ(u8, 127);
    uint16_t u16 = 5;
    readU16(reader, u16);
    EXPECT_EQ(u16, 0u);
}

TEST(ByteReader, EmptyReaderLeavesDestinations) {
    // A reader that never got data differs from one at its end: destinations keep their values
    // here, while past the last byte they turn to zero or empty.
    ByteReader reader;
    uint16_t u16 = 77;
    readU16(reader, u16);
    EXPECT_EQ(u16, 77);
    std::string text = "kept";
    readLine(reader, text);
    readName(reader, text, 8);
    EXPECT_EQ(text, "kept");
    uint32_t n = 5;
    EXPECT_TRUE(readBytes(reader, n).empty());
    EXPECT_EQ(n, 5u);
    char block[4] = {1, 2, 3, 4};
    readBlock(reader, block, n);
    EXPECT_EQ(n, 0u);  // nothing was copied
    EXPECT_EQ(block[0], 1);
}

TEST(ByteReader, NamesAndBlocks) {
    ByteReader reader = readerOf({'F', 'L', 'O', 'O', 'R', '1', 0, 0, 'A', 'B', 'C'});
    std::string name;
    readName(reader, name, 8);
    EXPECT_EQ(name, "FLOOR1");
    EXPECT_EQ(reader.position, 8u);
    readName(reader, name, 8);
    EXPECT_EQ(name, "ABC");
    EXPECT_TRUE(atEnd(reader));

    reader = readerOf({1, 2, 3});
    uint8_t block[8] = {};
    uint32_t n = 8;
    readBlock(reader, block, n);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(block[2], 3);
}

TEST(ByteReader, PositionsClampToTheEnd) {
    ByteReader reader = readerOf(std::vector<uint8_t>(100, 0xAA));
    uint32_t n = 1000;
    seekTo(reader, n);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(reader.position, 100u);
    n = 90;
    seekTo(reader, n);
    skipBytes(reader, 50);
    EXPECT_EQ(reader.position, 100u);
    n = 10;
    seekTo(reader, n);
    skipBytes(reader, 0xFFFFFFF0u);  // must not wrap around to a small position
    EXPECT_EQ(reader.position, 100u);
    n = 10;
    seekTo(reader, n);
    // 10 + 0xFFFFFFFA wraps to 4 in 32 bits, so a plain sum would look in range; the count must
    // come back as 100 - 10 = 90.
    n = 0xFFFFFFFAu;
    EXPECT_EQ(readBytes(reader, n).size(), 90u);
    EXPECT_EQ(n, 90u);
}

TEST(ByteReader, ZeroCountTakesTheRestWithoutLineEnd) {
    ByteReader reader = readerOf({'a', 'b', '\r'});
    uint32_t n = 0;
    EXPECT_EQ(readBytes(reader, n), (std::vector<uint8_t>{'a', 'b', '\r'}));
    EXPECT_EQ(n, 3u);
}

TEST(ByteReader, ReleaseEmptiesEverything) {
    ByteReader reader = readerOf({1, 2, 3});
    reader.flags = 4;
    skipBytes(reader, 2);
    releaseReader(reader);
    EXPECT_TRUE(reader.data.empty());
    EXPECT_TRUE(reader.name.empty());
    EXPECT_EQ(reader.length, 0u);
    EXPECT_EQ(reader.position, 0u);
    EXPECT_EQ(reader.flags, 0);
    EXPECT_TRUE(readerEmpty(reader));
}

}  // namespace
