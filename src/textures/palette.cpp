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

// Nearest palette index of one colour cell. Squared distances are exact
// integers and order like the distances themselves; strictly smaller keeps the
// lowest index on ties.
static uint8_t nearestOfCell(const Palette& palette, uint32_t cell) {
    using namespace paletteLayout;
    int32_t red = levelStep * ((cell >> 10) % cellLevels);
    int32_t green = levelStep * ((cell >> 5) % cellLevels);
    int32_t blue = levelStep * (cell % cellLevels);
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
    return bestIndex;
}

// The table is made on the first lookup, but each cell is only worked out the
// first time it is asked for: textures use a few thousand of the 32,768 cells,
// and working out all of them costs more than a whole map conversion.
static void buildConversionTable(Palette& palette) {
    printMessage(1, "Initializing conversion table...");
    palette.conversionTable.assign(paletteLayout::tableSize, 0);
    palette.cellKnown.assign(paletteLayout::tableSize / 2, false);
    palette.tableSize = paletteLayout::tableSize;
}

uint8_t nearestColor(Palette& palette, uint32_t red, uint32_t green, uint32_t blue) {
    using namespace paletteLayout;
    if (palette.numColors == 0 || palette.colors.empty())
        return 0;
    if (palette.tableSize == 0)
        buildConversionTable(palette);
    uint32_t cell = (red / levelStep) * 1024 + (green / levelStep) * 32 + blue / levelStep;
    // Bit 15 takes no part in a cell number: the upper half of the table
    // repeats the lower one.
    uint32_t lower = cell % (tableSize / 2);
    if (!palette.cellKnown[lower]) {
        uint8_t index = nearestOfCell(palette, lower);
        palette.conversionTable[lower] = index;
        palette.conversionTable[lower + tableSize / 2] = index;
        palette.cellKnown[lower] = true;
    }
    return palette.conversionTable[cell % tableSize];
}

void releasePalette(Palette& palette) {
    std::vector<uint8_t>().swap(palette.conversionTable);
    std::vector<bool>().swap(palette.cellKnown);
    std::vector<uint32_t>().swap(palette.colors);
    palette.numColors = 0;
    palette.tableSize = 0;
}
