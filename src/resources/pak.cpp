/*
 * Turns a PAK directory into lump entries. appendPAK hands readPakDirectory to appendDirectory,
 * which opens the file, calls it back and adds the lumps only when it returns 0, so each check
 * here can simply return its code.
 */
#include "resources/pak.h"

#include <vector>

#include "base/errors.h"
#include "resources/container_file.h"

namespace pakLayout {
constexpr uint32_t headerSize = 12;  // signature, directory offset, directory size
constexpr uint32_t signatureSize = 4;
constexpr uint32_t entrySize = 64;  // 56-byte name, offset, size
constexpr uint32_t nameSize = 56;
}  // namespace pakLayout

namespace {

int32_t readPakDirectory(const InputFile& file, std::vector<ContainerEntry>& entries) {
    ByteReader header = readRegion(file, 0, pakLayout::headerSize);
    if (readSignature(header, pakLayout::signatureSize) != "PACK") {
        return ERROR_NOT_PAK;
    }
    uint32_t directoryOffset = 0, directorySize = 0;
    readU32(header, directoryOffset);
    // An offset below 12 would put the directory inside the header.
    if (directoryOffset < pakLayout::headerSize) {
        return ERROR_NO_DIRECTORY;
    }
    readU32(header, directorySize);
    // Only whole records are accepted: 128 bytes give 2 entries, while 130 leave a remainder of 2
    // and are refused.
    if (directorySize == 0 || directorySize % pakLayout::entrySize != 0) {
        return ERROR_NO_DIRECTORY;
    }
    uint32_t numEntries = directorySize / pakLayout::entrySize;
    // Must come before the reserve below, since numEntries is taken straight from the header.
    if (!fitsInFile(file, directoryOffset, numEntries, pakLayout::entrySize)) {
        return ERROR_LUMP_OVERFLOW;
    }

    ByteReader directory = readRegion(file, directoryOffset, directorySize);
    entries.reserve(numEntries);
    for (uint32_t i = 0; i < numEntries; ++i) {
        ContainerEntry entry;
        // The reads follow the record's layout, name first, so their order cannot change.
        readName(directory, entry.name, pakLayout::nameSize);
        readU32(directory, entry.offset);
        readU32(directory, entry.size);
        entry.name = trimmedLower(entry.name);
        entry.flags = LUMP_FROM_WAD_PAK;
        entries.push_back(std::move(entry));
    }
    return 0;
}

}  // namespace

int32_t appendPAK(ResourceSet& set, const std::string& fileName) {
    return appendDirectory(set, fileName, "appendPAK", readPakDirectory);
}
