/*
 * Gives the paths of the two WADs and picks out a resource set's maps by the folded names of its
 * lumps.
 */
#include "support/freedoom.h"

const std::vector<std::string>& freedoomWads() {
    static const std::vector<std::string> wads = {"/usr/share/games/doom/freedoom1.wad",
                                                  "/usr/share/games/doom/freedoom2.wad"};
    return wads;
}

std::vector<std::string> wadMapNames(const ResourceSet& set) {
    std::vector<std::string> names;
    const std::string suffix = "/linedefs";
    for (const Lump& lump : set.lumps) {
        const std::string name = foldCase(poolGetAt(set.names, lump.name));
        // The name must be longer than the suffix: the subtraction cannot wrap, and no empty map
        // name is returned.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name.substr(0, name.size() - suffix.size()));
        }
    }
    return names;
}
