#include "resources/resource_set.h"

#include "base/errors.h"
#include "platform/filesystem.h"
#include "resources/file_region.h"
#include "resources/lump_name.h"
#include "resources/unscramble.h"

namespace {

// Index of the first lump of a name, or -1; the name offset comes from poolFind.
int64_t firstLumpOf(const ResourceSet& set, int32_t nameOffset) {
    if (nameOffset < 0) {
        return -1;
    }
    if (static_cast<size_t>(nameOffset) >= set.lumpByName.size())
        return -1;
    const uint32_t lump = set.lumpByName[static_cast<size_t>(nameOffset)];
    return lump == LUMP_NONE ? -1 : static_cast<int64_t>(lump);
}

}  // namespace

void addLump(ResourceSet& set, ContainerName& container, std::string_view lumpName, uint32_t size,
             uint32_t offset, uint32_t flags) {
    // Added on first use, as the lump's own name is: the pool keeps the order
    // in which names come.
    auto containerOffset = [&] {
        if (container.offset < 0)
            container.offset = poolAdd(set.names, container.name);
        return container.offset;
    };
    if (set.numLumps > 0) {
        const int32_t nameOffset = poolFind(set.names, lumpName);
        const int64_t taken = firstLumpOf(set, nameOffset);
        if (taken >= 0) {
            // The first container lump that a loose file hides stays at hand.
            if (taken < set.numLoose && !set.behindLoose.count(nameOffset)) {
                Lump hidden;
                hidden.name = nameOffset;
                hidden.container = containerOffset();
                hidden.offset = offset;
                hidden.size = size;
                hidden.flags = static_cast<uint8_t>(flags & 0xFF);
                set.behindLoose.emplace(nameOffset, hidden);
            }
            return;
        }
    }
    Lump lump;
    lump.container = containerOffset();
    lump.name = poolAdd(set.names, lumpName);
    lump.offset = offset;
    lump.size = size;
    lump.flags = static_cast<uint8_t>(flags & 0xFF);
    set.lumps.push_back(lump);
    if (set.lumpByName.size() < set.names.length)
        set.lumpByName.resize(set.names.length, LUMP_NONE);
    uint32_t& first = set.lumpByName[static_cast<size_t>(lump.name)];
    if (first == LUMP_NONE)
        first = set.numLumps;
    ++set.numLumps;
}

void addLump(ResourceSet& set, std::string_view containerName, std::string_view lumpName,
             uint32_t size, uint32_t offset, uint32_t flags) {
    ContainerName container{containerName};
    addLump(set, container, lumpName, size, offset, flags);
}

namespace {

// The lump's container, opened, or kept open from the lump before: 0 with
// the file, or the code of what failed.
int32_t openContainer(const ResourceSet& set, int32_t containerName, const InputFile*& file) {
    if (!set.held)
        set.held = std::make_shared<HeldContainer>();
    HeldContainer& held = *set.held;
    if (held.container >= 0 && held.container == containerName) {
        file = &held.file;
        return 0;
    }
    held.file.close();
    held.container = -1;
    const char* container = poolGetAt(set.names, containerName);
    if (container == nullptr || *container == '\0')
        return ERROR_NO_CONTAINER;
    if (!ordinaryFileExists(container))
        return ERROR_CONTAINER_UNDEFINED;
    if (InputFile::Status status = held.file.open(container); status != InputFile::Status::Ok)
        return status == InputFile::Status::NoHandle ? ERROR_NO_HANDLE : ERROR_INPUT_OUTPUT;
    held.container = containerName;
    file = &held.file;
    return 0;
}

// Reads one lump of the set into the reader (see loadLump); lump is null when
// the name is known only as a container. The code is reported and returned.
int32_t readLump(const ResourceSet& set, const std::string& requested, const Lump* lump,
                 int32_t code, ByteReader& reader) {
    // A name known only as a container, or an empty lump: success, and nothing
    // to read. The reader still carries the name, so that the loader that
    // finds nothing in it can say which lump it was.
    if (code == 0 && (lump == nullptr || lump->size == 0)) {
        const char* stored = lump != nullptr ? poolGetAt(set.names, lump->name) : nullptr;
        reader.name = stored != nullptr ? stored : requested;
    }
    if (code == 0 && lump != nullptr && lump->size > 0) {
        const InputFile* file = nullptr;
        std::vector<uint8_t> bytes;
        code = openContainer(set, lump->container, file);
        if (code != 0) {
            // reported below
        } else if (!fitsInFile(*file, lump->offset, 1, lump->size)) {
            code = ERROR_LUMP_OVERFLOW;
        } else if (!file->read(lump->offset, lump->size, bytes)) {
            code = ERROR_INPUT_OUTPUT;
        } else {
            uint32_t size = lump->size;
            setReaderData(reader, std::move(bytes), poolGetAt(set.names, lump->name), lump->flags);
            if (lump->flags & LUMP_SCRAMBLED) {
                unscrambleBytes(reader.data.data(), size, 0, 256, 2);
            }
        }
    }

    reportError("loadLump", code, requested);
    return code;
}

}  // namespace

int32_t loadLump(const ResourceSet& set, const std::string& lumpName, ByteReader& reader) {
    std::string requested = trimmedLower(lumpName);
    releaseReader(reader);

    int32_t code = 0;
    const Lump* lump = nullptr;
    if (set.numLumps == 0) {
        code = ERROR_NOT_READY;
    } else {
        int32_t nameOffset = poolFind(set.names, requested);
        if (nameOffset < 0) {
            code = ERROR_LUMP_NOT_FOUND;
        } else if (int64_t index = firstLumpOf(set, nameOffset); index >= 0) {
            lump = &set.lumps[static_cast<size_t>(index)];
        }
    }
    return readLump(set, requested, lump, code, reader);
}

bool lumpIsLoose(const ResourceSet& set, const std::string& lumpName) {
    const int64_t index = firstLumpOf(set, poolFind(set.names, trimmedLower(lumpName)));
    return index >= 0 && index < set.numLoose;
}

bool lumpBehindLoose(const ResourceSet& set, const std::string& lumpName) {
    return set.behindLoose.count(poolFind(set.names, trimmedLower(lumpName))) != 0;
}

int32_t loadLumpBehindLoose(const ResourceSet& set, const std::string& lumpName,
                            ByteReader& reader) {
    std::string requested = trimmedLower(lumpName);
    releaseReader(reader);
    auto found = set.behindLoose.find(poolFind(set.names, requested));
    if (found == set.behindLoose.end())
        return readLump(set, requested, nullptr, ERROR_LUMP_NOT_FOUND, reader);
    return readLump(set, requested, &found->second, 0, reader);
}

bool lumpExists(const ResourceSet& set, const std::string& lumpName) {
    return firstLumpOf(set, poolFind(set.names, lumpName)) >= 0;
}

void releaseResources(ResourceSet& set) {
    std::vector<Lump>().swap(set.lumps);
    set.numLumps = 0;
    poolRelease(set.names);
    std::vector<uint32_t>().swap(set.lumpByName);
    set.numLoose = 0;
    std::unordered_map<int32_t, Lump>().swap(set.behindLoose);
    set.held.reset();
}
