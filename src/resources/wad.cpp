#include "resources/wad.h"

#include <array>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/string_pool.h"
#include "resources/container_file.h"

namespace wadLayout {
constexpr uint32_t headerSize = 12;  // signature, number of lumps, directory offset
constexpr uint32_t signatureSize = 4;
constexpr uint32_t entrySize = 16;  // offset, size, 8-byte name
constexpr uint32_t nameSize = 8;
}  // namespace wadLayout

namespace {

struct WadEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
    // The name field's bytes up to the first zero, case and spaces kept, and
    // the same trimmed and in upper case: what the grouping rules test.
    char rawBytes[wadLayout::nameSize] = {};
    char keyBytes[wadLayout::nameSize] = {};
    uint8_t rawSize = 0, keySize = 0;
    std::string_view raw() const { return {rawBytes, rawSize}; }
    std::string_view key() const { return {keyBytes, keySize}; }
};

// The lumps that make up one map after its marker.
constexpr std::array<std::string_view, 11> kMapLumps = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
    "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR",
};

bool isMapLump(std::string_view key) {
    for (std::string_view name : kMapLumps) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

enum class Rule { GroupStart, GroupEnd, EpisodeMap, NumberedMap, Lump };

Rule ruleOf(const WadEntry& entry) {
    const std::string_view key = entry.key();
    if (entry.size == 0 && endsWith(key, "_START")) {
        return Rule::GroupStart;
    }
    if (entry.size == 0 && endsWith(key, "_END")) {
        return Rule::GroupEnd;
    }
    if (key.size() == 4 && key[0] == 'E' && key[2] == 'M') {
        return Rule::EpisodeMap;
    }
    if (key.size() == 5 && key.starts_with("MAP")) {
        return Rule::NumberedMap;
    }
    return Rule::Lump;
}

// Whether the map whose marker is entries[marker] holds a BEHAVIOR lump. Real
// Hexen maps keep an empty marker; their BEHAVIOR lump is what tells the two
// linedef layouts apart. The walk follows the grouping rules: it ends where
// the map group would end.
bool mapHasBehavior(const std::vector<WadEntry>& entries, size_t marker) {
    for (size_t i = marker + 1; i < entries.size(); ++i) {
        const WadEntry& entry = entries[i];
        switch (ruleOf(entry)) {
            case Rule::GroupStart:
                if (entry.key()[0] == 'S' || entry.key()[0] == 'F' || entry.key()[0] == 'P') {
                    return false;
                }
                break;  // other start markers leave the group as it is
            case Rule::Lump:
                if (!isMapLump(entry.key())) {
                    return false;
                }
                if (entry.key() == "BEHAVIOR") {
                    return true;
                }
                break;
            default:
                return false;
        }
    }
    return false;
}

// Turns the directory into lumps: markers open and close groups, whose
// membership becomes a name prefix and flag bits.
std::vector<ContainerEntry> groupWadLumps(const std::vector<WadEntry>& entries) {
    enum class Group { None, Marker, Map };
    Group group = Group::None;
    std::string prefix;
    uint8_t groupFlags = 0;
    std::vector<ContainerEntry> lumps;
    lumps.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const WadEntry& entry = entries[i];
        switch (ruleOf(entry)) {
            case Rule::GroupStart:
                if (entry.key()[0] == 'S') {
                    prefix = "sprites/";
                    group = Group::Marker;
                    groupFlags = 0;
                } else if (entry.key()[0] == 'F') {
                    prefix = "f_";
                    group = Group::Marker;
                    groupFlags = LUMP_FLAT;
                } else if (entry.key()[0] == 'P') {
                    prefix.clear();
                    group = Group::Marker;
                    groupFlags = LUMP_PATCH;
                }
                break;
            case Rule::GroupEnd:
                prefix.clear();
                group = Group::None;
                groupFlags = 0;
                break;
            case Rule::EpisodeMap:
            case Rule::NumberedMap:
                prefix.assign(entry.key());
                prefix += '/';
                group = Group::Map;
                // A map marker holding data marks a Hexen map, and so does a
                // BEHAVIOR lump among its map lumps. The flag stays for the
                // maps that follow until the group ends.
                if ((ruleOf(entry) == Rule::NumberedMap && entry.size != 0) ||
                    mapHasBehavior(entries, i)) {
                    groupFlags = LUMP_HEXEN_MAP;
                }
                break;
            case Rule::Lump:
                if (group == Group::Map && !isMapLump(entry.key())) {
                    prefix.clear();
                    group = Group::None;
                    groupFlags = 0;
                }
                ContainerEntry& lump = lumps.emplace_back();
                lump.name.reserve(prefix.size() + entry.rawSize);
                lump.name += prefix;
                lump.name += entry.raw();
                lump.offset = entry.offset;
                lump.size = entry.size;
                lump.flags = static_cast<uint8_t>(groupFlags | LUMP_FROM_WAD_PAK);
                break;
        }
    }
    return lumps;
}

int32_t readWadEntries(const InputFile& file, std::vector<WadEntry>& entries) {
    ByteReader header = readRegion(file, 0, wadLayout::headerSize);
    const std::string signature = readSignature(header, wadLayout::signatureSize);
    if (signature != "IWAD" && signature != "PWAD") {
        return ERROR_NOT_WAD;
    }
    uint32_t numLumps = 0, directoryOffset = 0;
    readU32(header, numLumps);
    if (numLumps == 0) {
        return ERROR_NO_DIRECTORY;
    }
    readU32(header, directoryOffset);
    if (!fitsInFile(file, directoryOffset, numLumps, wadLayout::entrySize)) {
        return ERROR_LUMP_OVERFLOW;
    }

    ByteReader directory = readRegion(file, directoryOffset, numLumps * wadLayout::entrySize);
    entries.reserve(numLumps);
    for (uint32_t i = 0; i < numLumps; ++i) {
        WadEntry& entry = entries.emplace_back();
        readU32(directory, entry.offset);
        readU32(directory, entry.size);
        // The name bytes stop at the first zero; what follows it in the field
        // is padding (or garbage left by the tool that wrote the file).
        char field[wadLayout::nameSize];
        uint32_t taken = wadLayout::nameSize;
        readBlock(directory, field, taken);
        entry.rawSize = static_cast<uint8_t>(strnlen(field, taken));
        std::memcpy(entry.rawBytes, field, entry.rawSize);
        const std::string_view key = stripSpaces(entry.raw());
        for (char c : key) {
            entry.keyBytes[entry.keySize++] =
                c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return 0;
}

int32_t readWadDirectory(const InputFile& file, std::vector<ContainerEntry>& lumps) {
    std::vector<WadEntry> entries;
    int32_t code = readWadEntries(file, entries);
    if (code == 0) {
        lumps = groupWadLumps(entries);
    }
    return code;
}

}  // namespace

int32_t appendWAD(ResourceSet& set, const std::string& fileName) {
    return appendDirectory(set, fileName, "appendWAD", readWadDirectory);
}
