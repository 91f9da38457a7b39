/*
 * Turns the directory of an RFF file into ContainerEntry records, with readRffDirectory handed to
 * appendDirectory as the callback that does the parsing. The header is checked first, then the
 * whole directory is read at once, unscrambled for major version 3, and split into 48-byte
 * records. The entries vector is touched only after the checks and the read succeed, so an error
 * code leaves it as it was. Lump data is not read here; a flag tells the later load to unscramble
 * it.
 */
#include "resources/rff.h"

#include <vector>

#include "base/errors.h"
#include "base/little_endian.h"
#include "resources/container_file.h"
#include "resources/unscramble.h"

namespace rffLayout {
constexpr uint32_t signature = 0x1A464652;  // "RFF" 0x1A
constexpr uint32_t headerSize = 16;
constexpr uint32_t majorVersionField = 5;
constexpr uint32_t directoryOffsetField = 8;
constexpr uint32_t entrySize = 48;
constexpr uint32_t offsetField = 16;
constexpr uint32_t sizeField = 20;
constexpr uint32_t flagsField = 32;
constexpr uint32_t extensionField = 33;
constexpr uint32_t extensionSize = 3;
constexpr uint32_t nameField = 36;
constexpr uint32_t nameSize = 8;
// Entry flag: the first 256 bytes of the data are scrambled.
constexpr uint8_t entryScrambled = 0x10;
constexpr int32_t directoryStep = 2;
}  // namespace rffLayout

namespace {

// Text of a fixed field, up to its first zero byte.
std::string fieldText(const uint8_t* bytes, uint32_t width) {
    // The extension at bytes 33 to 35 runs straight into the name at 36, so a full field has no
    // zero of its own and the width must end it.
    uint32_t end = 0;
    while (end < width && bytes[end] != 0) {
        ++end;
    }
    return std::string(reinterpret_cast<const char*>(bytes), end);
}

int32_t readRffDirectory(const InputFile& file, std::vector<ContainerEntry>& entries) {
    ByteReader header = readRegion(file, 0, rffLayout::headerSize);
    uint32_t signature = 0;
    readU32(header, signature);
    if (signature != rffLayout::signature) {
        return ERROR_NOT_RFF;
    }
    uint32_t at = rffLayout::majorVersionField;
    seekTo(header, at);
    uint8_t major = 0;
    readU8(header, major);
    if (major != 2 && major != 3) {
        return ERROR_VERSION_UNSUPPORTED;
    }
    at = rffLayout::directoryOffsetField;
    seekTo(header, at);
    uint32_t directoryOffset = 0, numFiles = 0;
    readU32(header, directoryOffset);
    // The count sits at byte 12, right after the offset, so no further seek is needed.
    readU32(header, numFiles);
    if (numFiles == 0) {
        return ERROR_NO_DIRECTORY;
    }
    // Tested before the count sizes the read below, so a damaged header is refused first.
    if (!fitsInFile(file, directoryOffset, numFiles, rffLayout::entrySize)) {
        return ERROR_LUMP_OVERFLOW;
    }

    std::vector<uint8_t> directory;
    if (!file.read(directoryOffset, numFiles * rffLayout::entrySize, directory)) {
        return ERROR_INPUT_OUTPUT;
    }
    if (major == 3) {
        // The key starts at the directory's own file offset, and length 0 covers the whole table.
        unscrambleBytes(directory.data(), static_cast<uint32_t>(directory.size()),
                        static_cast<int32_t>(directoryOffset), 0, rffLayout::directoryStep);
    }
    entries.reserve(numFiles);
    for (uint32_t i = 0; i < numFiles; ++i) {
        const uint8_t* entry = directory.data() + size_t{i} * rffLayout::entrySize;
        std::string name = fieldText(entry + rffLayout::nameField, rffLayout::nameSize) + "." +
                           fieldText(entry + rffLayout::extensionField, rffLayout::extensionSize);
        uint8_t flags = LUMP_FROM_RFF;
        // Version 2 has no scrambled data, whatever its flag byte holds.
        if (major == 3 && (entry[rffLayout::flagsField] & rffLayout::entryScrambled)) {
            // Translated, not copied: 0x10 in a lump's flags means LUMP_FROM_RFF.
            flags |= LUMP_SCRAMBLED;
        }
        // Stored in lower case because loadLump lowers the requested name before its look-up.
        entries.push_back({trimmedLower(name), getU32(entry + rffLayout::offsetField),
                           getU32(entry + rffLayout::sizeField), flags});
    }
    return 0;
}

}  // namespace

int32_t appendRFF(ResourceSet& set, const std::string& fileName) {
    return appendDirectory(set, fileName, "appendRFF", readRffDirectory);
}
