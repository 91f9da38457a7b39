#pragma once
// The byte layout of Build and Blood maps: header fields, record sizes and
// the field offsets of the version-7 records, which is how every record is
// held in memory. Versions 3 to 6 store the same fields in other orders and
// widths, and some not at all: their record forms below say how. The loader
// reads through these tables, and the map builder of the tests writes
// through them.

#include <cstdint>
#include <span>

namespace buildLayout {
// Plain header: version, start x, y, z (int32), start angle, start sector (int16).
constexpr uint32_t headerSize = 20;
constexpr int32_t minVersion = 3;
constexpr int32_t maxVersion = 7;

constexpr int32_t maxSectors = 1024;
constexpr int32_t maxWalls = 8192;
constexpr int32_t maxSprites = 4096;

// Record sizes in version-7 and Blood files, and in older versions.
constexpr uint32_t sectorSize = 40;
constexpr uint32_t wallSize = 32;
constexpr uint32_t spriteSize = 44;
constexpr uint32_t sectorSizeV56 = 37;
constexpr uint32_t sectorSizeV4 = 32;
constexpr uint32_t sectorSizeV3 = 30;
constexpr uint32_t wallSizeV6 = 32;
constexpr uint32_t wallSizeV5 = 35;
constexpr uint32_t wallSizeV4 = 32;
constexpr uint32_t wallSizeV3 = 31;
constexpr uint32_t spriteSizeV6 = 43;
constexpr uint32_t spriteSizeV5 = 38;
constexpr uint32_t spriteSizeV4 = 40;
constexpr uint32_t spriteSizeV3 = 38;

// Field offsets of the version-7 sector record.
namespace sector {
constexpr uint32_t wallPtr = 0;
constexpr uint32_t wallNum = 2;
constexpr uint32_t ceilingZ = 4;
constexpr uint32_t floorZ = 8;
constexpr uint32_t ceilingStat = 12;
constexpr uint32_t floorStat = 14;
constexpr uint32_t ceilingTile = 16;
constexpr uint32_t ceilingSlope = 18;
constexpr uint32_t ceilingShade = 20;
constexpr uint32_t ceilingPal = 21;
constexpr uint32_t ceilingPanX = 22;
constexpr uint32_t ceilingPanY = 23;
constexpr uint32_t floorTile = 24;
constexpr uint32_t floorSlope = 26;
constexpr uint32_t floorShade = 28;
constexpr uint32_t floorPal = 29;
constexpr uint32_t floorPanX = 30;
constexpr uint32_t floorPanY = 31;
constexpr uint32_t visibility = 32;
constexpr uint32_t lowTag = 34;
constexpr uint32_t highTag = 36;
constexpr uint32_t extra = 38;
}  // namespace sector

// Field offsets of the version-7 wall record.
namespace wall {
constexpr uint32_t x = 0;
constexpr uint32_t y = 4;
constexpr uint32_t pt2 = 8;
constexpr uint32_t nextWall = 10;
constexpr uint32_t nextSector = 12;
constexpr uint32_t stat = 14;
constexpr uint32_t tile = 16;
constexpr uint32_t overTile = 18;
constexpr uint32_t shade = 20;
constexpr uint32_t pal = 21;
constexpr uint32_t repeatX = 22;
constexpr uint32_t repeatY = 23;
constexpr uint32_t panX = 24;
constexpr uint32_t panY = 25;
constexpr uint32_t lowTag = 26;
constexpr uint32_t highTag = 28;
constexpr uint32_t extra = 30;
}  // namespace wall

// Field offsets of the version-7 sprite record.
namespace sprite {
constexpr uint32_t x = 0;
constexpr uint32_t y = 4;
constexpr uint32_t z = 8;
constexpr uint32_t stat = 12;
constexpr uint32_t tile = 14;
constexpr uint32_t shade = 16;
constexpr uint32_t pal = 17;
constexpr uint32_t clipDist = 18;
constexpr uint32_t repeatX = 20;
constexpr uint32_t repeatY = 21;
constexpr uint32_t offsetX = 22;
constexpr uint32_t offsetY = 23;
constexpr uint32_t sector = 24;
constexpr uint32_t status = 26;
constexpr uint32_t angle = 28;
constexpr uint32_t owner = 30;
constexpr uint32_t velX = 32;
constexpr uint32_t velY = 34;
constexpr uint32_t velZ = 36;
constexpr uint32_t lowTag = 38;
constexpr uint32_t highTag = 40;
constexpr uint32_t extra = 42;
}  // namespace sprite

// Bits of the stat words that the conversion reads.
constexpr int16_t planeSloped = 2;
constexpr int16_t planeHalfScale = 8;
constexpr int16_t wallLowerFromNext = 2;
constexpr int16_t wallAlignBottom = 4;  // solid: image on the floor; parts: from the own ceiling
constexpr int16_t wallFlipX = 8;
constexpr int16_t wallMasked = 16;
constexpr int16_t wallFlipY = 256;
constexpr int16_t planeParallax = 1;  // a ceiling that shows the sky
constexpr int16_t planeSwapAxes = 4;  // columns and rows change places
constexpr int16_t planeFlipX = 16;
constexpr int16_t planeFlipY = 32;
constexpr int16_t planeRelative = 64;  // laid along the sector's first wall
// Duke's sector tags of the doors whose ceiling comes down to the floor.
constexpr int16_t lotagCeilingDoor = 20;
constexpr int16_t lotagSplitDoor = 22;
}  // namespace buildLayout

