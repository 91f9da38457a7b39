/*
 * Collects vertices, sectors, sides, lines and things in growing vectors and turns them into the
 * binary records of a Doom or Hexen map. Building calls append an entry, and those for vertices,
 * sectors and sides return its index, which later calls use to refer to it. The lump functions
 * only read the vectors, so one builder can be written repeatedly and in either layout. addTo puts
 * the lumps into a WAD, while load hands four of them straight to loadDoom.
 */
#include "support/doom_map_builder.h"

#include "resources/resource_set.h"

// Equal points are not merged: giving the same coordinates twice makes two vertices with different
// indices, so lines that should meet must share an index.
int32_t DoomMapBuilder::vertex(int16_t x, int16_t y) {
    vertices_.emplace_back(x, y);
    return static_cast<int32_t>(vertices_.size()) - 1;
}

int32_t DoomMapBuilder::sector(int16_t floorHeight, int16_t ceilingHeight,
                               const std::string& floorFlat, const std::string& ceilingFlat) {
    sectors_.push_back({floorHeight, ceilingHeight, floorFlat, ceilingFlat, 160, 0});
    return static_cast<int32_t>(sectors_.size()) - 1;
}

int32_t DoomMapBuilder::side(int32_t sector, const std::string& upper, const std::string& middle,
                             const std::string& lower) {
    sides_.push_back({sector, upper, middle, lower});
    return static_cast<int32_t>(sides_.size()) - 1;
}

// The indices are stored unchecked. A left side of kNone makes the line one-sided, and action and
// tag stay 0 until special() sets them.
DoomMapBuilder& DoomMapBuilder::line(uint16_t startVertex, uint16_t endVertex, uint16_t rightSide,
                                     uint16_t leftSide) {
    lines_.push_back({startVertex, endVertex, rightSide, leftSide, 0, 0});
    return *this;
}

int32_t DoomMapBuilder::room(const std::vector<std::pair<int16_t, int16_t>>& points, int32_t sector,
                             const std::string& middle) {
    // Taken before the loop, while the count of lines still equals the index of the first new one.
    const int32_t first = numLineDefs();
    const int32_t base = static_cast<int32_t>(vertices_.size());
    for (const auto& [x, y] : points)
        vertex(x, y);
    const int32_t n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n; ++i) {
        // The remainder joins the last point to the first and so closes the ring. Each line gets a
        // side of its own.
        line(static_cast<uint16_t>(base + i), static_cast<uint16_t>(base + (i + 1) % n),
             static_cast<uint16_t>(side(sector, "-", middle, "-")));
    }
    return first;
}

DoomMapBuilder& DoomMapBuilder::oneSided(int32_t startVertex, int32_t endVertex, int32_t sector) {
    return line(static_cast<uint16_t>(startVertex), static_cast<uint16_t>(endVertex),
                static_cast<uint16_t>(side(sector)));
}

DoomMapBuilder& DoomMapBuilder::twoSided(uint16_t startVertex, uint16_t endVertex, int32_t front,
                                         int32_t back) {
    // Upper and lower parts are textured and the middle is left "-", so the opening between the
    // two sectors stays clear.
    const int32_t right = side(front, "STARTAN3", "-", "STEP1");
    const int32_t left = side(back, "STARTAN3", "-", "STEP1");
    return line(startVertex, endVertex, static_cast<uint16_t>(right), static_cast<uint16_t>(left));
}

DoomMapBuilder& DoomMapBuilder::thing(int16_t x, int16_t y, int16_t angle, int16_t type) {
    things_.push_back({x, y, angle, type});
    return *this;
}

// The line must exist already: at() throws std::out_of_range for an unknown index, and a negative
// one becomes a huge size_t and throws too.
DoomMapBuilder& DoomMapBuilder::special(int32_t lineDef, int16_t special, int16_t tag) {
    lines_.at(static_cast<size_t>(lineDef)).special = special;
    lines_.at(static_cast<size_t>(lineDef)).tag = tag;
    return *this;
}

DoomMapBuilder& DoomMapBuilder::sectorTag(int32_t sector, int16_t tag) {
    sectors_.at(static_cast<size_t>(sector)).tag = tag;
    return *this;
}

DoomMapBuilder& DoomMapBuilder::sectorLight(int32_t sector, int16_t light) {
    sectors_.at(static_cast<size_t>(sector)).light = light;
    return *this;
}

