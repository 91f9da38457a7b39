#pragma once
// What the container readers share: the steps around every directory (open,
// read, close, add, report), the reading of a region into a ByteReader, and
// the forms of lump names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "platform/filesystem.h"
#include "resources/resource_set.h"

// One directory entry as a reader found it, ready to become a lump.
struct ContainerEntry {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t flags = 0;
};

// Reads the directory of an opened, non-empty container: 0 with its entries,
// or the reader's own code.
using DirectoryReader = int32_t (*)(const InputFile& file, std::vector<ContainerEntry>& entries);

// The steps every reader takes: open the file (codes 100, 101, 106, 107),
// read its directory, close it; only when all went well add one lump per
// entry, so that a failing container adds nothing. The code is reported under
// context with the file name, and returned.
int32_t appendDirectory(ResourceSet& set, const std::string& fileName, const char* context,
                        DirectoryReader readDirectory);

// A reader over the bytes [offset, offset + size) that the file holds; bytes
// past its end are simply missing, so fixed-width reads of them give 0.
ByteReader readRegion(const InputFile& file, uint64_t offset, uint32_t size);

// The next size bytes of a header as text (a signature), zero bytes included.
std::string readSignature(ByteReader& header, uint32_t size);

// True when count records of recordSize bytes starting at offset lie inside
// the file (and span less than 4 GiB, the most one buffer holds). Counts come
// from headers: this is checked before a directory is read, so a lying header
// costs neither memory nor time.
bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize);

// Trimmed of spaces and in lower case: the name under which GRP, RFF, GOB and
// PAK entries and container files are known.
std::string trimmedLower(std::string_view text);