namespace bloodLayout {
// "BLM" and 0x1A, read as a little-endian 32-bit number.
constexpr uint32_t signature = 0x1A4D4C42;
constexpr uint32_t headerSize = 43;
constexpr uint32_t version = 4;  // uint16
constexpr uint32_t startX = 6;
constexpr uint32_t startY = 10;
constexpr uint32_t startZ = 14;
constexpr uint32_t startAngle = 18;
constexpr uint32_t startSector = 20;
constexpr uint32_t skipExponent = 22;  // uint16
constexpr uint32_t keyBase = 33;       // int32
constexpr uint32_t numSectors = 37;    // uint16
constexpr uint32_t numWalls = 39;      // uint16
constexpr uint32_t numSprites = 41;    // uint16

constexpr uint16_t version600 = 0x0600;
constexpr uint16_t version603 = 0x0603;
constexpr uint16_t version700 = 0x0700;

// Version 7.00 scrambles the header from this offset on, then a block of its own.
constexpr uint32_t scrambledHeaderStart = 6;
constexpr int32_t headerKey = 0x4D;
constexpr uint32_t scrambledBlockSize = 128;

// Extension blocks that follow a record whose extra field is above 0.
constexpr uint32_t sectorExtensionSize = 60;
constexpr uint32_t wallExtensionSize = 24;
constexpr uint32_t spriteExtensionSize = 56;
}  // namespace bloodLayout

