#pragma once

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

// Adds the lumps of an RFF container (Blood); its directory is scrambled.
int32_t appendRFF(ResourceSet& set, const std::string& fileName);
