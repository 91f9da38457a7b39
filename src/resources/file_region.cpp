#include "resources/file_region.h"

#include <algorithm>
#include <vector>

ByteReader readRegion(const InputFile& file, uint64_t offset, uint32_t size) {
    ByteReader reader;
    if (offset >= file.length()) {
        return reader;
    }
    uint32_t available = static_cast<uint32_t>(std::min<uint64_t>(size, file.length() - offset));
    std::vector<uint8_t> bytes;
    if (file.read(offset, available, bytes)) {
        setReaderData(reader, std::move(bytes));
    }
    return reader;
}

std::string readSignature(ByteReader& header, uint32_t size) {
    std::string signature(size, '\0');
    readBlock(header, signature.data(), size);
    return signature;
}

bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize) {
    // count and recordSize are below 2^32 each, so the product cannot wrap;
    // a region is read into one buffer, whose length is 32-bit.
    uint64_t size = count * recordSize;
    return size <= UINT32_MAX && offset <= file.length() && size <= file.length() - offset;
}
