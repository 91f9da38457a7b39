/*
 * Builds the table of command-line options, matches the arguments against it and stores what they
 * ask for in the run settings. An entry either ORs a fixed bit into a settings word or passes its
 * parameters to a handler, whose nonzero result ends the parse and becomes its return value. The
 * table has to be filled before parsing, and the parse marks entries as used, so an option works
 * once per table. The advice after a refusal relies on those marks to tell what was given earlier.
 */
#include "driver/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/errors.h"
#include "base/print.h"
#include "platform/console.h"

namespace {

// A syntax text that reads back as the same decimal number is a flag value.
bool flagValueOf(std::string_view syntax, int32_t& value) {
    std::string text(syntax);
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise be taken
    // for a new one.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // The round trip refuses text that strtoll reads only in part or in another spelling: "4xyz"
    // gives 4 and "007" gives 7, and neither prints back the same. A word such as "file" gives 0
    // and fails too.
    if (std::to_string(number) != text)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Used entries are skipped, so a repeated option finds nothing and is refused as unknown;
// adviseUnknownArgument then looks among the used ones to explain it.
CommandOption* findUnused(OptionTable& table, std::string_view argument) {
    for (CommandOption& option : table.options) {
        if (option.state & OPTION_USED)
            continue;
        if (equalsIgnoreCase(option.name, argument) ||
            equalsIgnoreCase(option.shortName, argument)) {
            return &option;
        }
    }
    return nullptr;
}

// A signed decimal number, with or without a fraction and an exponent:
// "2", "-5", "2.5", "1e3"; not "abc", "4xyz", "0x10", "inf" or "nan".
bool isDecimalNumber(std::string_view text) {
    size_t i = 0;
    // Moves i past a run of digits and returns its length, so each caller can tell an empty run
    // from a filled one.
    auto digitsFrom = [&text, &i]() {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = digitsFrom();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += digitsFrom();
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, while "." and
    // "-" fail.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (digitsFrom() == 0)
            return false;
    }
    return i == text.size();
}

// The first parameter as a decimal number, blanks around it ignored.
bool decimalParameter(const std::vector<std::string>& params, double& value) {
    if (params.empty())
        return false;
    const std::string text(stripSpaces(params[0]));
    if (!isDecimalNumber(text))
        return false;
    // A number too large for a double, such as "1e999", passes the spelling check and becomes
    // infinity here. Callers therefore have to limit the range themselves.
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

bool isTextureOption(const CommandOption& option) {
    // get_if gives null for an entry that holds a flag word, so flags never count as texture
    // options.
    const OptionHandler* handler = std::get_if<OptionHandler>(&option.target);
    if (!handler)
        return false;
    for (OptionHandler texture : {textureTGA, textureWAD2, textureWAD3, textureWAL, textureMIP}) {
        if (*handler == texture)
            return true;
    }
    return false;
}

// After "Parameter unknown": an option that was given already.
void adviseUnknownArgument(const OptionTable& table, std::string_view argument) {
    for (const CommandOption& option : table.options) {
        if ((option.state & OPTION_USED) && (equalsIgnoreCase(option.name, argument) ||
                                             equalsIgnoreCase(option.shortName, argument))) {
            printAdviceLine("parseCommandLine",
                            option.name + " was given twice; each option can be given once");
            return;
        }
    }
}

// After "value unknown/invalid": why the option refused its value.
void adviseRefusedValue(const OptionTable& table, const CommandOption& option) {
    const OptionHandler* handler = std::get_if<OptionHandler>(&option.target);
    if (handler && *handler == setVerbosity) {
        printAdviceLine("parseCommandLine",
                        "the level is a number: 0 (the default) to 4 show more details, a "
                        "negative level hides the progress messages");
        return;
    }
    if (handler && *handler == setScale) {
        printAdviceLine("parseCommandLine",
                        formatMessage("the factor is a number from %s to %s: 0.5 writes the "
                                      "level at half its size",
                                      SCALE_MIN, SCALE_MAX));
        return;
    }
    if (!isTextureOption(option))
        return;
    // The refused option is not marked as used yet, so a used texture option found here is the one
    // whose export was accepted earlier.
    for (const CommandOption& other : table.options) {
        if (&other != &option && (other.state & OPTION_USED) && isTextureOption(other)) {
            printAdviceLine(
                "parseCommandLine",
                "only one texture option can be given per run, and " + other.name + " came first");
            return;
        }
    }
}

// Shared body of the five texture handlers. Both refusals come before the first write, so a
// refused option leaves the earlier path, palette and kind as they were.
int32_t textureOption(RunSettings& settings, const std::vector<std::string>& params,
                      uint32_t kindFlag) {
    // One texture export per run.
    if (settings.runFlags & FLAG_TEXTURES)
        return 1;
    if (params.empty())
        return 1;
    settings.texturePath = params[0];
    settings.hasTexturePath = true;
    // Only options registered with two parameter names get here with a palette; for the others
    // paletteName keeps its value.
    if (params.size() > 1) {
        settings.paletteName = params[1];
        settings.hasPalette = true;
    }
    settings.runFlags |= FLAG_TEXTURES | kindFlag;
    return 0;
}

}  // namespace

// The syntax text decides the kind of entry. A decimal number makes a flag, and count holds the
// value to OR in; any other text is a list of parameter names, and count holds how many there are.
// The target must match: a FlagWord for a number, a handler otherwise, because the parser picks
// the variant's member by state and std::get throws on the wrong one.
void registerOption(OptionTable& table, std::string_view name,
                    std::variant<OptionHandler, FlagWord> target, std::string_view syntax,
                    std::string_view description) {
    CommandOption option;
    option.name = stripSpaces(name);
    // The short name is a hyphen followed by the capitals and digits of the full name: "-SkipWall"
    // gives "-SW" and "-textureWAD2" gives "-WAD2".
    option.shortName.push_back('-');
    for (char c : option.name) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            option.shortName.push_back(c);
    }
    option.description = stripSpaces(description);
    option.target = target;
    int32_t value = 0;
    if (flagValueOf(syntax, value)) {
        option.state = OPTION_FLAG;
        option.count = value;
    } else {
        if (!syntax.empty()) {
            size_t start = 0;
            while (true) {
                size_t space = syntax.find(' ', start);
                // For "file palette" the first space is at 4, giving "file"; the next search
                // starts at 5 and finds none, so substr takes the rest, "palette".
                option.paramNames.emplace_back(syntax.substr(start, space - start));
                if (space == std::string_view::npos)
                    break;
                start = space + 1;
            }
        }
        option.count = static_cast<int32_t>(option.paramNames.size());
    }
    table.options.push_back(std::move(option));
}

// Appends to the table without clearing it. The quoted numbers go into runFlags as they are, so
// each must equal the FLAG_ constant tested for that option. The names in the syntax texts also
// fix how many arguments the parser takes.
void buildOptionTable(OptionTable& table) {
    FlagWord flags = &RunSettings::runFlags;
    registerOption(table, "-ResFile", splitResourceList, "file", "Resources (GRP|RFF|DAT|WAD|GOB)");
    registerOption(table, "-Level", setLevelNames, "source target",
                   "Source and target map (MAP|LEV)");
    registerOption(table, "-textureTGA", textureTGA, "path", "Extract textures to TGA (Kingpin)");
    registerOption(table, "-textureWAD2", textureWAD2, "file palette",
                   "Extract textures to WAD (Quake)");
    registerOption(table, "-textureWAD3", textureWAD3, "file",
                   "Extract textures to WAD (Half-Life)");
    registerOption(table, "-textureWAL", textureWAL, "path palette",
                   "Extract textures to WAL (Quake II)");
    registerOption(table, "-textureMIP", textureMIP, "path palette",
                   "Extract textures to MIP (Quake)");
    registerOption(table, "-SkipWall", flags, "2", "Skip wall conversion");
    registerOption(table, "-SkipFloor", flags, "4", "Skip floor conversion");
    registerOption(table, "-SkipCeiling", flags, "8", "Skip ceiling conversion");
    registerOption(table, "-Quake1", flags, "1", "Output Quake1-style map");
    registerOption(table, "-Replace", flags, "16", "Always replace existing files");
    registerOption(table, "-DebugVerbose", setVerbosity, "level", "Print out more details");
    registerOption(table, "-DebugLog", flags, "2048", "Write DEBUG.LOG");
    registerOption(table, "-AlignTextures", flags, "4096",
                   "Align textures as the level shows them");
    registerOption(table, "-Playable", flags, "8192", "Level ready to compile and play");
    registerOption(table, "-Scale", setScale, "factor", "Scale the whole level");
}

void releaseOptionTable(OptionTable& table) {
    // Swapping with an empty temporary frees the storage too, which clear() need not do.
    std::vector<CommandOption>().swap(table.options);
}

// Returns 0 on success, 4 after showing the syntax, 1 for a missing parameter, or the handler's
// own code. Settings made by options before the failing one stay in place.
int32_t parseCommandLine(OptionTable& table, int argc, char** argv, RunSettings& settings) {
    // An index past the end yields an empty view, so the parameter loop can read ahead without
    // checking argc.
    auto argument = [argc, argv](int i) -> std::string_view {
        return (i < argc && argv[i]) ? std::string_view(argv[i]) : std::string_view();
    };
    std::string_view program = argument(0);

    // An empty argument is an unknown parameter like any other, not the end
    // of the command line.
    int i = 1;
    while (i < argc && argv[i]) {
        std::string_view current = argument(i);
        CommandOption* option = findUnused(table, current);
        if (!option) {
            const char* label = current.empty() || current.front() == '-' ? "Parameter unknown: "
                                                                          : "Lonely argument: ";
            printErrorLine(std::string(label) + "\"" + std::string(current) + "\"");
            adviseUnknownArgument(table, current);
            showSyntax(table, program);
            return 4;
        }
        if (option->state & OPTION_FLAG) {
            // Flags add up in the word: -SkipWall and -SkipFloor together give 2 | 4 = 6.
            settings.*std::get<FlagWord>(option->target) |= static_cast<uint32_t>(option->count);
            option->state |= OPTION_USED;
            ++i;
            continue;
        }
        std::vector<std::string> params;
        for (int k = 1; k <= option->count; ++k) {
            // A parameter is taken whatever it starts with, which is what lets "-DebugVerbose -1"
            // reach its handler. An empty one counts as missing.
            std::string_view param = argument(i + k);
            if (param.empty()) {
                printOptionLine(*option, "Missing parameters: \"", "\"");
                consoleSetColor(ConsoleColor::Grey);
                consoleWrite("\n");
                return 1;
            }
            params.emplace_back(param);
        }
        int32_t code = std::get<OptionHandler>(option->target)(settings, params);
        if (code != 0) {
            printErrorLine(option->name + ", value unknown/invalid");
            adviseRefusedValue(table, *option);
            return code;
        }
        // Marked only once the handler has accepted the value, so adviseRefusedValue, called
        // before this, sees just the options that took effect.
        option->state |= OPTION_USED;
        // Steps over the option and its parameters: -Level at 1 with two names continues at 4.
        i += 1 + option->count;
    }
    // Still at the first argument means that none was given, as each accepted option moves i on.
    if (i == 1) {
        showSyntax(table, program);
        return 4;
    }
    // A playable level is one whose textures line up as the source shows them.
    if (settings.runFlags & FLAG_PLAYABLE)
        settings.runFlags |= FLAG_ALIGN_TEXTURES;
    return 0;
}

// Adds each name between commas to the resource list, without the blanks around it. Empty pieces
// are dropped, so "a.grp, ,b.rff" adds two names, and a blank list adds none and still succeeds.
int32_t splitResourceList(RunSettings& settings, const std::vector<std::string>& params) {
    if (params.empty())
        return 1;
    std::string_view list = stripSpaces(params[0]);
    size_t start = 0;
    // Equality is allowed because a list ending in a comma leaves start at its size; substr then
    // gives an empty piece and the loop ends.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view piece = stripSpaces(
            list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!piece.empty())
            poolAdd(settings.resourceList, piece);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return 0;
}

