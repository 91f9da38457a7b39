#include "map/build_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/errors.h"
#include "resources/resource_set.h"

namespace {

constexpr int32_t kNotBuildMap = 200;
constexpr int32_t kUnsupportedVersion = 201;
constexpr int32_t kBadSectorCount = 202;
constexpr int32_t kBadWallCount = 203;
constexpr int32_t kBadSpriteCount = 204;

int16_t get16(const uint8_t* p, uint32_t offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8)));
}

int32_t get32(const uint8_t* p, uint32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[offset]) |
                                (static_cast<uint32_t>(p[offset + 1]) << 8) |
                                (static_cast<uint32_t>(p[offset + 2]) << 16) |
                                (static_cast<uint32_t>(p[offset + 3]) << 24));
}

int8_t getS8(const uint8_t* p, uint32_t offset) {
    return static_cast<int8_t>(p[offset]);
}

uint32_t remainingBytes(const ByteReader& reader) {
    return reader.position < reader.length ? reader.length - reader.position : 0;
}

// A count from the file must be backed by at least that many records of the
// smallest form the version stores; a damaged header must not make us
// allocate for records that are not there.
bool recordsFit(const ByteReader& reader, int32_t count, uint32_t recordSize) {
    return static_cast<uint64_t>(count) * recordSize <= remainingBytes(reader);
}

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
    s.visibility = p[f::visibility];
    s.lowTag = get16(p, f::lowTag);
    s.highTag = get16(p, f::highTag);
    s.extra = get16(p, f::extra);
    return s;
}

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

// Reads count version-7 records as one block and decodes each.
template <typename Record, Record (*decode)(const uint8_t*)>
void readRecordBlock(ByteReader& reader, std::vector<Record>& records, int32_t count,
                     uint32_t recordSize) {
    std::vector<uint8_t> block(static_cast<size_t>(count) * recordSize, 0);
    uint32_t n = static_cast<uint32_t>(block.size());
    readBlock(reader, block.data(), n);
    records.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        records[i] = decode(block.data() + static_cast<size_t>(i) * recordSize);
    }
}

// One unsigned byte of the file widened to a 16-bit field.
void readByteAs16(ByteReader& reader, int16_t& destination) {
    uint8_t value = 0;
    readU8(reader, value);
    destination = value;
}

void skip16(ByteReader& reader, int count) {
    for (int i = 0; i < count; ++i) {
        int16_t dropped = 0;
        readS16(reader, dropped);
    }
}

void readSectorV56(ByteReader& r, BuildSector& s) {
    readS16(r, s.wallPtr);
    readS16(r, s.wallNum);
    readS16(r, s.ceilingTile);
    readS16(r, s.floorTile);
    readS16(r, s.ceilingSlope);
    readS16(r, s.floorSlope);
    readS32(r, s.ceilingZ);
    readS32(r, s.floorZ);
    readS8(r, s.ceilingShade);
    readS8(r, s.floorShade);
    readU8(r, s.ceilingPanX);
    readU8(r, s.floorPanX);
    readU8(r, s.ceilingPanY);
    readU8(r, s.floorPanY);
    readByteAs16(r, s.ceilingStat);
    readByteAs16(r, s.floorStat);
    readU8(r, s.ceilingPal);
    readU8(r, s.floorPal);
    readU8(r, s.visibility);
    readS16(r, s.lowTag);
    readS16(r, s.highTag);
    readS16(r, s.extra);
}

// Version 3 stores no vertical panning.
void readSectorV34(ByteReader& r, BuildSector& s, bool hasPanY) {
    readS16(r, s.wallPtr);
    readS16(r, s.wallNum);
    readByteAs16(r, s.ceilingStat);
    readU8(r, s.ceilingPanX);
    if (hasPanY) {
        readU8(r, s.ceilingPanY);
    }
    readS8(r, s.ceilingShade);
    readS32(r, s.ceilingZ);
    readS16(r, s.ceilingTile);
    readS16(r, s.ceilingSlope);
    readByteAs16(r, s.floorStat);
    readU8(r, s.floorPanX);
    if (hasPanY) {
        readU8(r, s.floorPanY);
    }
    readS8(r, s.floorShade);
    readS32(r, s.floorZ);
    readS16(r, s.floorTile);
    readS16(r, s.floorSlope);
    readS16(r, s.lowTag);
    readS16(r, s.highTag);
}