namespace buildLayout {

// How a field of an older version's record is stored in the file. Each field
// lands at its offset in the version-7 record (at), with the width it has
// there; the fields a version does not store stay 0.
enum class Stored : uint8_t {
    Byte,        // one byte, to a one-byte field
    Word,        // 16-bit
    Long,        // 32-bit
    ByteToWord,  // one unsigned byte widened to a 16-bit field (the old stat words)
    DropWord,    // 16 bits read and dropped
    DropLong,    // 32 bits read and dropped
};

struct StoredField {
    Stored stored;
    uint32_t at = 0;
};

constexpr uint32_t storedSize(std::span<const StoredField> fields) {
    uint32_t size = 0;
    for (const StoredField& field : fields) {
        switch (field.stored) {
            case Stored::Byte:
            case Stored::ByteToWord:
                size += 1;
                break;
            case Stored::Word:
            case Stored::DropWord:
                size += 2;
                break;
            case Stored::Long:
            case Stored::DropLong:
                size += 4;
                break;
        }
    }
    return size;
}

// The record forms of versions 3 to 6, field by field in file order.
namespace older {
using enum Stored;
namespace s = buildLayout::sector;
namespace w = buildLayout::wall;
namespace p = buildLayout::sprite;

inline constexpr StoredField sectorV56[] = {
    {Word, s::wallPtr},         {Word, s::wallNum},      {Word, s::ceilingTile},
    {Word, s::floorTile},       {Word, s::ceilingSlope}, {Word, s::floorSlope},
    {Long, s::ceilingZ},        {Long, s::floorZ},       {Byte, s::ceilingShade},
    {Byte, s::floorShade},      {Byte, s::ceilingPanX},  {Byte, s::floorPanX},
    {Byte, s::ceilingPanY},     {Byte, s::floorPanY},    {ByteToWord, s::ceilingStat},
    {ByteToWord, s::floorStat}, {Byte, s::ceilingPal},   {Byte, s::floorPal},
    {Byte, s::visibility},      {Word, s::lowTag},       {Word, s::highTag},
    {Word, s::extra},
};
inline constexpr StoredField sectorV4[] = {
    {Word, s::wallPtr},         {Word, s::wallNum},     {ByteToWord, s::ceilingStat},
    {Byte, s::ceilingPanX},     {Byte, s::ceilingPanY}, {Byte, s::ceilingShade},
    {Long, s::ceilingZ},        {Word, s::ceilingTile}, {Word, s::ceilingSlope},
    {ByteToWord, s::floorStat}, {Byte, s::floorPanX},   {Byte, s::floorPanY},
    {Byte, s::floorShade},      {Long, s::floorZ},      {Word, s::floorTile},
    {Word, s::floorSlope},      {Word, s::lowTag},      {Word, s::highTag},
};
// Version 3 stores no vertical panning.
inline constexpr StoredField sectorV3[] = {
    {Word, s::wallPtr},     {Word, s::wallNum},      {ByteToWord, s::ceilingStat},
    {Byte, s::ceilingPanX}, {Byte, s::ceilingShade}, {Long, s::ceilingZ},
    {Word, s::ceilingTile}, {Word, s::ceilingSlope}, {ByteToWord, s::floorStat},
    {Byte, s::floorPanX},   {Byte, s::floorShade},   {Long, s::floorZ},
    {Word, s::floorTile},   {Word, s::floorSlope},   {Word, s::lowTag},
    {Word, s::highTag},
};

inline constexpr StoredField wallV6[] = {
    {Long, w::x},        {Long, w::y},    {Word, w::pt2},      {Word, w::nextSector},
    {Word, w::nextWall}, {Word, w::tile}, {Word, w::overTile}, {Byte, w::shade},
    {Byte, w::pal},      {Word, w::stat}, {Byte, w::repeatX},  {Byte, w::repeatY},
    {Byte, w::panX},     {Byte, w::panY}, {Word, w::lowTag},   {Word, w::highTag},
    {Word, w::extra},
};
inline constexpr StoredField wallV5[] = {
    {Long, w::x},        {Long, w::y},     {Word, w::pt2},  {Word, w::tile},
    {Word, w::overTile}, {Byte, w::shade}, {Word, w::stat}, {Byte, w::repeatX},
    {Byte, w::repeatY},  {Byte, w::panX},  {Byte, w::panY}, {Word, w::nextSector},
    {Word, w::nextWall}, {DropWord},       {DropWord},      {Word, w::lowTag},
    {Word, w::highTag},  {Word, w::extra},
};
inline constexpr StoredField wallV4[] = {
    {Long, w::x},        {Long, w::y},       {Word, w::pt2},      {ByteToWord, w::stat},
    {Byte, w::shade},    {Byte, w::repeatX}, {Byte, w::repeatY},  {Byte, w::panX},
    {Byte, w::panY},     {Word, w::tile},    {Word, w::overTile}, {Word, w::nextSector},
    {Word, w::nextWall}, {DropWord},         {DropWord},          {Word, w::lowTag},
    {Word, w::highTag},
};
// Version 3 stores no vertical panning.
inline constexpr StoredField wallV3[] = {
    {Long, w::x},     {Long, w::y},        {Word, w::pt2},        {ByteToWord, w::stat},
    {Byte, w::shade}, {Byte, w::repeatX},  {Byte, w::repeatY},    {Byte, w::panX},
    {Word, w::tile},  {Word, w::overTile}, {Word, w::nextSector}, {Word, w::nextWall},
    {DropWord},       {DropWord},          {Word, w::lowTag},     {Word, w::highTag},
};

inline constexpr StoredField spriteV6[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},        {Word, p::stat},
    {Byte, p::shade},   {Byte, p::pal},     {Byte, p::clipDist}, {Byte, p::repeatX},
    {Byte, p::repeatY}, {Byte, p::offsetX}, {Byte, p::offsetY},  {Word, p::tile},
    {Word, p::angle},   {Word, p::velX},    {Word, p::velY},     {Word, p::velZ},
    {Word, p::owner},   {Word, p::sector},  {Word, p::status},   {Word, p::lowTag},
    {Word, p::highTag}, {Word, p::extra},
};
inline constexpr StoredField spriteV5[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},       {ByteToWord, p::stat},
    {Byte, p::shade},   {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},
    {Word, p::angle},   {Word, p::velX},    {Word, p::velY},    {Word, p::velZ},
    {Word, p::owner},   {Word, p::sector},  {Word, p::status},  {Word, p::lowTag},
    {Word, p::highTag}, {Word, p::extra},
};
inline constexpr StoredField spriteV4[] = {
    {Long, p::x},       {Long, p::y},       {Long, p::z},       {ByteToWord, p::stat},
    {Byte, p::shade},   {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},
    {Word, p::angle},   {Word, p::velX},    {Word, p::velY},    {Word, p::velZ},
    {Word, p::owner},   {Word, p::sector},  {Word, p::status},  {Word, p::lowTag},
    {Word, p::highTag}, {DropLong},
};
// Version 3 stores no velY.
inline constexpr StoredField spriteV3[] = {
    {Long, p::x},      {Long, p::y},       {Long, p::z},       {ByteToWord, p::stat},
    {Byte, p::shade},  {Byte, p::repeatX}, {Byte, p::repeatY}, {Word, p::tile},
    {Word, p::angle},  {Word, p::velX},    {Word, p::velZ},    {Word, p::owner},
    {Word, p::sector}, {Word, p::status},  {Word, p::lowTag},  {Word, p::highTag},
    {DropLong},
};