int32_t setLevelNames(RunSettings& settings, const std::vector<std::string>& params) {
    if (params.size() < 2)
        return 1;
    settings.sourceName = params[0];
    settings.hasSource = true;
    const std::string& target = params[1];
    // The target gets ".map" unless it already ends so in any case: "e1m1" becomes "e1m1.map",
    // while "E1M1.MAP" stays. The length test keeps the subtraction from wrapping on short names.
    bool hasExtension =
        target.size() >= 4 && equalsIgnoreCase(target.substr(target.size() - 4), ".map");
    settings.targetName = hasExtension ? target : target + ".map";
    settings.hasTarget = true;
    return 0;
}

int32_t setVerbosity(RunSettings& settings, const std::vector<std::string>& params) {
    double number = 0;
    if (!decimalParameter(params, number))
        return 1;
    // Rounded half to even. Levels above the most detailed one show what it
    // shows; a level beyond the 32-bit range below stands for the lowest one.
    double value = std::nearbyint(number);
    constexpr double low = std::numeric_limits<int32_t>::min();
    // The limits are applied while the value is still a double, because casting one outside the
    // int32_t range is undefined. "1e999", read as infinity, ends as kMostVerbose.
    settings.verbosity = value >= kMostVerbose ? kMostVerbose
                         : value <= low        ? std::numeric_limits<int32_t>::min()
                                               : static_cast<int32_t>(value);
    return 0;
}

