#pragma once

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

// Adds the lumps of a GOB container (Dark Forces).
int32_t appendGOP(ResourceSet& set, const std::string& fileName);
