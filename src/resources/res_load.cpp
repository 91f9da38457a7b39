/*
 * Fills a resource set with the loose files of the current directory, then with the containers of
 * a list. resLoad drives both steps, and appendContainer picks a reader by file extension. The
 * loose files must go in first, because numLoose is taken from the lump count at that moment.
 */
#include "resources/res_load.h"

#include "base/errors.h"
#include "base/print.h"
#include "platform/filesystem.h"
#include "resources/gob.h"
#include "resources/grp.h"
#include "resources/lump_name.h"
#include "resources/pak.h"
#include "resources/rff.h"
#include "resources/wad.h"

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

}  // namespace

int32_t resLoad(ResourceSet& set, const StringPool& resourceList) {
    printMessage(0, "[[resLoad]]");
    appendLooseFiles(set, "");

    int32_t numRes = 0;
    // Walks the list from its last name to its first: a count of 3 visits 2, 1, 0. The index is
    // signed so that it can drop below 0 and end the loop, also for an empty list.
    for (int64_t i = static_cast<int64_t>(resourceList.count) - 1; i >= 0; --i) {
        const char* name = poolGet(resourceList, i);
        if (name == nullptr) {
            continue;
        }
        printMessage(0, "   adding: %s...", name);
        // A container that fails is left out of the count, and loading goes on with the next.
        if (appendContainer(set, name) == 0) {
            ++numRes;
        }
    }

    // Lumps decide success, not containers: loose files alone are enough, even with numRes at 0.
    int32_t code = set.numLumps == 0 ? ERROR_NOT_READY : ERROR_NONE;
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
        return ERROR_EMPTY_NAME;
    }
    // For a shorter name size() - 4 would wrap around and substr would throw.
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
    // Counts every lump in the set so far as loose, so no container may be added before this. With
    // no files found, the early return leaves numLoose untouched.
    set.numLoose = set.numLumps;
    return 0;
}

// Ignores case when matching, but returns the name as the directory listing spells it.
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
