#include <vector>

#include "driver/errors.h"
#include "resources/container_file.h"
#include "resources/containers.h"

namespace pakLayout {
constexpr uint32_t headerSize = 12;  // signature, directory offset, directory size
constexpr uint32_t signatureSize = 4;
constexpr uint32_t entrySize = 64;  // 56-byte name, offset, size
constexpr uint32_t nameSize = 56;
}  // namespace pakLayout

namespace {

struct PakEntry {
    std::string name;
    uint32_t offset;
    uint32_t size;
};

int32_t readPakDirectory(const InputFile& file, std::vector<PakEntry>& entries) {
    ByteReader header = readRegion(file, 0, pakLayout::headerSize);
    std::string signature(pakLayout::signatureSize, '\0');
    uint32_t n = pakLayout::signatureSize;
    readBlock(header, signature.data(), n);
    if (signature != "PACK") {
        return 115;
    }
    uint32_t directoryOffset = 0, directorySize = 0;
    readU32(header, directoryOffset);
    if (directoryOffset < pakLayout::headerSize) {
        return 109;
    }
    readU32(header, directorySize);
    if (directorySize == 0 || directorySize % pakLayout::entrySize != 0) {
        return 109;
    }
    uint32_t numEntries = directorySize / pakLayout::entrySize;
    if (!fitsInFile(file, directoryOffset, numEntries, pakLayout::entrySize)) {
        return 107;
    }

    ByteReader directory = readRegion(file, directoryOffset, directorySize);
    entries.reserve(numEntries);
    for (uint32_t i = 0; i < numEntries; ++i) {
        PakEntry entry;
        readName(directory, entry.name, pakLayout::nameSize);
        readU32(directory, entry.offset);
        readU32(directory, entry.size);
        entry.name = trimmedLower(entry.name);
        entries.push_back(std::move(entry));
    }
    return 0;
}

}  // namespace

int32_t appendPAK(ResourceSet& set, const std::string& fileName) {
    InputFile file;
    std::vector<PakEntry> entries;
    int32_t code = openContainer(file, fileName);
    if (code == 0) {
        code = readPakDirectory(file, entries);
    }
    file.close();
    if (code == 0) {
        for (const PakEntry& entry : entries) {
            addLump(set, fileName, entry.name, entry.size, entry.offset, LUMP_FROM_WAD_PAK);
        }
    }
    reportError("appendPAK", code, fileName);
    return code;
}
