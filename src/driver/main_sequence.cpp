#include "driver/main_sequence.h"

#include <filesystem>
#include <optional>
#include <string>

#include "area/convert.h"
#include "base/errors.h"
#include "base/run_state.h"
#include "bridge/load_map.h"
#include "driver/banner.h"
#include "driver/families.h"
#include "driver/hints.h"
#include "driver/options.h"
#include "driver/run_summary.h"
#include "driver/working_mode.h"
#include "map/map_data.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "playable/playable.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "textures/load_art.h"
#include "writer/map_format.h"

namespace {

constexpr int kExitFailure = 255;

// A loose source level must not be written over by its own conversion: the
// writer would replace the very file it was read from.
bool targetReplacesSource(const RunSettings& settings) {
    if (settings.sourceName.empty() || settings.targetName.empty())
        return false;
    std::optional<std::string> source = resolvePath(settings.sourceName);
    std::optional<std::string> target = resolvePath(settings.targetName);
    if (!source || !target)
        return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*source, error))
        return false;
    return std::filesystem::equivalent(*source, *target, error) && !error;
}

std::optional<TextureKind> textureKindOf(uint32_t flags) {
    if (flags & FLAG_TGA)
        return TEXTURE_TGA;
    if (flags & FLAG_MIP)
        return TEXTURE_MIP;
    if (flags & FLAG_WAL)
        return TEXTURE_WAL;
    if (flags & FLAG_WAD2)
        return TEXTURE_WAD2;
    if (flags & FLAG_WAD3)
        return TEXTURE_WAD3;
    return std::nullopt;
}

int runSequence(OptionTable& table, int argc, char** argv) {
    RunSettings& settings = runState().settings;
    buildOptionTable(table);
    printBanner();
    if (parseCommandLine(table, argc, argv, settings) != 0)
        return kExitFailure;

    WorkingMode mode = detectWorkingMode(settings.sourceName, settings.resourceList);
    if (mode == MODE_UNDEFINED) {
        reportError("main", ERROR_MODE_UNDEFINED);
        hintUndefinedMode();
        return kExitFailure;
    }
    if (mode == MODE_MIXED) {
        reportError("main", ERROR_MIXED_RESOURCES);
        hintMixedResources(settings);
        return kExitFailure;
    }
    if (targetReplacesSource(settings)) {
        reportError("main", ERROR_TARGET_IS_SOURCE, settings.targetName);
        return kExitFailure;
    }

    const LevelFamily& family = *familyOf(mode);
    ResourceSet set;
    MapData map;
    resLoad(set, settings.resourceList);
    if (loadMap(set, settings.sourceName, family.loadSource, map) != 0) {
        hintFailedLoad(set, settings, mode);
        releaseMap(map);
        releaseResources(set);
        return kExitFailure;
    }
    const bool playable = (settings.runFlags & FLAG_PLAYABLE) != 0;
    const bool quake1 = (settings.runFlags & FLAG_QUAKE1) != 0;
    if (playable)
        preparePlayable(map, settings.sourceName, quake1);
    if (settings.runFlags & FLAG_TEXTURES) {
        if (std::optional<TextureKind> kind = textureKindOf(settings.runFlags)) {
            loadArt(set, settings.texturePath, settings.paletteName, family.gatherTextures, map,
                    *kind);
        }
    }
    convertMap(map, settings.runFlags & FLAG_SKIP_WALL, settings.runFlags & FLAG_SKIP_FLOOR,
               settings.runFlags & FLAG_SKIP_CEILING);
    if (playable)
        finishPlayable(map, quake1);
    int32_t written = mapFormat(settings.targetName, settings.texturePath, map, quake1);
    if (playable && written == 0)
        reportPlayable(map);
    printRunSummary();
    releaseMap(map);
    consoleWaitKey();
    releaseResources(set);
    return written != 0 ? kExitFailure : 0;
}

}  // namespace

int runMain(int argc, char** argv) {
    // A fresh run; where the log goes is the caller's choice.
    std::string logPath = runState().logPath;
    resetRunState();
    runState().logPath = logPath;

    OptionTable table;
    int status = runSequence(table, argc, argv);
    releaseOptionTable(table);
    releaseRunSettings(runState().settings);
    consoleResetColor();
    return status;
}
