#include "textures/wad.h"

#include <vector>

#include "base/print.h"
#include "textures/mipmap.h"
#include "textures/texture_file.h"

namespace wadLayout {
constexpr uint32_t headerSize = 12;  // signature, entry count, directory offset
constexpr uint32_t countOffset = 4;
constexpr uint32_t entrySize = 32;
constexpr uint32_t nameSize = 16;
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
    std::string out = wad3 ? "WAD3" : "WAD2";
    appendU32(out, 0);
    appendU32(out, 0);
    std::vector<WadEntry> entries;
    for (auto& canvas : list.items) {
        MipSet mipSet;
        if (genMipMap(canvas, palette, mipSet) != 0)
            continue;
        WadEntry entry{static_cast<uint32_t>(out.size()),
                       mipSet.size + recordHeaderSize + (wad3 ? paletteTailSize : 0),
                       textureName(canvasName(list, canvas)).substr(0, nameSize)};
        putField(out, entry.name, nameSize);
        appendU32(out, mipSet.width);
        appendU32(out, mipSet.height);
        for (uint32_t offset : mipSet.offsets)
            appendU32(out, offset + recordHeaderSize);
        out.append(mipSet.data.begin(), mipSet.data.end());
        if (wad3) {
            // Half-Life readers take this value as the number of colours that follow.
            appendU16(out, paletteColors);
            for (uint32_t i = 0; i < paletteColors; ++i) {
                uint32_t color = i < palette.colors.size() ? palette.colors[i] : 0;
                appendU8(out, colorRed(color));
                appendU8(out, colorGreen(color));
                appendU8(out, colorBlue(color));
            }
            appendU16(out, 0);
        }
        releaseMipSet(mipSet);
        entries.push_back(std::move(entry));
    }
    uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    for (const auto& entry : entries) {
        appendU32(out, entry.offset);
        appendU32(out, entry.size);  // on disk
        appendU32(out, entry.size);  // in memory
        appendU8(out, wad3 ? typeWad3 : typeWad2);
        appendU8(out, 0);  // compression
        appendU16(out, 0);
        putField(out, entry.name, nameSize);
    }
    std::string counts;
    appendU32(counts, static_cast<uint32_t>(entries.size()));
    appendU32(counts, directoryOffset);
    out.replace(countOffset, counts.size(), counts);
    return saveTextureFile("writeWad", fileName, out, static_cast<int32_t>(entries.size()));
}
