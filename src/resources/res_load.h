#pragma once
// Gathers the lumps of the run into a ResourceSet: the loose files of the
// current directory first, then the containers of the resource list, each
// read by the reader its extension names.

#include <cstdint>
#include <optional>
#include <string>

#include "base/string_pool.h"
#include "resources/resource_set.h"

int32_t resLoad(ResourceSet& set, const StringPool& resourceList);
int32_t appendContainer(ResourceSet& set, const std::string& fileName);
int32_t appendLooseFiles(ResourceSet& set, const std::string& directoryPrefix);
// The loose file of the current directory that a lump name finds (its name
// trimmed and matched ignoring case, as the set matches it), without a set.
std::optional<std::string> looseFileOf(const std::string& lumpName);
