#include "textures/art.h"

#include <algorithm>

#include "base/print.h"

int32_t loadBuildArt(ByteReader& reader, const std::vector<int32_t>& requested, TextureList& list,
                     const Palette& palette) {
    printMessage(4, "[[loadBuildArt]]");
    printMessage(4, "    source: %s", reader.name);
    uint32_t version = 0;
    readU32(reader, version);
    if (version != artLayout::version) {
        printMessage(0, "%s is not version 1", reader.name);
        return 1;
    }
    uint32_t numTiles = 0;
    int32_t localStart = 0, localEnd = 0;
    readU32(reader, numTiles);
    readS32(reader, localStart);
    readS32(reader, localEnd);
    printMessage(4, "localStart: %i", localStart);
    printMessage(4, "  localEnd: %i", localEnd);
    int64_t n = static_cast<int64_t>(localEnd) - localStart + 1;
    if (n <= 0) {
        printMessage(0, "%s is not a valid ART file", reader.name);
        return 1;
    }
    auto k = std::find_if(requested.begin(), requested.end(),
                          [&](int32_t t) { return t >= localStart; });
    if (k == requested.end()) {
        printMessage(4, "//");
        return 0;
    }
    // The size tables must lie inside the file before they are trusted with
    // the tile range: a range read from a damaged header may be billions long.
    if (artLayout::headerSize + artLayout::tableBytesPerTile * static_cast<uint64_t>(n) >
        reader.length) {
        printMessage(0, "%s is not a valid ART file", reader.name);
        return 1;
    }
    std::vector<uint16_t> widths(n), heights(n);
    for (auto& w : widths)
        readU16(reader, w);
    for (auto& h : heights)
        readU16(reader, h);
    skipBytes(reader, static_cast<uint32_t>(4 * n));  // animation words, inside the file
    for (int64_t d = 0; d < n; ++d) {
        int64_t t = localStart + d;
        // At most 65,535 x 65,535: a 32-bit count.
        uint32_t tileBytes = static_cast<uint32_t>(widths[d]) * heights[d];
        if (*k != t) {
            skipBytes(reader, tileBytes);
            continue;
        }
        std::string name = std::to_string(t);
        if (tileBytes != 0 && imageSizeAllowed("loadBuildArt", name, widths[d], heights[d]) &&
            pixelsPresent(reader, "loadBuildArt", name, widths[d], heights[d]) &&
            takeImage(list, "loadBuildArt", name, widths[d], heights[d])) {
            // Tiles are stored column by column, each column from the top.
            readColumns(reader, appendCanvas(list, name), widths[d], heights[d], palette, false);
        } else {
            skipBytes(reader, tileBytes);
        }
        if (++k == requested.end()) {
            printMessage(4, "//");
            return 1;
        }
    }
    printMessage(4, "//");
    return 0;
}
