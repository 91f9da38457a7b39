/*
 * Holds the pixel storage and the size checks that the texture readers share. A reader asks
 * takeImage or imageSizeAllowed before it makes an image, and a canvas then gets its size and
 * blank pixels from resetCanvas. Names live in the list's pool and a canvas stores an offset, so a
 * canvas can be named only together with its list. Sizes of zero or less pass the checks, as they
 * need no pixels.
 */
#include "textures/canvas.h"

#include "base/print.h"

bool imageSizeAllowed(std::string_view context, std::string_view name, int64_t width,
                      int64_t height) {
    // The limit is on the product, so 8192x2048 passes.
    if (width <= 0 || height <= 0 || width * height <= MAX_IMAGE_PIXELS)
        return true;
    printMessage(0, "%s:: %s is %ix%i, larger than 4096x4096, skipped", context, name, width,
                 height);
    return false;
}

bool takeImage(TextureList& list, std::string_view context, std::string_view name, int64_t width,
               int64_t height) {
    if (width <= 0 || height <= 0)
        return true;
    if (!imageSizeAllowed(context, name, width, height))
        return false;
    // A refused image takes nothing, so a smaller one may still fit. Four images of 4096x4096 use
    // up the budget exactly.
    if (list.pixels + width * height > MAX_EXPORT_PIXELS) {
        printMessage(0, "%s:: %s is %ix%i, beyond the texture budget of 256 MiB, skipped", context,
                     name, width, height);
        return false;
    }
    list.pixels += width * height;
    return true;
}

bool pixelsPresent(const ByteReader& reader, std::string_view context, std::string_view name,
                   int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        return true;
    const int64_t wanted = width * height;
    const int64_t present =
        reader.position < reader.length ? int64_t(reader.length) - reader.position : 0;
    if (present >= wanted)
        return true;
    printMessage(0, "%s:: %s is %ix%i, %i of %i pixel bytes present, skipped", context, name, width,
                 height, present, wanted);
    return false;
}

void resetCanvas(Canvas& canvas, uint32_t width, uint32_t height) {
    // One zero side clears both, so no canvas claims rows or columns it has no pixels for.
    if (width == 0 || height == 0)
        width = height = 0;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * height, 0);
}

void readColumns(ByteReader& reader, Canvas& canvas, uint32_t width, uint32_t height,
                 const Palette& palette, bool bottomUp) {
    resetCanvas(canvas, width, height);
    std::vector<uint8_t> bytes(canvas.pixels.size(), 0);
    uint32_t n = static_cast<uint32_t>(bytes.size());
    readBlock(reader, bytes.data(), n);
    size_t i = 0;
    for (uint32_t x = 0; x < canvas.width; ++x) {
        for (uint32_t y = 0; y < canvas.height; ++y) {
            // With a height of 4, bottomUp puts the first byte of a column in row 3.
            uint32_t row = bottomUp ? canvas.height - 1 - y : y;
            canvasPixel(canvas, x, row) = paletteColor(palette, bytes[i++]);
        }
    }
}

Canvas& appendCanvas(TextureList& list, std::string_view name) {
    Canvas canvas;
    canvas.name = poolAdd(list.names, name);
    list.items.push_back(std::move(canvas));
    list.count = static_cast<int32_t>(list.items.size());
    return list.items.back();
}

const char* canvasName(const TextureList& list, const Canvas& canvas) {
    const char* name = poolGetAt(list.names, canvas.name);
    return name ? name : "";
}

void releaseTextureList(TextureList& list) {
    // Swapping with an empty vector frees the memory, which clear() need not do.
    std::vector<Canvas>().swap(list.items);
    poolRelease(list.names);
    list.count = 0;
}
