/*
 * Reads the wall texture definitions of a WAD and turns patches and flats into canvases.
 * doomLoadTexName fills a TextureDirectory, in which patches and textures are offsets into one
 * shared name pool. Both image formats are first decoded to PatchPixels, runs of drawn pixels, and
 * paintImage then copies these onto a canvas. composeTexture does this for every patch a
 * definition lists, in list order, so later patches cover earlier ones. With a PatchCache,
 * countPatchUses must have run for the textures to be made before the first of them is composed.
 */
#include "textures/doom_textures.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>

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
// The fields before the patch list: 8 for the name, 4 masked, 2 width, 2 height, 4 column
// directory and 2 patch count make 22.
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

// Changes the letters A to Z and leaves other bytes alone, whatever the locale.
static void lowerCase(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// Patch numbers come from the lumps as signed 16-bit values, so negative ones and ones past the
// end of PNAMES are expected here and give nullptr.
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
    // The count must equal the whole entries that fit: 28 bytes hold (28 - 4) / 8 = 3. Up to 7
    // spare bytes at the end are tolerated. A lump too short for the count itself fails the
    // comparison instead of passing as an empty list.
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
    // A record at offset 100 in a lump of 152 bytes has room for (152 - 100 - 22) / 10 = 3
    // patches, so a count of 5 is cut to 3.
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
        // The three lists grow together: entry i of each describes patch i, and patchCount is
        // their common length.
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
    // Cutting the count to the offsets the lump can hold also bounds the vector below: 20 bytes
    // have room for 4, whatever the count says.
    int64_t room = reader.length < headerSize ? 0 : (reader.length - headerSize) / offsetSize;
    if (count > room) {
        printMessage(0, "doomLoadTexName:: %s is cut short, %i of %i wall textures read",
                     reader.name, room, count);
        count = static_cast<int32_t>(room);
    }
    // The offsets are all read before the first record, because readTextureRecord moves the reader
    // elsewhere in the lump.
    std::vector<uint32_t> offsets(count);
    for (auto& offset : offsets)
        readU32(reader, offset);
    for (int32_t i = 0; i < count; ++i)
        readTextureRecord(reader, offsets[i], i, directory);
}

