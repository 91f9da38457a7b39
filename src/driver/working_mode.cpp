#include "driver/working_mode.h"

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
    std::string extension = extensionOf(name);
    if (extension == "wad")
        return MODE_DOOM;
    if (extension == "rff" || extension == "grp" || extension == "dat")
        return MODE_BUILD;
    if (extension == "gob")
        return MODE_JEDI;
    return MODE_UNDEFINED;
}

WorkingMode sourceLevelMode(const std::string& name) {
    // A Doom map is named by its lump name: its extension never counts.
    std::string extension = extensionOf(name);
    if (extension == "map")
        return MODE_BUILD;
    if (extension == "lev")
        return MODE_JEDI;
    return MODE_UNDEFINED;
}

const char* familyLabel(WorkingMode mode) {
    switch (mode) {
        case MODE_DOOM:
            return "Doom/Hexen";
        case MODE_BUILD:
            return "Build/Blood";
        case MODE_JEDI:
            return "Dark Forces";
        default:
            return "";
    }
}

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList) {
    WorkingMode mode = MODE_UNDEFINED;
    for (uint32_t i = 0; i < resourceList.count; ++i) {
        const char* name = poolGet(resourceList, i);
        if (!name)
            continue;
        WorkingMode wanted = resourceFileMode(name);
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