void readWallV6(ByteReader& r, BuildWall& w) {
    readS32(r, w.x);
    readS32(r, w.y);
    readS16(r, w.pt2);
    readS16(r, w.nextSector);
    readS16(r, w.nextWall);
    readS16(r, w.tile);
    readS16(r, w.overTile);
    readS8(r, w.shade);
    readU8(r, w.pal);
    readS16(r, w.stat);
    readU8(r, w.repeatX);
    readU8(r, w.repeatY);
    readU8(r, w.panX);
    readU8(r, w.panY);
    readS16(r, w.lowTag);
    readS16(r, w.highTag);
    readS16(r, w.extra);
}

void readWallV5(ByteReader& r, BuildWall& w) {
    readS32(r, w.x);
    readS32(r, w.y);
    readS16(r, w.pt2);
    readS16(r, w.tile);
    readS16(r, w.overTile);
    readS8(r, w.shade);
    readS16(r, w.stat);
    readU8(r, w.repeatX);
    readU8(r, w.repeatY);
    readU8(r, w.panX);
    readU8(r, w.panY);
    readS16(r, w.nextSector);
    readS16(r, w.nextWall);
    skip16(r, 2);
    readS16(r, w.lowTag);
    readS16(r, w.highTag);
    readS16(r, w.extra);
}

// Version 3 stores no vertical panning.
void readWallV34(ByteReader& r, BuildWall& w, bool hasPanY) {
    readS32(r, w.x);
    readS32(r, w.y);
    readS16(r, w.pt2);
    readByteAs16(r, w.stat);
    readS8(r, w.shade);
    readU8(r, w.repeatX);
    readU8(r, w.repeatY);
    readU8(r, w.panX);
    if (hasPanY) {
        readU8(r, w.panY);
    }
    readS16(r, w.tile);
    readS16(r, w.overTile);
    readS16(r, w.nextSector);
    readS16(r, w.nextWall);
    skip16(r, 2);
    readS16(r, w.lowTag);
    readS16(r, w.highTag);
}

void readSpriteV6(ByteReader& r, BuildSprite& s) {
    readS32(r, s.x);
    readS32(r, s.y);
    readS32(r, s.z);
    readS16(r, s.stat);
    readS8(r, s.shade);
    readU8(r, s.pal);
    readU8(r, s.clipDist);
    readU8(r, s.repeatX);
    readU8(r, s.repeatY);
    readS8(r, s.offsetX);
    readS8(r, s.offsetY);
    readS16(r, s.tile);
    readS16(r, s.angle);
    readS16(r, s.velX);
    readS16(r, s.velY);
    readS16(r, s.velZ);
    readS16(r, s.owner);
    readS16(r, s.sector);
    readS16(r, s.status);
    readS16(r, s.lowTag);
    readS16(r, s.highTag);
    readS16(r, s.extra);
}

// Versions 3 to 5 share one sprite form: version 3 lacks velY, versions 3 and
// 4 end with a dropped int32 instead of extra.
void readSpriteV345(ByteReader& r, BuildSprite& s, int32_t version) {
    readS32(r, s.x);
    readS32(r, s.y);
    readS32(r, s.z);
    readByteAs16(r, s.stat);
    readS8(r, s.shade);
    readU8(r, s.repeatX);
    readU8(r, s.repeatY);
    readS16(r, s.tile);
    readS16(r, s.angle);
    readS16(r, s.velX);
    if (version != 3) {
        readS16(r, s.velY);
    }
    readS16(r, s.velZ);
    readS16(r, s.owner);
    readS16(r, s.sector);
    readS16(r, s.status);
    readS16(r, s.lowTag);
    readS16(r, s.highTag);
    if (version == 5) {
        readS16(r, s.extra);
    } else {
        int32_t dropped = 0;
        readS32(r, dropped);
    }
}

uint32_t sectorSizeOf(int32_t version) {
    using namespace buildLayout;
    switch (version) {
        case 3:
            return sectorSizeV3;
        case 4:
            return sectorSizeV4;
        case 5:
        case 6:
            return sectorSizeV56;
        default:
            return sectorSize;
    }
}

uint32_t wallSizeOf(int32_t version) {
    using namespace buildLayout;
    switch (version) {
        case 3:
            return wallSizeV3;
        case 4:
            return wallSizeV4;
        case 5:
            return wallSizeV5;
        case 6:
            return wallSizeV6;
        default:
            return wallSize;
    }
}

