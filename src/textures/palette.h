#pragma once
// A 256-colour palette and the nearest-colour search that turns 32-bit colours
// back into palette indices. The search goes through a table of 32,768 colour
// cells (five bits per component, each level standing for 15 x level), built
// on the first lookup and kept with the palette.

#include <cstdint>
#include <vector>

#include "base/byte_reader.h"

struct Palette {
    std::vector<uint8_t> conversionTable;  // palette index of every colour cell; empty until built
    std::vector<bool> cellKnown;           // cells of the lower half worked out so far
    std::vector<uint32_t> colors;          // 0xFF000000 + R * 65536 + G * 256 + B
    int32_t numColors = 0;                 // 256 once loaded
    int32_t tableSize = 0;                 // 65,536 once the table is built
};

// 0 on success, 1 when the reader holds fewer than 768 bytes. Only the first
// 768 bytes count; components that all stay below 64 are 6-bit and scaled by 4.
int32_t loadPalette(Palette& palette, const ByteReader& reader);
// Index of the palette entry nearest to the colour cell of (red, green, blue);
// 0 for an empty palette.
uint8_t nearestColor(Palette& palette, uint32_t red, uint32_t green, uint32_t blue);
// The colour of an index as an image pixel; 0 (nothing drawn) when the palette
// has no such entry.
inline uint32_t paletteColor(const Palette& palette, uint8_t index) {
    return index < palette.colors.size() ? palette.colors[index] : 0;
}
void releasePalette(Palette& palette);

inline uint32_t colorRed(uint32_t color) {
    return (color >> 16) & 0xFF;
}
inline uint32_t colorGreen(uint32_t color) {
    return (color >> 8) & 0xFF;
}
inline uint32_t colorBlue(uint32_t color) {
    return color & 0xFF;
}
