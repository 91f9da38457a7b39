#include "textures/load_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/errors.h"
#include "base/print.h"
#include "base/run_settings.h"
#include "base/texture_names.h"
#include "textures/art.h"
#include "textures/bm.h"
#include "textures/canvas.h"
#include "textures/doom_textures.h"
#include "textures/miptex.h"
#include "textures/palette.h"
#include "textures/texture_copies.h"
#include "textures/texture_file.h"
#include "textures/tga.h"
#include "textures/wad.h"

namespace pcxLayout {
constexpr uint8_t manufacturer = 0x0A;  // first byte of every PCX file
constexpr uint32_t bitsOffset = 3;
constexpr uint8_t bitsPerPixel = 8;
constexpr uint32_t headerSize = 128;
constexpr uint8_t paletteMarker = 0x0C;  // stands before the 768 colours at the end
constexpr uint32_t paletteSize = 768;
}  // namespace pcxLayout

// Quake II keeps its palette in pics/colormap.pcx, at the end of the picture.
// A palette is read from the start of its file, so such a picture gives
// wrong colours: tell the user how to take the colours out of it.
static bool holdsPcxPalette(const ByteReader& reader) {
    using namespace pcxLayout;
    const std::vector<uint8_t>& bytes = reader.data;
    return bytes.size() > headerSize + paletteSize && bytes[0] == manufacturer &&
           bytes[bitsOffset] == bitsPerPixel &&
           bytes[bytes.size() - paletteSize - 1] == paletteMarker;
}

static int32_t readPalette(const ResourceSet& set, const std::string& name, Palette& palette) {
    ByteReader reader;
    if (loadLump(set, name, reader) != 0)
        return -1;
    if (holdsPcxPalette(reader)) {
        const std::string file = name.substr(name.find_last_of("/\\") + 1);
        printMessage(0,
                     "loadArt:: %s is a PCX picture: its palette is its last 768 bytes "
                     "(tail -c 768 %s > palette.lmp)",
                     name, file);
    }
    return loadPalette(palette, reader) == 0 ? 0 : -1;
}

// The names the level's own files are asked for: not those of the copies
// that are made from them afterwards.
static std::vector<const char*> poolNames(const MapData& map) {
    std::vector<const char*> names;
    for (uint32_t i = 0; i < map.textureNames.count; ++i) {
        const char* name = poolGet(map.textureNames, i);
        if (name && !isTextureCopy(map, name))
            names.push_back(name);
    }
    return names;
}

int32_t gatherBuildTiles(const ResourceSet& set, const MapData& map, TextureList& list,
                         const Palette& palette) {
    std::vector<int32_t> numbers;
    for (const char* name : poolNames(map)) {
        double value = std::nearbyint(std::strtod(name, nullptr));
        if (value >= INT32_MIN && value <= INT32_MAX)
            numbers.push_back(static_cast<int32_t>(value));
    }
    std::sort(numbers.begin(), numbers.end(), [](int32_t a, int32_t b) {
        return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    });
    ByteReader reader;
    for (int32_t file = 0;; ++file) {
        if (loadLump(set, artFileName(file), reader) != 0)
            break;
        if (loadBuildArt(reader, numbers, list, palette) != 0)
            break;
    }
    return 0;
}

int32_t gatherJediImages(const ResourceSet& set, const MapData& map, TextureList& list,
                         const Palette& palette) {
    ByteReader reader;
    for (const char* name : poolNames(map)) {
        if (loadLump(set, std::string(name) + ".bm", reader) == 0)
            loadJediArt(reader, list, palette);
    }
    return 0;
}

constexpr int64_t kFlatSide = 64;  // every flat is 64 x 64

static bool isFlatName(std::string_view name) {
    return name.size() >= 2 && (name[0] == 'f' || name[0] == 'F') && name[1] == '_';
}

int32_t gatherDoomTextures(const ResourceSet& set, const MapData& map, TextureList& list,
                           const Palette& palette) {
    TextureDirectory directory;
    int32_t code = doomLoadTexName(set, directory);
    if (code != 0)
        return code;
    PatchCache patches;
    for (const char* name : poolNames(map)) {
        const TextureDef* definition = isFlatName(name) ? nullptr : findTextureDef(directory, name);
        if (definition)
            countPatchUses(*definition, patches);
    }
    ByteReader reader;
    for (const char* name : poolNames(map)) {
        if (isFlatName(name)) {
            if (loadLump(set, name, reader) == 0 &&
                takeImage(list, "loadDoomArt", name, kFlatSide, kFlatSide))
                loadDoomArt(reader, appendCanvas(list, name), palette);
            continue;
        }
        const TextureDef* definition = findTextureDef(directory, name);
        if (!definition)
            continue;
        const char* defined = poolGetAt(directory.names, definition->name);
        if (!takeImage(list, "composeTexture", defined ? defined : name, definition->width,
                       definition->height))
            continue;
        Canvas canvas;
        if (composeTexture(set, directory, *definition, canvas, palette, &patches)) {
            Canvas& item = appendCanvas(list, name);
            item.pixels.swap(canvas.pixels);
            item.width = canvas.width;
            item.height = canvas.height;
        }
    }
    releaseTextureDirectory(directory);
    return 0;
}

