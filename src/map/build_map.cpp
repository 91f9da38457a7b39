/*
 * Turns the bytes of a plain Build or Blood map into a BuildMap. loadBuild peeks at the first four
 * bytes, rewinds, and hands the reader to the plain or the Blood loader, which checks the header
 * and counts before it reads sectors, walls and sprites in file order. Both loaders share one
 * record path: a record is brought into the version-7 layout in a byte buffer, unscrambled if need
 * be, then decoded into its struct. The reader's position is the shared state, so reads and skips
 * must stay in the order of the file. Failures leave an empty map and return a nonzero code.
 */
#include "map/build_map.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "base/errors.h"
#include "base/little_endian.h"
#include "map/build_layout.h"
#include "resources/unscramble.h"

namespace {

using buildLayout::formsOf;
using buildLayout::kVersion7Forms;
using buildLayout::RecordForm;
using buildLayout::Stored;
using buildLayout::StoredField;
using buildLayout::VersionForms;

// The signed view turns a stored 0xFFFF into -1. Callers that need a count or another unsigned
// value cast the result back to uint16_t.
int16_t get16(const uint8_t* p, uint32_t offset) {
    return static_cast<int16_t>(getU16(p + offset));
}

int32_t get32(const uint8_t* p, uint32_t offset) {
    return static_cast<int32_t>(getU32(p + offset));
}

int8_t getS8(const uint8_t* p, uint32_t offset) {
    return static_cast<int8_t>(p[offset]);
}

// Gives 0 when the position is at or past the end, where the unsigned subtraction would otherwise
// wrap to a huge size and let a bad count through.
uint32_t remainingBytes(const ByteReader& reader) {
    return reader.position < reader.length ? reader.length - reader.position : 0;
}

// A count from the file must be backed by at least that many records of the
// smallest form the version stores; a damaged header must not make us
// allocate for records that are not there.
bool recordsFit(const ByteReader& reader, int32_t count, uint32_t recordSize) {
    // Callers test the count's range first, so it is not negative here. The product is taken in 64
    // bits so it cannot wrap, and a count of 0 fits even at the end of the data.
    return static_cast<uint64_t>(count) * recordSize <= remainingBytes(reader);
}

// Expects 40 bytes in the version-7 layout, whatever the file's version, because readRecordBytes
// has already moved the fields to these offsets. Shades are signed, so a stored 0xFF becomes -1,
// while palettes and panning stay unsigned.
BuildSector decodeSector(const uint8_t* p) {
    namespace f = buildLayout::sector;
    BuildSector s;
    s.wallPtr = get16(p, f::wallPtr);
    s.wallNum = get16(p, f::wallNum);
    s.ceilingZ = get32(p, f::ceilingZ);
    s.floorZ = get32(p, f::floorZ);
    s.ceilingStat = get16(p, f::ceilingStat);
    s.floorStat = get16(p, f::floorStat);
    s.ceilingTile = get16(p, f::ceilingTile);
    s.ceilingSlope = get16(p, f::ceilingSlope);
    s.ceilingShade = getS8(p, f::ceilingShade);
    s.ceilingPal = p[f::ceilingPal];
    s.ceilingPanX = p[f::ceilingPanX];
    s.ceilingPanY = p[f::ceilingPanY];
    s.floorTile = get16(p, f::floorTile);
    s.floorSlope = get16(p, f::floorSlope);
    s.floorShade = getS8(p, f::floorShade);
    s.floorPal = p[f::floorPal];
    s.floorPanX = p[f::floorPanX];
    s.floorPanY = p[f::floorPanY];
    // Visibility is one byte although the next field starts two bytes on; byte 33 of the record is
    // not decoded.
    s.visibility = p[f::visibility];
    s.lowTag = get16(p, f::lowTag);
    s.highTag = get16(p, f::highTag);
    s.extra = get16(p, f::extra);
    return s;
}

// Expects the 32-byte version-7 layout. The file order of nextWall and nextSector differs in
// versions 3 to 6, but the field tables have already settled that.
BuildWall decodeWall(const uint8_t* p) {
    namespace f = buildLayout::wall;
    BuildWall w;
    w.x = get32(p, f::x);
    w.y = get32(p, f::y);
    w.pt2 = get16(p, f::pt2);
    w.nextWall = get16(p, f::nextWall);
    w.nextSector = get16(p, f::nextSector);
    w.stat = get16(p, f::stat);
    w.tile = get16(p, f::tile);
    w.overTile = get16(p, f::overTile);
    w.shade = getS8(p, f::shade);
    w.pal = p[f::pal];
    w.repeatX = p[f::repeatX];
    w.repeatY = p[f::repeatY];
    w.panX = p[f::panX];
    w.panY = p[f::panY];
    w.lowTag = get16(p, f::lowTag);
    w.highTag = get16(p, f::highTag);
    w.extra = get16(p, f::extra);
    return w;
}

// Expects the 44-byte version-7 layout. Shade and the two image offsets are signed bytes; byte 19,
// after clipDist, is not decoded.
BuildSprite decodeSprite(const uint8_t* p) {
    namespace f = buildLayout::sprite;
    BuildSprite s;
    s.x = get32(p, f::x);
    s.y = get32(p, f::y);
    s.z = get32(p, f::z);
    s.stat = get16(p, f::stat);
    s.tile = get16(p, f::tile);
    s.shade = getS8(p, f::shade);
    s.pal = p[f::pal];
    s.clipDist = p[f::clipDist];
    s.repeatX = p[f::repeatX];
    s.repeatY = p[f::repeatY];
    s.offsetX = getS8(p, f::offsetX);
    s.offsetY = getS8(p, f::offsetY);
    s.sector = get16(p, f::sector);
    s.status = get16(p, f::status);
    s.angle = get16(p, f::angle);
    s.owner = get16(p, f::owner);
    s.velX = get16(p, f::velX);
    s.velY = get16(p, f::velY);
    s.velZ = get16(p, f::velZ);
    s.lowTag = get16(p, f::lowTag);
    s.highTag = get16(p, f::highTag);
    s.extra = get16(p, f::extra);
    return s;
}

// What a Blood map puts around each record: the scrambling of 7.00 maps, and
// the extension block that a record whose extra is above 0 announces.
struct RecordFrame {
    // The defaults describe a plain map, which is why the plain loader passes no frame at all. The
    // key matters only when scrambled is set.
    bool scrambled = false;
    int32_t key = 0;
    uint32_t extensionSize = 0;  // 0: plain maps have no extension blocks
};

// Reads one record into the version-7 layout (record holds its size).
void readRecordBytes(ByteReader& r, const RecordForm& form, std::vector<uint8_t>& record) {
    // The buffer is reused from record to record, so without this a field the version does not
    // store, such as extra in version 4, would keep the bytes of an earlier record.
    std::fill(record.begin(), record.end(), 0);
    // No field table means the file already holds the version-7 layout, so the record is taken as
    // one block.
    if (form.fields.empty()) {
        uint32_t n = static_cast<uint32_t>(record.size());
        readBlock(r, record.data(), n);
        return;
    }
    for (const StoredField& field : form.fields) {
        uint8_t byte = 0;
        uint16_t word = 0;
        uint32_t value = 0;
        switch (field.stored) {
            case Stored::Byte:
                readU8(r, byte);
                record[field.at] = byte;
                break;
            // The old one-byte stat fills the low half of the 16-bit field and the high half
            // becomes 0: 0x41 is held as 0x0041. Bits above the low eight, such as wallFlipY
            // (256), are therefore never set from these versions.
            case Stored::ByteToWord:
                readU8(r, byte);
                setU16(record.data() + field.at, byte);
                break;
            case Stored::Word:
                readU16(r, word);
                setU16(record.data() + field.at, word);
                break;
            case Stored::Long:
                readU32(r, value);
                setU32(record.data() + field.at, value);
                break;
            // Dropped values must still be consumed, or the following fields would be read from
            // the wrong bytes.
            case Stored::DropWord:
                skipBytes(r, 2);
                break;
            case Stored::DropLong:
                skipBytes(r, 4);
                break;
        }
    }
}

// Reads count records of one kind in the version's form, restores them when
// the map is scrambled, decodes each and skips its extension block.
template <typename Record, Record (*decode)(const uint8_t*)>
void readRecords(ByteReader& r, std::vector<Record>& records, int32_t count, uint32_t recordSize,
                 const RecordForm& form, const RecordFrame& frame) {
    // The count must already be checked against its limit and the data left, since the allocation
    // happens here before any record is read.
    records.resize(static_cast<size_t>(count));
    std::vector<uint8_t> bytes(recordSize);
    for (Record& record : records) {
        readRecordBytes(r, form, bytes);
        // Restoring comes before decoding because the extra field, which decides whether an
        // extension block follows, is itself scrambled.
        if (frame.scrambled) {
            unscrambleBytes(bytes.data(), recordSize, frame.key, static_cast<int32_t>(recordSize),
                            1);
        }
        record = decode(bytes.data());
        // An extra of 0 or -1 announces no block. In a plain map the size is 0, so even a positive
        // extra skips nothing and the next record follows directly.
        if (frame.extensionSize > 0 && record.extra > 0) {
            skipBytes(r, frame.extensionSize);
        }
    }
}

void readSectors(ByteReader& r, BuildMap& build, const RecordForm& form,
                 const RecordFrame& frame = {}) {
    readRecords<BuildSector, decodeSector>(r, build.sectors, build.numSectors,
                                           buildLayout::sectorSize, form, frame);
}

void readWalls(ByteReader& r, BuildMap& build, const RecordForm& form,
               const RecordFrame& frame = {}) {
    readRecords<BuildWall, decodeWall>(r, build.walls, build.numWalls, buildLayout::wallSize, form,
                                       frame);
}

void readSprites(ByteReader& r, BuildMap& build, const RecordForm& form,
                 const RecordFrame& frame = {}) {
    readRecords<BuildSprite, decodeSprite>(r, build.sprites, build.numSprites,
                                           buildLayout::spriteSize, form, frame);
}

// Clears what was read so far and hands the code back, so a loader can leave with a single return
// at whatever step it fails.
int32_t failWith(BuildMap& build, int32_t code) {
    releaseBuildMap(build);
    return code;
}

// Starts at the version word, so the reader must stand at the beginning of the file. Returns 0 on
// success.
int32_t loadPlainBuild(ByteReader& r, BuildMap& build) {
    using namespace buildLayout;
    releaseBuildMap(build);
    readS32(r, build.version);
    if (build.version < minVersion || build.version > maxVersion) {
        return failWith(build, ERROR_BUILD_VERSION);
    }
    readS32(r, build.startX);
    readS32(r, build.startY);
    readS32(r, build.startZ);
    readS16(r, build.startAngle);
    readS16(r, build.startSector);

    const VersionForms forms = formsOf(build.version);
    int16_t count = 0;
    // Versions 3 and 4 store the three counts together ahead of the arrays; later versions put
    // each count directly before its own array, hence the two separate paths.
    if (build.version <= 4) {
        int16_t sectors = 0, walls = 0, sprites = 0;
        readS16(r, sectors);
        if (sectors < 1 || sectors > maxSectors) {
            return failWith(build, ERROR_BUILD_SECTORS);
        }
        readS16(r, walls);
        if (walls < 1 || walls > maxWalls) {
            return failWith(build, ERROR_BUILD_WALLS);
        }
        readS16(r, sprites);
        if (sprites < 0 || sprites > maxSprites) {
            return failWith(build, ERROR_BUILD_SPRITES);
        }
        // All three arrays follow the counts; each must fit after the ones before it.
        const uint64_t sectorBytes = static_cast<uint64_t>(sectors) * forms.sector.size;
        // The running sums tell which array is cut short. In version 4, 10 sectors, 40 walls and 5
        // sprites take 320 + 1280 + 200 = 1800 bytes; with 1700 left, 320 and 1600 pass but 1800
        // does not, so the sprite error is returned.
        const uint64_t wallBytes = static_cast<uint64_t>(walls) * forms.wall.size;
        const uint64_t spriteBytes = static_cast<uint64_t>(sprites) * forms.sprite.size;
        const uint64_t left = remainingBytes(r);
        if (sectorBytes > left) {
            return failWith(build, ERROR_BUILD_SECTORS);
        }
        if (sectorBytes + wallBytes > left) {
            return failWith(build, ERROR_BUILD_WALLS);
        }
        if (sectorBytes + wallBytes + spriteBytes > left) {
            return failWith(build, ERROR_BUILD_SPRITES);
        }
        // The read functions take their counts from the map, so these must be set before the calls
        // below.
        build.numSectors = sectors;
        build.numWalls = walls;
        build.numSprites = sprites;
        readSectors(r, build, forms.sector);
        readWalls(r, build, forms.wall);
        readSprites(r, build, forms.sprite);
        return 0;
    }

    readS16(r, count);
    // Only the sector array can be checked here, as the wall count lies behind it. The range test
    // comes first, which keeps a negative count away from recordsFit.
    if (count < 1 || count > maxSectors || !recordsFit(r, count, forms.sector.size)) {
        return failWith(build, ERROR_BUILD_SECTORS);
    }
    build.numSectors = count;
    readSectors(r, build, forms.sector);

    // Cleared so that the previous count cannot pass for this one should the read store nothing.
    count = 0;
    readS16(r, count);
    if (count < 1 || count > maxWalls || !recordsFit(r, count, forms.wall.size)) {
        return failWith(build, ERROR_BUILD_WALLS);
    }
    build.numWalls = count;
    readWalls(r, build, forms.wall);

    count = 0;
    readS16(r, count);
    // Unlike sectors and walls, sprites may number 0.
    if (count < 0 || count > maxSprites || !recordsFit(r, count, forms.sprite.size)) {
        return failWith(build, ERROR_BUILD_SPRITES);
    }
    build.numSprites = count;
    readSprites(r, build, forms.sprite);
    return 0;
}

// The block after the header holds 2^(exponent + 1) bytes; a damaged exponent
// can only take us to the end of the data.
uint32_t bloodSkipSize(uint16_t exponent, uint32_t remaining) {
    // Worked out in floating point because an exponent of 31 or more gives a size beyond 32 bits,
    // and a very large one gives infinity; both then compare as too big. Exponent 3 gives 16
    // bytes, or 10 if only 10 remain. The final cast is reached only for sizes below remaining, so
    // it fits.
    const double size = std::nearbyint(std::pow(2.0, static_cast<double>(exponent) + 1.0));
    if (size >= static_cast<double>(remaining)) {
        return remaining;
    }
    return static_cast<uint32_t>(size);
}

int32_t loadBloodMap(ByteReader& r, BuildMap& build) {
    using namespace bloodLayout;
    uint8_t header[headerSize] = {};
    uint32_t n = headerSize;
    readBlock(r, header, n);
    if (static_cast<uint32_t>(get32(header, 0)) != signature) {
        return failWith(build, ERROR_BUILD_VERSION);
    }
    // The version lies at offset 4, ahead of the scrambled part, so it can be read before it is
    // known whether the map is scrambled.
    const uint16_t version = static_cast<uint16_t>(get16(header, bloodLayout::version));
    if (version != version700 && version != version600 && version != version603) {
        return failWith(build, ERROR_BUILD_VERSION);
    }
    const bool scrambled = version == version700;
    if (scrambled) {
        // Must run before the counts, start position, skip exponent and key base are taken from
        // the header, all of which lie in the scrambled part.
        unscrambleBytes(header + scrambledHeaderStart, headerSize - scrambledHeaderStart, headerKey,
                        static_cast<int32_t>(headerSize - scrambledHeaderStart), 1);
        uint8_t block[scrambledBlockSize] = {};
        n = scrambledBlockSize;
        readBlock(r, block, n);
        // The block's key is the wall count, which is readable only once the header has been
        // restored. Reading the block also moves the reader to where the skipped block begins.
        const uint16_t wallCount = static_cast<uint16_t>(get16(header, bloodLayout::numWalls));
        unscrambleBytes(block, scrambledBlockSize, wallCount,
                        static_cast<int32_t>(scrambledBlockSize), 1);
    }

    // Counts are unsigned here: 0x8001 becomes 32769 and fails the upper limit, whereas as a
    // negative number it would slip past the tests below.
    const int32_t sectors = static_cast<uint16_t>(get16(header, bloodLayout::numSectors));
    const int32_t walls = static_cast<uint16_t>(get16(header, bloodLayout::numWalls));
    const int32_t sprites = static_cast<uint16_t>(get16(header, bloodLayout::numSprites));
    if (sectors == 0 || sectors > buildLayout::maxSectors) {
        return failWith(build, ERROR_BUILD_SECTORS);
    }
    if (walls == 0 || walls > buildLayout::maxWalls) {
        return failWith(build, ERROR_BUILD_WALLS);
    }
    if (sprites > buildLayout::maxSprites) {
        return failWith(build, ERROR_BUILD_SPRITES);
    }

    // The local version is the value read from the file; the offset constant of the same name
    // needs its bloodLayout prefix here. The start names below are still the header offsets.
    build.version = version;
    build.startX = get32(header, startX);
    build.startY = get32(header, startY);
    build.startZ = get32(header, startZ);
    build.startAngle = get16(header, startAngle);
    build.startSector = get16(header, startSector);
    build.numSectors = sectors;
    build.numWalls = walls;
    build.numSprites = sprites;

    const uint16_t exponent = static_cast<uint16_t>(get16(header, skipExponent));
    skipBytes(r, bloodSkipSize(exponent, remainingBytes(r)));

    // The keys wrap as the format's own 32-bit arithmetic does.
    const uint32_t keyBase = static_cast<uint32_t>(get32(header, bloodLayout::keyBase));
    // A key base of 1 gives 40 for sectors and 109 for walls and sprites, since 40 | 77 and 44 |
    // 77 are both 109; adding would give 117 for walls. Walls use the factor 40 too, not their
    // record size of 32.
    const int32_t sectorKey = static_cast<int32_t>(keyBase * 40u);
    const int32_t wallKey = static_cast<int32_t>((keyBase * 40u) | 0x4Du);
    const int32_t spriteKey = static_cast<int32_t>((keyBase * 44u) | 0x4Du);

    // Each array is checked just before it is read, because the extension blocks in between have
    // no known total beforehand. The check covers the bare records only.
    if (!recordsFit(r, sectors, buildLayout::sectorSize)) {
        return failWith(build, ERROR_BUILD_SECTORS);
    }
    // In 6.00 and 6.03 maps scrambled is false and the key goes unused, but extension blocks are
    // still skipped.
    readSectors(r, build, kVersion7Forms.sector, {scrambled, sectorKey, sectorExtensionSize});
    if (!recordsFit(r, walls, buildLayout::wallSize)) {
        return failWith(build, ERROR_BUILD_WALLS);
    }
    readWalls(r, build, kVersion7Forms.wall, {scrambled, wallKey, wallExtensionSize});
    if (!recordsFit(r, sprites, buildLayout::spriteSize)) {
        return failWith(build, ERROR_BUILD_SPRITES);
    }
    readSprites(r, build, kVersion7Forms.sprite, {scrambled, spriteKey, spriteExtensionSize});
    return 0;
}

}  // namespace

