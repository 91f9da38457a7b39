#include "resources/gob.h"

#include <vector>

#include "base/errors.h"
#include "resources/container_file.h"

namespace gobLayout {
constexpr uint32_t signature = 0x0A424F47;  // "GOB" 0x0A
constexpr uint32_t headerSize = 8;          // signature, directory offset
constexpr uint32_t countSize = 4;           // the directory starts with its entry count
constexpr uint32_t entrySize = 21;          // offset, size, 13-byte name
constexpr uint32_t nameSize = 13;
}  // namespace gobLayout

namespace {

int32_t readGobDirectory(const InputFile& file, std::vector<ContainerEntry>& entries) {
    ByteReader header = readRegion(file, 0, gobLayout::headerSize);
    uint32_t signature = 0, directoryOffset = 0;
    readU32(header, signature);
    if (signature != gobLayout::signature) {
        return ERROR_NOT_GOB;
    }
    readU32(header, directoryOffset);
    if (directoryOffset < gobLayout::headerSize) {
        return ERROR_NO_DIRECTORY;
    }
    ByteReader count = readRegion(file, directoryOffset, gobLayout::countSize);
    uint32_t numEntries = 0;
    readU32(count, numEntries);
    if (numEntries == 0) {
        return ERROR_NO_DIRECTORY;
    }
    // The file must hold numEntries entries from the directory offset on;
    // the entries themselves follow the count, and what the last of them
    // lacks at the end of the file reads as zero bytes.
    if (!fitsInFile(file, directoryOffset, numEntries, gobLayout::entrySize)) {
        return ERROR_LUMP_OVERFLOW;
    }

    ByteReader directory = readRegion(file, uint64_t{directoryOffset} + gobLayout::countSize,
                                      numEntries * gobLayout::entrySize);
    entries.reserve(numEntries);
    for (uint32_t i = 0; i < numEntries; ++i) {
        ContainerEntry entry;
        readU32(directory, entry.offset);
        readU32(directory, entry.size);
        readName(directory, entry.name, gobLayout::nameSize);
        entry.name = trimmedLower(entry.name);
        entry.flags = LUMP_FROM_GOB;
        entries.push_back(std::move(entry));
    }
    return 0;
}

}  // namespace

int32_t appendGOP(ResourceSet& set, const std::string& fileName) {
    return appendDirectory(set, fileName, "appendGOP", readGobDirectory);
}
