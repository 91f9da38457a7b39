#include "resources/resource_set.h"

#include "base/print.h"
#include "driver/errors.h"
#include "platform/filesystem.h"
#include "resources/container_file.h"
#include "resources/containers.h"

namespace {

// The readers, chosen by the last four characters of the (lower-cased) name.
struct ContainerKind {
    const char* extension;
    int32_t (*reader)(ResourceSet&, const std::string&);
};

const ContainerKind kContainerKinds[] = {
    {".grp", appendGRP}, {".dat", appendGRP}, {".rff", appendRFF},
    {".wad", appendWAD}, {".gob", appendGOP}, {".pak", appendPAK},
};

// appendContainer's result for a name no reader claims: not an error worth a
// message, only not counted as a loaded container.
constexpr int32_t kUnknownContainer = -1;

// Index of the first lump of a name, or -1; the name offset comes from poolFind.
int64_t firstLumpOf(const ResourceSet& set, int32_t nameOffset) {
    if (nameOffset < 0) {
        return -1;
    }
    auto found = set.lumpByName.find(nameOffset);
    return found == set.lumpByName.end() ? -1 : static_cast<int64_t>(found->second);
}

}  // namespace

int32_t resLoad(ResourceSet& set, const StringPool& resourceList) {
    printMessage(0, "[[resLoad]]");
    appendLooseFiles(set, "");

    int32_t numRes = 0;
    for (int64_t i = static_cast<int64_t>(resourceList.count) - 1; i >= 0; --i) {
        const char* name = poolGet(resourceList, i);
        if (name == nullptr) {
            continue;
        }
        printMessage(0, "   adding: %s...", name);
        if (appendContainer(set, name) == 0) {
            ++numRes;
        }
    }

    int32_t code = set.numLumps == 0 ? 102 : 0;
    if (reportError("stuffResources", code) != 0) {
        releaseResources(set);
    } else {
        printMessage(0, "   numRes: %i", numRes);
        printMessage(0, " numLumps: %i", set.numLumps);
        printMessage(0, "stringLen: %i", set.names.length);
    }
    printMessage(0, "//");
    return code;
}

int32_t appendContainer(ResourceSet& set, const std::string& fileName) {
    std::string name = trimmedLower(fileName);
    if (name.empty()) {
        return 108;
    }
    if (name.size() >= 4) {
        std::string_view extension = std::string_view(name).substr(name.size() - 4);
        for (const ContainerKind& kind : kContainerKinds) {
            if (extension == kind.extension) {
                return kind.reader(set, name);
            }
        }
    }
    return kUnknownContainer;
}

int32_t appendLooseFiles(ResourceSet& set, const std::string& directoryPrefix) {
    std::vector<std::string> files = listOrdinaryFiles(directoryPrefix);
    if (files.empty()) {
        return -1;
    }
    for (const std::string& file : files) {
        std::string name = directoryPrefix + file;
        // A file that cannot be read is still a lump: it overrides containers,
        // and reading it reports the failure.
        uint64_t length = fileLength(name).value_or(0);
        addLump(set, name, name, static_cast<uint32_t>(length & 0xFFFFFFFFu), 0, 0);
    }
    set.numLoose = set.numLumps;
    return 0;
}

void addLump(ResourceSet& set, std::string_view containerName, std::string_view lumpName,
             uint32_t size, uint32_t offset, uint32_t flags) {
    if (set.numLumps > 0) {
        const int32_t nameOffset = poolFind(set.names, lumpName);
        const int64_t taken = firstLumpOf(set, nameOffset);
        if (taken >= 0) {
            // The first container lump that a loose file hides stays at hand.
            if (taken < set.numLoose && !set.behindLoose.count(nameOffset)) {
                Lump hidden;
                hidden.name = nameOffset;
                hidden.container = poolAdd(set.names, containerName);
                hidden.offset = offset;
                hidden.size = size;
                hidden.flags = static_cast<uint8_t>(flags & 0xFF);
                set.behindLoose.emplace(nameOffset, hidden);
            }
            return;
        }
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

namespace {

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
        const char* container = poolGetAt(set.names, lump->container);
        InputFile file;
        std::vector<uint8_t> bytes;
        if (container == nullptr || *container == '\0') {
            code = 104;
        } else if (!ordinaryFileExists(container)) {
            code = 105;
        } else if (InputFile::Status status = file.open(container);
                   status != InputFile::Status::Ok) {
            code = status == InputFile::Status::NoHandle ? 100 : 106;
        } else if (!fitsInFile(file, lump->offset, 1, lump->size)) {
            code = 107;
        } else if (!file.read(lump->offset, lump->size, bytes)) {
            code = 106;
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

}  // namespace

int32_t loadLump(const ResourceSet& set, const std::string& lumpName, ByteReader& reader) {
    std::string requested = trimmedLower(lumpName);
    releaseReader(reader);

    int32_t code = 0;
    const Lump* lump = nullptr;
    if (set.numLumps == 0) {
        code = 102;
    } else {
        int32_t nameOffset = poolFind(set.names, requested);
        if (nameOffset < 0) {
            code = 103;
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
        return readLump(set, requested, nullptr, 103, reader);
    return readLump(set, requested, &found->second, 0, reader);
}

std::optional<std::string> looseFileOf(const std::string& lumpName) {
    const std::string wanted = trimmedLower(lumpName);
    if (wanted.empty())
        return std::nullopt;
    for (const std::string& file : listOrdinaryFiles("")) {
        if (equalsIgnoreCase(file, wanted))
            return file;
    }
    return std::nullopt;
}

bool lumpExists(const ResourceSet& set, const std::string& lumpName) {
    return firstLumpOf(set, poolFind(set.names, lumpName)) >= 0;
}

void releaseResources(ResourceSet& set) {
    std::vector<Lump>().swap(set.lumps);
    set.numLumps = 0;
    poolRelease(set.names);
    std::unordered_map<int32_t, uint32_t>().swap(set.lumpByName);
    set.numLoose = 0;
    std::unordered_map<int32_t, Lump>().swap(set.behindLoose);
}
