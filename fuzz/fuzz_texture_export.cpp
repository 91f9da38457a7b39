// The texture writers and the mip-maps they make, on images of the sizes and
// pixels that level files can give them. The first byte chooses the format
// (its value modulo 5: TGA, MIP, WAL, WAD2, WAD3); then come images, each a
// 16-bit width and height (sides of 0 to 4096, as the readers accept them)
// and its palette indices row by row, index 255 leaving the pixel undrawn and
// missing indices 0. Images stop at 256 Ki pixels per input, so that runs stay
// quick. The palette is a fixed one, kept across inputs, so that its colour
// table is built once.
#include <algorithm>

#include "fuzz_common.h"
#include "textures/canvas.h"
#include "textures/miptex.h"
#include "textures/palette.h"
#include "textures/tga.h"
#include "textures/wad.h"

namespace {

constexpr uint8_t kUndrawn = 255;
constexpr uint32_t kSideLimit = 4097;
constexpr int64_t kPixelLimit = int64_t(1) << 18;

Palette& fixedPalette() {
    static Palette palette = [] {
        Palette p;
        p.numColors = 256;
        p.colors.resize(256);
        for (uint32_t i = 0; i < 256; ++i) {
            p.colors[i] = 0xFF000000u + ((i * 37 & 0xFF) << 16) + ((i * 11 & 0xFF) << 8) + i;
        }
        return p;
    }();
    return palette;
}

void readImages(const uint8_t* data, size_t size, TextureList& list) {
    const Palette& palette = fixedPalette();
    size_t at = 0;
    int64_t pixels = 0;
    while (at + 4 <= size) {
        const uint32_t width = (data[at] | data[at + 1] << 8) % kSideLimit;
        const uint32_t height = (data[at + 2] | data[at + 3] << 8) % kSideLimit;
        at += 4;
        pixels += int64_t(width) * height;
        if (pixels > kPixelLimit)
            break;
        Canvas& canvas = appendCanvas(list, "image" + std::to_string(list.count) + ".bm");
        resetCanvas(canvas, width, height);
        for (uint32_t y = 0; y < canvas.height; ++y) {
            for (uint32_t x = 0; x < canvas.width; ++x) {
                const uint8_t index = at < size ? data[at++] : 0;
                canvasPixel(canvas, x, y) = index == kUndrawn ? 0 : paletteColor(palette, index);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzRun run;
    TextureList list;
    readImages(data + 1, size - 1, list);
    Palette& palette = fixedPalette();
    switch (data[0] % 5) {
        case 0:
            for (const Canvas& canvas : list.items)
                writeTga(scratchPath("out.tga"), canvas);
            break;
        case 1:
            for (Canvas& canvas : list.items)
                writeMipTex(scratchPath("out.mip"), canvas, palette);
            break;
        case 2:
            for (Canvas& canvas : list.items)
                writeMipTex(scratchPath("out.wal"), canvas, palette);
            break;
        default:
            writeWad(scratchPath("out.wad"), list, palette, data[0] % 5 == 3 ? 2 : 3);
            break;
    }
    releaseTextureList(list);
    return 0;
}