// Gives every canvas the name that the map's faces use for its texture, so
// that files and package entries carry exactly that name. A canvas is named
// as the map spells the texture, or (Dark Forces) as the image lump, whose
// name is the texture's followed by its extension. The size of every image
// written is noted by the texture it shows.
static void nameCanvasesForExport(TextureList& list, MapData& map) {
    const StringPool& mapNames = map.textureNames;
    const TextureNames exported = exportTextureNames(mapNames);
    StringPool names;
    for (Canvas& canvas : list.items) {
        const std::string own = canvasName(list, canvas);
        int32_t offset = poolFind(mapNames, own);
        if (offset < 0)
            offset = poolFind(mapNames, textureName(own));
        const std::string* name = offset < 0 ? nullptr : exportName(exported, offset);
        if (!name || name->empty())
            resetCanvas(canvas, 0, 0);  // no face asks for it: nothing to write
        else if (!canvas.pixels.empty())
            map.play.imageSizes[offset] = {canvas.width, canvas.height};
        canvas.name = poolAdd(names, name ? *name : std::string());
    }
    poolRelease(list.names);
    list.names = std::move(names);
}

// The number of canvases whose file could not be written.
static int32_t writeTextureFiles(TextureList& list, const std::string& texturePath,
                                 TextureKind kind, Palette& destination) {
    makePath(texturePath);
    const char* extension = kind == TEXTURE_MIP ? ".mip" : kind == TEXTURE_WAL ? ".wal" : ".tga";
    int32_t failed = 0;
    for (auto& canvas : list.items) {
        std::string name = textureName(canvasName(list, canvas));
        std::string fileName = texturePath + "/" + name + extension;
        bool written = kind == TEXTURE_TGA ? writeTga(fileName, canvas)
                                           : writeMipTex(fileName, canvas, destination,
                                                         texturePath + "/" + name + extension);
        if (!written)
            ++failed;
    }
    return failed;
}

int32_t loadArt(const ResourceSet& set, const std::string& texturePath,
                const std::string& paletteName, TextureGatherer gatherTextures, MapData& map,
                TextureKind kind) {
    printMessage(0, "[[loadArt]]");
    printMessage(0, "srcPalette: %s ", map.palette);
    Palette source, destination;
    if (readPalette(set, map.palette, source) != 0) {
        printMessage(0, "//");
        return reportError("loadArt", ERROR_TEXTURES_NOT_WRITTEN);
    }
    if (!paletteName.empty()) {
        printMessage(0, "dstPalette: %s", paletteName);
        if (readPalette(set, paletteName, destination) != 0) {
            releasePalette(source);
            printMessage(0, "//");
            return reportError("loadArt", ERROR_TEXTURES_NOT_WRITTEN);
        }
    }
    TextureList list;
    int32_t code = 0;
    if (gatherTextures) {
        code = gatherTextures(set, map, list, source);
    }
    addTextureCopies(map, list);
    // Images of no size are no textures: a list of nothing else writes
    // nothing, so that it cannot put an empty package over an earlier one.
    const auto countImages = [&list] {
        return static_cast<int32_t>(
            std::count_if(list.items.begin(), list.items.end(),
                          [](const Canvas& canvas) { return !canvas.pixels.empty(); }));
    };
    int32_t images = 0, failed = 0;
    if (code == 0 && countImages() > 0) {
        nameCanvasesForExport(list, map);
        images = countImages();
        if (kind == TEXTURE_WAD2) {
            failed = writeWad(texturePath + ".wad", list, destination, 2) ? 0 : images;
        } else if (kind == TEXTURE_WAD3) {
            failed = writeWad(texturePath + ".wad", list, source, 3) ? 0 : images;
        } else {
            if (kind != TEXTURE_MIP && kind != TEXTURE_WAL)
                kind = TEXTURE_TGA;
            failed = writeTextureFiles(list, texturePath, kind, destination);
        }
    }
    releasePalette(source);
    releasePalette(destination);
    releaseTextureList(list);
    printMessage(0, "//");
    // The map is still written; the run then ends with 255.
    if (code != 0) {
        reportError("loadArt", ERROR_TEXTURES_NOT_WRITTEN);
        return code;
    }
    return reportError("loadArt", failed > 0 ? ERROR_SOME_TEXTURES_NOT_WRITTEN : ERROR_NONE, failed,
                       images);
}
