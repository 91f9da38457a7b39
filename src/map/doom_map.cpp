/*
 * Decodes the binary lumps of a Doom or Hexen map into the record vectors of a DoomMap. loadDoom
 * empties the map, then reads the four lumps in turn until one fails. Each lump's function gives
 * readRecords its record size and a lambda that reads one record's fields in file order. The flag
 * on the linedef reader fixes the map's kind, and loadDoomThings takes its layout from that kind,
 * so it has to run after loadDoom.
 */
#include "map/doom_map.h"

#include <cstring>

#include "base/errors.h"
#include "base/string_pool.h"
#include "resources/resource_set.h"

namespace {

// Count of whole records in a lump, or 0 when the lump is empty or ends in a
// partial record.
int32_t recordCount(const ByteReader& reader, uint32_t recordSize) {
    // A 28-byte vertex lump gives 28 / 4 = 7 records; 30 bytes leave a remainder of 2 and give 0.
    if (readerEmpty(reader) || reader.length % recordSize != 0)
        return 0;
    return static_cast<int32_t>(reader.length / recordSize);
}

// The name field's bytes up to the first zero, lower-cased.
void readLowerName(ByteReader& reader, DoomName& name) {
    uint32_t taken = doomLayout::nameSize;
    readBlock(reader, name.text, taken);
    // A name that fills all eight bytes has no closing zero, so the search is bounded and text
    // must be read through size, not as a C string. "STEP1" padded with zeros gets size 5.
    name.size = static_cast<uint8_t>(strnlen(name.text, taken));
    for (uint8_t i = 0; i < name.size; ++i) {
        const char c = name.text[i];
        if (c >= 'A' && c <= 'Z')
            name.text[i] = static_cast<char>(c - 'A' + 'a');
    }
}

// Every record of a lump, read by readOne; false, with nothing kept, when the
// lump is empty or ends in a partial record.
template <typename Record, typename ReadOne>
bool readRecords(ByteReader& reader, uint32_t recordSize, std::vector<Record>& records,
                 int32_t& count, ReadOne readOne) {
    const int32_t n = recordCount(reader, recordSize);
    if (n == 0)
        return false;
    // New records start from their member defaults, so fields a layout lacks keep them: special
    // and tag stay 0 in a Hexen linedef.
    records.resize(static_cast<size_t>(n));
    // Nothing repositions the reader between records, so readOne must consume exactly recordSize
    // bytes; one field too few or too many would shift every later record.
    for (Record& record : records)
        readOne(record);
    count = n;
    return true;
}

bool readLineDefs(ByteReader& reader, DoomMap& doom) {
    const bool hexen = (reader.flags & LUMP_HEXEN_MAP) != 0;
    doom.kind = hexen ? 2 : 1;
    const uint32_t size = hexen ? doomLayout::hexenLineDefSize : doomLayout::lineDefSize;
    return readRecords(reader, size, doom.lineDefs, doom.numLineDefs, [&](DoomLineDef& line) {
        readU16(reader, line.startVertex);
        readU16(reader, line.endVertex);
        readS16(reader, line.flags);
        if (hexen) {
            // Only doors are looked at: the action and the sector tag it moves.
            readU8(reader, line.hexenAction);
            readU8(reader, line.hexenTag);
            // Two of the six action bytes are read above, so four are skipped. The Hexen record
            // then adds up to 6 + 2 + 4 + 4 = 16 bytes.
            skipBytes(reader, doomLayout::hexenActionSize - 2);
        } else {
            readS16(reader, line.special);
            readS16(reader, line.tag);
        }
        readU16(reader, line.rightSide);
        readU16(reader, line.leftSide);
    });
}

bool readSideDefs(ByteReader& reader, DoomMap& doom) {
    return readRecords(reader, doomLayout::sideDefSize, doom.sideDefs, doom.numSideDefs,
                       [&](DoomSideDef& side) {
                           readS16(reader, side.offsetX);
                           readS16(reader, side.offsetY);
                           readLowerName(reader, side.upperTexture);
                           readLowerName(reader, side.lowerTexture);
                           readLowerName(reader, side.middleTexture);
                           readS16(reader, side.sector);
                       });
}

bool readVertices(ByteReader& reader, DoomMap& doom) {
    return readRecords(reader, doomLayout::vertexSize, doom.vertices, doom.numVertices,
                       [&](DoomVertex& vertex) {
                           readS16(reader, vertex.x);
                           readS16(reader, vertex.y);
                       });
}

bool readSectors(ByteReader& reader, DoomMap& doom) {
    return readRecords(reader, doomLayout::sectorSize, doom.sectors, doom.numSectors,
                       [&](DoomSector& sector) {
                           readS16(reader, sector.floorHeight);
                           readS16(reader, sector.ceilingHeight);
                           readLowerName(reader, sector.floorFlat);
                           readLowerName(reader, sector.ceilingFlat);
                           readS16(reader, sector.light);
                           readS16(reader, sector.special);
                           readS16(reader, sector.tag);
                       });
}

}  // namespace

