// The include direction of src/: every folder looks only down the list in
// src/layers.txt, and no group of files includes itself round in a circle.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A header and its source file are one unit: "bridge/load_map".
std::string unitOf(const std::string& relative) {
    // Without a dot rfind gives npos and the whole path is kept.
    return relative.substr(0, relative.rfind('.'));
}

// Just the first path component counts, so a nested folder takes the layer of its outermost one. A
// file directly under the root gives an empty string, which checkLayers ranks on its own.
std::string folderOf(const std::string& relative) {
    const size_t slash = relative.find('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// The order of the lines is the order of the layers, lowest first. A file that cannot be opened
// gives an empty list, which the source tree test refuses before it checks anything.
std::vector<std::string> readLayers(const fs::path& file) {
    std::vector<std::string> layers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Without a "#" find returns npos and substr keeps the full line.
        line = line.substr(0, line.find('#'));
        line.erase(std::remove_if(line.begin(), line.end(), ::isspace), line.end());
        if (!line.empty())
            layers.push_back(line);
    }
    return layers;
}

// The header of a line `#include "header"`, spaces allowed around the "#".
std::optional<std::string> quotedInclude(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    // A rest shorter than seven characters compares unequal, so a short line needs no length
    // check.
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 7);
    // Includes in angle brackets drop out here.
    if (at == std::string::npos || line[at] != '"')
        return std::nullopt;
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos)
        return std::nullopt;
    // For `#include "a.h"` the quotes stand at 9 and 13, so three characters are taken from 10.
    return line.substr(at + 1, end - at - 1);
}

// The quoted includes of every .h and .cpp file under root, by path relative to root.
std::map<std::string, std::vector<std::string>> readIncludes(const fs::path& root) {
    std::map<std::string, std::vector<std::string>> includes;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        // Forward slashes on every platform, so that the keys match the text of the include lines
        // and folderOf finds its separator.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        // Creates the entry even when the file includes nothing; checkLayers uses the keys to tell
        // the tree's own headers from foreign ones.
        std::vector<std::string>& list = includes[relative];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (std::optional<std::string> header = quotedInclude(line))
                list.push_back(*header);
        }
    }
    return includes;
}

// One line per fault, sorted; empty when the tree keeps the rules.
std::vector<std::string> checkLayers(const fs::path& root, const std::vector<std::string>& layers) {
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < layers.size(); ++i)
        rank[layers[i]] = i;
    // One above the last listed layer, so these files may include every folder while no folder may
    // include them. With three layers the rank is 3, and base/a.cpp at 0 including top.h is a
    // fault.
    const size_t top = layers.size();  // the files directly in src/
    // at() throws for an unlisted folder, so both folders must pass the rank.count checks below
    // before they get here.
    auto rankOf = [&](const std::string& folder) { return folder.empty() ? top : rank.at(folder); };

    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> uses;  // unit -> units it includes
    const auto includes = readIncludes(root);
    for (const auto& [file, headers] : includes) {
        const std::string folder = folderOf(file);
        if (!folder.empty() && !rank.count(folder)) {
            faults.push_back(file + ": folder " + folder + " is not in the layer list");
            continue;
        }
        for (const std::string& header : headers) {
            // Headers are looked up by their path from the root, so "gtest.h" is passed over.
            if (!includes.count(header))
                continue;  // not one of ours
            const std::string target = folderOf(header);
            if (!target.empty() && !rank.count(target))
                continue;  // reported with the header's own folder
            // Equal ranks pass: files of one folder may include each other.
            if (rankOf(target) > rankOf(folder)) {
                faults.push_back(file + " includes " + header + " of the higher layer " + target);
            }
            // Without this test map/m.cpp including map/m.h would be an edge from map/m to itself
            // and be reported as a circle.
            if (unitOf(header) != unitOf(file))
                uses[unitOf(file)].insert(unitOf(header));
        }
    }

    // Depth-first search for circles among units; each circle is named once,
    // from the unit where the search entered it.
    std::map<std::string, int> state;  // 0 unvisited, 1 on the path, 2 done
    // The units from the start of the search down to the current one, in order, so that a circle
    // can be read off as its tail.
    std::vector<std::string> path;
    // A std::function because the lambda has to call itself by name.
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        // The lookup adds an empty set for a unit without includes; inserting into a std::map
        // leaves the sets that outer calls are walking in place.
        for (const std::string& next : uses[unit]) {
            // The edge leads back into the path, so the circle runs from next to the end. With the
            // path map/a, map/b and next map/a the text is "map/a -> map/b -> map/a".
            if (state[next] == 1) {
                std::string circle;
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                    circle += *it + " -> ";
                faults.push_back("include circle: " + circle + next);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        // A finished unit is not entered again, so a later route to it does not repeat its
        // circles.
        state[unit] = 2;
    };
    // The map is sorted by path, so the unit a circle is named from does not depend on directory
    // order.
    for (const auto& [file, headers] : includes) {
        if (state[unitOf(file)] == 0)
            visit(unitOf(file));
    }
    // Layer faults and circles are collected in separate passes; sorting gives one fixed order to
    // compare with.
    std::sort(faults.begin(), faults.end());
    return faults;
}

