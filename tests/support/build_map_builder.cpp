#include "support/build_map_builder.h"

#include <span>

#include "support/container_builders.h"

namespace {

void put8(std::vector<uint8_t>& b, int32_t value) {
    appendU8(b, static_cast<uint8_t>(value));
}
void put16(std::vector<uint8_t>& b, int32_t value) {
    appendU16(b, static_cast<uint16_t>(value));
}
void put32(std::vector<uint8_t>& b, int32_t value) {
    appendS32(b, value);
}

// The field orders below are written out per version from the file formats,
// independently of the loader's own tables, so that a test catches a field
// the loader takes from the wrong place.

void sectorV7(std::vector<uint8_t>& b, const BuildSector& s) {
    put16(b, s.wallPtr);
    put16(b, s.wallNum);
    put32(b, s.ceilingZ);
    put32(b, s.floorZ);
    put16(b, s.ceilingStat);
    put16(b, s.floorStat);
    put16(b, s.ceilingTile);
    put16(b, s.ceilingSlope);
    put8(b, s.ceilingShade);
    put8(b, s.ceilingPal);
    put8(b, s.ceilingPanX);
    put8(b, s.ceilingPanY);
    put16(b, s.floorTile);
    put16(b, s.floorSlope);
    put8(b, s.floorShade);
    put8(b, s.floorPal);
    put8(b, s.floorPanX);
    put8(b, s.floorPanY);
    put8(b, s.visibility);
    put8(b, 0);
    put16(b, s.lowTag);
    put16(b, s.highTag);
    put16(b, s.extra);
}

void wallV7(std::vector<uint8_t>& b, const BuildWall& w) {
    put32(b, w.x);
    put32(b, w.y);
    put16(b, w.pt2);
    put16(b, w.nextWall);
    put16(b, w.nextSector);
    put16(b, w.stat);
    put16(b, w.tile);
    put16(b, w.overTile);
    put8(b, w.shade);
    put8(b, w.pal);
    put8(b, w.repeatX);
    put8(b, w.repeatY);
    put8(b, w.panX);
    put8(b, w.panY);
    put16(b, w.lowTag);
    put16(b, w.highTag);
    put16(b, w.extra);
}

void spriteV7(std::vector<uint8_t>& b, const BuildSprite& s) {
    put32(b, s.x);
    put32(b, s.y);
    put32(b, s.z);
    put16(b, s.stat);
    put16(b, s.tile);
    put8(b, s.shade);
    put8(b, s.pal);
    put8(b, s.clipDist);
    put8(b, 0);
    put8(b, s.repeatX);
    put8(b, s.repeatY);
    put8(b, s.offsetX);
    put8(b, s.offsetY);
    put16(b, s.sector);
    put16(b, s.status);
    put16(b, s.angle);
    put16(b, s.owner);
    put16(b, s.velX);
    put16(b, s.velY);
    put16(b, s.velZ);
    put16(b, s.lowTag);
    put16(b, s.highTag);
    put16(b, s.extra);
}

// The older versions, written out field by field from the file formats. Each
// field is taken from the version-7 record (at: its offset there) and
// written with the width the version gives it.
enum class Put : uint8_t {
    Byte,
    Word,
    Long,
    LowByte,  // the low byte of a 16-bit field (the old one-byte stat words)
    Dropped16,
    Dropped32,
};

struct PutField {
    Put put;
    uint32_t at = 0;
};

// The dropped fields of versions 3 to 5 are written as 0x77 bytes so that a
// loader that keeps them shows it.
constexpr uint8_t kDropped = 0x77;

std::vector<uint8_t> olderForm(const std::vector<uint8_t>& v7, std::span<const PutField> fields) {
    if (fields.empty()) {
        return v7;
    }
    std::vector<uint8_t> b;
    for (const PutField& f : fields) {
        switch (f.put) {
            case Put::Byte:
            case Put::LowByte:
                b.push_back(v7.at(f.at));
                break;
            case Put::Word:
                b.insert(b.end(), v7.begin() + f.at, v7.begin() + f.at + 2);
                break;
            case Put::Long:
                b.insert(b.end(), v7.begin() + f.at, v7.begin() + f.at + 4);
                break;
            case Put::Dropped16:
                b.insert(b.end(), 2, kDropped);
                break;
            case Put::Dropped32:
                b.insert(b.end(), 4, kDropped);
                break;
        }
    }
    return b;
}

namespace older {
using enum Put;
namespace s = buildLayout::sector;
namespace w = buildLayout::wall;
namespace p = buildLayout::sprite;

constexpr PutField sectorV56[] = {
    {Word, s::wallPtr},      {Word, s::wallNum},      {Word, s::ceilingTile},
    {Word, s::floorTile},    {Word, s::ceilingSlope}, {Word, s::floorSlope},
    {Long, s::ceilingZ},     {Long, s::floorZ},       {Byte, s::ceilingShade},
    {Byte, s::floorShade},   {Byte, s::ceilingPanX},  {Byte, s::floorPanX},
    {Byte, s::ceilingPanY},  {Byte, s::floorPanY},    {LowByte, s::ceilingStat},
    {LowByte, s::floorStat}, {Byte, s::ceilingPal},   {Byte, s::floorPal},
    {Byte, s::visibility},   {Word, s::lowTag},       {Word, s::highTag},
    {Word, s::extra},
};
constexpr PutField sectorV4[] = {
    {Word, s::wallPtr},      {Word, s::wallNum},     {LowByte, s::ceilingStat},
    {Byte, s::ceilingPanX},  {Byte, s::ceilingPanY}, {Byte, s::ceilingShade},
    {Long, s::ceilingZ},     {Word, s::ceilingTile}, {Word, s::ceilingSlope},
    {LowByte, s::floorStat}, {Byte, s::floorPanX},   {Byte, s::floorPanY},
    {Byte, s::floorShade},   {Long, s::floorZ},      {Word, s::floorTile},
    {Word, s::floorSlope},   {Word, s::lowTag},      {Word, s::highTag},
};
constexpr PutField sectorV3[] = {
    {Word, s::wallPtr},     {Word, s::wallNum},      {LowByte, s::ceilingStat},
    {Byte, s::ceilingPanX}, {Byte, s::ceilingShade}, {Long, s::ceilingZ},
    {Word, s::ceilingTile}, {Word, s::ceilingSlope}, {LowByte, s::floorStat},
    {Byte, s::floorPanX},   {Byte, s::floorShade},   {Long, s::floorZ},
    {Word, s::floorTile},   {Word, s::floorSlope},   {Word, s::lowTag},
    {Word, s::highTag},
};

constexpr PutField wallV6[] = {
    {Long, w::x},        {Long, w::y},    {Word, w::pt2},      {Word, w::nextSector},
    {Word, w::nextWall}, {Word, w::tile}, {Word, w::overTile}, {Byte, w::shade},
    {Byte, w::pal},      {Word, w::stat}, {Byte, w::repeatX},  {Byte, w::repeatY},
    {Byte, w::panX},     {Byte, w::panY}, {Word, w::lowTag},   {Word, w::highTag},
    {Word, w::extra},
};
constexpr PutField wallV5[] = {
    {Long, w::x},        {Long, w::y},     {Word, w::pt2},  {Word, w::tile},
    {Word, w::overTile}, {Byte, w::shade}, {Word, w::stat}, {Byte, w::repeatX},
    {Byte, w::repeatY},  {Byte, w::panX},  {Byte, w::panY}, {Word, w::nextSector},
    {Word, w::nextWall}, {Dropped16},      {Dropped16},     {Word, w::lowTag},
    {Word, w::highTag},  {Word, w::extra},
};
constexpr PutField wallV4[] = {
    {Long, w::x},        {Long, w::y},       {Word, w::pt2},      {LowByte, w::stat},
    {Byte, w::shade},    {Byte, w::repeatX}, {Byte, w::repeatY},  {Byte, w::panX},
    {Byte, w::panY},     {Word, w::tile},    {Word, w::overTile}, {Word, w::nextSector},
    {Word, w::nextWall}, {Dropped16},        {Dropped16},         {Word, w::lowTag},
    {Word, w::highTag},
};
constexpr PutField wallV3[] = {
    {Long, w::x},     {Long, w::y},        {Word, w::pt2},        {LowByte, w::stat},
    {Byte, w::shade}, {Byte, w::repeatX},  {Byte, w::repeatY},    {Byte, w::panX},
    {Word, w::tile},  {Word, w::overTile}, {Word, w::nextSector}, {Word, w::nextWall},
    {Dropped16},      {Dropped16},         {Word, w::lowTag},     {Word, w::highTag},
};

constexpr PutField spriteV6[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},        {Word, p::stat},
    {Byte, p::shade},   {Byte, p::pal},     {Byte, p::clipDist}, {Byte, p::repeatX},
    {Byte, p::repeatY}, {Byte, p::offsetX}, {Byte, p::offsetY},  {Word, p::tile},
    {Word, p::angle},   {Word, p::velX},    {Word, p::velY},     {Word, p::velZ},
    {Word, p::owner},   {Word, p::sector},  {Word, p::status},   {Word, p::lowTag},
    {Word, p::highTag}, {Word, p::extra},
};
constexpr PutField spriteV5[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},     {LowByte, p::stat}, {Byte, p::shade},
    {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},  {Word, p::angle},   {Word, p::velX},
    {Word, p::velY},    {Word, p::velZ},    {Word, p::owner}, {Word, p::sector},  {Word, p::status},
    {Word, p::lowTag},  {Word, p::highTag}, {Word, p::extra},
};
constexpr PutField spriteV4[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},     {LowByte, p::stat}, {Byte, p::shade},
    {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},  {Word, p::angle},   {Word, p::velX},
    {Word, p::velY},    {Word, p::velZ},    {Word, p::owner}, {Word, p::sector},  {Word, p::status},
    {Word, p::lowTag},  {Word, p::highTag}, {Dropped32},
};
constexpr PutField spriteV3[] = {
    {Long, p::x},      {Long, p::y},       {Long, p::z},       {LowByte, p::stat},
    {Byte, p::shade},  {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},
    {Word, p::angle},  {Word, p::velX},    {Word, p::velZ},    {Word, p::owner},
    {Word, p::sector}, {Word, p::status},  {Word, p::lowTag},  {Word, p::highTag},
    {Dropped32},
};
}  // namespace older

