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
    auto found = set.lumpByName.find(nameOffset);
    return found == set.lumpByName.end() ? -1 : static_cast<int64_t>(found->second);
}

}  // namespace

void addLump(ResourceSet& set, std::string_view containerName, std::string_view lumpName,
             uint32_t size, uint32_t offset, uint32_t flags) {
    if (set.numLumps > 0 && firstLumpOf(set, poolFind(set.names, lumpName)) >= 0) {
        return;
    }
    Lump lump;
    lump.container = poolAdd(set.names, containerName);
    lump.name = poolAdd(set.names, lumpName);
    lump.offset = offset;
    lump.size = size;
    lump.flags = static_cast<uint8_t>(flags & 0xFF);
    set.lumps.push_back(lump);
    set.lumpByName.emplace(lump.name, set.numLumps);
    ++set.numLumps;
}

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

    // A name known only as a container, or an empty lump: success, and nothing
    // to read. The reader still carries the name, so that the loader that
    // finds nothing in it can say which lump it was.
    if (code == 0 && (lump == nullptr || lump->size == 0)) {
        const char* stored = lump != nullptr ? poolGetAt(set.names, lump->name) : nullptr;
        reader.name = stored != nullptr ? stored : requested;
    }
    if (lump != nullptr && lump->size > 0) {
        const char* container = poolGetAt(set.names, lump->container);
        InputFile file;
        std::vector<uint8_t> bytes;
        if (container == nullptr || *container == '\0') {
            code = ERROR_NO_CONTAINER;
        } else if (!ordinaryFileExists(container)) {
            code = ERROR_CONTAINER_UNDEFINED;
        } else if (InputFile::Status status = file.open(container);
                   status != InputFile::Status::Ok) {
            code = status == InputFile::Status::NoHandle ? ERROR_NO_HANDLE : ERROR_INPUT_OUTPUT;
        } else if (!fitsInFile(file, lump->offset, 1, lump->size)) {
            code = ERROR_LUMP_OVERFLOW;
        } else if (!file.read(lump->offset, lump->size, bytes)) {
            code = ERROR_INPUT_OUTPUT;
        } else {
            file.close();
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

bool lumpExists(const ResourceSet& set, const std::string& lumpName) {
    return firstLumpOf(set, poolFind(set.names, lumpName)) >= 0;
}

void releaseResources(ResourceSet& set) {
    std::vector<Lump>().swap(set.lumps);
    set.numLumps = 0;
    poolRelease(set.names);
    std::unordered_map<int32_t, uint32_t>().swap(set.lumpByName);
}
