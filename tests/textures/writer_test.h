#pragma once
// Shared by the writer tests: expected file bytes are built with the same
// little-endian appends the fixtures use, and files land in a temporary
// directory that is also the current one, so that relative names work.

#include <cstdint>
#include <string>
#include <vector>

#include "support/container_builders.h"
#include "support/temp_dir.h"
#include "texture_test.h"

class WriterTest : public TextureTest {
  protected:
    TempDir dir{true};
    Palette palette = greyPalette();
};

inline uint32_t readU32At(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size())
        return 0xFFFFFFFFu;
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

inline std::string readFieldAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
    std::string text;
    for (size_t i = offset; i < offset + width && i < bytes.size() && bytes[i] != 0; ++i) {
        text.push_back(char(bytes[i]));
    }
    return text;
}
