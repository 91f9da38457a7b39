#include "driver/main_sequence.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "area/convert.h"
#include "base/errors.h"
#include "base/run_state.h"
#include "base/texture_names.h"
#include "bridge/load_map.h"
#include "driver/banner.h"
#include "driver/families.h"
#include "driver/hints.h"
#include "driver/input_guard.h"
#include "driver/options.h"
#include "driver/run_summary.h"
#include "driver/working_mode.h"
#include "map/map_data.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "playable/playable.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "textures/load_art.h"
#include "writer/map_format.h"

namespace {

constexpr int kExitFailure = 255;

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
    if (!outputsSpareInputs(settings, mode))
        return kExitFailure;

    // Checked before anything is written: the path names the texture folder or
    // package and appears in the map, in face names or in the wad value.
    const std::string pathProblem =
        texturePathProblem(settings.texturePath, settings.runFlags & FLAG_QUAKE1);
    if (!pathProblem.empty()) {
        consoleWrite("main:: " + pathProblem + "\n");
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
    if (!outputsSparePalettes(settings, map)) {
        releaseMap(map);
        releaseResources(set);
        return kExitFailure;
    }
    // A failed texture export still lets the map be written; the run then
    // ends with 255.
    bool texturesFailed = false;
    const bool playable = (settings.runFlags & FLAG_PLAYABLE) != 0;
    const bool quake1 = (settings.runFlags & FLAG_QUAKE1) != 0;
    if (playable)
        preparePlayable(map, settings.sourceName, quake1);
    if (settings.runFlags & FLAG_TEXTURES) {
        if (std::optional<TextureKind> kind = textureKindOf(settings.runFlags)) {
            texturesFailed = loadArt(set, settings.texturePath, settings.paletteName,
                                     family.gatherTextures, map, *kind) != 0;
            returnFreedMemory();
        }
    }
    const bool skipWalls = settings.runFlags & FLAG_SKIP_WALL;
    const bool skipFloors = settings.runFlags & FLAG_SKIP_FLOOR;
    const bool skipCeilings = settings.runFlags & FLAG_SKIP_CEILING;
    int32_t written = 0;
    if (playable) {
        convertMap(map, skipWalls, skipFloors, skipCeilings);
        finishPlayable(map, quake1, settings.scale);
        releaseSectorsAndWalls(map);
        written = mapFormat(settings.targetName, settings.texturePath, map, quake1);
    } else {
        // Nothing after the writer needs the areas: each is written as it
        // is made, so they are never all held at once.
        MapStream stream(settings.targetName, settings.texturePath, map, quake1);
        convertMap(map, skipWalls, skipFloors, skipCeilings,
                   [&stream](Area& area) { stream.write(area); });
        releaseSectorsAndWalls(map);
        written = stream.finish();
    }
    if (playable && written == 0)
        reportPlayable(map, quake1, settings.scale);
    printRunSummary();
    releaseMap(map);
    consoleWaitKey();
    releaseResources(set);
    return written != 0 || texturesFailed ? kExitFailure : 0;
}

}  // namespace

int runMain(int argc, char** argv) {
    // A fresh run; where the log goes is the caller's choice.
    std::string logPath = runState().logPath;
    resetRunState();
    runState().logPath = logPath;

    OptionTable table;
    int status = kExitFailure;
    try {
        status = runSequence(table, argc, argv);
    } catch (const std::bad_alloc&) {
        // Whatever step asked for more memory than there is, the run ends
        // with a message instead of an abort; what it held is freed on the way.
        reportError("main", ERROR_OUT_OF_MEMORY);
    } catch (const std::length_error&) {
        reportError("main", ERROR_OUT_OF_MEMORY);
    }
    releaseOptionTable(table);
    releaseRunSettings(runState().settings);
    consoleResetColor();
    return status;
}
