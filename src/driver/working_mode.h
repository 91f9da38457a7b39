#pragma once
// The working mode follows from the extensions of the resource files and of
// the source level: wad -> Doom; grp, rff, dat, map -> Build; gob, lev -> Jedi.

#include <cstdint>
#include <string>

#include "base/string_pool.h"
#include "driver/run_settings.h"

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList);
