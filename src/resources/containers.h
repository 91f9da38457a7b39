#pragma once
// The container readers behind appendContainer. Each reads one container's
// directory and adds one lump per entry; every check comes before the first
// addLump, so a failing container adds nothing. Each reports its code under
// its own name with the file name as argument, and returns it.

#include <cstdint>
#include <string>

#include "resources/resource_set.h"

int32_t appendGRP(ResourceSet& set, const std::string& fileName);
int32_t appendRFF(ResourceSet& set, const std::string& fileName);
int32_t appendWAD(ResourceSet& set, const std::string& fileName);
int32_t appendGOP(ResourceSet& set, const std::string& fileName);
int32_t appendPAK(ResourceSet& set, const std::string& fileName);
