#pragma once
// Builders of resource containers (WAD, GRP, RFF, GOB, PAK) and the byte
// helpers behind them. Plain C++: the tests, the benchmarks and the sample
// generator all use them. Every builder lays its container out the way real
// files do (header, data in entry order, directory) unless one of the
// corruption options overrides a header field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/little_endian.h"

// Little-endian appends: appendU8, appendU16 and appendU32 come from
// base/little_endian.h, the signed forms are here.
void appendS16(std::vector<uint8_t>& bytes, int16_t value);
void appendS32(std::vector<uint8_t>& bytes, int32_t value);
// text cut or padded with zero bytes to exactly width bytes.
void appendName(std::vector<uint8_t>& bytes, std::string_view text, size_t width);
void appendBytes(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more);
// The characters of a text as bytes, without terminator.
std::vector<uint8_t> textBytes(std::string_view text);
// Overwrites a little-endian 32-bit value at a byte offset (the vector grows if needed).
void patchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
// Writes bytes to a file; throws std::runtime_error when that fails.
void writeBytesFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The XOR scrambling of RFF files: byte i ^= (key + i) / step, for i < length.
void rffScramble(std::vector<uint8_t>& bytes, size_t begin, size_t length, int32_t key,
                 int32_t step);

// What the builders share: named entries, each holding its data (written
// where the format puts it), or naming an explicit offset and size with no
// data of its own (entry), the way a damaged directory does.
template <typename Builder>
class ContainerBuilder {
  public:
    void write(const std::string& path) const {
        writeBytesFile(path, static_cast<const Builder&>(*this).bytes());
    }

  protected:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
        std::optional<uint32_t> offset;
        uint32_t size = 0;
        std::string extension;  // RFF
        uint8_t flags = 0;      // RFF: the entry's own flag byte
    };

    Builder& add(std::string name, std::vector<uint8_t> bytes, std::optional<uint32_t> offset,
                 uint32_t size, std::string extension = {}, uint8_t flags = 0) {
        entries_.push_back(
            {std::move(name), std::move(bytes), offset, size, std::move(extension), flags});
        return static_cast<Builder&>(*this);
    }
    Builder& lump(std::string name, std::vector<uint8_t> bytes) {
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        return add(std::move(name), std::move(bytes), std::nullopt, size);
    }
    Builder& entry(std::string name, uint32_t offset, uint32_t size) {
        return add(std::move(name), {}, offset, size);
    }
    // Appends the data of every entry, in entry order; the offset each entry
    // names (where its data went, or its explicit offset).
    std::vector<uint32_t> appendData(std::vector<uint8_t>& out) const {
        std::vector<uint32_t> offsets;
        for (const Entry& e : entries_) {
            offsets.push_back(e.offset.value_or(static_cast<uint32_t>(out.size())));
            appendBytes(out, e.bytes);
        }
        return offsets;
    }
    uint32_t numEntries() const { return static_cast<uint32_t>(entries_.size()); }

    std::vector<Entry> entries_;
};

// WAD: "IWAD"/"PWAD", lump count, directory offset; data after the header,
// the directory of 16-byte entries at the end.
class WadBuilder : public ContainerBuilder<WadBuilder> {
  public:
    using ContainerBuilder::entry;
    using ContainerBuilder::lump;
    // A marker is an empty lump (E1M1, MAP01, F_START, P_END ...).
    WadBuilder& marker(std::string name) { return lump(std::move(name), {}); }
    WadBuilder& signature(std::string text);
    WadBuilder& directoryCount(uint32_t count);
    WadBuilder& directoryOffset(uint32_t offset);
    std::vector<uint8_t> bytes() const;

  private:
    std::string signature_ = "IWAD";
    std::optional<uint32_t> count_, directoryOffset_;
};

// GRP: 12-byte signature, file count, 16-byte entries (12-byte name, size),
// then the data of every entry back to back.
class GrpBuilder : public ContainerBuilder<GrpBuilder> {
  public:
    static constexpr const char* kSignature = "Quorvantelix";
    using ContainerBuilder::lump;
    // A directory entry claiming size bytes that are not written.
    GrpBuilder& entry(std::string name, uint32_t size);
    GrpBuilder& signature(std::string text);
    GrpBuilder& fileCount(uint32_t count);
    std::vector<uint8_t> bytes() const;

  private:
    std::string signature_ = kSignature;
    std::optional<uint32_t> count_;
};

// RFF: signature, version word, directory offset, file count; data after the
// 16-byte header, the 48-byte entries at the end. Version 3 scrambles the
// directory with its own offset as key, and the first 256 bytes of entries
// whose flag byte has 0x10, exactly as the reader expects to undo them.
class RffBuilder : public ContainerBuilder<RffBuilder> {
  public:
    static constexpr uint32_t kSignature = 0x1A464652;
    static constexpr uint8_t kEntryScrambled = 0x10;
    explicit RffBuilder(uint8_t majorVersion = 3) : major_(majorVersion) {}
    // name and extension are stored separately (8 and 3 bytes); entryFlags is
    // the entry's own flag byte.
    RffBuilder& lump(std::string name, std::string extension, std::vector<uint8_t> bytes,
                     uint8_t entryFlags = 0);
    RffBuilder& entry(std::string name, std::string extension, uint32_t offset, uint32_t size,
                      uint8_t entryFlags = 0);
    RffBuilder& signature(uint32_t value);
    RffBuilder& version(uint8_t minor, uint8_t major);
    RffBuilder& directoryOffset(uint32_t offset);
    RffBuilder& fileCount(uint32_t count);
    std::vector<uint8_t> bytes() const;

  private:
    uint32_t signature_ = kSignature;
    uint8_t minor_ = 0, major_ = 3;
    std::optional<uint32_t> count_, directoryOffset_;
};

// GOB: "GOB\n", directory offset; data after the 8-byte header; at the
// directory offset a count and 21-byte entries (offset, size, 13-byte name).
class GobBuilder : public ContainerBuilder<GobBuilder> {
  public:
    static constexpr uint32_t kSignature = 0x0A424F47;
    using ContainerBuilder::entry;
    using ContainerBuilder::lump;
    GobBuilder& signature(uint32_t value);
    GobBuilder& directoryOffset(uint32_t offset);
    GobBuilder& entryCount(uint32_t count);
    std::vector<uint8_t> bytes() const;

  private:
    uint32_t signature_ = kSignature;
    std::optional<uint32_t> count_, directoryOffset_;
};

// PAK: "PACK", directory offset, directory size; data after the 12-byte
// header; 64-byte entries (56-byte name, offset, size) at the end.
class PakBuilder : public ContainerBuilder<PakBuilder> {
  public:
    using ContainerBuilder::entry;
    using ContainerBuilder::lump;
    PakBuilder& signature(std::string text);
    PakBuilder& directoryOffset(uint32_t offset);
    PakBuilder& directorySize(uint32_t size);
    std::vector<uint8_t> bytes() const;

  private:
    std::string signature_ = "PACK";
    std::optional<uint32_t> directoryOffset_, directorySize_;
};
