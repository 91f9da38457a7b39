#pragma once
// The working mode follows from the extensions of the resource files and of
// the source level, as the family table names them: wad -> Doom; grp, rff,
// dat, map -> Build; gob, lev -> Jedi.

#include <cstdint>
#include <string>

#include "base/run_settings.h"
#include "base/string_pool.h"

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList);
