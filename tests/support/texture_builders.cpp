/*
 * Turns chained calls into the raw bytes of a palette, art file, patch, name list, texture lump,
 * flat or BM image. The setters only store what they are given and return the builder; bytes() is
 * const and lays the lump out from its start, so a builder can be changed and asked again. Where a
 * format holds a table of offsets, bytes() writes zeros first and fills them in once the position
 * of the data is known. Counts, sizes and offsets may contradict the data, which is how the tests
 * make damaged input.
 */
#include "support/texture_builders.h"

#include "support/container_builders.h"

PaletteBuilder& PaletteBuilder::color(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    colors_[index] = {red, green, blue};
    return *this;
}

PaletteBuilder& PaletteBuilder::greyRamp() {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        colors_[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return *this;
}

// A size below 768 cuts the palette, so 767 loses the blue of colour 255; a larger one leaves
// zeros after byte 767.
std::vector<uint8_t> PaletteBuilder::bytes(size_t size) const {
    std::vector<uint8_t> out(size, 0);
    for (size_t i = 0; i < 768 && i < size; ++i)
        out[i] = colors_[i / 3][i % 3];
    return out;
}

ArtBuilder& ArtBuilder::tile(uint16_t width, uint16_t height, std::vector<uint8_t> columnMajor) {
    tiles_.push_back({width, height, std::move(columnMajor)});
    return *this;
}

ArtBuilder& ArtBuilder::filledTile(uint16_t width, uint16_t height, uint8_t index) {
    // Widened before the product, since 65535 x 65535 does not fit in an int.
    return tile(width, height, std::vector<uint8_t>(size_t(width) * height, index));
}

ArtBuilder& ArtBuilder::localEnd(int32_t value) {
    localEnd_ = value;
    return *this;
}

ArtBuilder& ArtBuilder::version(uint32_t value) {
    version_ = value;
    return *this;
}

std::vector<uint8_t> ArtBuilder::bytes() const {
    int32_t end = localEnd_ ? *localEnd_ : localStart_ + int32_t(tiles_.size()) - 1;
    // In 64 bits the range cannot overflow. A start of 0 and an end of -5 give -4 tiles, written
    // as a count of 0 with empty tables.
    int64_t n = int64_t(end) - localStart_ + 1;
    std::vector<uint8_t> out;
    appendU32(out, version_);
    appendU32(out, uint32_t(n > 0 ? n : 0));
    appendS32(out, localStart_);
    appendS32(out, end);
    auto tileAt = [&](int64_t d) -> const Tile* {
        return d < int64_t(tiles_.size()) ? &tiles_[d] : nullptr;
    };
    for (int64_t d = 0; d < n; ++d)
        appendU16(out, tileAt(d) ? tileAt(d)->width : 0);
    for (int64_t d = 0; d < n; ++d)
        appendU16(out, tileAt(d) ? tileAt(d)->height : 0);
    for (int64_t d = 0; d < n; ++d)
        appendU32(out, 0);
    // Pixels follow one another without offsets, so a tile given too few bytes shifts those after
    // it.
    for (const auto& t : tiles_)
        appendBytes(out, t.pixels);
    return out;
}

PatchBuilder& PatchBuilder::post(int32_t column, uint8_t top, std::vector<uint8_t> indices) {
    // at() throws for a column outside the patch, a negative one included.
    posts_.at(column).emplace_back(top, std::move(indices));
    return *this;
}

PatchBuilder& PatchBuilder::solid(uint8_t index) {
    // A post's length is written as one byte, so this suits heights up to 255.
    for (auto& column : posts_)
        column.emplace_back(0, std::vector<uint8_t>(height_, index));
    return *this;
}

PatchBuilder& PatchBuilder::columnOffset(int32_t column, uint32_t offset) {
    offsetOverrides_.emplace_back(column, offset);
    return *this;
}

std::vector<uint8_t> PatchBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendS16(out, width_);
    appendS16(out, height_);
    appendS16(out, 0);  // left offset
    appendS16(out, 0);  // top offset
    size_t table = out.size();
    for (size_t x = 0; x < posts_.size(); ++x)
        appendU32(out, 0);
    for (size_t x = 0; x < posts_.size(); ++x) {
        // Offsets count from the start of the lump. For an 8 x 8 patch the table takes bytes 8 to
        // 39, so column 0 starts at 40; with one post of 3 pixels it takes 3 + 3 + 1 + 1 = 8 bytes
        // and column 1 starts at 48.
        patchU32(out, table + 4 * x, uint32_t(out.size()));
        for (const auto& [top, indices] : posts_[x]) {
            appendU8(out, top);
            appendU8(out, uint8_t(indices.size()));
            appendU8(out, 0);
            appendBytes(out, indices);
            appendU8(out, 0);
        }
        appendU8(out, 255);
    }
    // Comes last, since the loop above would overwrite these; of two overrides for one column the
    // later wins.
    for (const auto& [column, offset] : offsetOverrides_)
        patchU32(out, table + 4 * column, offset);
    return out;
}

