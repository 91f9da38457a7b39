#include "base/byte_reader.h"

#include <cstring>

namespace {

// Bytes that a read of n may take from the current position: never beyond the end.
uint32_t clampToEnd(const ByteReader& reader, uint32_t n) {
    uint32_t left = reader.length - reader.position;
    return n > left ? left : n;
}

// Length of the line starting at the position, its line end included. A line
// ends at LF, whether a CR comes before it (DOS editors) or not (Unix ones).
uint32_t lineLength(const ByteReader& reader) {
    uint32_t end = reader.length;
    for (uint32_t i = reader.position; i < end; ++i) {
        if (reader.data[i] == '\n')
            return i + 1 - reader.position;
    }
    return end - reader.position;
}

// The next n bytes, cut at the end of the data (none left: the rest of the
// line, which is then empty too), passed over; n becomes the count taken.
const uint8_t* takeBytes(ByteReader& reader, uint32_t& n) {
    if (reader.position > reader.length)
        reader.position = reader.length;
    n = clampToEnd(reader, n);
    if (n == 0)
        n = lineLength(reader);
    const uint8_t* first = reader.data.data() + reader.position;
    reader.position += n;
    return first;
}

template <typename T>
void readFixed(ByteReader& reader, T& destination) {
    if (readerEmpty(reader))
        return;
    // Nearly every read lies wholly inside the data.
    if (reader.position <= reader.length && reader.length - reader.position >= sizeof(T)) {
        const uint8_t* bytes = reader.data.data() + reader.position;
        uint32_t value = 0;
        for (uint32_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        reader.position += sizeof(T);
        destination = static_cast<T>(value);
        return;
    }
    uint32_t n = sizeof(T);
    n = clampToEnd(reader, n);
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        value |= static_cast<uint32_t>(reader.data[reader.position + i]) << (8 * i);
    }
    reader.position += n;
    destination = static_cast<T>(value);
}

}  // namespace

void setReaderData(ByteReader& reader, std::vector<uint8_t> bytes, std::string name,
                   uint8_t flags) {
    reader.data = std::move(bytes);
    reader.name = std::move(name);
    reader.length = static_cast<uint32_t>(reader.data.size());
    reader.position = 0;
    reader.flags = flags;
}

bool readerEmpty(const ByteReader& reader) {
    // A length beyond the bytes held would let reads run off the buffer.
    return reader.data.empty() || reader.length == 0 || reader.length > reader.data.size();
}

std::vector<uint8_t> readBytes(ByteReader& reader, uint32_t& n) {
    if (readerEmpty(reader))
        return {};
    const uint8_t* first = takeBytes(reader, n);
    return std::vector<uint8_t>(first, first + n);
}

void readU8(ByteReader& reader, uint8_t& destination) {
    readFixed(reader, destination);
}
void readU16(ByteReader& reader, uint16_t& destination) {
    readFixed(reader, destination);
}
void readS16(ByteReader& reader, int16_t& destination) {
    readFixed(reader, destination);
}
void readU32(ByteReader& reader, uint32_t& destination) {
    readFixed(reader, destination);
}
void readS32(ByteReader& reader, int32_t& destination) {
    readFixed(reader, destination);
}

void readName(ByteReader& reader, std::string& text, uint32_t n) {
    if (readerEmpty(reader))
        return;
    if (n == 0) {
        text.clear();
        return;
    }
    const char* first = reinterpret_cast<const char*>(takeBytes(reader, n));
    text.assign(first, strnlen(first, n));
}

void readBlock(ByteReader& reader, void* destination, uint32_t& n) {
    if (readerEmpty(reader)) {
        n = 0;
        return;
    }
    if (n == 0)
        return;
    n = clampToEnd(reader, n);
    if (n > 0)
        std::memcpy(destination, reader.data.data() + reader.position, n);
    reader.position += n;
}

void readLine(ByteReader& reader, std::string& text) {
    if (readerEmpty(reader))
        return;
    uint32_t n = 0;
    std::vector<uint8_t> bytes = readBytes(reader, n);
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    text.assign(reinterpret_cast<const char*>(bytes.data()), end);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
    }
}

bool atEnd(const ByteReader& reader) {
    return reader.position >= reader.length;
}

void seekTo(ByteReader& reader, uint32_t& n) {
    if (n > reader.length)
        n = reader.length;
    reader.position = n;
}

void skipBytes(ByteReader& reader, uint32_t n) {
    if (reader.position > reader.length)
        reader.position = reader.length;
    reader.position += clampToEnd(reader, n);
}

void releaseReader(ByteReader& reader) {
    std::vector<uint8_t>().swap(reader.data);
    std::string().swap(reader.name);
    reader.length = 0;
    reader.position = 0;
    reader.flags = 0;
}
