/*
 * Builds a single-texture file in memory and saves it in one go. The mip levels are made first,
 * because the header needs their sizes and offsets; the appends then follow the order of the
 * fields in the file. The ending of the file name picks one of two header layouts, and the pixel
 * data behind either is the same.
 */
#include "textures/miptex.h"

#include "base/print.h"
#include "textures/mipmap.h"
#include "textures/texture_file.h"

namespace mipLayout {
constexpr uint32_t headerSize = 40;  // name, width, height, four level offsets
constexpr uint32_t nameSize = 16;
}  // namespace mipLayout

namespace walLayout {
// 32 name + 8 sides + 16 offsets + 32 animation name + 12 trailing bytes. The level offsets build
// on this sum, so it must match what writeMipTex appends.
constexpr uint32_t headerSize = 100;
constexpr uint32_t nameSize = 32;
constexpr uint32_t animationNameSize = 32;
constexpr uint32_t trailingWords = 3;  // flags, contents, value
}  // namespace walLayout

bool writeMipTex(const std::string& fileName, Canvas& canvas, Palette& palette) {
    return writeMipTex(fileName, canvas, palette, fileName);
}

bool writeMipTex(const std::string& fileName, Canvas& canvas, Palette& palette,
                 const std::string& nameField) {
    if (!mayWriteTexture(fileName))
        return true;
    MipSet mipSet;
    if (genMipMap(canvas, palette, mipSet) != 0)
        return true;
    bool wal = fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".wal") == 0;
    uint32_t headerSize = wal ? walLayout::headerSize : mipLayout::headerSize;
    printMessage(1, "Writing %s...", fileName);
    std::string out;
    out.reserve(headerSize + mipSet.size);
    putField(out, nameField, wal ? walLayout::nameSize : mipLayout::nameSize);
    appendU32(out, mipSet.width);
    appendU32(out, mipSet.height);
    // MipSet counts from its first pixel, the file from its own start: a 16 x 16 MIP has its
    // levels at 40, 296, 360 and 376.
    for (uint32_t offset : mipSet.offsets)
        appendU32(out, offset + headerSize);
    if (wal) {
        putField(out, {}, walLayout::animationNameSize);
        for (uint32_t i = 0; i < walLayout::trailingWords; ++i)
            appendU32(out, 0);
    }
    out.append(mipSet.data.begin(), mipSet.data.end());
    releaseMipSet(mipSet);
    return saveTextureFile("writeMipTex", fileName, out);
}
