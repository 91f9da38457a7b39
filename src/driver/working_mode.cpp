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

WorkingMode detectWorkingMode(const std::string& sourceName, const StringPool& resourceList) {
    WorkingMode mode = MODE_UNDEFINED;
    for (uint32_t i = 0; i < resourceList.count; ++i) {
        const char* name = poolGet(resourceList, i);
        if (!name)
            continue;
        std::string extension = extensionOf(name);
        WorkingMode wanted = MODE_UNDEFINED;
        if (extension == "wad") {
            wanted = MODE_DOOM;
        } else if (extension == "rff" || extension == "grp" || extension == "dat") {
            wanted = MODE_BUILD;
        } else if (extension == "gob") {
            wanted = MODE_JEDI;
        }
        if (wanted != MODE_UNDEFINED && !takeMode(mode, wanted))
            return MODE_MIXED;
    }
    if (!sourceName.empty()) {
        // A Doom map is named by its lump name: its extension never counts.
        std::string extension = extensionOf(sourceName);
        if (extension == "map" && !takeMode(mode, MODE_BUILD))
            return MODE_MIXED;
        if (extension == "lev" && !takeMode(mode, MODE_JEDI))
            return MODE_MIXED;
    }
    return mode;
}
