/*
 * Gives the texture list canvases for the names in the map's copy records, comparing names without
 * regard to case. The list must already hold the source textures when addTextureCopies runs.
 * Records are taken in order, so a copy can also use the picture of one appended before it.
 */
#include "textures/texture_copies.h"

#include <string>

namespace {

constexpr uint32_t kStandInSize = 16;
constexpr uint32_t kStandInColor = 0xFF808080;

const Canvas* findCanvas(const TextureList& list, std::string_view name) {
    for (const Canvas& canvas : list.items) {
        // A canvas without a name is passed over.
        if (const char* own = canvasName(list, canvas); own && equalsIgnoreCase(own, name))
            return &canvas;
    }
    return nullptr;
}

}  // namespace

bool isTextureCopy(const MapData& map, std::string_view name) {
    for (const TextureCopy& copy : map.play.textureCopies) {
        if (equalsIgnoreCase(copy.name, name))
            return true;
    }
    return false;
}

void addTextureCopies(const MapData& map, TextureList& list) {
    for (const TextureCopy& copy : map.play.textureCopies) {
        if (copy.from.empty()) {
            Canvas& canvas = appendCanvas(list, copy.name);
            resetCanvas(canvas, kStandInSize, kStandInSize);
            canvas.pixels.assign(canvas.pixels.size(), kStandInColor);
            continue;
        }
        const Canvas* from = findCanvas(list, copy.from);
        // A missing source leaves the copy out, and a name already in the list keeps the picture
        // it has.
        if (!from || findCanvas(list, copy.name))
            continue;
        // The source's pixels are copied first: appending may move the list.
        const std::vector<uint32_t> pixels = from->pixels;
        const uint32_t width = from->width, height = from->height;
        Canvas& canvas = appendCanvas(list, copy.name);
        canvas.pixels = pixels;
        canvas.width = width;
        canvas.height = height;
    }
}
