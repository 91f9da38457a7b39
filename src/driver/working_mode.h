#pragma once
// The working mode follows from the extensions of the resource files and of
// the source level, as the family table names them: wad -> Doom; grp, rff,
// dat, map -> Build; gob, lev -> Jedi.

#include <cstdint>
#include <string>

#include "base/run_settings.h"
#include "base/string_pool.h"

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList);
// The family a resource file's extension calls for; MODE_UNDEFINED for any other (pak).
WorkingMode resourceFileMode(const std::string& name);
// The family a source level's extension calls for (map, lev); MODE_UNDEFINED otherwise.
WorkingMode sourceLevelMode(const std::string& name);