int32_t setScale(RunSettings& settings, const std::vector<std::string>& params) {
    double value = 0;
    // Both bounds are allowed values. Written as a negated range test, it also refuses anything
    // that does not compare, and settings.scale is set only after it passes.
    if (!decimalParameter(params, value) || !(value >= SCALE_MIN && value <= SCALE_MAX))
        return 1;
    settings.scale = value;
    return 0;
}

// A handler receives no kind, so each texture option has its own function to supply it.
// isTextureOption recognises these options by the functions' addresses, so a new one has to be
// added to its list.
int32_t textureTGA(RunSettings& settings, const std::vector<std::string>& params) {
    return textureOption(settings, params, FLAG_TGA);
}
int32_t textureWAD2(RunSettings& settings, const std::vector<std::string>& params) {
    return textureOption(settings, params, FLAG_WAD2);
}
int32_t textureWAD3(RunSettings& settings, const std::vector<std::string>& params) {
    return textureOption(settings, params, FLAG_WAD3);
}
int32_t textureWAL(RunSettings& settings, const std::vector<std::string>& params) {
    return textureOption(settings, params, FLAG_WAL);
}
int32_t textureMIP(RunSettings& settings, const std::vector<std::string>& params) {
    return textureOption(settings, params, FLAG_MIP);
}

// Puts every setting back to its default, after the resource list's pool has been released.
void releaseRunSettings(RunSettings& settings) {
    poolRelease(settings.resourceList);
    settings = RunSettings();
}
