#pragma once
// What the container readers share: the steps around every directory (open,
// read, close, add, report). Each reader reads one container's directory and
// adds one lump per entry; every check comes before the first addLump, so a
// failing container adds nothing. Each reports its code under its own name
// with the file name as argument, and returns it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "resources/file_region.h"
#include "resources/lump_name.h"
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