// A Doom record takes 10 bytes (five 16-bit values), a Hexen record 20: seven 16-bit values and
// six single bytes.
std::vector<uint8_t> DoomMapBuilder::things(bool hexen) const {
    std::vector<uint8_t> bytes;
    for (const Thing& t : things_) {
        if (hexen)
            appendS16(bytes, 7);  // thing id
        appendS16(bytes, t.x);
        appendS16(bytes, t.y);
        if (hexen)
            appendS16(bytes, 0);  // height above the floor
        appendS16(bytes, t.angle);
        appendS16(bytes, t.type);
        appendS16(bytes, 7);  // on every skill level
        if (hexen) {
            // Hexen's action byte and its five arguments, all zero: the thing triggers nothing.
            for (uint8_t b : {0, 0, 0, 0, 0, 0})
                appendU8(bytes, b);
        }
    }
    return bytes;
}

// Both layouts share the first three and the last two values. Between them Doom has two 16-bit
// values and Hexen six bytes, which gives records of 14 and 16 bytes.
std::vector<uint8_t> DoomMapBuilder::lineDefs(bool hexen) const {
    std::vector<uint8_t> bytes;
    for (const Line& l : lines_) {
        appendU16(bytes, l.start);
        appendU16(bytes, l.end);
        appendS16(bytes, l.left == kNone ? 1 : 4);  // impassable / two-sided
        if (hexen) {
            // An action with arguments; without one of its own, one that
            // moves nothing the converter looks at.
            if (l.special != 0) {
                // One byte each, so only 0 to 255 survive the cast: a tag of 300 would be written
                // as 44.
                appendU8(bytes, static_cast<uint8_t>(l.special));
                appendU8(bytes, static_cast<uint8_t>(l.tag));
                for (uint8_t b : {0, 0, 0, 0})
                    appendU8(bytes, b);
            } else {
                for (uint8_t b : {80, 1, 2, 3, 4, 5})
                    appendU8(bytes, b);
            }
        } else {
            appendS16(bytes, l.special);
            appendS16(bytes, l.tag);
        }
        appendU16(bytes, l.right);
        appendU16(bytes, l.left);
    }
    return bytes;
}

std::vector<uint8_t> DoomMapBuilder::sideDefs() const {
    std::vector<uint8_t> bytes;
    for (const Side& s : sides_) {
        appendS16(bytes, 0);
        appendS16(bytes, 0);
        appendName(bytes, s.upper, 8);
        // The record holds lower before middle, unlike the parameters of side(); in another order
        // the textures would land on the wrong wall parts.
        appendName(bytes, s.lower, 8);
        appendName(bytes, s.middle, 8);
        appendS16(bytes, static_cast<int16_t>(s.sector));
    }
    return bytes;
}

std::vector<uint8_t> DoomMapBuilder::vertexes() const {
    std::vector<uint8_t> bytes;
    for (const auto& [x, y] : vertices_) {
        appendS16(bytes, x);
        appendS16(bytes, y);
    }
    return bytes;
}

std::vector<uint8_t> DoomMapBuilder::sectors() const {
    std::vector<uint8_t> bytes;
    for (const SectorRecord& s : sectors_) {
        appendS16(bytes, s.floorHeight);
        appendS16(bytes, s.ceilingHeight);
        appendName(bytes, s.floorFlat, 8);
        appendName(bytes, s.ceilingFlat, 8);
        appendS16(bytes, s.light);
        appendS16(bytes, 0);  // special
        appendS16(bytes, s.tag);
    }
    return bytes;
}

// The marker goes first, because the lumps of a map belong to the marker they follow.
WadBuilder& DoomMapBuilder::addTo(WadBuilder& wad, const std::string& mapName, bool hexen) const {
    wad.marker(mapName);
    wad.lump("THINGS", things(hexen));
    wad.lump("LINEDEFS", lineDefs(hexen));
    wad.lump("SIDEDEFS", sideDefs());
    wad.lump("VERTEXES", vertexes());
    wad.lump("SECTORS", sectors());
    // The explicit length keeps the null bytes: built from the literal alone, the string would end
    // after "ACS".
    if (hexen)
        wad.lump("BEHAVIOR", textBytes(std::string("ACS\0\0\0\0\0", 8)));
    return wad;
}

// Things are not passed on. There is no BEHAVIOR lump here to reveal a Hexen map, so the flag on
// the linedefs reader tells of the longer records.
int32_t DoomMapBuilder::load(DoomMap& doom, bool hexen) const {
    ByteReader l, s, v, c;
    setReaderData(l, lineDefs(hexen), "linedefs", hexen ? LUMP_HEXEN_MAP : 0);
    setReaderData(s, sideDefs(), "sidedefs");
    setReaderData(v, vertexes(), "vertexes");
    setReaderData(c, sectors(), "sectors");
    return loadDoom(l, s, v, c, doom);
}
