#include "driver/input_guard.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "base/texture_names.h"
#include "map/build_map.h"
#include "map/map_data.h"
#include "platform/filesystem.h"
#include "resources/res_load.h"

namespace {

namespace fs = std::filesystem;

// A file of the run, by the name it is opened under and as a message names it.
struct RunFile {
    std::string path;
    std::string description;
    bool isLevel = false;
};

constexpr uint32_t kLevelProbeSize = 4;

bool sameFile(const std::string& a, const std::string& b) {
    std::optional<std::string> first = resolvePath(a);
    std::optional<std::string> second = resolvePath(b);
    if (!first || !second)
        return false;
    std::error_code error;
    return fs::equivalent(*first, *second, error) && !error;
}

// A Doom level is always read from its WAD, a loose Dark Forces level
// whenever there is one. A loose Build level is read only when it looks like
// one; otherwise a container's level of that name is read, or the load fails
// before anything is written.
bool looseLevelIsRead(const std::string& file, WorkingMode mode) {
    if (mode != MODE_BUILD)
        return mode == MODE_JEDI;
    ByteReader probe;
    std::vector<uint8_t> bytes;
    InputFile input;
    if (input.open(file) != InputFile::Status::Ok || !input.read(0, kLevelProbeSize, bytes))
        return false;
    setReaderData(probe, std::move(bytes), file);
    return looksLikeBuildMap(probe);
}

std::vector<RunFile> outputsOf(const RunSettings& settings, bool withLog) {
    std::vector<RunFile> outputs;
    if (!settings.targetName.empty())
        outputs.push_back({settings.targetName, "target " + settings.targetName});
    if (settings.runFlags & (FLAG_WAD2 | FLAG_WAD3)) {
        const std::string package = settings.texturePath + ".wad";
        outputs.push_back({package, "texture package " + package});
    }
    if (withLog && (settings.runFlags & FLAG_DEBUG_LOG))
        outputs.push_back({runState().logPath, runState().logPath});
    return outputs;
}

// The extension of the texture files the run writes into its texture folder,
// or "" when it writes a package or no texture.
std::string textureFileExtension(uint32_t flags) {
    if (!(flags & FLAG_TEXTURES) || (flags & (FLAG_WAD2 | FLAG_WAD3)))
        return {};
    if (flags & FLAG_TGA)
        return ".tga";
    return flags & FLAG_MIP ? ".mip" : flags & FLAG_WAL ? ".wal" : ".tga";
}

// The texture file of the map's textures that would land on the input, or "".
std::string textureFileOver(const RunSettings& settings, const StringPool* textureNames,
                            const std::string& input) {
    const std::string extension = textureFileExtension(settings.runFlags);
    if (extension.empty() || !textureNames)
        return {};
    // Texture files are named as the map's faces name their textures.
    const TextureNames exported = exportTextureNames(*textureNames);
    for (const auto& [offset, name] : exported.byOffset) {
        const std::string file = settings.texturePath + "/" + name + extension;
        if (!name.empty() && sameFile(file, input))
            return file;
    }
    return {};
}

bool refuseOverlap(const RunSettings& settings, const std::vector<RunFile>& inputs, bool withLog,
                   const StringPool* textureNames) {
    for (const RunFile& input : inputs) {
        std::vector<RunFile> outputs = outputsOf(settings, withLog);
        const std::string textureFile = textureFileOver(settings, textureNames, input.path);
        if (!textureFile.empty())
            outputs.push_back({textureFile, "texture file " + textureFile});
        for (const RunFile& output : outputs) {
            if (!sameFile(output.path, input.path))
                continue;
            if (output.path == settings.targetName && input.isLevel) {
                reportError("main", ERROR_TARGET_IS_SOURCE, settings.targetName);
            } else {
                reportError("main", ERROR_OUTPUT_REPLACES_INPUT, output.description,
                            input.description);
            }
            return false;
        }
    }
    return true;
}

}  // namespace

bool outputsSpareInputs(const RunSettings& settings, WorkingMode mode) {
    std::vector<RunFile> inputs;
    for (uint32_t i = 0; i < settings.resourceList.count; ++i) {
        // Containers are opened under their trimmed, lower-cased names.
        if (const char* name = poolGet(settings.resourceList, i)) {
            const std::string file = foldCase(stripSpaces(name));
            inputs.push_back({file, "the resource file " + file});
        }
    }
    if (std::optional<std::string> level = looseFileOf(settings.sourceName)) {
        if (looseLevelIsRead(*level, mode))
            inputs.push_back({*level, "the source level", true});
    }
    if (settings.runFlags & FLAG_TEXTURES) {
        if (std::optional<std::string> palette = looseFileOf(settings.paletteName))
            inputs.push_back({*palette, "the palette " + *palette});
    }
    return refuseOverlap(settings, inputs, true, nullptr);
}

bool outputsSparePalettes(const RunSettings& settings, const MapData& map) {
    if (!(settings.runFlags & FLAG_TEXTURES))
        return true;
    std::vector<RunFile> inputs;
    for (const std::string& name : {map.palette, settings.paletteName}) {
        if (std::optional<std::string> file = looseFileOf(name))
            inputs.push_back({*file, "the palette " + *file});
    }
    return refuseOverlap(settings, inputs, false, &map.textureNames);
}
