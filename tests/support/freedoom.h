#pragma once
// The real levels of Debian's freedoom package, for the tests that convert
// them all (each skips when the package is not installed).

#include <string>
#include <vector>

#include "resources/resource_set.h"

// freedoom1.wad (Doom's four episodes) and freedoom2.wad (32 maps).
const std::vector<std::string>& freedoomWads();

// The maps of the resource set, in lump order: every name before a "/linedefs".
std::vector<std::string> wadMapNames(const ResourceSet& set);
