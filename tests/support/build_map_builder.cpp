/*
 * Collects sectors, walls and sprites through chained calls and encodes them as the bytes of a
 * plain Build map or a Blood map. Each record is first laid out in the version-7 form and then,
 * for versions 3 to 6, rewritten field by field by olderForm. bytes() picks plainBytes or
 * bloodBytes by the builder's version and encodes afresh on each call, so changes made to records
 * in between show up. Walls go to the sector added last, so a sector's walls must be added before
 * the next sector. Counts and version can be overridden without changing the records, which makes
 * inconsistent files possible.
 */
#include "support/build_map_builder.h"

#include "map/build_layout.h"
#include "support/container_builders.h"

namespace {

// These helpers keep only the low bits of value, so put16 of -1 writes 0xFFFF and a count of 65536
// comes out as 0.
void put8(std::vector<uint8_t>& b, int32_t value) {
    appendU8(b, static_cast<uint8_t>(value));
}
void put16(std::vector<uint8_t>& b, int32_t value) {
    appendU16(b, static_cast<uint16_t>(value));
}
void put32(std::vector<uint8_t>& b, int32_t value) {
    appendS32(b, value);
}

// Records are encoded through the loader's own layout: the version-7 record
// at the field offsets of buildLayout, then, for versions 3 to 6, its fields
// in the order and widths the version's record form gives. The byte fixtures
// of the loader's tests check those tables on their own.

template <typename Field>
void setField(std::vector<uint8_t>& record, uint32_t offset, Field value) {
    if constexpr (sizeof(Field) == 1) {
        record[offset] = static_cast<uint8_t>(value);
    } else if constexpr (sizeof(Field) == 2) {
        setU16(record.data() + offset, static_cast<uint16_t>(value));
    } else {
        setU32(record.data() + offset, static_cast<uint32_t>(value));
    }
}

std::vector<uint8_t> sectorV7(const BuildSector& s) {
    namespace f = buildLayout::sector;
    // Starts from zeros, so a byte that no field covers is written as 0. Every field goes to its
    // own offset, so the order of the calls below does not matter.
    std::vector<uint8_t> b(buildLayout::sectorSize, 0);
    setField(b, f::wallPtr, s.wallPtr);
    setField(b, f::wallNum, s.wallNum);
    setField(b, f::ceilingZ, s.ceilingZ);
    setField(b, f::floorZ, s.floorZ);
    setField(b, f::ceilingStat, s.ceilingStat);
    setField(b, f::floorStat, s.floorStat);
    setField(b, f::ceilingTile, s.ceilingTile);
    setField(b, f::ceilingSlope, s.ceilingSlope);
    setField(b, f::ceilingShade, s.ceilingShade);
    setField(b, f::ceilingPal, s.ceilingPal);
    setField(b, f::ceilingPanX, s.ceilingPanX);
    setField(b, f::ceilingPanY, s.ceilingPanY);
    setField(b, f::floorTile, s.floorTile);
    setField(b, f::floorSlope, s.floorSlope);
    setField(b, f::floorShade, s.floorShade);
    setField(b, f::floorPal, s.floorPal);
    setField(b, f::floorPanX, s.floorPanX);
    setField(b, f::floorPanY, s.floorPanY);
    setField(b, f::visibility, s.visibility);
    setField(b, f::lowTag, s.lowTag);
    setField(b, f::highTag, s.highTag);
    setField(b, f::extra, s.extra);
    return b;
}

std::vector<uint8_t> wallV7(const BuildWall& w) {
    namespace f = buildLayout::wall;
    std::vector<uint8_t> b(buildLayout::wallSize, 0);
    setField(b, f::x, w.x);
    setField(b, f::y, w.y);
    setField(b, f::pt2, w.pt2);
    setField(b, f::nextWall, w.nextWall);
    setField(b, f::nextSector, w.nextSector);
    setField(b, f::stat, w.stat);
    setField(b, f::tile, w.tile);
    setField(b, f::overTile, w.overTile);
    setField(b, f::shade, w.shade);
    setField(b, f::pal, w.pal);
    setField(b, f::repeatX, w.repeatX);
    setField(b, f::repeatY, w.repeatY);
    setField(b, f::panX, w.panX);
    setField(b, f::panY, w.panY);
    setField(b, f::lowTag, w.lowTag);
    setField(b, f::highTag, w.highTag);
    setField(b, f::extra, w.extra);
    return b;
}

std::vector<uint8_t> spriteV7(const BuildSprite& s) {
    namespace f = buildLayout::sprite;
    std::vector<uint8_t> b(buildLayout::spriteSize, 0);
    setField(b, f::x, s.x);
    setField(b, f::y, s.y);
    setField(b, f::z, s.z);
    setField(b, f::stat, s.stat);
    setField(b, f::tile, s.tile);
    setField(b, f::shade, s.shade);
    setField(b, f::pal, s.pal);
    setField(b, f::clipDist, s.clipDist);
    setField(b, f::repeatX, s.repeatX);
    setField(b, f::repeatY, s.repeatY);
    setField(b, f::offsetX, s.offsetX);
    setField(b, f::offsetY, s.offsetY);
    setField(b, f::sector, s.sector);
    setField(b, f::status, s.status);
    setField(b, f::angle, s.angle);
    setField(b, f::owner, s.owner);
    setField(b, f::velX, s.velX);
    setField(b, f::velY, s.velY);
    setField(b, f::velZ, s.velZ);
    setField(b, f::lowTag, s.lowTag);
    setField(b, f::highTag, s.highTag);
    setField(b, f::extra, s.extra);
    return b;
}

// The dropped fields of versions 3 to 5 are written as 0x77 bytes so that a
// loader that keeps them shows it.
constexpr uint8_t kDropped = 0x77;

// The version-7 record in an older form; an empty form is the version-7
// layout itself. One-byte stat words keep their low byte.
std::vector<uint8_t> olderForm(const std::vector<uint8_t>& v7,
                               const buildLayout::RecordForm& form) {
    using buildLayout::Stored;
    // Returns before the loop, which would otherwise produce an empty record for version 7.
    if (form.fields.empty()) {
        return v7;
    }
    std::vector<uint8_t> b;
    for (const buildLayout::StoredField& f : form.fields) {
        switch (f.stored) {
            case Stored::Byte:
            // Both kinds take a single byte from the file's point of view: a stat of 0x0141 is
            // stored as 0x41 and its high byte is lost.
            case Stored::ByteToWord:
                b.push_back(v7.at(f.at));
                break;
            case Stored::Word:
                // Copies the bytes as they stand in the version-7 record, so the byte order is
                // whatever setField wrote. Unlike at() above, the iterators do not check that f.at
                // fits the record.
                b.insert(b.end(), v7.begin() + f.at, v7.begin() + f.at + 2);
                break;
            case Stored::Long:
                b.insert(b.end(), v7.begin() + f.at, v7.begin() + f.at + 4);
                break;
            case Stored::DropWord:
                b.insert(b.end(), 2, kDropped);
                break;
            case Stored::DropLong:
                b.insert(b.end(), 4, kDropped);
                break;
        }
    }
    return b;
}

// Versions outside 3 to 6, the Blood ones among them, use the version-7 record.
int32_t recordVersion(int32_t version) {
    return version >= 3 && version <= 6 ? version : 7;
}

// Blood 7.00 XOR: byte i ^= low 8 bits of (key + i).
void bloodScramble(std::vector<uint8_t>& bytes, size_t begin, size_t length, int32_t key) {
    rffScramble(bytes, begin, length, key, 1);
}

}  // namespace

