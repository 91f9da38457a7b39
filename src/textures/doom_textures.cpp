#include "textures/doom_textures.h"

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "base/print.h"
#include "base/run_state.h"

namespace pnamesLayout {
constexpr uint32_t headerSize = 4;  // entry count
constexpr uint32_t entrySize = 8;   // zero-padded name
}  // namespace pnamesLayout

namespace textureLumpLayout {
constexpr uint32_t headerSize = 4;  // texture count, then one 32-bit offset per texture
constexpr uint32_t offsetSize = 4;
constexpr uint32_t nameSize = 8;
constexpr uint32_t maskedSize = 4;     // masked flag, skipped
constexpr uint32_t columnDirSize = 4;  // column directory, skipped
constexpr uint32_t recordHeaderSize = 22;
constexpr uint32_t patchSize = 10;     // x, y, patch number, step direction, colour map
constexpr uint32_t patchTailSize = 4;  // step direction and colour map, skipped
}  // namespace textureLumpLayout

namespace patchLayout {
constexpr uint32_t headerSize = 8;  // width, height, left and top offsets
constexpr uint8_t endOfColumn = 255;
// A column has one post per run of drawn rows, each starting on rows 0 to 254;
// a longer chain of posts only comes from damaged data and would cost time
// without end, so reading stops there.
constexpr int32_t maxPostsPerColumn = 256;
}  // namespace patchLayout

namespace flatLayout {
constexpr uint32_t side = 64;
constexpr uint32_t size = side * side;
}  // namespace flatLayout

static void lowerCase(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

static const char* patchName(const TextureDirectory& directory, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= directory.patchNames.size())
        return nullptr;
    return poolGetAt(directory.names, directory.patchNames[index]);
}

static int32_t readPatchNames(ByteReader& reader, TextureDirectory& directory) {
    int32_t count = 0;
    readS32(reader, count);
    directory.numPatches = count;
    printMessage(2, "Found %i references in PNAMES", count);
    int64_t room = reader.length < pnamesLayout::headerSize
                       ? -1
                       : (reader.length - pnamesLayout::headerSize) / pnamesLayout::entrySize;
    if (room != count)
        return ERROR_PNAMES;
    directory.patchNames.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        readName(reader, name, pnamesLayout::entrySize);
        lowerCase(name);
        directory.patchNames.push_back(poolAdd(directory.names, name));
    }
    return 0;
}

static void readTextureRecord(ByteReader& reader, uint32_t offset, int32_t position,
                              TextureDirectory& directory) {
    using namespace textureLumpLayout;
    seekTo(reader, offset);
    TextureDef def;
    std::string name;
    readName(reader, name, nameSize);
    lowerCase(name);
    def.name = poolAdd(directory.names, name);
    skipBytes(reader, maskedSize);
    readS16(reader, def.width);
    readS16(reader, def.height);
    skipBytes(reader, columnDirSize);
    readS16(reader, def.patchCount);
    if (def.patchCount < 0)
        def.patchCount = 0;
    // The patch list must lie in the lump: a damaged count would otherwise
    // make every record of a small lump hold 32,767 patches.
    int64_t room = offset + recordHeaderSize <= reader.length
                       ? (reader.length - offset - recordHeaderSize) / patchSize
                       : 0;
    if (def.patchCount > room) {
        printMessage(0, "doomLoadTexName:: %s is cut short, %i of %i patches read", name, room,
                     def.patchCount);
        def.patchCount = static_cast<int16_t>(room);
    }
    printMessage(3, "texture[%i] - %s is %ix%i, made of %i patches", position, name, def.width,
                 def.height, def.patchCount);
    for (int16_t i = 0; i < def.patchCount; ++i) {
        int16_t x = 0, y = 0, number = 0;
        readS16(reader, x);
        readS16(reader, y);
        readS16(reader, number);
        skipBytes(reader, patchTailSize);
        def.originX.push_back(x);
        def.originY.push_back(y);
        def.patchIndex.push_back(number);
        const char* patch = patchName(directory, number);
        printMessage(3, "patch[%i] - %s, at %i, %i", i, patch ? patch : "", x, y);
    }
    directory.definitions.push_back(std::move(def));
}

