#pragma once
// Texture images as the readers produce them and the writers consume them.
// Pixels are 32-bit colours in the form of Palette::colors; 0 means nothing
// was drawn there (alpha 0).

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "base/string_pool.h"
#include "textures/palette.h"

struct Canvas {
    std::vector<uint32_t> pixels;  // width x height, row by row from the top
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t name = 0;  // offset into the list's names pool
};

struct TextureList {
    std::vector<Canvas> items;  // in the order the readers appended them
    StringPool names;
    int32_t count = 0;
    int64_t pixels = 0;  // pixels taken from the export's budget by takeImage
};

// The largest image any reader accepts: level files declare sizes up to
// 65,535 x 65,535, which would ask for gigabytes.
constexpr int64_t MAX_IMAGE_PIXELS = 4096 * 4096;

// The pixels one export may hold, 256 MiB of 32-bit colour: a level's
// textures take a few megabytes; a damaged file could declare gigabytes.
constexpr int64_t MAX_EXPORT_PIXELS = 64 * 1024 * 1024;

// True when an image of that size may be made; otherwise prints the level-0
// line "context:: name is WxH, larger than 4096x4096, skipped".
bool imageSizeAllowed(std::string_view context, std::string_view name, int64_t width,
                      int64_t height);
// True when the image may be made (imageSizeAllowed) and fits what is left
// of the export's budget, which it then takes; otherwise prints the level-0
// line "context:: name is WxH, beyond the texture budget of 256 MiB, skipped".
bool takeImage(TextureList& list, std::string_view context, std::string_view name, int64_t width,
               int64_t height);
// True when the bytes left in the reader hold the width x height palette
// indices the image declares; otherwise prints the level-0 line
// "context:: name is WxH, N of M pixel bytes present, skipped".
bool pixelsPresent(const ByteReader& reader, std::string_view context, std::string_view name,
                   int64_t width, int64_t height);
// Gives the canvas that size with every pixel 0; a size of 0 leaves it without pixels.
void resetCanvas(Canvas& canvas, uint32_t width, uint32_t height);
inline uint32_t& canvasPixel(Canvas& canvas, uint32_t x, uint32_t y) {
    return canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
}

// Gives the canvas that size and fills it from the reader: palette indices
// stored column by column from the left, each column from the top row down,
// or from the bottom row up. Bytes past the end of the reader are index 0.
void readColumns(ByteReader& reader, Canvas& canvas, uint32_t width, uint32_t height,
                 const Palette& palette, bool bottomUp);

// Appends an empty canvas of that name; the reference holds until the next append.
Canvas& appendCanvas(TextureList& list, std::string_view name);
const char* canvasName(const TextureList& list, const Canvas& canvas);
void releaseTextureList(TextureList& list);
