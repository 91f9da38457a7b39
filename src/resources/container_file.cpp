#include "resources/container_file.h"

#include <algorithm>

#include "base/string_pool.h"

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
        file.close();
        return 107;
    }
    return 0;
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

bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize) {
    // count and recordSize are below 2^32 each, so the product cannot wrap;
    // a region is read into one buffer, whose length is 32-bit.
    uint64_t size = count * recordSize;
    return size <= UINT32_MAX && offset <= file.length() && size <= file.length() - offset;
}

std::string trimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string trimmedLower(std::string_view text) {
    return foldCase(trimSpaces(text));
}
