#include "textures/wad.h"

#include <vector>

#include "base/print.h"
#include "textures/mipmap.h"
#include "textures/texture_file.h"

namespace wadLayout {
constexpr uint32_t headerSize = 12;  // signature, entry count, directory offset
constexpr uint32_t entrySize = 32;
constexpr uint32_t nameSize = 16;
// offset, size on disk, size, type, compression, two padding bytes, name
static_assert(4 + 4 + 4 + 1 + 1 + 2 + nameSize == entrySize);
constexpr uint32_t recordHeaderSize = 40;  // name, width, height, four level offsets
constexpr uint32_t paletteColors = 256;
constexpr uint32_t paletteTailSize = 2 + 3 * paletteColors + 2;  // colour count, colours, 0
constexpr uint8_t typeWad2 = 68;                                 // Quake mip texture
constexpr uint8_t typeWad3 = 67;  // Half-Life mip texture with its palette
}  // namespace wadLayout

namespace {
struct WadEntry {
    uint32_t offset;
    uint32_t size;
    std::string name;
};
}  // namespace

bool writeWad(const std::string& fileName, TextureList& list, Palette& palette, int32_t version) {
    using namespace wadLayout;
    if (list.items.empty())
        return true;
    if (!mayWriteTexture(fileName))
        return true;
    printMessage(1, "Writing %s...", fileName);
    bool wad3 = version == 3;
    // Every entry's size follows from its canvas, so the header and the
    // directory are known before a mip level is made, and each entry goes to
    // the file as soon as it is made instead of the whole package being held.
    std::vector<WadEntry> entries;
    uint32_t end = headerSize;
    for (const auto& canvas : list.items) {
        if (mipMapProblem(canvas, palette) != 0)
            continue;
        WadEntry entry{end,
                       mipSetSize(canvas.width, canvas.height) + recordHeaderSize +
                           (wad3 ? paletteTailSize : 0),
                       textureName(canvasName(list, canvas)).substr(0, nameSize)};
        end += entry.size;
        entries.push_back(std::move(entry));
    }
    std::string out = wad3 ? "WAD3" : "WAD2";
    appendU32(out, static_cast<uint32_t>(entries.size()));
    appendU32(out, end);
    AtomicFileWriter file(fileName);
    file.write(out);
    std::string tail;
    if (wad3) {
        // Half-Life readers take this value as the number of colours that follow.
        appendU16(tail, paletteColors);
        for (uint32_t i = 0; i < paletteColors; ++i) {
            uint32_t color = i < palette.colors.size() ? palette.colors[i] : 0;
            appendU8(tail, colorRed(color));
            appendU8(tail, colorGreen(color));
            appendU8(tail, colorBlue(color));
        }
        appendU16(tail, 0);
    }
    size_t next = 0;
    for (auto& canvas : list.items) {
        MipSet mipSet;
        if (genMipMap(canvas, palette, mipSet) != 0)
            continue;
        out.clear();
        putField(out, entries[next++].name, nameSize);
        appendU32(out, mipSet.width);
        appendU32(out, mipSet.height);
        for (uint32_t offset : mipSet.offsets)
            appendU32(out, offset + recordHeaderSize);
        file.write(out);
        file.write(std::string_view(reinterpret_cast<const char*>(mipSet.data.data()),
                                    mipSet.data.size()));
        file.write(tail);
        releaseMipSet(mipSet);
    }
    out.clear();
    for (const auto& entry : entries) {
        appendU32(out, entry.offset);
        appendU32(out, entry.size);  // on disk
        appendU32(out, entry.size);  // in memory
        appendU8(out, wad3 ? typeWad3 : typeWad2);
        appendU8(out, 0);  // compression
        appendU16(out, 0);
        putField(out, entry.name, nameSize);
    }
    file.write(out);
    return commitTextureFile("writeWad", fileName, file, static_cast<int32_t>(entries.size()));
}