// The record alone: for a Blood version it is neither scrambled nor followed by an extension
// block, as bloodBytes adds both.
std::vector<uint8_t> buildSectorBytes(const BuildSector& s, int32_t version) {
    return olderForm(sectorV7(s), buildLayout::formsOf(recordVersion(version)).sector);
}

std::vector<uint8_t> buildWallBytes(const BuildWall& w, int32_t version) {
    return olderForm(wallV7(w), buildLayout::formsOf(recordVersion(version)).wall);
}

std::vector<uint8_t> buildSpriteBytes(const BuildSprite& s, int32_t version) {
    return olderForm(spriteV7(s), buildLayout::formsOf(recordVersion(version)).sprite);
}

BuildMapBuilder::BuildMapBuilder(int32_t version) : version_(version) {}

BuildMapBuilder& BuildMapBuilder::sector(const std::vector<FixtureLoop>& loops, int32_t floorZ,
                                         int32_t ceilingZ) {
    // Called before any wall is added, so that wallPtr is the index of the sector's first wall.
    emptySector();
    BuildSector& s = sectors_.back();
    s.floorZ = floorZ;
    s.ceilingZ = ceilingZ;
    for (const FixtureLoop& loop : loops) {
        const int32_t first = static_cast<int32_t>(walls_.size());
        const int32_t n = static_cast<int32_t>(loop.size());
        for (int32_t k = 0; k < n; ++k) {
            // pt2 is an index into the whole map, not into the loop. A loop of four points
            // starting at wall 4 gets 5, 6, 7 and then 4, as the remainder leads the last wall
            // back to the first. An empty loop adds nothing and never reaches the division.
            wall(loop[k].first, loop[k].second, static_cast<int16_t>(first + (k + 1) % n));
        }
    }
    return *this;
}