uint32_t spriteSizeOf(int32_t version) {
    using namespace buildLayout;
    switch (version) {
        case 3:
            return spriteSizeV3;
        case 4:
            return spriteSizeV4;
        case 5:
            return spriteSizeV5;
        case 6:
            return spriteSizeV6;
        default:
            return spriteSize;
    }
}

void readSectors(ByteReader& r, BuildMap& build) {
    const int32_t version = build.version;
    if (version == 7) {
        readRecordBlock<BuildSector, decodeSector>(r, build.sectors, build.numSectors,
                                                   buildLayout::sectorSize);
        return;
    }
    build.sectors.resize(static_cast<size_t>(build.numSectors));
    for (BuildSector& s : build.sectors) {
        if (version >= 5) {
            readSectorV56(r, s);
        } else {
            readSectorV34(r, s, version == 4);
        }
    }
}

void readWalls(ByteReader& r, BuildMap& build) {
    const int32_t version = build.version;
    if (version == 7) {
        readRecordBlock<BuildWall, decodeWall>(r, build.walls, build.numWalls,
                                               buildLayout::wallSize);
        return;
    }
    build.walls.resize(static_cast<size_t>(build.numWalls));
    for (BuildWall& w : build.walls) {
        if (version == 6) {
            readWallV6(r, w);
        } else if (version == 5) {
            readWallV5(r, w);
        } else {
            readWallV34(r, w, version == 4);
        }
    }
}

void readSprites(ByteReader& r, BuildMap& build) {
    const int32_t version = build.version;
    if (build.numSprites == 0) {
        return;
    }
    if (version == 7) {
        readRecordBlock<BuildSprite, decodeSprite>(r, build.sprites, build.numSprites,
                                                   buildLayout::spriteSize);
        return;
    }
    build.sprites.resize(static_cast<size_t>(build.numSprites));
    for (BuildSprite& s : build.sprites) {
        if (version == 6) {
            readSpriteV6(r, s);
        } else {
            readSpriteV345(r, s, version);
        }
    }
}

int32_t failWith(BuildMap& build, int32_t code) {
    releaseBuildMap(build);
    return code;
}

int32_t loadPlainBuild(ByteReader& r, BuildMap& build) {
    using namespace buildLayout;
    releaseBuildMap(build);
    readS32(r, build.version);
    if (build.version < minVersion || build.version > maxVersion) {
        return failWith(build, kUnsupportedVersion);
    }
    readS32(r, build.startX);
    readS32(r, build.startY);
    readS32(r, build.startZ);
    readS16(r, build.startAngle);
    readS16(r, build.startSector);

    const int32_t version = build.version;
    int16_t count = 0;
    if (version <= 4) {
        int16_t sectors = 0, walls = 0, sprites = 0;
        readS16(r, sectors);
        if (sectors < 1 || sectors > maxSectors) {
            return failWith(build, kBadSectorCount);
        }
        readS16(r, walls);
        if (walls < 1 || walls > maxWalls) {
            return failWith(build, kBadWallCount);
        }
        readS16(r, sprites);
        if (sprites < 0 || sprites > maxSprites) {
            return failWith(build, kBadSpriteCount);
        }
        // All three arrays follow the counts; each must fit after the ones before it.
        const uint64_t sectorBytes = static_cast<uint64_t>(sectors) * sectorSizeOf(version);
        const uint64_t wallBytes = static_cast<uint64_t>(walls) * wallSizeOf(version);
        const uint64_t spriteBytes = static_cast<uint64_t>(sprites) * spriteSizeOf(version);
        const uint64_t left = remainingBytes(r);
        if (sectorBytes > left) {
            return failWith(build, kBadSectorCount);
        }
        if (sectorBytes + wallBytes > left) {
            return failWith(build, kBadWallCount);
        }
        if (sectorBytes + wallBytes + spriteBytes > left) {
            return failWith(build, kBadSpriteCount);
        }
        build.numSectors = sectors;
        build.numWalls = walls;
        build.numSprites = sprites;
        readSectors(r, build);
        readWalls(r, build);
        readSprites(r, build);
        return 0;
    }

    readS16(r, count);
    if (count < 1 || count > maxSectors || !recordsFit(r, count, sectorSizeOf(version))) {
        return failWith(build, kBadSectorCount);
    }
    build.numSectors = count;
    readSectors(r, build);

    count = 0;
    readS16(r, count);
    if (count < 1 || count > maxWalls || !recordsFit(r, count, wallSizeOf(version))) {
        return failWith(build, kBadWallCount);
    }
    build.numWalls = count;
    readWalls(r, build);

    count = 0;
    readS16(r, count);
    if (count < 0 || count > maxSprites || !recordsFit(r, count, spriteSizeOf(version))) {
        return failWith(build, kBadSpriteCount);
    }
    build.numSprites = count;
    readSprites(r, build);
    return 0;
}

