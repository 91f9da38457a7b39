#pragma once
// Little-endian numbers in bytes: every file format the program reads or
// writes stores them so, whatever the machine.

#include <cstdint>

// The number stored at p.
inline uint16_t getU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Stores the number at p.
inline void setU16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline void setU32(uint8_t* p, uint32_t value) {
    setU16(p, static_cast<uint16_t>(value & 0xFFFF));
    setU16(p + 2, static_cast<uint16_t>(value >> 16));
}

// Appends the number to a std::string or a std::vector<uint8_t>.
template <typename Bytes>
void appendU8(Bytes& out, uint8_t value) {
    out.push_back(static_cast<typename Bytes::value_type>(value));
}
template <typename Bytes>
void appendU16(Bytes& out, uint16_t value) {
    appendU8(out, static_cast<uint8_t>(value & 0xFF));
    appendU8(out, static_cast<uint8_t>(value >> 8));
}
template <typename Bytes>
void appendU32(Bytes& out, uint32_t value) {
    appendU16(out, static_cast<uint16_t>(value & 0xFFFF));
    appendU16(out, static_cast<uint16_t>(value >> 16));
}
