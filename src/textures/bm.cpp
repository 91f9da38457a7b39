#include "textures/bm.h"

#include "base/print.h"

namespace bmLayout {
constexpr uint32_t signature = 0x1E204D42;  // "BM", 0x20, 0x1E
constexpr uint32_t paddingSize = 12;
constexpr uint32_t headerSize = 32;  // pixels follow, column by column from the left
// signature, width, height, two unused, flags, unused, compression, data size
static_assert(4 + 2 * 4 + 1 + 1 + 2 + 4 + paddingSize == headerSize);
}  // namespace bmLayout

void loadJediArt(ByteReader& reader, TextureList& list, const Palette& palette) {
    printMessage(4, "[[loadJediArt]]");
    printMessage(4, "Loading %s...", reader.name);
    uint32_t signature = 0;
    readU32(reader, signature);
    if (signature != bmLayout::signature) {
        printMessage(0, "%s is not a BM file", reader.name);
        printMessage(4, "//");
        return;
    }
    int16_t width = 0, height = 0, unused = 0, compression = 0;
    uint8_t flags = 0, unusedByte = 0;
    uint32_t dataSize = 0;
    readS16(reader, width);
    readS16(reader, height);
    readS16(reader, unused);
    readS16(reader, unused);
    readU8(reader, flags);
    readU8(reader, unusedByte);
    readS16(reader, compression);
    readU32(reader, dataSize);
    skipBytes(reader, bmLayout::paddingSize);
    printMessage(4, " imgSize: %ix%i", width, height);
    printMessage(4, "imgFlags: %i", flags);
    printMessage(4, "imgCompr: %i", compression);
    if (compression != 0) {
        printMessage(0, "%s compression flag is %i (unsupported yet)", reader.name, compression);
    } else if (imageSizeAllowed("loadJediArt", reader.name, width, height) &&
               pixelsPresent(reader, "loadJediArt", reader.name, width, height) &&
               takeImage(list, "loadJediArt", reader.name, width, height)) {
        // A negative size describes no pixels; the writers skip the empty
        // canvas. Each column is stored from the bottom row up.
        readColumns(reader, appendCanvas(list, reader.name), width > 0 ? width : 0,
                    height > 0 ? height : 0, palette, true);
    }
    printMessage(4, "//");
}