// Reads one version-7 layout record of a Blood map, restores it when the map
// is scrambled, and skips the extension block its extra field announces.
template <typename Record, Record (*decode)(const uint8_t*)>
void readBloodRecords(ByteReader& r, std::vector<Record>& records, int32_t count,
                      uint32_t recordSize, bool scrambled, int32_t key, uint32_t extensionSize) {
    records.resize(static_cast<size_t>(count));
    std::vector<uint8_t> buffer(recordSize);
    for (Record& record : records) {
        std::fill(buffer.begin(), buffer.end(), 0);
        uint32_t n = recordSize;
        readBlock(r, buffer.data(), n);
        if (scrambled) {
            unscrambleBytes(buffer.data(), recordSize, key, static_cast<int32_t>(recordSize), 1);
        }
        record = decode(buffer.data());
        if (record.extra > 0) {
            skipBytes(r, extensionSize);
        }
    }
}

// The block after the header holds 2^(exponent + 1) bytes; a damaged exponent
// can only take us to the end of the data.
uint32_t bloodSkipSize(uint16_t exponent, uint32_t remaining) {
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
        return failWith(build, kUnsupportedVersion);
    }
    const uint16_t version = static_cast<uint16_t>(get16(header, bloodLayout::version));
    if (version != version700 && version != version600 && version != version603) {
        return failWith(build, kUnsupportedVersion);
    }
    const bool scrambled = version == version700;
    if (scrambled) {
        unscrambleBytes(header + scrambledHeaderStart, headerSize - scrambledHeaderStart, headerKey,
                        static_cast<int32_t>(headerSize - scrambledHeaderStart), 1);
        uint8_t block[scrambledBlockSize] = {};
        n = scrambledBlockSize;
        readBlock(r, block, n);
        const uint16_t wallCount = static_cast<uint16_t>(get16(header, bloodLayout::numWalls));
        unscrambleBytes(block, scrambledBlockSize, wallCount,
                        static_cast<int32_t>(scrambledBlockSize), 1);
    }

    const int32_t sectors = static_cast<uint16_t>(get16(header, bloodLayout::numSectors));
    const int32_t walls = static_cast<uint16_t>(get16(header, bloodLayout::numWalls));
    const int32_t sprites = static_cast<uint16_t>(get16(header, bloodLayout::numSprites));
    if (sectors == 0 || sectors > buildLayout::maxSectors) {
        return failWith(build, kBadSectorCount);
    }
    if (walls == 0 || walls > buildLayout::maxWalls) {
        return failWith(build, kBadWallCount);
    }
    if (sprites > buildLayout::maxSprites) {
        return failWith(build, kBadSpriteCount);
    }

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
    const int32_t sectorKey = static_cast<int32_t>(keyBase * 40u);
    const int32_t wallKey = static_cast<int32_t>((keyBase * 40u) | 0x4Du);
    const int32_t spriteKey = static_cast<int32_t>((keyBase * 44u) | 0x4Du);

    if (!recordsFit(r, sectors, buildLayout::sectorSize)) {
        return failWith(build, kBadSectorCount);
    }
    readBloodRecords<BuildSector, decodeSector>(r, build.sectors, sectors, buildLayout::sectorSize,
                                                scrambled, sectorKey, sectorExtensionSize);
    if (!recordsFit(r, walls, buildLayout::wallSize)) {
        return failWith(build, kBadWallCount);
    }
    readBloodRecords<BuildWall, decodeWall>(r, build.walls, walls, buildLayout::wallSize, scrambled,
                                            wallKey, wallExtensionSize);
    if (!recordsFit(r, sprites, buildLayout::spriteSize)) {
        return failWith(build, kBadSpriteCount);
    }
    readBloodRecords<BuildSprite, decodeSprite>(r, build.sprites, sprites, buildLayout::spriteSize,
                                                scrambled, spriteKey, spriteExtensionSize);
    return 0;
}