static void readTextureLump(ByteReader& reader, TextureDirectory& directory) {
    using namespace textureLumpLayout;
    int32_t count = 0;
    readS32(reader, count);
    printMessage(2, "Found %i wall textures", count);
    if (count < 0)
        count = 0;
    int64_t room = reader.length < headerSize ? 0 : (reader.length - headerSize) / offsetSize;
    if (count > room) {
        printMessage(0, "doomLoadTexName:: %s is cut short, %i of %i wall textures read",
                     reader.name, room, count);
        count = static_cast<int32_t>(room);
    }
    std::vector<uint32_t> offsets(count);
    for (auto& offset : offsets)
        readU32(reader, offset);
    for (int32_t i = 0; i < count; ++i)
        readTextureRecord(reader, offsets[i], i, directory);
}

int32_t doomLoadTexName(const ResourceSet& set, TextureDirectory& directory) {
    releaseTextureDirectory(directory);
    printMessage(2, "[[doomLoadTexName]]");
    ByteReader reader;
    int32_t code = loadLump(set, "pnames", reader);
    if (code == 0)
        code = readPatchNames(reader, directory);
    if (code == 0) {
        for (int32_t n = 1;; ++n) {
            std::string lumpName = "TEXTURE" + std::to_string(n);
            printMessage(2, "Loading %s", lumpName);
            if (!lumpExists(set, lumpName))
                break;
            if (loadLump(set, lumpName, reader) == 0)
                readTextureLump(reader, directory);
        }
        directory.numDefinitions = static_cast<int32_t>(directory.definitions.size());
        if (directory.numDefinitions == 0)
            code = ERROR_NO_PATCHES;
    }
    printMessage(2, "//");
    reportError("doomLoadTex", code, "pnames");
    if (code != 0) {
        releaseReader(reader);
        releaseTextureDirectory(directory);
    }
    return code;
}

const TextureDef* findTextureDef(const TextureDirectory& directory, std::string_view name) {
    int32_t offset = poolFind(directory.names, name);
    if (offset < 0)
        return nullptr;
    for (const auto& def : directory.definitions) {
        if (def.name == offset)
            return &def;
    }
    return nullptr;
}

static void decodeFlat(const ByteReader& reader, Canvas& canvas, const Palette& palette) {
    resetCanvas(canvas, flatLayout::side, flatLayout::side);
    size_t available = std::min<size_t>(reader.data.size(), flatLayout::size);
    for (size_t i = 0; i < flatLayout::size; ++i) {
        canvas.pixels[i] = paletteColor(palette, i < available ? reader.data[i] : 0);
    }
}

static void decodeColumn(ByteReader& reader, Canvas& canvas, uint32_t x, const Palette& palette) {
    std::vector<uint8_t> bytes;
    for (int32_t post = 0; post < patchLayout::maxPostsPerColumn && !atEnd(reader); ++post) {
        uint8_t top = 0, length = 0;
        readU8(reader, top);
        if (top == patchLayout::endOfColumn)
            return;
        readU8(reader, length);
        skipBytes(reader, 1);
        bytes.assign(length, 0);
        uint32_t n = length;
        readBlock(reader, bytes.data(), n);
        skipBytes(reader, 1);
        for (uint32_t j = 0; j < length && top + j < canvas.height; ++j) {
            canvasPixel(canvas, x, top + j) = paletteColor(palette, bytes[j]);
        }
    }
}

static void decodePatch(ByteReader& reader, Canvas& canvas, const Palette& palette) {
    uint32_t start = 0;
    seekTo(reader, start);
    int16_t width = 0, height = 0;
    readS16(reader, width);
    readS16(reader, height);
    skipBytes(reader, patchLayout::headerSize - 4);
    if (width <= 0 || height <= 0 || !imageSizeAllowed("loadDoomArt", reader.name, width, height)) {
        resetCanvas(canvas, 0, 0);
        return;
    }
    resetCanvas(canvas, width, height);
    std::vector<uint32_t> columns(width);
    for (auto& offset : columns)
        readU32(reader, offset);
    for (uint32_t x = 0; x < canvas.width; ++x) {
        uint32_t offset = columns[x];
        seekTo(reader, offset);
        decodeColumn(reader, canvas, x, palette);
    }
}