std::vector<uint8_t> pnamesBytes(const std::vector<std::string>& names,
                                 std::optional<int32_t> count) {
    std::vector<uint8_t> out;
    appendS32(out, count ? *count : int32_t(names.size()));
    for (const auto& name : names)
        appendName(out, name, 8);
    return out;
}

TextureLumpBuilder& TextureLumpBuilder::texture(std::string name, int16_t width, int16_t height,
                                                std::vector<PatchPlacement> patches) {
    textures_.push_back({std::move(name), width, height, std::move(patches), std::nullopt});
    return *this;
}

TextureLumpBuilder& TextureLumpBuilder::claimedPatchCount(int16_t count) {
    // Applies to the texture added last, so texture() must be called first.
    textures_.back().claimedCount = count;
    return *this;
}

std::vector<uint8_t> TextureLumpBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendU32(out, uint32_t(textures_.size()));
    size_t table = out.size();
    for (size_t i = 0; i < textures_.size(); ++i)
        appendU32(out, 0);
    for (size_t i = 0; i < textures_.size(); ++i) {
        const auto& t = textures_[i];
        patchU32(out, table + 4 * i, uint32_t(out.size()));
        appendName(out, t.name, 8);
        appendU32(out, 0);  // masked
        appendS16(out, t.width);
        appendS16(out, t.height);
        appendU32(out, 0);  // column directory
        appendS16(out, t.claimedCount ? *t.claimedCount : int16_t(t.patches.size()));
        for (const auto& p : t.patches) {
            appendS16(out, p.x);
            appendS16(out, p.y);
            appendS16(out, p.patch);
            appendS16(out, 1);  // step direction
            appendS16(out, 0);  // colour map
        }
    }
    return out;
}

std::vector<uint8_t> flatBytes(uint8_t (*index)(size_t), size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = index(i);
    return out;
}

BmBuilder& BmBuilder::compression(int16_t value) {
    compression_ = value;
    return *this;
}

BmBuilder& BmBuilder::signature(uint32_t value) {
    signature_ = value;
    return *this;
}

BmBuilder& BmBuilder::pixels(std::vector<uint8_t> bottomUpColumns) {
    pixels_ = std::move(bottomUpColumns);
    return *this;
}

std::vector<uint8_t> BmBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendU32(out, signature_);
    appendS16(out, width_);
    appendS16(out, height_);
    appendS16(out, width_);   // not used by the reader
    appendS16(out, height_);  // not used by the reader
    appendU8(out, 0x36);      // transparency flags
    appendU8(out, 0);
    appendS16(out, compression_);
    // Taken from the pixels held, not from width x height, so a BM given no pixels says 0.
    appendU32(out, uint32_t(pixels_.size()));
    // Fills the header up to 32 bytes, where the pixels start.
    for (int i = 0; i < 12; ++i)
        appendU8(out, 0);
    appendBytes(out, pixels_);
    return out;
}