static_assert(storedSize(sectorV56) == buildLayout::sectorSizeV56);
static_assert(storedSize(sectorV4) == buildLayout::sectorSizeV4);
static_assert(storedSize(sectorV3) == buildLayout::sectorSizeV3);
static_assert(storedSize(wallV6) == buildLayout::wallSizeV6);
static_assert(storedSize(wallV5) == buildLayout::wallSizeV5);
static_assert(storedSize(wallV4) == buildLayout::wallSizeV4);
static_assert(storedSize(wallV3) == buildLayout::wallSizeV3);
static_assert(storedSize(spriteV6) == buildLayout::spriteSizeV6);
static_assert(storedSize(spriteV5) == buildLayout::spriteSizeV5);
static_assert(storedSize(spriteV4) == buildLayout::spriteSizeV4);
static_assert(storedSize(spriteV3) == buildLayout::spriteSizeV3);
}  // namespace older

// How a version stores one kind of record: field by field, or (no fields)
// whole in the version-7 layout, as version 7 and Blood maps do.
struct RecordForm {
    std::span<const StoredField> fields;
    uint32_t size;  // bytes in the file
};

struct VersionForms {
    RecordForm sector, wall, sprite;
};

inline constexpr VersionForms kVersion7Forms = {
    {{}, buildLayout::sectorSize}, {{}, buildLayout::wallSize}, {{}, buildLayout::spriteSize}};

// The record forms of a plain Build map of this version (3 to 7; any other
// gives the version-7 forms).
VersionForms formsOf(int32_t version);

}  // namespace buildLayout
