#include "resources/container_file.h"

#include <algorithm>

#include "base/string_pool.h"
#include "driver/errors.h"

namespace {

// The opening steps: 0, or 100 (no file handle left), 101 (not an ordinary
// file), 106 (cannot be opened) or 107 (empty file).
int32_t openContainer(InputFile& file, const std::string& fileName) {
    if (!ordinaryFileExists(fileName)) {
        return 101;
    }
    InputFile::Status status = file.open(fileName);
    if (status == InputFile::Status::NoHandle) {
        return 100;
    }
    if (status != InputFile::Status::Ok) {
        return 106;
    }
    if (file.length() == 0) {
        return 107;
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
        for (const ContainerEntry& entry : entries) {
            addLump(set, fileName, entry.name, entry.size, entry.offset, entry.flags);
        }
    }
    reportError(context, code, fileName);
    return code;
}

ByteReader readRegion(const InputFile& file, uint64_t offset, uint32_t size) {
    ByteReader reader;
    if (offset >= file.length()) {
        return reader;
    }
    uint32_t available = static_cast<uint32_t>(std::min<uint64_t>(size, file.length() - offset));
    std::vector<uint8_t> bytes;
    if (file.read(offset, available, bytes)) {
        setReaderData(reader, std::move(bytes));
    }
    return reader;
}

std::string readSignature(ByteReader& header, uint32_t size) {
    std::string signature(size, '\0');
    readBlock(header, signature.data(), size);
    return signature;
}

bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize) {
    // count and recordSize are below 2^32 each, so the product cannot wrap;
    // a region is read into one buffer, whose length is 32-bit.
    uint64_t size = count * recordSize;
    return size <= UINT32_MAX && offset <= file.length() && size <= file.length() - offset;
}

std::string trimmedLower(std::string_view text) {
    return foldCase(stripSpaces(text));
}
