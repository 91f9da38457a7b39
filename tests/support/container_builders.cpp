/*
 * Assembles the bytes of WAD, GRP, RFF, GOB and PAK containers from the entries and overrides
 * collected in the builders. The setters only record a value and hand the builder back; nothing is
 * laid out until bytes() runs. There the header goes out with a zero for the directory offset,
 * appendData writes the contents and reports where each went, the directory follows, and patchU32
 * completes the header. GRP departs from this: its directory precedes the data and holds no
 * offsets. An override changes a stated number, not where things are written.
 */
#include "support/container_builders.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

void appendS16(std::vector<uint8_t>& bytes, int16_t value) {
    appendU16(bytes, static_cast<uint16_t>(value));
}

void appendS32(std::vector<uint8_t>& bytes, int32_t value) {
    appendU32(bytes, static_cast<uint32_t>(value));
}

// A width of 8 turns "E1M1" into four characters and four zeros; a text of 8 or more characters
// fills the field and leaves no terminating zero.
void appendName(std::vector<uint8_t>& bytes, std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

void appendBytes(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

std::vector<uint8_t> textBytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

void patchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    // Growing comes before data() is taken, because resize may move the storage to another
    // address.
    if (bytes.size() < offset + 4) {
        bytes.resize(offset + 4, 0);
    }
    setU32(bytes.data() + offset, value);
}

void writeBytesFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one check reports it as well as a
    // failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// XOR undoes itself, so a second call with the same key and step restores the bytes. With key 0
// and step 2, bytes 0 and 1 get 0, bytes 2 and 3 get 1, and so on. The loop stops at the end of
// the vector when length reaches past it; step must not be zero.
void rffScramble(std::vector<uint8_t>& bytes, size_t begin, size_t length, int32_t key,
                 int32_t step) {
    for (size_t i = 0; i < length && begin + i < bytes.size(); ++i) {
        // The sum is formed unsigned so that a large key wraps around instead of overflowing a
        // signed integer; the division is signed.
        int32_t value =
            static_cast<int32_t>(static_cast<uint32_t>(key) + static_cast<uint32_t>(i)) / step;
        bytes[begin + i] ^= static_cast<uint8_t>(value & 0xFF);
    }
}

// ---------------------------------------------------------------- WAD

WadBuilder& WadBuilder::signature(std::string text) {
    signature_ = std::move(text);
    return *this;
}

WadBuilder& WadBuilder::directoryCount(uint32_t count) {
    count_ = count;
    return *this;
}

WadBuilder& WadBuilder::directoryOffset(uint32_t offset) {
    directoryOffset_ = offset;
    return *this;
}

std::vector<uint8_t> WadBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendName(out, signature_, 4);
    appendU32(out, count_.value_or(numEntries()));
    appendU32(out, 0);  // directory offset, patched below
    const std::vector<uint32_t> offsets = appendData(out);
    // With a single 5-byte lump the data sits at 12, right after the header, and the directory
    // starts at 17; nothing is aligned.
    const uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        appendU32(out, offsets[i]);
        appendU32(out, entries_[i].size);
        appendName(out, entries_[i].name, 8);
    }
    patchU32(out, 8, directoryOffset_.value_or(directory));
    return out;
}

// ---------------------------------------------------------------- GRP

GrpBuilder& GrpBuilder::entry(std::string name, uint32_t size) {
    // The claimed size stands beside empty data, so the next entry's data follows at once, with no
    // gap for the claimed bytes.
    return add(std::move(name), {}, std::nullopt, size);
}

GrpBuilder& GrpBuilder::signature(std::string text) {
    signature_ = std::move(text);
    return *this;
}

GrpBuilder& GrpBuilder::fileCount(uint32_t count) {
    count_ = count;
    return *this;
}

std::vector<uint8_t> GrpBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendName(out, signature_, 12);
    appendU32(out, count_.value_or(numEntries()));
    for (const Entry& e : entries_) {
        appendName(out, e.name, 12);
        appendU32(out, e.size);
    }
    appendData(out);  // a GRP directory holds no offsets
    return out;
}

// ---------------------------------------------------------------- RFF

namespace {
namespace rffBuild {
// Byte positions within one directory entry. The flag byte is followed by three extension bytes
// (33 to 35) and eight name bytes (36 to 43); bytes that no field covers stay zero.
constexpr uint32_t entrySize = 48;
constexpr uint32_t offsetField = 16;
constexpr uint32_t sizeField = 20;
constexpr uint32_t flagsField = 32;
constexpr uint32_t extensionField = 33;
constexpr uint32_t nameField = 36;
constexpr uint32_t scrambledHead = 256;
}  // namespace rffBuild
}  // namespace

RffBuilder& RffBuilder::lump(std::string name, std::string extension, std::vector<uint8_t> bytes,
                             uint8_t entryFlags) {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    return add(std::move(name), std::move(bytes), std::nullopt, size, std::move(extension),
               entryFlags);
}

