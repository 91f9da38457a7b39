#include "resources/grp.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/errors.h"
#include "resources/container_file.h"

namespace grpLayout {
constexpr char signature[] = "Quorvantelix";
constexpr uint32_t signatureSize = 12;
constexpr uint32_t headerSize = 16;  // signature, number of files
constexpr uint32_t entrySize = 16;   // 12-byte name, size
constexpr uint32_t nameSize = 12;
}  // namespace grpLayout

namespace {

int32_t readGrpDirectory(const InputFile& file, std::vector<ContainerEntry>& entries) {
    ByteReader header = readRegion(file, 0, grpLayout::headerSize);
    if (readSignature(header, grpLayout::signatureSize) !=
        std::string_view(grpLayout::signature, grpLayout::signatureSize)) {
        return ERROR_NOT_GRP;
    }
    uint32_t numFiles = 0;
    readU32(header, numFiles);
    if (numFiles == 0) {
        return ERROR_NO_DIRECTORY;
    }
    if (!fitsInFile(file, grpLayout::headerSize, numFiles, grpLayout::entrySize)) {
        return ERROR_LUMP_OVERFLOW;
    }

    ByteReader directory = readRegion(file, grpLayout::headerSize, numFiles * grpLayout::entrySize);
    // The data follows the directory, each file right after the one before.
    uint64_t offset = uint64_t{grpLayout::headerSize} + uint64_t{numFiles} * grpLayout::entrySize;
    entries.reserve(numFiles);
    for (uint32_t i = 0; i < numFiles; ++i) {
        std::string name;
        uint32_t size = 0;
        readName(directory, name, grpLayout::nameSize);
        readU32(directory, size);
        // Offsets past 4 GiB cannot be stored; the largest one keeps such a
        // lump past the end of the file, where reading it reports overflow.
        uint32_t stored =
            static_cast<uint32_t>(std::min<uint64_t>(offset, std::numeric_limits<uint32_t>::max()));
        entries.push_back({trimmedLower(name), stored, size, LUMP_FROM_GRP});
        offset += size;
    }
    return 0;
}

}  // namespace

int32_t appendGRP(ResourceSet& set, const std::string& fileName) {
    return appendDirectory(set, fileName, "appendGRP", readGrpDirectory);
}
