#include "textures/mipmap.h"

#include <array>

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

namespace {

// The colour sums of one block; 64 pixels of 255 at most fit in 16 bits.
struct ChannelSums {
    uint16_t red = 0, green = 0, blue = 0;
};

ChannelSums addSums(const ChannelSums& a, const ChannelSums& b, const ChannelSums& c,
                    const ChannelSums& d) {
    return {static_cast<uint16_t>(a.red + b.red + c.red + d.red),
            static_cast<uint16_t>(a.green + b.green + c.green + d.green),
            static_cast<uint16_t>(a.blue + b.blue + c.blue + d.blue)};
}

// nearestColor with the colours already asked for kept at hand: a texture
// holds a few hundred colours among tens of thousands of pixels.
class ColorLookup {
  public:
    explicit ColorLookup(Palette& palette) : palette_(palette) { keys_.fill(kNone); }
    uint8_t operator()(uint32_t red, uint32_t green, uint32_t blue) {
        const uint32_t color = (red << 16) | (green << 8) | blue;
        if (color == lastColor_)
            return lastValue_;
        lastColor_ = color;
        const uint32_t slot = (color * 2654435761u) >> (32 - kSlotBits);
        if (keys_[slot] != color) {
            keys_[slot] = color;
            values_[slot] = nearestColor(palette_, red, green, blue);
        }
        lastValue_ = values_[slot];
        return lastValue_;
    }

  private:
    static constexpr uint32_t kSlotBits = 12;
    static constexpr uint32_t kNone = 0xFFFFFFFF;  // no colour: colours have 24 bits
    Palette& palette_;
    std::array<uint32_t, 1u << kSlotBits> keys_;
    std::array<uint8_t, 1u << kSlotBits> values_{};
    // Neighbouring pixels mostly share their colour.
    uint32_t lastColor_ = kNone;
    uint8_t lastValue_ = 0;
};

}  // namespace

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
    uint8_t* next = mipSet.data.data();
    ColorLookup lookup(palette);
    // Level 0 is the canvas itself.
    const uint32_t* pixels = canvas.pixels.data();
    for (uint32_t i = 0; i < b; ++i) {
        const uint32_t pixel = pixels[i];
        *next++ = lookup(colorRed(pixel), colorGreen(pixel), colorBlue(pixel));
    }
    // Level k holds the averages of 2^k x 2^k blocks. The sums of a level's
    // blocks are the sums of four blocks of the level before, exactly the
    // sums of all their pixels, so the canvas is read only once.
    uint32_t width = canvas.width / 2, height = canvas.height / 2;
    std::vector<ChannelSums> sums(static_cast<size_t>(width) * height);
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t* top = &canvasPixel(canvas, 0, 2 * r);
        const uint32_t* bottom = &canvasPixel(canvas, 0, 2 * r + 1);
        for (uint32_t j = 0; j < width; ++j) {
            ChannelSums& sum = sums[static_cast<size_t>(r) * width + j];
            for (uint32_t pixel : {top[2 * j], top[2 * j + 1], bottom[2 * j], bottom[2 * j + 1]}) {
                sum.red = static_cast<uint16_t>(sum.red + colorRed(pixel));
                sum.green = static_cast<uint16_t>(sum.green + colorGreen(pixel));
                sum.blue = static_cast<uint16_t>(sum.blue + colorBlue(pixel));
            }
        }
    }
    for (int32_t k = 1; k < mipLayout::levels; ++k) {
        // The block holds 4^k pixels: dividing is shifting.
        for (const ChannelSums& sum : sums)
            *next++ = lookup(uint32_t(sum.red) >> 2 * k, uint32_t(sum.green) >> 2 * k,
                             uint32_t(sum.blue) >> 2 * k);
        if (k + 1 == mipLayout::levels)
            break;
        const uint32_t below = width;
        width /= 2;
        height /= 2;
        for (uint32_t r = 0; r < height; ++r) {
            for (uint32_t j = 0; j < width; ++j) {
                const ChannelSums* a = &sums[static_cast<size_t>(2 * r) * below + 2 * j];
                const ChannelSums* c = a + below;
                // Written at or before the first block it reads: nothing read later is lost.
                sums[static_cast<size_t>(r) * width + j] = addSums(a[0], a[1], c[0], c[1]);
            }
        }
        sums.resize(static_cast<size_t>(width) * height);
    }
    return 0;
}

void releaseMipSet(MipSet& mipSet) {
    std::vector<uint8_t>().swap(mipSet.data);
    mipSet.width = mipSet.height = mipSet.size = 0;
    for (auto& offset : mipSet.offsets)
        offset = 0;
}
