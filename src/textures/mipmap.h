#pragma once
// The four 8-bit mip levels that Quake-family textures carry, matched to a
// destination palette.

#include <cstdint>
#include <vector>

#include "textures/canvas.h"
#include "textures/palette.h"

struct MipSet {
    std::vector<uint8_t> data;  // the four levels back to back, each row by row from the top
    uint32_t width = 0;         // of level 0
    uint32_t height = 0;
    uint32_t size = 0;  // b + b/4 + b/16 + b/64 with b = width x height
    uint32_t offsets[4] = {0, 0, 0, 0};
};

// 0, 1 when the canvas has no pixels, 2 when the palette has no colours. A
// canvas whose sides are not multiples of 16 is enlarged with undrawn pixels.
int32_t genMipMap(Canvas& canvas, Palette& palette, MipSet& mipSet);
// What genMipMap would return before it makes anything: 0 when it can.
int32_t mipMapProblem(const Canvas& canvas, const Palette& palette);
// The bytes of the four levels genMipMap makes of a canvas of that size,
// once its sides are enlarged to multiples of 16.
uint32_t mipSetSize(uint32_t width, uint32_t height);
void releaseMipSet(MipSet& mipSet);
