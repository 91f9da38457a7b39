#pragma once

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

// Adds the lumps of a PAK container.
int32_t appendPAK(ResourceSet& set, const std::string& fileName);
