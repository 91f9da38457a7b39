#pragma once

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

// Adds the lumps of a GRP container (Build games).
int32_t appendGRP(ResourceSet& set, const std::string& fileName);
