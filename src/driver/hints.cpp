/*
 * Turns a failure the main sequence has already reported into at most one line of advice, worked
 * out from the run settings and the resource set. After a failed load the causes are tried in a
 * fixed order, and the first that fits ends the search: missing resource files, no level name,
 * then a level the set does not hold. For that last case the level names are picked out by their
 * lump endings, sorted, and shortened into ranges before printing.
 */
#include "driver/hints.h"

#include <algorithm>

#include "base/errors.h"
#include "base/string_pool.h"
#include "driver/families.h"
#include "driver/working_mode.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace {

// Lists longer than this end in "and N more".
constexpr size_t kMostListed = 40;

// The size test has to come first: for a shorter text the subtraction would wrap and substr would
// throw.
bool endsWithIgnoreCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           equalsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// A name split before its last run of digits: "E1M12" -> "E1M", "12".
struct NumberedName {
    std::string stem;
    std::string digits;
};

// A name that ends in no digit comes back whole as the stem with empty digits; a name of digits
// alone has an empty stem.
NumberedName splitNumber(const std::string& name) {
    size_t end = name.size();
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    return {name.substr(0, start), name.substr(start)};
}

// MAP09 -> MAP10, E1M1 -> E1M2: same stem, same width, the next number.
bool followsOn(const std::string& before, const std::string& after) {
    NumberedName a = splitNumber(before);
    NumberedName b = splitNumber(after);
    // At most nine digits keep std::stoul in range even where unsigned long has 32 bits. Equal
    // width is required, so MAP99 and MAP100 do not join.
    if (a.digits.empty() || a.digits.size() > 9 || a.digits.size() != b.digits.size() ||
        !equalsIgnoreCase(a.stem, b.stem)) {
        return false;
    }
    return std::stoul(b.digits) == std::stoul(a.digits) + 1;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

}  // namespace

void hintUndefinedMode() {
    printAdviceLine(
        "main",
        "a Doom level needs its WAD given with -ResFile; a Build level a .map source, or a "
        "GRP/RFF; a Dark Forces level a .lev source, or a GOB");
}

void hintMixedResources(const RunSettings& settings) {
    std::vector<std::string> named;
    // A file whose mode has no family row is left out of the sentence.
    auto name = [&named](const std::string& file, WorkingMode mode) {
        if (const LevelFamily* family = familyOf(mode))
            named.push_back(file + " is " + std::string(family->label));
    };
    for (uint32_t i = 0; i < settings.resourceList.count; ++i) {
        if (const char* file = poolGet(settings.resourceList, i))
            name(file, resourceFileMode(file));
    }
    name(settings.sourceName, sourceLevelMode(settings.sourceName));
    printAdviceLine("main", joinNames(named) + ", but a run takes the files of one family only");
}

void hintFailedLoad(const ResourceSet& set, const RunSettings& settings, WorkingMode mode) {
    std::vector<std::string> missing;
    // Missing files are looked for first, since a level they would have held is then absent as a
    // consequence.
    for (uint32_t i = 0; i < settings.resourceList.count; ++i) {
        const char* name = poolGet(settings.resourceList, i);
        if (name && !resolvePath(name))
            missing.push_back(name);
    }
    if (missing.size() == 1) {
        printAdviceLine(
            "main", "the run failed because the resource file " + missing[0] + " does not exist");
        return;
    }
    if (!missing.empty()) {
        printAdviceLine("main", "the run failed because the resource files " + joinNames(missing) +
                                    " do not exist");
        return;
    }
    if (settings.sourceName.empty()) {
        printAdviceLine("main",
                        "no level given: name it and the map to write with -Level source target");
        return;
    }
    // Looked up as the loader looks it up: without the blanks around it.
    const std::string source(stripSpaces(settings.sourceName));
    // A Doom map is no lump itself, so its linedefs stand for it: MAP01 is looked up as
    // "MAP01/linedefs".
    const std::string lump = mode == MODE_DOOM ? source + "/linedefs" : source;
    if (lumpExists(set, lump))
        return;  // the level is there; its loader said what is wrong with it
    std::vector<std::string> levels = levelsInResources(set, mode);
    if (levels.empty()) {
        printAdviceLine("main", "the resources hold no level " + settings.sourceName +
                                    ", and no other level either");
    } else {
        printAdviceLine("main", "the resources hold no level " + settings.sourceName +
                                    "; they hold " + levelRanges(levels));
    }
}

std::vector<std::string> levelsInResources(const ResourceSet& set, WorkingMode mode) {
    // A WAD's map lumps are named after their map: "MAP01/LINEDEFS".
    const std::string_view ending = mode == MODE_DOOM    ? "/linedefs"
                                    : mode == MODE_BUILD ? ".map"
                                    : mode == MODE_JEDI  ? ".lev"
                                                         : "";
    std::vector<std::string> levels;
    // An empty ending would match every lump name, so a mode without one stops here.
    if (ending.empty())
        return levels;
    for (const Lump& lump : set.lumps) {
        const char* name = poolGetAt(set.names, lump.name);
        if (!name || !endsWithIgnoreCase(name, ending))
            continue;
        std::string_view level(name);
        // Only the Doom ending is cut off; the other families' levels are looked up with their
        // extension.
        if (mode == MODE_DOOM)
            level.remove_suffix(ending.size());
        if (!level.empty())
            levels.emplace_back(level);
    }
    // Sorting by folded case puts names that differ only in case side by side, which std::unique
    // needs, and brings consecutive numbers together for levelRanges.
    std::sort(levels.begin(), levels.end(),
              [](const std::string& a, const std::string& b) { return foldCase(a) < foldCase(b); });
    levels.erase(std::unique(levels.begin(), levels.end(),
                             [](const std::string& a, const std::string& b) {
                                 return equalsIgnoreCase(a, b);
                             }),
                 levels.end());
    return levels;
}

// Expects sorted names, as only neighbours are compared. MAP01, MAP02, MAP03, MAP05 become "MAP01
// … MAP03, MAP05". The limit counts pieces, so a long range uses up just one of them.
std::string levelRanges(const std::vector<std::string>& names) {
    std::vector<std::string> pieces;
    size_t listed = 0;
    size_t i = 0;
    while (i < names.size() && pieces.size() < kMostListed) {
        size_t last = i;
        while (last + 1 < names.size() && followsOn(names[last], names[last + 1]))
            ++last;
        // A range needs three names or more. With only two, last goes back to i, and the second
        // name is taken up by the next pass.
        if (last >= i + 2) {
            pieces.push_back(names[i] + " \u2026 " + names[last]);
        } else {
            last = i;
            pieces.push_back(names[i]);
        }
        listed = last + 1;
        i = last + 1;
    }
    std::string text = joinNames(pieces);
    // The remainder is counted in names, not pieces: 45 names without ranges list 40 and end in
    // "and 5 more".
    if (listed < names.size())
        text += ", and " + std::to_string(names.size() - listed) + " more";
    return text;
}
