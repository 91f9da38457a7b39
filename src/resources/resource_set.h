#pragma once
// One directory of every lump of the run, gathered from the loose files of the
// current directory and from the containers named on the command line. The
// set holds no lump data; loadLump opens the container by name and keeps the
// container it read last open, since consecutive lumps (a level's records,
// the hundreds of patches of a texture export) nearly always share it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_reader.h"
#include "base/string_pool.h"
#include "platform/filesystem.h"

constexpr uint8_t LUMP_SCRAMBLED = 1;
constexpr uint8_t LUMP_FROM_GRP = 2;
constexpr uint8_t LUMP_FROM_WAD_PAK = 4;
constexpr uint8_t LUMP_FROM_GOB = 8;
constexpr uint8_t LUMP_FROM_RFF = 16;
constexpr uint8_t LUMP_HEXEN_MAP = 32;
constexpr uint8_t LUMP_FLAT = 64;
constexpr uint8_t LUMP_PATCH = 128;

constexpr uint32_t LUMP_NONE = UINT32_MAX;

struct Lump {
    int32_t name = 0;       // offset into ResourceSet::names
    int32_t container = 0;  // offset into ResourceSet::names
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t flags = 0;
};

// The container file loadLump read last, still open; container is its name
// offset in the set's pool, -1 while no file is held.
struct HeldContainer {
    int32_t container = -1;
    InputFile file;
};

struct ResourceSet {
    std::vector<Lump> lumps;
    uint32_t numLumps = 0;
    StringPool names;
    // name offset -> index of the first lump with that name, or LUMP_NONE: one
    // entry for each byte of the pool, so that a look-up hashes nothing.
    std::vector<uint32_t> lumpByName;
    // The loose files of the current directory come first: lumps [0, numLoose).
    uint32_t numLoose = 0;
    // name offset -> the container lump that a loose file of that name overrides
    std::unordered_map<int32_t, Lump> behindLoose;
    // Reading a lump changes no part of the directory, so loads take the set
    // as const; the open file is no part of it either.
    mutable std::shared_ptr<HeldContainer> held;
};

void addLump(ResourceSet& set, std::string_view containerName, std::string_view lumpName,
             uint32_t size, uint32_t offset, uint32_t flags);
// A container whose lumps are added one after another: its name is looked up
// in the pool once, by the first addLump that needs it.
struct ContainerName {
    std::string_view name;
    int32_t offset = -1;
};
void addLump(ResourceSet& set, ContainerName& container, std::string_view lumpName, uint32_t size,
             uint32_t offset, uint32_t flags);
int32_t loadLump(const ResourceSet& set, const std::string& lumpName, ByteReader& reader);
bool lumpExists(const ResourceSet& set, const std::string& lumpName);
// True when loadLump reads the name from a loose file of the current directory.
bool lumpIsLoose(const ResourceSet& set, const std::string& lumpName);
// True when a container holds a lump of that name that a loose file overrides;
// loadLumpBehindLoose reads it as loadLump reads any lump.
bool lumpBehindLoose(const ResourceSet& set, const std::string& lumpName);
int32_t loadLumpBehindLoose(const ResourceSet& set, const std::string& lumpName,
                            ByteReader& reader);
void releaseResources(ResourceSet& set);