struct OlderForms {
    std::span<const PutField> sector, wall, sprite;  // empty: the version-7 record as it is
};

OlderForms olderForms(int32_t version) {
    using namespace older;
    switch (version) {
        case 3:
            return {sectorV3, wallV3, spriteV3};
        case 4:
            return {sectorV4, wallV4, spriteV4};
        case 5:
            return {sectorV56, wallV5, spriteV5};
        case 6:
            return {sectorV56, wallV6, spriteV6};
        default:
            return {};
    }
}

int32_t recordVersion(int32_t version) {
    return version >= 3 && version <= 6 ? version : 7;
}

// Blood 7.00 XOR: byte i ^= low 8 bits of (key + i).
void bloodScramble(std::vector<uint8_t>& bytes, size_t begin, size_t length, int32_t key) {
    rffScramble(bytes, begin, length, key, 1);
}

}  // namespace

std::vector<uint8_t> buildSectorBytes(const BuildSector& s, int32_t version) {
    std::vector<uint8_t> b;
    sectorV7(b, s);
    return olderForm(b, olderForms(recordVersion(version)).sector);
}

std::vector<uint8_t> buildWallBytes(const BuildWall& w, int32_t version) {
    std::vector<uint8_t> b;
    wallV7(b, w);
    return olderForm(b, olderForms(recordVersion(version)).wall);
}