int32_t loadDoom(ByteReader& linedefs, ByteReader& sidedefs, ByteReader& vertexes,
                 ByteReader& sectors, DoomMap& doom) {
    // A map used before would otherwise keep its old things, which none of the four readers below
    // replaces.
    releaseDoomMap(doom);
    int32_t code = 0;
    if (!readLineDefs(linedefs, doom)) {
        code = ERROR_DOOM_LINEDEFS;
    } else if (!readSideDefs(sidedefs, doom)) {
        code = ERROR_DOOM_SIDEDEFS;
    } else if (!readVertices(vertexes, doom)) {
        code = ERROR_DOOM_VERTICES;
    } else if (!readSectors(sectors, doom)) {
        code = ERROR_DOOM_SECTORS;
    }
    reportError("loadDoom", code);
    // A later lump can fail after earlier ones were stored: bad sectors leave linedefs, sidedefs
    // and vertices filled. Releasing drops those and sets kind back to 0.
    if (code != 0)
        releaseDoomMap(doom);
    return code;
}

bool loadDoomThings(ByteReader& things, DoomMap& doom) {
    // Swapping with an empty temporary also frees the old storage, which clear() would keep. Doing
    // it before the read means a rejected lump leaves no earlier things behind.
    std::vector<DoomThing>().swap(doom.things);
    const bool hexen = doom.kind == 2;
    const uint32_t size = hexen ? doomLayout::hexenThingSize : doomLayout::thingSize;
    // DoomMap has no counter for things, so this one only satisfies readRecords; things.size()
    // gives the number.
    int32_t count = 0;
    return readRecords(things, size, doom.things, count, [&](DoomThing& thing) {
        // Read only to move past its two bytes, since DoomThing doesn't keep it. The five int16
        // values make the 10-byte Doom record; Hexen's id, height and action bytes add 2 + 2 + 6
        // for 20.
        int16_t flags = 0;
        if (hexen)
            skipBytes(things, doomLayout::hexenThingIdSize);
        readS16(things, thing.x);
        readS16(things, thing.y);
        if (hexen)
            skipBytes(things, doomLayout::hexenThingHeightSize);
        readS16(things, thing.angle);
        readS16(things, thing.type);
        readS16(things, flags);
        if (hexen)
            skipBytes(things, doomLayout::hexenActionSize);
    });
}

void releaseDoomMap(DoomMap& doom) {
    std::vector<DoomThing>().swap(doom.things);
    std::vector<DoomSector>().swap(doom.sectors);
    std::vector<DoomSideDef>().swap(doom.sideDefs);
    std::vector<DoomLineDef>().swap(doom.lineDefs);
    std::vector<DoomVertex>().swap(doom.vertices);
    doom.numVertices = 0;
    doom.numSectors = 0;
    doom.numLineDefs = 0;
    doom.numSideDefs = 0;
    doom.kind = 0;
}