// PNAMES comes first, since the records look up patch names in it. On failure the directory is
// emptied again, so a caller gets either a complete result or nothing to release.
int32_t doomLoadTexName(const ResourceSet& set, TextureDirectory& directory) {
    releaseTextureDirectory(directory);
    printMessage(2, "[[doomLoadTexName]]");
    ByteReader reader;
    int32_t code = loadLump(set, "pnames", reader);
    if (code == 0)
        code = readPatchNames(reader, directory);
    if (code == 0) {
        // The numbering must have no gaps: with TEXTURE1 and TEXTURE3 but no TEXTURE2, TEXTURE3 is
        // not read. A lump that exists but fails to load is passed over and the search goes on.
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

// Looks the name up in the pool once and then compares offsets instead of strings. A name that
// belongs only to a patch has an offset but no definition, and gives nullptr too.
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

namespace {

// Adds the drawn pixels of rows [low, high) of one decoded column as runs and
// clears those rows for the next column.
void takeColumnRuns(PatchPixels& image, uint32_t x, std::vector<uint32_t>& column, uint32_t low,
                    uint32_t high) {
    for (uint32_t row = low; row < high;) {
        if (column[row] == 0) {
            ++row;
            continue;
        }
        // If rows 2 to 4 and row 7 are drawn, this makes a run at row 2 with count 3 and one at
        // row 7 with count 1. If they are the first of the image, their colours start at 0 and 3.
        PatchRun run{x, row, 0, image.colours.size()};
        for (; row < high && column[row] != 0; ++row, ++run.count) {
            image.colours.push_back(column[row]);
        }
        image.runs.push_back(run);
    }
    // The caller uses the same buffer for the next column, where a colour left behind would show
    // up as a drawn pixel.
    std::fill(column.begin() + low, column.begin() + high, 0);
}

void decodeFlat(const ByteReader& reader, PatchPixels& image, const Palette& palette) {
    image.width = image.height = flatLayout::side;
    std::vector<uint32_t> column(flatLayout::side, 0);
    size_t available = std::min<size_t>(reader.data.size(), flatLayout::size);
    for (uint32_t x = 0; x < flatLayout::side; ++x) {
        for (uint32_t y = 0; y < flatLayout::side; ++y) {
            // Flats are stored row by row but runs go down columns, so the index jumps by 64 per
            // row: x 1, y 2 is byte 129. Bytes missing from a short flat count as palette index 0,
            // and surplus ones are ignored.
            size_t i = static_cast<size_t>(y) * flatLayout::side + x;
            column[y] = paletteColor(palette, i < available ? reader.data[i] : 0);
        }
        takeColumnRuns(image, x, column, 0, flatLayout::side);
    }
}

// One column of posts into column (the patch's height), widening [low, high)
// to the rows it draws.
void decodeColumn(ByteReader& reader, std::vector<uint32_t>& column, uint32_t& low, uint32_t& high,
                  const Palette& palette) {
    std::array<uint8_t, 256> bytes;  // a post holds at most 255 rows
    const uint32_t height = static_cast<uint32_t>(column.size());
    // A column ends at its 255 marker, at the end of the data or at the post limit, whichever
    // comes first.
    for (int32_t post = 0; post < patchLayout::maxPostsPerColumn && !atEnd(reader); ++post) {
        uint8_t top = 0, length = 0;
        readU8(reader, top);
        if (top == patchLayout::endOfColumn)
            return;
        readU8(reader, length);
        skipBytes(reader, 1);
        // If the lump ends inside the post, the rows without data then get palette index 0 instead
        // of bytes from an earlier post.
        std::fill_n(bytes.begin(), length, uint8_t{0});
        uint32_t n = length;
        readBlock(reader, bytes.data(), n);
        skipBytes(reader, 1);
        // Rows below the patch are dropped: top 120 and length 20 in a patch of height 128 draw
        // rows 120 to 127. All 20 bytes have been read by then, so the reader still stands at the
        // next post.
        const uint32_t end = std::min<uint32_t>(top + length, height);
        for (uint32_t row = top; row < end; ++row)
            column[row] = paletteColor(palette, bytes[row - top]);
        if (top < end) {
            low = std::min<uint32_t>(low, top);
            high = std::max(high, end);
        }
    }
}

void decodePatch(ByteReader& reader, PatchPixels& image, const Palette& palette) {
    uint32_t start = 0;
    seekTo(reader, start);
    int16_t width = 0, height = 0;
    readS16(reader, width);
    readS16(reader, height);
    skipBytes(reader, patchLayout::headerSize - 4);
    // The image stays 0 x 0 without runs and no code is returned, so callers recognise a refused
    // patch by its width.
    if (width <= 0 || height <= 0 || !imageSizeAllowed("loadDoomArt", reader.name, width, height))
        return;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // The whole offset table is read before the first seek, because decoding a column moves the
    // reader. The offsets count from the start of the lump.
    std::vector<uint32_t> columns(image.width);
    for (auto& offset : columns)
        readU32(reader, offset);
    std::vector<uint32_t> column(image.height, 0);
    for (uint32_t x = 0; x < image.width; ++x) {
        uint32_t offset = columns[x];
        seekTo(reader, offset);
        // This is the empty range, which decodeColumn widens. If nothing is drawn, low stays at
        // the height and std::max below makes high equal to it, so takeColumnRuns has no rows to
        // visit.
        uint32_t low = image.height, high = 0;
        decodeColumn(reader, column, low, high, palette);
        takeColumnRuns(image, x, column, low, std::max(low, high));
    }
}

// Paints the drawn pixels of image onto canvas with its top-left corner at
// (x, y), clipped to the canvas on every side. The game draws a patch that
// starts left of or above the texture with its visible part: real textures
// rely on that.
void paintImage(Canvas& canvas, int64_t x, int64_t y, const PatchPixels& image) {
    const int64_t width = canvas.width, height = canvas.height;
    for (const PatchRun& run : image.runs) {
        const int64_t column = x + run.column;
        if (column < 0 || column >= width)
            continue;
        const int64_t top = y + run.row;
        // A run of 20 rows whose top is at -8 starts with k = 8 and so fills canvas rows 0 to 11.
        // A run wholly above or below the canvas gets end <= first and paints nothing.
        const int64_t first = std::max<int64_t>(0, -top);
        const int64_t end = std::min<int64_t>(run.count, height - top);
        for (int64_t k = first; k < end; ++k)
            canvas.pixels[(top + k) * width + column] = image.colours[run.first + k];
    }
}

// The lump's flags choose the decoder, and the flat mark wins if both are set. A flat of the wrong
// length is decoded in spite of its error code, so an error does not mean that the image is empty.
int32_t loadDoomPixels(ByteReader& reader, PatchPixels& image, const Palette& palette) {
    bool isFlat = (reader.flags & LUMP_FLAT) != 0;
    printMessage(4, "[[loadDoomArt]]");
    printMessage(4, "  lumpName: %s", reader.name);
    printMessage(4, "    isFlat: %i", isFlat ? -1 : 0);
    printMessage(4, "lumpLength: %i", reader.length);
    int32_t code = 0;
    if (isFlat) {
        if (reader.length != flatLayout::size)
            code = ERROR_NOT_FLAT;
        decodeFlat(reader, image, palette);
    } else if (reader.flags & LUMP_PATCH) {
        decodePatch(reader, image, palette);
    } else {
        code = ERROR_DOOM_TEXTURE;
    }
    printMessage(4, "//");
    reportError("loadDoomArt", code, reader.name);
    return code;
}

}  // namespace

int32_t loadDoomArt(ByteReader& reader, Canvas& canvas, const Palette& palette) {
    PatchPixels image;
    int32_t code = loadDoomPixels(reader, image, palette);
    // A lump that is neither leaves the canvas as it was.
    if (reader.flags & (LUMP_FLAT | LUMP_PATCH)) {
        // A patch refused for its size arrives as 0 x 0 and leaves the canvas without pixels.
        resetCanvas(canvas, image.width, image.height);
        paintImage(canvas, 0, 0, image);
    }
    return code;
}

// Counts references, not distinct patches: a definition that names a patch twice adds 2.
// composeTexture takes them off in the same way, one per reference. If too few are counted, a
// patch leaves the cache early and must be decoded again.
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
    // resetCanvas takes unsigned sizes, so a negative width must become 0 first; -1 would turn
    // into 4,294,967,295.
    resetCanvas(canvas, std::max<int16_t>(definition.width, 0),
                std::max<int16_t>(definition.height, 0));
    // A reference that a later one repeats (the same patch at the same place)
    // paints nothing that stays.
    const int16_t count = definition.patchCount;
    std::vector<bool> repeated(count, false);
    std::set<std::tuple<int32_t, int16_t, int16_t>> later;
    // Going backwards, the last use of a patch at a place is met first and kept, and earlier ones
    // are marked. For A, B, A all at (0, 0), the first A is marked, since the last A covers the
    // same pixels again.
    for (int16_t i = count; i-- > 0;) {
        repeated[i] =
            !later.emplace(definition.patchIndex[i], definition.originX[i], definition.originY[i])
                 .second;
    }
    // Each patch is decoded once for this texture, however often it names
    // it; one that decodes without a word is kept for the next textures too.
    std::map<int32_t, PatchPixels> decoded;
    for (int16_t i = 0; i < count; ++i) {
        const char* patch = patchName(directory, definition.patchIndex[i]);
        if (!patch) {
            printMessage(0, "composeTexture:: %s uses patch %i, PNAMES holds %i", name ? name : "",
                         definition.patchIndex[i], directory.patchNames.size());
            continue;
        }
        const int32_t index = definition.patchIndex[i];
        const PatchPixels* image = nullptr;
        if (cache) {
            const auto kept = cache->decoded.find(index);
            if (kept != cache->decoded.end())
                image = &kept->second;
        }
        if (!image) {
            // The entry is made even if the patch then fails to load, so further references in
            // this texture find an empty image instead of trying again.
            auto [entry, fresh] = decoded.try_emplace(index);
            image = &entry->second;
            if (fresh) {
                ByteReader reader;
                const int32_t lumpCode = loadLump(set, patch, reader);
                if (reader.name.empty())
                    reader.name = patch;  // a missing patch is named in the message
                const int32_t artCode = loadDoomPixels(reader, entry->second, palette);
                // A patch refused for its size returns code 0, so the width is tested as well. The
                // use count still includes the present reference, so more than 1 means that
                // another one follows.
                if (cache && lumpCode == 0 && artCode == 0 && entry->second.width > 0 &&
                    runState().settings.verbosity < 4 && cache->usesLeft[index] > 1) {
                    // The image must point at the cached copy before the local entry is erased.
                    // Later insertions into the cache do not move its elements, so the pointer
                    // holds until the patch itself is erased.
                    image = &(cache->decoded[index] = std::move(entry->second));
                    decoded.erase(entry);
                }
            }
        }
        if (!repeated[i])
            paintImage(canvas, definition.originX[i], definition.originY[i], *image);
        // This comes after painting, because the image may lie in the cache. Repeated references
        // count down too, as countPatchUses counted them: a patch used twice here and nowhere else
        // is cached at 2, found again at 1 and dropped at 0.
        if (cache && --cache->usesLeft[index] <= 0)
            cache->decoded.erase(index);
    }
    return true;
}

// The offsets in patchNames and definitions mean nothing without the pool, so all three go
// together. Pointers from findTextureDef end here as well.
void releaseTextureDirectory(TextureDirectory& directory) {
    poolRelease(directory.names);
    std::vector<int32_t>().swap(directory.patchNames);
    directory.numPatches = 0;
    std::vector<TextureDef>().swap(directory.definitions);
    directory.numDefinitions = 0;
}
