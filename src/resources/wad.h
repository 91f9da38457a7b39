#pragma once

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

// Adds the lumps of a WAD container: IWAD or PWAD, Doom and Hexen maps.
int32_t appendWAD(ResourceSet& set, const std::string& fileName);