int32_t loadDoomArt(ByteReader& reader, Canvas& canvas, const Palette& palette) {
    bool isFlat = (reader.flags & LUMP_FLAT) != 0;
    printMessage(4, "[[loadDoomArt]]");
    printMessage(4, "  lumpName: %s", reader.name);
    printMessage(4, "    isFlat: %i", isFlat ? -1 : 0);
    printMessage(4, "lumpLength: %i", reader.length);
    int32_t code = 0;
    if (isFlat) {
        if (reader.length != flatLayout::size)
            code = ERROR_NOT_FLAT;
        decodeFlat(reader, canvas, palette);
    } else if (reader.flags & LUMP_PATCH) {
        decodePatch(reader, canvas, palette);
    } else {
        code = ERROR_DOOM_TEXTURE;
    }
    printMessage(4, "//");
    reportError("loadDoomArt", code, reader.name);
    return code;
}

void countPatchUses(const TextureDef& definition, PatchCache& cache) {
    for (int16_t i = 0; i < definition.patchCount; ++i)
        ++cache.usesLeft[definition.patchIndex[i]];
}

bool composeTexture(const ResourceSet& set, const TextureDirectory& directory,
                    const TextureDef& definition, Canvas& canvas, const Palette& palette,
                    PatchCache* cache) {
    const char* name = poolGetAt(directory.names, definition.name);
    if (!imageSizeAllowed("composeTexture", name ? name : "", definition.width,
                          definition.height)) {
        resetCanvas(canvas, 0, 0);
        return false;
    }
    resetCanvas(canvas, std::max<int16_t>(definition.width, 0),
                std::max<int16_t>(definition.height, 0));
    for (int16_t i = 0; i < definition.patchCount; ++i) {
        const char* patch = patchName(directory, definition.patchIndex[i]);
        if (!patch) {
            printMessage(0, "composeTexture:: %s uses patch %i, PNAMES holds %i", name ? name : "",
                         definition.patchIndex[i], directory.patchNames.size());
            continue;
        }
        const int32_t index = definition.patchIndex[i];
        const Canvas* image = nullptr;
        if (cache) {
            const auto kept = cache->decoded.find(index);
            if (kept != cache->decoded.end())
                image = &kept->second;
        }
        Canvas fresh;
        if (!image) {
            ByteReader reader;
            const int32_t lumpCode = loadLump(set, patch, reader);
            if (reader.name.empty())
                reader.name = patch;  // a missing patch is named in the message
            const int32_t artCode = loadDoomArt(reader, fresh, palette);
            image = &fresh;
            if (cache && lumpCode == 0 && artCode == 0 && !fresh.pixels.empty() &&
                runState().settings.verbosity < 4 && cache->usesLeft[index] > 1) {
                image = &(cache->decoded[index] = std::move(fresh));
            }
        }
        drawImage(canvas, definition.originX[i], definition.originY[i], *image);
        if (cache && --cache->usesLeft[index] <= 0)
            cache->decoded.erase(index);
    }
    return true;
}

void drawImage(Canvas& canvas, int32_t x, int32_t y, const Canvas& image) {
    if (image.pixels.empty() || canvas.pixels.empty())
        return;
    if (x >= static_cast<int64_t>(canvas.width) || y >= static_cast<int64_t>(canvas.height))
        return;
    // The game draws a patch that starts left of or above the texture with
    // its visible part: real textures rely on that.
    int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
    int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(y));
    int64_t endColumn = std::min<int64_t>(image.width, static_cast<int64_t>(canvas.width) - x);
    int64_t endRow = std::min<int64_t>(image.height, static_cast<int64_t>(canvas.height) - y);
    for (int64_t row = firstRow; row < endRow; ++row) {
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            uint32_t pixel = image.pixels[row * image.width + column];
            if (pixel != 0)
                canvas.pixels[(row + y) * canvas.width + column + x] = pixel;
        }
    }
}

void releaseTextureDirectory(TextureDirectory& directory) {
    poolRelease(directory.names);
    std::vector<int32_t>().swap(directory.patchNames);
    directory.numPatches = 0;
    std::vector<TextureDef>().swap(directory.definitions);
    directory.numDefinitions = 0;
}
