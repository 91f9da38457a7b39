#include "resources/container_file.h"

#include <algorithm>

#include "base/errors.h"

namespace {

// The opening steps: 0, or 100 (no file handle left), 101 (not an ordinary
// file), 106 (cannot be opened) or 107 (empty file).
int32_t openContainer(InputFile& file, const std::string& fileName) {
    if (!ordinaryFileExists(fileName)) {
        return ERROR_FILE_NOT_FOUND;
    }
    InputFile::Status status = file.open(fileName);
    if (status == InputFile::Status::NoHandle) {
        return ERROR_NO_HANDLE;
    }
    if (status != InputFile::Status::Ok) {
        return ERROR_INPUT_OUTPUT;
    }
    if (file.length() == 0) {
        return ERROR_LUMP_OVERFLOW;
    }
    return 0;
}

}  // namespace

int32_t appendDirectory(ResourceSet& set, const std::string& fileName, const char* context,
                        DirectoryReader readDirectory) {
    std::vector<ContainerEntry> entries;
    int32_t code = 0;
    {
        InputFile file;
        code = openContainer(file, fileName);
        if (code == 0) {
            code = readDirectory(file, entries);
        }
    }  // closed here, on every path
    if (code == 0) {
        // Room for the whole directory at once, growing by doubling at least
        // so that a long list of containers does not copy the lumps each time.
        const size_t needed = set.lumps.size() + entries.size();
        if (needed > set.lumps.capacity())
            set.lumps.reserve(std::max(needed, 2 * set.lumps.capacity()));
        ContainerName container{fileName};
        for (const ContainerEntry& entry : entries) {
            addLump(set, container, entry.name, entry.size, entry.offset, entry.flags);
        }
    }
    reportError(context, code, fileName);
    return code;
}
