#include "textures/mipmap.h"

#include "base/print.h"

namespace mipLayout {
constexpr uint32_t sideMultiple = 16;  // level 3 needs whole 8 x 8 blocks; the tools want 16
constexpr int32_t levels = 4;
}  // namespace mipLayout

static uint32_t roundUp(uint32_t n) {
    return (n + mipLayout::sideMultiple - 1) / mipLayout::sideMultiple * mipLayout::sideMultiple;
}

static void enlargeCanvas(Canvas& canvas, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < canvas.height; ++y) {
        for (uint32_t x = 0; x < canvas.width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = canvasPixel(canvas, x, y);
        }
    }
    canvas.pixels.swap(pixels);
    canvas.width = width;
    canvas.height = height;
}

int32_t mipMapProblem(const Canvas& canvas, const Palette& palette) {
    if (canvas.pixels.empty() || canvas.width == 0 || canvas.height == 0)
        return 1;
    if (palette.numColors == 0)
        return 2;
    return 0;
}

static uint32_t levelsSize(uint32_t b) {
    return b + b / 4 + b / 16 + b / 64;
}

uint32_t mipSetSize(uint32_t width, uint32_t height) {
    return levelsSize(roundUp(width) * roundUp(height));
}

int32_t genMipMap(Canvas& canvas, Palette& palette, MipSet& mipSet) {
    releaseMipSet(mipSet);
    if (int32_t problem = mipMapProblem(canvas, palette))
        return problem;
    if (canvas.width % mipLayout::sideMultiple != 0 ||
        canvas.height % mipLayout::sideMultiple != 0) {
        printMessage(0, "genMipMap:: canvas resized");
        enlargeCanvas(canvas, roundUp(canvas.width), roundUp(canvas.height));
    }
    uint32_t b = canvas.width * canvas.height;
    mipSet.width = canvas.width;
    mipSet.height = canvas.height;
    mipSet.size = levelsSize(b);
    mipSet.offsets[0] = 0;
    mipSet.offsets[1] = b;
    mipSet.offsets[2] = b + b / 4;
    mipSet.offsets[3] = b + b / 4 + b / 16;
    mipSet.data.assign(mipSet.size, 0);
    size_t next = 0;
    // Neighbouring pixels mostly share their colour: the last colour looked up
    // is kept.
    uint32_t lastColor = 0xFFFFFFFF;
    uint8_t lastIndex = 0;
    for (int32_t k = 0; k < mipLayout::levels; ++k) {
        uint32_t n = 1u << k;
        for (uint32_t r = 0; r < canvas.height / n; ++r) {
            for (uint32_t j = 0; j < canvas.width / n; ++j) {
                uint32_t red = 0, green = 0, blue = 0;
                for (uint32_t y = r * n; y < r * n + n; ++y) {
                    const uint32_t* row = &canvasPixel(canvas, 0, y);
                    for (uint32_t x = j * n; x < j * n + n; ++x) {
                        const uint32_t pixel = row[x];
                        red += colorRed(pixel);
                        green += colorGreen(pixel);
                        blue += colorBlue(pixel);
                    }
                }
                // The block holds 4^k pixels: dividing is shifting.
                red >>= 2 * k;
                green >>= 2 * k;
                blue >>= 2 * k;
                const uint32_t color = (red << 16) | (green << 8) | blue;
                if (color != lastColor) {
                    lastIndex = nearestColor(palette, red, green, blue);
                    lastColor = color;
                }
                mipSet.data[next++] = lastIndex;
            }
        }
    }
    return 0;
}

void releaseMipSet(MipSet& mipSet) {
    std::vector<uint8_t>().swap(mipSet.data);
    mipSet.width = mipSet.height = mipSet.size = 0;
    for (auto& offset : mipSet.offsets)
        offset = 0;
}
