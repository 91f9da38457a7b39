#pragma once
// Writes the bytes of a Build map: plain versions 3 to 7 and Blood 6.00, 6.03
// and 7.00 (7.00 scrambled the way the format does it). Plain C++: the tests,
// the benchmarks and the sample generator all use it.
//
//   std::vector<uint8_t> bytes = BuildMapBuilder(7)
//                                    .sector({squareLoop(0, 0, 512)}, 0, -16384)
//                                    .sector({squareLoop(512, 0, 512)})
//                                    .bytes();
//
// Records are the loader's own BuildSector / BuildWall / BuildSprite; each is
// written in the field order and widths of the chosen version, so fields a
// version does not store are dropped. Stat fields that old versions keep in
// one byte are cut to their low byte.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/build_map.h"
#include "support/map_fixtures.h"

class BuildMapBuilder {
  public:
    static constexpr int32_t kBlood600 = 0x0600;
    static constexpr int32_t kBlood603 = 0x0603;
    static constexpr int32_t kBlood700 = 0x0700;

    // version: 3 to 7 for a plain Build map, kBlood600 / kBlood603 / kBlood700
    // for a Blood map.
    explicit BuildMapBuilder(int32_t version = 7);

    // A sector whose walls are the given loops, each a ring of points; pt2
    // closes every loop, links are -1, tiles 0.
    BuildMapBuilder& sector(const std::vector<FixtureLoop>& loops, int32_t floorZ = 0,
                            int32_t ceilingZ = -16384);
    // A sector without walls; wall() then appends walls to it one by one.
    BuildMapBuilder& emptySector();
    // A wall of the last sector with an explicit pt2 (an absolute wall index).
    BuildMapBuilder& wall(int32_t x, int32_t y, int16_t pt2);
    BuildMapBuilder& sprite(const BuildSprite& sprite);

    // Any field of any record, after it is added.
    BuildSector& sectorAt(size_t index) { return sectors_.at(index); }
    BuildWall& wallAt(size_t index) { return walls_.at(index); }
    BuildSprite& spriteAt(size_t index) { return sprites_.at(index); }
    BuildSector& lastSector() { return sectors_.back(); }

    BuildMapBuilder& start(int32_t x, int32_t y, int32_t z, int16_t angle = 0, int16_t sector = 0);
    // The counts written in the file, in place of the numbers of records.
    BuildMapBuilder& sectorCount(int32_t count);
    BuildMapBuilder& wallCount(int32_t count);
    BuildMapBuilder& spriteCount(int32_t count);
    // The first 32-bit value of a plain map, or the version word of a Blood map.
    BuildMapBuilder& rawVersion(uint32_t value);
    // Blood: the key base of the scrambling and the exponent of the skipped
    // block (2^(exponent + 1) bytes, filled with the byte fill; keep it below 30).
    BuildMapBuilder& keyBase(int32_t value);
    BuildMapBuilder& skipExponent(uint16_t value, uint8_t fill = 0xA5);

    const std::vector<BuildSector>& sectors() const { return sectors_; }
    const std::vector<BuildWall>& walls() const { return walls_; }
    const std::vector<BuildSprite>& sprites() const { return sprites_; }

    std::vector<uint8_t> bytes() const;
    void write(const std::string& path) const;

    // Blood: the extension blocks written after records whose extra is above
    // 0 are filled with this byte, so that a reader that fails to skip one
    // reads nonsense.
    static constexpr uint8_t kExtensionFill = 0xEE;

  private:
    bool isBlood() const { return version_ >= kBlood600; }
    std::vector<uint8_t> plainBytes() const;
    std::vector<uint8_t> bloodBytes() const;

    int32_t version_;
    std::vector<BuildSector> sectors_;
    std::vector<BuildWall> walls_;
    std::vector<BuildSprite> sprites_;
    int32_t startX_ = 0, startY_ = 0, startZ_ = 0;
    int16_t startAngle_ = 0, startSector_ = 0;
    std::optional<int32_t> sectorCount_, wallCount_, spriteCount_;
    std::optional<uint32_t> rawVersion_;
    int32_t keyBase_ = 0;
    uint16_t skipExponent_ = 0;
    uint8_t skipFill_ = 0xA5;
};

// One sector record and one wall record in the version-7 layout, as the file
// holds them (used to check field placement byte by byte).
std::vector<uint8_t> buildSectorBytes(const BuildSector& sector, int32_t version);
std::vector<uint8_t> buildWallBytes(const BuildWall& wall, int32_t version);
std::vector<uint8_t> buildSpriteBytes(const BuildSprite& sprite, int32_t version);