std::vector<uint8_t> buildSpriteBytes(const BuildSprite& s, int32_t version) {
    std::vector<uint8_t> b;
    spriteV7(b, s);
    return olderForm(b, olderForms(recordVersion(version)).sprite);
}

BuildMapBuilder::BuildMapBuilder(int32_t version) : version_(version) {}

BuildMapBuilder& BuildMapBuilder::sector(const std::vector<FixtureLoop>& loops, int32_t floorZ,
                                         int32_t ceilingZ) {
    emptySector();
    BuildSector& s = sectors_.back();
    s.floorZ = floorZ;
    s.ceilingZ = ceilingZ;
    for (const FixtureLoop& loop : loops) {
        const int32_t first = static_cast<int32_t>(walls_.size());
        const int32_t n = static_cast<int32_t>(loop.size());
        for (int32_t k = 0; k < n; ++k) {
            wall(loop[k].first, loop[k].second, static_cast<int16_t>(first + (k + 1) % n));
        }
    }
    return *this;
}

BuildMapBuilder& BuildMapBuilder::emptySector() {
    BuildSector s;
    s.wallPtr = static_cast<int16_t>(walls_.size());
    sectors_.push_back(s);
    return *this;
}

BuildMapBuilder& BuildMapBuilder::wall(int32_t x, int32_t y, int16_t pt2) {
    if (sectors_.empty()) {
        emptySector();
    }
    BuildWall w;
    w.x = x;
    w.y = y;
    w.pt2 = pt2;
    w.nextWall = -1;
    w.nextSector = -1;
    walls_.push_back(w);
    ++sectors_.back().wallNum;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::sprite(const BuildSprite& sprite) {
    sprites_.push_back(sprite);
    return *this;
}

BuildMapBuilder& BuildMapBuilder::start(int32_t x, int32_t y, int32_t z, int16_t angle,
                                        int16_t sector) {
    startX_ = x;
    startY_ = y;
    startZ_ = z;
    startAngle_ = angle;
    startSector_ = sector;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::sectorCount(int32_t count) {
    sectorCount_ = count;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::wallCount(int32_t count) {
    wallCount_ = count;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::spriteCount(int32_t count) {
    spriteCount_ = count;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::rawVersion(uint32_t value) {
    rawVersion_ = value;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::keyBase(int32_t value) {
    keyBase_ = value;
    return *this;
}

BuildMapBuilder& BuildMapBuilder::skipExponent(uint16_t value, uint8_t fill) {
    skipExponent_ = value;
    skipFill_ = fill;
    return *this;
}

std::vector<uint8_t> BuildMapBuilder::bytes() const {
    return isBlood() ? bloodBytes() : plainBytes();
}

void BuildMapBuilder::write(const std::string& path) const {
    writeBytesFile(path, bytes());
}

std::vector<uint8_t> BuildMapBuilder::plainBytes() const {
    std::vector<uint8_t> b;
    appendU32(b, rawVersion_.value_or(static_cast<uint32_t>(version_)));
    put32(b, startX_);
    put32(b, startY_);
    put32(b, startZ_);
    put16(b, startAngle_);
    put16(b, startSector_);
    const int32_t sectors = sectorCount_.value_or(static_cast<int32_t>(sectors_.size()));
    const int32_t walls = wallCount_.value_or(static_cast<int32_t>(walls_.size()));
    const int32_t sprites = spriteCount_.value_or(static_cast<int32_t>(sprites_.size()));
    auto putSectors = [&] {
        for (const BuildSector& s : sectors_) {
            appendBytes(b, buildSectorBytes(s, version_));
        }
    };
    auto putWalls = [&] {
        for (const BuildWall& w : walls_) {
            appendBytes(b, buildWallBytes(w, version_));
        }
    };
    auto putSprites = [&] {
        for (const BuildSprite& s : sprites_) {
            appendBytes(b, buildSpriteBytes(s, version_));
        }
    };
    if (version_ <= 4) {
        put16(b, sectors);
        put16(b, walls);
        put16(b, sprites);
        putSectors();
        putWalls();
        putSprites();
    } else {
        put16(b, sectors);
        putSectors();
        put16(b, walls);
        putWalls();
        put16(b, sprites);
        putSprites();
    }
    return b;
}

std::vector<uint8_t> BuildMapBuilder::bloodBytes() const {
    const bool scrambled = version_ == kBlood700;
    const int32_t sectors = sectorCount_.value_or(static_cast<int32_t>(sectors_.size()));
    const int32_t walls = wallCount_.value_or(static_cast<int32_t>(walls_.size()));
    const int32_t sprites = spriteCount_.value_or(static_cast<int32_t>(sprites_.size()));

    std::vector<uint8_t> b = textBytes("BLM\x1a");
    put16(b, static_cast<int32_t>(rawVersion_.value_or(static_cast<uint32_t>(version_))));
    put32(b, startX_);
    put32(b, startY_);
    put32(b, startZ_);
    put16(b, startAngle_);
    put16(b, startSector_);
    put16(b, skipExponent_);
    for (int i = 0; i < 9; ++i) {
        put8(b, 0x11 * (i + 1));  // not read by the loader
    }
    put32(b, keyBase_);
    put16(b, sectors);
    put16(b, walls);
    put16(b, sprites);
    if (scrambled) {
        bloodScramble(b, 6, 37, 0x4D);
        const size_t block = b.size();
        for (int i = 0; i < 128; ++i) {
            put8(b, i);
        }
        bloodScramble(b, block, 128, walls);
    }
    const size_t skipped = size_t{1} << (skipExponent_ + 1);
    b.insert(b.end(), skipped, skipFill_);

    const uint32_t base = static_cast<uint32_t>(keyBase_);
    const int32_t sectorKey = static_cast<int32_t>(base * 40u);
    const int32_t wallKey = static_cast<int32_t>((base * 40u) | 0x4Du);
    const int32_t spriteKey = static_cast<int32_t>((base * 44u) | 0x4Du);
    auto putRecord = [&](std::vector<uint8_t> record, int32_t key, int16_t extra,
                         size_t extension) {
        if (scrambled) {
            bloodScramble(record, 0, record.size(), key);
        }
        appendBytes(b, record);
        if (extra > 0) {
            b.insert(b.end(), extension, kExtensionFill);
        }
    };
    for (const BuildSector& s : sectors_) {
        putRecord(buildSectorBytes(s, 7), sectorKey, s.extra, 60);
    }
    for (const BuildWall& w : walls_) {
        putRecord(buildWallBytes(w, 7), wallKey, w.extra, 24);
    }
    for (const BuildSprite& s : sprites_) {
        putRecord(buildSpriteBytes(s, 7), spriteKey, s.extra, 56);
    }
    return b;
}