int32_t tileTexture(MapData& map, int16_t tile) {
    return poolAdd(map.textureNames, std::to_string(tile));
}

Plane buildPlane(int32_t z, int16_t stat, int16_t slope, int32_t texture) {
    Plane plane;
    plane.z = z;
    plane.slope = (stat & buildLayout::planeSloped) ? slope : 0;
    plane.texture = texture;
    const double scale = (stat & buildLayout::planeHalfScale) ? 0.5 : 1.0;
    plane.scale[0] = plane.scale[1] = scale;
    return plane;
}

SurfaceTexture buildSurface(int32_t texture) {
    SurfaceTexture surface;
    surface.scale[0] = surface.scale[1] = 1.0;
    surface.offset[0] = surface.offset[1] = 1.0;
    surface.texture = texture;
    return surface;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void releaseBuildMap(BuildMap& build) {
    build = BuildMap{};
}

int32_t loadBuild(ByteReader& reader, BuildMap& build) {
    releaseBuildMap(build);
    uint32_t first = 0;
    readU32(reader, first);
    uint32_t start = 0;
    seekTo(reader, start);

    int32_t code = kNotBuildMap;
    if (first == bloodLayout::signature) {
        code = loadBloodMap(reader, build);
    } else if (first >= static_cast<uint32_t>(buildLayout::minVersion) &&
               first <= static_cast<uint32_t>(buildLayout::maxVersion)) {
        code = loadPlainBuild(reader, build);
    }
    if (code != 0) {
        releaseBuildMap(build);
    }
    reportError("loadBuild", code, reader.name);
    return code;
}

MapData bridgeBuild(const BuildMap& build) {
    MapData map;
    if (build.numSectors <= 0 || build.numWalls <= 0 ||
        build.sectors.size() < static_cast<size_t>(build.numSectors) ||
        build.walls.size() < static_cast<size_t>(build.numWalls)) {
        return map;
    }
    map.numSectors = build.numSectors;
    map.numWalls = build.numWalls;
    map.sectors.resize(static_cast<size_t>(map.numSectors));
    map.walls.resize(static_cast<size_t>(map.numWalls));

    for (int32_t i = 0; i < map.numSectors; ++i) {
        const BuildSector& from = build.sectors[i];
        Sector& to = map.sectors[i];
        to.wallPtr = from.wallPtr;
        to.wallNum = from.wallNum;
        const int32_t ceilingTexture = tileTexture(map, from.ceilingTile);
        to.ceiling = buildPlane(from.ceilingZ, from.ceilingStat, from.ceilingSlope, ceilingTexture);
        const int32_t floorTexture = tileTexture(map, from.floorTile);
        to.floor = buildPlane(from.floorZ, from.floorStat, from.floorSlope, floorTexture);
    }

    for (int32_t i = 0; i < map.numWalls; ++i) {
        const BuildWall& from = build.walls[i];
        Wall& to = map.walls[i];
        to.x = from.x;
        to.y = from.y;
        to.pt2 = from.pt2;
        to.nextWall = -1;
        to.nextSector = -1;
        to.upper = buildSurface(tileTexture(map, from.tile));
        to.middle = buildSurface(
            (from.stat & buildLayout::wallMasked) ? tileTexture(map, from.overTile) : -1);
        // A damaged map may name a neighbour outside the wall array; such a
        // wall keeps its own tile, as one without a neighbour does.
        int16_t lowerTile = from.tile;
        if ((from.stat & buildLayout::wallLowerFromNext) && from.nextWall >= 0 &&
            from.nextWall < map.numWalls) {
            lowerTile = build.walls[from.nextWall].tile;
        }
        to.lower = buildSurface(tileTexture(map, lowerTile));
    }

    map.startX = build.startX;
    map.startY = build.startY;

    const int32_t version = build.version;
    if (version >= buildLayout::minVersion && version <= buildLayout::maxVersion) {
        map.hasVersion = true;
        map.version = "Build v" + std::to_string(version);
        map.hasPalette = true;
        map.palette = "palette.dat";
    } else if (version == bloodLayout::version600 || version == bloodLayout::version603 ||
               version == bloodLayout::version700) {
        const int32_t minor = version & 0xFF;
        map.hasVersion = true;
        map.version = "Build v" + std::to_string(version >> 8) + "." + kHexDigits[minor >> 4] +
                      kHexDigits[minor & 0xF];
        map.hasPalette = true;
        map.palette = "blood.pal";
    }
    return map;
}