TEST(IncludeLayers, SourceTreeLooksOnlyDown) {
    const fs::path root = fs::path(BRUSHFORGE_SOURCE_DIR) / "src";
    const std::vector<std::string> layers = readLayers(root / "layers.txt");
    ASSERT_FALSE(layers.empty());
    // Comparing with an empty list rather than testing for emptiness makes a failure print the
    // faults.
    EXPECT_EQ(checkLayers(root, layers), std::vector<std::string>{});
}

struct TreeCase {
    const char* fault;
    std::vector<std::pair<std::string, std::string>> files;  // path, content
    std::vector<std::string> expected;
};

TEST(IncludeLayers, FaultsOfSmallTrees) {
    const std::vector<std::string> layers = {"base", "map", "driver"};
    // The upward include of top.h ends in "higher layer " with nothing after it, because the root
    // has an empty folder name. The unlisted folder yields a single fault, since the includes of
    // its files are not followed.
    const TreeCase cases[] = {
        {"none",
         {{"base/a.h", ""},
          {"map/m.h", "#include \"base/a.h\"\n"},
          {"map/m.cpp", "#include \"map/m.h\"\n#include <vector>\n#include \"gtest.h\"\n"},
          {"driver/d.cpp", "#include \"map/m.h\"\n"},
          {"main.cpp", "  #  include \"driver/d.h\"\n"},
          {"driver/d.h", ""}},
         {}},
        {"upward include",
         {{"base/a.cpp", "#include \"map/m.h\"\n"}, {"map/m.h", ""}},
         {"base/a.cpp includes map/m.h of the higher layer map"}},
        {"root file included from below",
         {{"base/a.cpp", "#include \"top.h\"\n"}, {"top.h", ""}},
         {"base/a.cpp includes top.h of the higher layer "}},
        {"unlisted folder",
         {{"extra/x.cpp", "#include \"base/a.h\"\n"}, {"base/a.h", ""}},
         {"extra/x.cpp: folder extra is not in the layer list"}},
        {"two sources using each other's headers",
         {{"map/a.h", ""},
          {"map/a.cpp", "#include \"map/b.h\"\n"},
          {"map/b.h", ""},
          {"map/b.cpp", "#include \"map/a.h\"\n"}},
         {"include circle: map/a -> map/b -> map/a"}},
        {"three headers in a ring",
         {{"base/x.h", "#include \"base/y.h\"\n"},
          {"base/y.h", "#include \"base/z.h\"\n"},
          {"base/z.h", "#include \"base/x.h\"\n"}},
         {"include circle: base/x -> base/y -> base/z -> base/x"}},
    };
    for (const TreeCase& c : cases) {
        // A new directory for each case, so files of one tree cannot add faults to the next.
        TempDir dir;
        for (const auto& [path, content] : c.files) {
            // The folder must exist before the write. One level is created, so case paths may hold
            // at most one slash.
            const size_t slash = path.find('/');
            if (slash != std::string::npos && !dir.exists(path.substr(0, slash)))
                dir.makeDirectory(path.substr(0, slash));
            dir.write(path, content);
        }
        EXPECT_EQ(checkLayers(dir.root(), layers), c.expected) << c.fault;
    }
}

}  // namespace
