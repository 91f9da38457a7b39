#pragma once
// Builders of the texture formats the converter reads: palettes, Build ART
// files, Doom patches, PNAMES and TEXTUREn lumps, flats and Dark Forces BM
// images. Plain C++; each gives the bytes of one lump.
//
//   auto art = ArtBuilder(0).tile(2, 3, {1, 2, 3, 4, 5, 6}).emptyTile().bytes();
//   auto patch = PatchBuilder(8, 8).post(0, 2, {5, 5, 5}).bytes();

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

// 768 bytes (or size bytes): colour i at bytes 3i to 3i + 2, unset colours 0.
class PaletteBuilder {
  public:
    PaletteBuilder& color(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    // Colour i = (i, i, i) for every index: a grey ramp.
    PaletteBuilder& greyRamp();
    std::vector<uint8_t> bytes(size_t size = 768) const;

  private:
    std::array<Rgb, 256> colors_{};
};

// One art file covering the tiles localStart, localStart + 1, ... in the order
// they are added; pixel bytes are given column by column as the format stores them.
class ArtBuilder {
  public:
    explicit ArtBuilder(int32_t localStart) : localStart_(localStart) {}
    ArtBuilder& tile(uint16_t width, uint16_t height, std::vector<uint8_t> columnMajor);
    // A tile of that size whose pixels are all one index.
    ArtBuilder& filledTile(uint16_t width, uint16_t height, uint8_t index);
    ArtBuilder& emptyTile() { return tile(0, 0, {}); }
    // Tiles up to localEnd that were not added are 0 x 0.
    ArtBuilder& localEnd(int32_t value);
    ArtBuilder& version(uint32_t value);
    std::vector<uint8_t> bytes() const;

  private:
    struct Tile {
        uint16_t width, height;
        std::vector<uint8_t> pixels;
    };
    int32_t localStart_;
    std::optional<int32_t> localEnd_;
    uint32_t version_ = 1;
    std::vector<Tile> tiles_;
};

// A patch in column-post form: header, column offsets, then each column's posts
// ended by 255. Columns without posts are empty.
class PatchBuilder {
  public:
    PatchBuilder(int16_t width, int16_t height)
        : width_(width), height_(height), posts_(width > 0 ? width : 0) {}
    PatchBuilder& post(int32_t column, uint8_t top, std::vector<uint8_t> indices);
    // Fills every column from the top with one post of that index.
    PatchBuilder& solid(uint8_t index);
    // Points a column's offset elsewhere (past the end, into the header, ...).
    PatchBuilder& columnOffset(int32_t column, uint32_t offset);
    std::vector<uint8_t> bytes() const;

  private:
    using Post = std::pair<uint8_t, std::vector<uint8_t>>;  // top row, indices
    int16_t width_, height_;
    std::vector<std::vector<Post>> posts_;
    std::vector<std::pair<int32_t, uint32_t>> offsetOverrides_;
};

// PNAMES: a count (by default the number of names), then 8-byte names.
std::vector<uint8_t> pnamesBytes(const std::vector<std::string>& names,
                                 std::optional<int32_t> count = std::nullopt);

struct PatchPlacement {
    int16_t x, y, patch;
};

// A TEXTUREn lump: count, offsets, then one record per texture.
class TextureLumpBuilder {
  public:
    TextureLumpBuilder& texture(std::string name, int16_t width, int16_t height,
                                std::vector<PatchPlacement> patches);
    // A record whose patch count claims more patches than it holds.
    TextureLumpBuilder& claimedPatchCount(int16_t count);
    std::vector<uint8_t> bytes() const;

  private:
    struct Texture {
        std::string name;
        int16_t width, height;
        std::vector<PatchPlacement> patches;
        std::optional<int16_t> claimedCount;
    };
    std::vector<Texture> textures_;
};

// A flat: size bytes (4,096 for a real one), byte i = index(i).
std::vector<uint8_t> flatBytes(uint8_t (*index)(size_t), size_t size = 4096);

// A Dark Forces BM image; pixels column by column from the left, each column
// from the bottom row up, as the format stores them.
class BmBuilder {
  public:
    BmBuilder(int16_t width, int16_t height) : width_(width), height_(height) {}
    BmBuilder& compression(int16_t value);
    BmBuilder& signature(uint32_t value);
    BmBuilder& pixels(std::vector<uint8_t> bottomUpColumns);
    std::vector<uint8_t> bytes() const;

  private:
    int16_t width_, height_, compression_ = 0;
    uint32_t signature_ = 0x1E204D42;
    std::vector<uint8_t> pixels_;
};