RffBuilder& RffBuilder::entry(std::string name, std::string extension, uint32_t offset,
                              uint32_t size, uint8_t entryFlags) {
    return add(std::move(name), {}, offset, size, std::move(extension), entryFlags);
}

RffBuilder& RffBuilder::signature(uint32_t value) {
    signature_ = value;
    return *this;
}

RffBuilder& RffBuilder::version(uint8_t minor, uint8_t major) {
    minor_ = minor;
    major_ = major;
    return *this;
}

RffBuilder& RffBuilder::directoryOffset(uint32_t offset) {
    directoryOffset_ = offset;
    return *this;
}

RffBuilder& RffBuilder::fileCount(uint32_t count) {
    count_ = count;
    return *this;
}

std::vector<uint8_t> RffBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendU32(out, signature_);
    appendU8(out, minor_);
    appendU8(out, major_);
    appendU16(out, 0);
    appendU32(out, 0);  // directory offset, patched below
    appendU32(out, count_.value_or(numEntries()));
    const std::vector<uint32_t> offsets = appendData(out);
    if (major_ == 3) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (!e.offset && (e.flags & kEntryScrambled)) {
                // The key restarts at 0 for each entry, and the length is capped by the entry's
                // own size, so a 10-byte lump does not scramble the start of its neighbour.
                rffScramble(out, offsets[i],
                            std::min<size_t>(e.bytes.size(), rffBuild::scrambledHead), 0, 2);
            }
        }
    }
    const uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const size_t base = out.size();
        // Zeroed first, so short names and extensions end up padded; longer ones are cut at 8 and
        // 3 bytes.
        out.resize(base + rffBuild::entrySize, 0);
        patchU32(out, base + rffBuild::offsetField, offsets[i]);
        patchU32(out, base + rffBuild::sizeField, e.size);
        out[base + rffBuild::flagsField] = e.flags;
        for (size_t k = 0; k < 3 && k < e.extension.size(); ++k) {
            out[base + rffBuild::extensionField + k] = static_cast<uint8_t>(e.extension[k]);
        }
        for (size_t k = 0; k < 8 && k < e.name.size(); ++k) {
            out[base + rffBuild::nameField + k] = static_cast<uint8_t>(e.name[k]);
        }
    }
    const uint32_t stated = directoryOffset_.value_or(directory);
    patchU32(out, 8, stated);
    // This waits until every directory field is written, as plain writes must not land in
    // scrambled bytes. The range starts at the real directory even when stated differs: with a
    // directory at 100 and a stated offset of 40, byte 100 is XORed with 20.
    if (major_ == 3) {
        // The reader unscrambles with the offset the header states.
        rffScramble(out, directory, out.size() - directory, static_cast<int32_t>(stated), 2);
    }
    return out;
}

// ---------------------------------------------------------------- GOB

GobBuilder& GobBuilder::signature(uint32_t value) {
    signature_ = value;
    return *this;
}

GobBuilder& GobBuilder::directoryOffset(uint32_t offset) {
    directoryOffset_ = offset;
    return *this;
}

GobBuilder& GobBuilder::entryCount(uint32_t count) {
    count_ = count;
    return *this;
}

std::vector<uint8_t> GobBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendU32(out, signature_);
    appendU32(out, 0);  // directory offset, patched below
    const std::vector<uint32_t> offsets = appendData(out);
    const uint32_t directory = static_cast<uint32_t>(out.size());
    // The count opens the directory instead of sitting in the header, so the first 21-byte entry
    // begins 4 bytes past the directory's start.
    appendU32(out, count_.value_or(numEntries()));
    for (size_t i = 0; i < entries_.size(); ++i) {
        appendU32(out, offsets[i]);
        appendU32(out, entries_[i].size);
        appendName(out, entries_[i].name, 13);
    }
    patchU32(out, 4, directoryOffset_.value_or(directory));
    return out;
}

// ---------------------------------------------------------------- PAK

PakBuilder& PakBuilder::signature(std::string text) {
    signature_ = std::move(text);
    return *this;
}

PakBuilder& PakBuilder::directoryOffset(uint32_t offset) {
    directoryOffset_ = offset;
    return *this;
}

PakBuilder& PakBuilder::directorySize(uint32_t size) {
    directorySize_ = size;
    return *this;
}

std::vector<uint8_t> PakBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendName(out, signature_, 4);
    appendU32(out, 0);  // directory offset and size, patched below
    appendU32(out, 0);
    const std::vector<uint32_t> offsets = appendData(out);
    const uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        appendName(out, entries_[i].name, 56);
        appendU32(out, offsets[i]);
        appendU32(out, entries_[i].size);
    }
    patchU32(out, 4, directoryOffset_.value_or(directory));
    // This field is in bytes, not entries: 56 + 4 + 4 makes 64 for each, so three entries state
    // 192.
    patchU32(out, 8, directorySize_.value_or(numEntries() * 64));
    return out;
}
