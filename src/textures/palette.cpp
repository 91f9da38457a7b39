#include "textures/palette.h"

#include <algorithm>

#include "base/print.h"

namespace paletteLayout {
constexpr uint32_t numColors = 256;
constexpr uint32_t size = 768;  // red, green, blue per colour
constexpr uint32_t tableSize = 65536;
constexpr uint32_t cellLevels = 32;  // levels per component in a cell number
constexpr uint32_t levelStep = 15;   // component value of one level
}  // namespace paletteLayout

int32_t loadPalette(Palette& palette, const ByteReader& reader) {
    releasePalette(palette);
    if (reader.length < paletteLayout::size || reader.data.size() < paletteLayout::size) {
        printMessage(0, "%s isn't a palette", reader.name);
        return 1;
    }
    palette.numColors = paletteLayout::numColors;
    palette.colors.resize(paletteLayout::numColors);
    uint8_t largest =
        *std::max_element(reader.data.begin(), reader.data.begin() + paletteLayout::size);
    // Build and Dark Forces palettes hold 6-bit components (0 to 63); they are
    // widened by a shift, so 63 becomes 252.
    uint32_t shift = 0;
    if (largest < 64) {
        printMessage(0, "converting %s to ACT", reader.name);
        shift = 2;
    }
    for (uint32_t i = 0; i < paletteLayout::numColors; ++i) {
        uint32_t red = reader.data[3 * i] << shift;
        uint32_t green = reader.data[3 * i + 1] << shift;
        uint32_t blue = reader.data[3 * i + 2] << shift;
        palette.colors[i] = 0xFF000000u + (red << 16) + (green << 8) + blue;
    }
    return 0;
}

static void buildConversionTable(Palette& palette) {
    using namespace paletteLayout;
    printMessage(1, "Initializing conversion table...");
    palette.conversionTable.assign(tableSize, 0);
    palette.tableSize = tableSize;
    // Bit 15 takes no part in a cell number, so the upper half repeats the
    // lower one. Squared distances are exact integers and order like the
    // distances themselves; strictly smaller keeps the lowest index on ties.
    constexpr uint32_t half = tableSize / 2;
    for (uint32_t i = 0; i < half; ++i) {
        int32_t red = levelStep * ((i >> 10) % cellLevels);
        int32_t green = levelStep * ((i >> 5) % cellLevels);
        int32_t blue = levelStep * (i % cellLevels);
        int64_t best = INT64_MAX;
        uint8_t bestIndex = 0;
        for (int32_t j = 0; j < palette.numColors; ++j) {
            uint32_t color = palette.colors[j];
            int64_t dr = red - static_cast<int32_t>(colorRed(color));
            int64_t dg = green - static_cast<int32_t>(colorGreen(color));
            int64_t db = blue - static_cast<int32_t>(colorBlue(color));
            int64_t distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                bestIndex = static_cast<uint8_t>(j);
            }
        }
        palette.conversionTable[i] = bestIndex;
        palette.conversionTable[i + half] = bestIndex;
    }
}

uint8_t nearestColor(Palette& palette, uint32_t red, uint32_t green, uint32_t blue) {
    using namespace paletteLayout;
    if (palette.numColors == 0 || palette.colors.empty())
        return 0;
    if (palette.tableSize == 0)
        buildConversionTable(palette);
    uint32_t cell = (red / levelStep) * 1024 + (green / levelStep) * 32 + blue / levelStep;
    return palette.conversionTable[cell % tableSize];
}

uint32_t paletteColor(const Palette& palette, uint8_t index) {
    if (index >= palette.colors.size())
        return 0;
    return palette.colors[index];
}

void releasePalette(Palette& palette) {
    std::vector<uint8_t>().swap(palette.conversionTable);
    std::vector<uint32_t>().swap(palette.colors);
    palette.numColors = 0;
    palette.tableSize = 0;
}
