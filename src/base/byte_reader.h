#pragma once
// A lump held in memory with a read position. Reads never fail: a read past
// the end returns what is left, missing bytes of fixed-width values read as 0,
// and an empty reader leaves every destination unchanged. Little-endian.

#include <cstdint>
#include <string>
#include <vector>

struct ByteReader {
    std::vector<uint8_t> data;
    std::string name;       // the lump's name, for messages
    uint32_t length = 0;    // bytes in data
    uint32_t position = 0;  // 0 <= position <= length
    uint8_t flags = 0;      // the lump's flag byte
};

// Fills a reader with bytes (used by loadLump and by tests).
void setReaderData(ByteReader& reader, std::vector<uint8_t> bytes, std::string name = {},
                   uint8_t flags = 0);
bool readerEmpty(const ByteReader& reader);

// n in and out: the bytes wanted, then the bytes taken. n = 0 takes the next
// line including its CR LF. Returns the bytes taken; empty for an empty reader.
std::vector<uint8_t> readBytes(ByteReader& reader, uint32_t& n);
void readU8(ByteReader& reader, uint8_t& destination);
void readU16(ByteReader& reader, uint16_t& destination);
void readS16(ByteReader& reader, int16_t& destination);
void readU32(ByteReader& reader, uint32_t& destination);
void readS32(ByteReader& reader, int32_t& destination);
// The text becomes an n-byte field cut at its first zero byte.
void readName(ByteReader& reader, std::string& text, uint32_t n);
// Copies up to n bytes into destination; n becomes the number copied.
void readBlock(ByteReader& reader, void* destination, uint32_t& n);
// The next line without its line end (LF or CR LF).
void readLine(ByteReader& reader, std::string& text);
bool atEnd(const ByteReader& reader);
void seekTo(ByteReader& reader, uint32_t& n);
void skipBytes(ByteReader& reader, uint32_t n);
void releaseReader(ByteReader& reader);