void releaseBuildMap(BuildMap& build) {
    build = BuildMap{};
}

namespace {

// The unsigned comparison also turns away negative version words, which appear as very large
// numbers.
bool isPlainBuildVersion(uint32_t first) {
    return first >= static_cast<uint32_t>(buildLayout::minVersion) &&
           first <= static_cast<uint32_t>(buildLayout::maxVersion);
}

}  // namespace

// Looks at the start of the data whatever the reader's position and does not move it. Fewer than
// four bytes cannot hold the word, so they give false.
bool looksLikeBuildMap(const ByteReader& reader) {
    if (reader.data.size() < 4)
        return false;
    const uint32_t first = getU32(reader.data.data());
    return first == bloodLayout::signature || isPlainBuildVersion(first);
}

int32_t loadBuild(ByteReader& reader, BuildMap& build) {
    releaseBuildMap(build);
    uint32_t first = 0;
    readU32(reader, first);
    uint32_t start = 0;
    // Undoes the peek, since both loaders read the signature or version again as part of their
    // header.
    seekTo(reader, start);

    // Stands when the first word is neither the Blood signature nor a version from 3 to 7.
    int32_t code = ERROR_NOT_BUILD_MAP;
    if (first == bloodLayout::signature) {
        code = loadBloodMap(reader, build);
    } else if (isPlainBuildVersion(first)) {
        code = loadPlainBuild(reader, build);
    }
    if (code != 0) {
        releaseBuildMap(build);
    }
    // Reached on success as well, with code 0.
    reportError("loadBuild", code, reader.name);
    return code;
}
