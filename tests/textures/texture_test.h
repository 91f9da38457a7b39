#pragma once
// What every texture test starts from: a clean run state, the console
// captured, and a few helpers to look at canvases.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "support/captured_test.h"
#include "support/texture_builders.h"
#include "textures/canvas.h"
#include "textures/palette.h"

class TextureTest : public CapturedTest {
  protected:
    std::string output() const { return consoleCaptured(); }

    // Palette whose colour i is (i, i, i): pixel values tell their index back.
    static Palette greyPalette() {
        Palette palette;
        ByteReader reader;
        setReaderData(reader, PaletteBuilder().greyRamp().bytes(), "grey.pal");
        loadPalette(palette, reader);
        return palette;
    }
};

// The pixel of index i in the grey palette.
inline uint32_t grey(uint32_t i) {
    return 0xFF000000u + i * 0x010101u;
}

// The canvas as rows of palette indices of the grey palette; -1 for undrawn pixels.
inline std::vector<std::vector<int>> greyRows(const Canvas& canvas) {
    std::vector<std::vector<int>> rows(canvas.height, std::vector<int>(canvas.width));
    for (uint32_t y = 0; y < canvas.height; ++y) {
        for (uint32_t x = 0; x < canvas.width; ++x) {
            uint32_t pixel = canvas.pixels[y * canvas.width + x];
            rows[y][x] = pixel == 0 ? -1 : static_cast<int>(pixel & 0xFF);
        }
    }
    return rows;
}

// A canvas of that size with every pixel set to the colour.
inline Canvas filledCanvas(uint32_t width, uint32_t height, uint32_t color) {
    Canvas canvas;
    resetCanvas(canvas, width, height);
    for (auto& pixel : canvas.pixels)
        pixel = color;
    return canvas;
}

inline ByteReader readerOf(std::vector<uint8_t> bytes, std::string name, uint8_t flags = 0) {
    ByteReader reader;
    setReaderData(reader, std::move(bytes), std::move(name), flags);
    return reader;
}
