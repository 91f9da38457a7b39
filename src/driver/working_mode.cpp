/*
 * Derives the working mode by matching file extensions against the family table. Resource files
 * are looked at first, then the source level; the first name with a known extension sets the mode,
 * and a later one that disagrees makes it mixed.
 */
#include "driver/working_mode.h"

#include <algorithm>

#include "driver/families.h"

namespace {

// The text after the last ".", lower-cased; a name without "." is its own extension.
std::string extensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return foldCase(dot == std::string::npos ? name : name.substr(dot + 1));
}

// Takes the mode that a name calls for; false when another mode was decided.
bool takeMode(WorkingMode& mode, WorkingMode wanted) {
    if (mode == MODE_UNDEFINED)
        mode = wanted;
    return mode == wanted;
}

}  // namespace

WorkingMode resourceFileMode(const std::string& name) {
    const std::string extension = extensionOf(name);
    for (const LevelFamily& family : levelFamilies()) {
        const auto& extensions = family.containerExtensions;
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            return family.mode;
    }
    return MODE_UNDEFINED;
}

WorkingMode sourceLevelMode(const std::string& name) {
    const std::string extension = extensionOf(name);
    for (const LevelFamily& family : levelFamilies()) {
        // A family without a source extension is skipped, or a name ending in "." would match it
        // with its own empty extension.
        if (!family.sourceExtension.empty() && extension == family.sourceExtension)
            return family.mode;
    }
    return MODE_UNDEFINED;
}

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList) {
    WorkingMode mode = MODE_UNDEFINED;
    for (uint32_t i = 0; i < resourceList.count; ++i) {
        const char* name = poolGet(resourceList, i);
        if (!name)
            continue;
        WorkingMode wanted = resourceFileMode(name);
        // Unknown extensions neither set the mode nor conflict with it: a wad and a pak give Doom,
        // while a wad with a map as source level gives MODE_MIXED.
        if (wanted != MODE_UNDEFINED && !takeMode(mode, wanted))
            return MODE_MIXED;
    }
    if (!sourceName.empty()) {
        WorkingMode wanted = sourceLevelMode(sourceName);
        if (wanted != MODE_UNDEFINED && !takeMode(mode, wanted))
            return MODE_MIXED;
    }
    return mode;
}