BuildMapBuilder& BuildMapBuilder::emptySector() {
    BuildSector s;
    // Taken from the walls added so far, so sectors follow one another in the wall list without
    // gaps. The cast to 16 bits limits this to 32767 walls.
    s.wallPtr = static_cast<int16_t>(walls_.size());
    sectors_.push_back(s);
    return *this;
}

BuildMapBuilder& BuildMapBuilder::wall(int32_t x, int32_t y, int16_t pt2) {
    // Without any sector, back() below would be undefined, so a wall added first opens a sector of
    // its own.
    if (sectors_.empty()) {
        emptySector();
    }
    BuildWall w;
    w.x = x;
    w.y = y;
    // Stored unchecked, so a test can build loops that do not close or that point outside the map.
    w.pt2 = pt2;
    w.nextWall = -1;
    w.nextSector = -1;
    walls_.push_back(w);
    // Keeps wallNum in step with the list: the sector owns the walls from wallPtr to wallPtr +
    // wallNum - 1, unless a caller edits these fields afterwards.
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
    // The override is optional, so 0 can be forced and differs from no override. It is cut to 16
    // bits when written.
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
    // Only the written number changes; the layout and the record forms below still follow
    // version_.
    appendU32(b, rawVersion_.value_or(static_cast<uint32_t>(version_)));
    put32(b, startX_);
    put32(b, startY_);
    put32(b, startZ_);
    put16(b, startAngle_);
    put16(b, startSector_);
    // Counts for the header only. The loops below write every record held, so sectorCount(5) with
    // two sectors gives a file that promises three more than it contains.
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
    // Up to version 4 the three counts stand together before the records; from version 5 each
    // count directly precedes its own records.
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
    // The version is a 16-bit word here, so only the low half of a rawVersion value reaches the
    // file.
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
        // Leaves the signature and version, 6 bytes, readable. The 37 bytes after them are 12 for
        // the position, 4 for angle and sector, 2 for the exponent, 9 of filler, 4 for the key
        // base and 6 for the counts.
        bloodScramble(b, 6, 37, 0x4D);
        const size_t block = b.size();
        for (int i = 0; i < 128; ++i) {
            put8(b, i);
        }
        // The key is the wall count as written in the header, override included, so a reader can
        // derive it from the header it has just decoded.
        bloodScramble(b, block, 128, walls);
    }
    // An exponent of 0 gives 2 bytes and 3 gives 16. The block is written in every Blood version
    // and is not scrambled.
    const size_t skipped = size_t{1} << (skipExponent_ + 1);
    b.insert(b.end(), skipped, skipFill_);

    // Unsigned arithmetic lets a large or negative key base wrap around instead of overflowing a
    // signed integer. A key base of 1 gives 0x28 for sectors and 0x28 | 0x4D = 0x6D for walls.
    const uint32_t base = static_cast<uint32_t>(keyBase_);
    const int32_t sectorKey = static_cast<int32_t>(base * 40u);
    const int32_t wallKey = static_cast<int32_t>((base * 40u) | 0x4Du);
    const int32_t spriteKey = static_cast<int32_t>((base * 44u) | 0x4Du);
    auto putRecord = [&](std::vector<uint8_t> record, int32_t key, int16_t extra,
                         size_t extension) {
        if (scrambled) {
            // Scrambled on its own before it is appended, so the key starts again with each
            // record, whatever its place in the file.
            bloodScramble(record, 0, record.size(), key);
        }
        appendBytes(b, record);
        // The extension follows its own record directly and stays unscrambled. An extra of 0 or
        // below adds nothing, so records take up different lengths in the file.
        if (extra > 0) {
            b.insert(b.end(), extension, kExtensionFill);
        }
    };
    for (const BuildSector& s : sectors_) {
        // Blood maps use the version-7 form whatever version_ is; the last argument is the size of
        // the extension in bytes, which differs between sectors, walls and sprites.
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
