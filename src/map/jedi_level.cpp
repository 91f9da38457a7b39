#include "map/jedi_level.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/errors.h"
#include "base/rounding.h"

namespace {

// Fields of a WALL line, counted from 1.
namespace levWall {
constexpr size_t fieldCount = 36;
constexpr size_t left = 3;
constexpr size_t right = 5;
constexpr size_t middle = 7;  // texture position, offset x, offset y, fourth value
constexpr size_t top = 12;
constexpr size_t bottom = 17;
constexpr size_t adjoin = 26;
}  // namespace levWall

// The shortest lines that can list one vertex ("X: 0 Z 0") and one wall (36
// one-character fields). Real levels list every vertex and wall their counts
// announce, so counts that the whole text could not list, taken over all
// sectors together, are refused before their arrays are made: otherwise every
// sector of a short text could claim the text's worth of records. A sector
// count is only held to the text's length.
namespace levLimits {
constexpr uint32_t vertexLine = 8;
constexpr uint32_t wallLine = 2 * levWall::fieldCount - 1;
}  // namespace levLimits

constexpr int32_t kNoSector = -1;

std::vector<std::string_view> splitFields(std::string_view text) {
    const size_t comment = text.find('#');
    if (comment != std::string_view::npos)
        text = text.substr(0, comment);
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// The decimal number at the start of a field, 0 when there is none. Only
// plain decimal notation counts: no hexadecimal, no inf or nan.
double realValue(std::string_view field) {
    std::string digits;
    for (char c : field) {
        const bool numeric =
            (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!numeric)
            break;
        digits.push_back(c);
    }
    if (digits.empty() || digits[0] == 'e' || digits[0] == 'E')
        return 0;
    const double value = std::strtod(digits.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

// Stored in single precision, kept finite.
float floatValue(std::string_view field) {
    const double value = realValue(field);
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

int32_t intValue(std::string_view field) {
    return jediRound(realValue(field));
}

int32_t countValue(std::string_view field) {
    const int32_t value = intValue(field);
    return value < 0 ? 0 : value;
}

struct LevParser {
    JediLevel& level;
    uint32_t textLength = 0;
    int64_t vertexTotal = 0;  // vertex records of all sectors together
    int64_t wallTotal = 0;    // wall records of all sectors together
    int32_t current = kNoSector;
    int32_t wallCounter = 0;
    int32_t vertexCounter = 0;
    int32_t textureCounter = 0;

    JediSector* sector() {
        if (current < 0 || current >= static_cast<int32_t>(level.sectors.size()))
            return nullptr;
        return &level.sectors[static_cast<size_t>(current)];
    }
};

using Fields = std::vector<std::string_view>;
// Field i, counted from 1; the caller has checked the count.
std::string_view field(const Fields& fields, size_t i) {
    return fields[i - 1];
}

JediSurface surfaceAt(const Fields& fields, size_t first) {
    JediSurface surface;
    surface.texture = intValue(field(fields, first));
    surface.offsetX = floatValue(field(fields, first + 1));
    surface.offsetY = floatValue(field(fields, first + 2));
    surface.lastValue = floatValue(field(fields, first + 3));
    return surface;
}

int32_t lineLev(LevParser& p, const Fields& fields) {
    if (field(fields, 2) != "2.1")
        return ERROR_LEV_VERSION;
    p.level.version = "2.1";
    p.level.hasVersion = true;
    return 0;
}

int32_t linePalette(LevParser& p, const Fields& fields) {
    p.level.palette = std::string(field(fields, 2));
    p.level.hasPalette = true;
    return 0;
}

int32_t lineTextures(LevParser& p, const Fields& fields) {
    p.level.numTextures = countValue(field(fields, 2));
    return 0;
}

int32_t lineTexture(LevParser& p, const Fields& fields) {
    if (p.textureCounter >= p.level.numTextures)
        return ERROR_LEV_TEXTURE;
    std::string_view name = field(fields, 2);
    // The list names files (WALL01.BM); the level refers to the texture.
    name = name.size() > 3 ? name.substr(0, name.size() - 3) : std::string_view();
    poolAdd(p.level.textures, foldCase(name));
    ++p.textureCounter;
    return 0;
}

int32_t lineNumSectors(LevParser& p, const Fields& fields) {
    const int32_t count = countValue(field(fields, 2));
    if (static_cast<uint32_t>(count) > p.textLength)
        return ERROR_LEV_SECTOR;
    // Remade from nothing: the sectors of an earlier count, with their
    // vertices and walls, are gone.
    std::vector<JediSector>(static_cast<size_t>(count)).swap(p.level.sectors);
    p.level.numSectors = count;
    p.vertexTotal = 0;
    p.wallTotal = 0;
    return 0;
}

int32_t lineSector(LevParser& p, const Fields& fields) {
    p.current = kNoSector;
    const int32_t index = intValue(field(fields, 2));
    if (index < 0 || index >= p.level.numSectors)
        return ERROR_LEV_SECTOR;
    p.current = index;
    p.wallCounter = 0;
    p.vertexCounter = 0;
    return 0;
}

int32_t linePlane(LevParser& p, const Fields& fields, bool floor) {
    JediSector* sector = p.sector();
    if (!sector)
        return 0;
    // The second field is a label; the field count tells the two kinds apart.
    if (fields.size() == 6) {
        (floor ? sector->floorTexture : sector->ceilingTexture) = surfaceAt(fields, 3);
    } else {
        (floor ? sector->floorAltitude : sector->ceilingAltitude) = floatValue(field(fields, 3));
    }
    return 0;
}

int32_t lineFloor(LevParser& p, const Fields& fields) {
    return linePlane(p, fields, true);
}
int32_t lineCeiling(LevParser& p, const Fields& fields) {
    return linePlane(p, fields, false);
}

// A VERTICES or WALLS line: the sector's array of that kind remade with the
// given count of zeroed records.
template <typename Record>
int32_t remakeArray(LevParser& p, const Fields& fields, std::vector<Record>& records,
                    int32_t& count, int64_t& total, uint32_t lineLength) {
    const int32_t newCount = countValue(field(fields, 2));
    const int64_t newTotal = total - count + newCount;
    if (newTotal > p.textLength / lineLength)
        return ERROR_LEV_VERTEX;
    std::vector<Record>(static_cast<size_t>(newCount)).swap(records);
    count = newCount;
    total = newTotal;
    return 0;
}

int32_t lineVertices(LevParser& p, const Fields& fields) {
    JediSector* sector = p.sector();
    if (!sector)
        return 0;
    return remakeArray(p, fields, sector->vertices, sector->numVertices, p.vertexTotal,
                       levLimits::vertexLine);
}

// The record an X: or WALL line fills: the next one of the sector's array,
// or none once as many as its count have been filled (code 403).
template <typename Record>
Record* nextRecord(std::vector<Record>& records, int32_t count, int32_t& counter) {
    if (counter >= count)
        return nullptr;
    return &records[static_cast<size_t>(counter++)];
}

int32_t lineVertex(LevParser& p, const Fields& fields) {
    JediSector* sector = p.sector();
    if (!sector)
        return 0;
    JediVertex* vertex = nextRecord(sector->vertices, sector->numVertices, p.vertexCounter);
    if (!vertex)
        return ERROR_LEV_VERTEX;
    vertex->x = floatValue(field(fields, 2));
    vertex->z = floatValue(field(fields, 4));
    return 0;
}

int32_t lineWalls(LevParser& p, const Fields& fields) {
    JediSector* sector = p.sector();
    if (!sector)
        return 0;
    return remakeArray(p, fields, sector->walls, sector->numWalls, p.wallTotal,
                       levLimits::wallLine);
}

int32_t lineWall(LevParser& p, const Fields& fields) {
    JediSector* sector = p.sector();
    if (!sector)
        return 0;
    JediWall* wall = nextRecord(sector->walls, sector->numWalls, p.wallCounter);
    if (!wall)
        return ERROR_LEV_VERTEX;
    wall->left = intValue(field(fields, levWall::left));
    wall->right = intValue(field(fields, levWall::right));
    wall->middle = surfaceAt(fields, levWall::middle);
    wall->top = surfaceAt(fields, levWall::top);
    wall->bottom = surfaceAt(fields, levWall::bottom);
    wall->adjoin = intValue(field(fields, levWall::adjoin));
    return 0;
}

int32_t lineIgnored(LevParser&, const Fields&) {
    return 0;
}

// A sector's light and flags; the same words elsewhere are ignored.
int32_t lineAmbient(LevParser& p, const Fields& fields) {
    if (JediSector* sector = p.sector(); sector && fields.size() >= 2)
        sector->ambient = intValue(field(fields, 2));
    return 0;
}

int32_t lineFlags(LevParser& p, const Fields& fields) {
    if (JediSector* sector = p.sector(); sector && fields.size() >= 2)
        sector->flags = intValue(field(fields, 2));
    return 0;
}

struct LineKind {
    std::string_view name;
    size_t fields;       // 0: any count
    size_t otherFields;  // a second accepted count, 0 for none
    int32_t (*handle)(LevParser&, const Fields&);
};

const LineKind kLineKinds[] = {
    {"LEV", 2, 0, lineLev},
    {"LEVELNAME", 0, 0, lineIgnored},
    {"MUSIC", 0, 0, lineIgnored},
    {"PARALLAX", 0, 0, lineIgnored},
    {"NAME", 0, 0, lineIgnored},
    {"AMBIENT", 0, 0, lineAmbient},
    {"SECOND", 0, 0, lineIgnored},
    {"FLAGS", 0, 0, lineFlags},
    {"LAYER", 0, 0, lineIgnored},
    {"PALETTE", 2, 0, linePalette},
    {"TEXTURES", 2, 0, lineTextures},
    {"TEXTURE:", 2, 0, lineTexture},
    {"NUMSECTORS", 2, 0, lineNumSectors},
    {"SECTOR", 2, 0, lineSector},
    {"FLOOR", 6, 3, lineFloor},
    {"CEILING", 6, 3, lineCeiling},
    {"VERTICES", 2, 0, lineVertices},
    {"X:", 4, 0, lineVertex},
    {"WALLS", 2, 0, lineWalls},
    {"WALL", levWall::fieldCount, 0, lineWall},
};

}  // namespace

int32_t jediRound(double value) {
    return roundToInt32(value);
}

int32_t jediLoad(ByteReader& reader, JediLevel& level) {
    LevParser parser{level};
    parser.textLength = reader.length;
    int32_t code = 0;
    int32_t line = 0;
    int32_t expected = 0;
    int32_t found = 0;
    std::string text;
    do {
        ++line;
        text.clear();
        readLine(reader, text);
        const Fields fields = splitFields(text);
        if (fields.empty())
            continue;
        const LineKind* kind = nullptr;
        for (const LineKind& k : kLineKinds) {
            if (k.name == fields[0]) {
                kind = &k;
                break;
            }
        }
        if (!kind) {
            code = ERROR_LEV_ARGUMENT;
            break;
        }
        if (kind->fields != 0 && fields.size() != kind->fields &&
            fields.size() != kind->otherFields) {
            code = ERROR_LEV_ARGUMENT_COUNT;
            expected = static_cast<int32_t>(kind->fields);
            found = static_cast<int32_t>(fields.size());
            break;
        }
        code = kind->handle(parser, fields);
    } while (code == 0 && !atEnd(reader));
    reportError("jediLoad", code, line, expected, found);
    if (code != 0)
        releaseJediLevel(level);
    return code;
}

void releaseJediLevel(JediLevel& level) {
    std::vector<JediSector>().swap(level.sectors);
    level.hasPalette = false;
    std::string().swap(level.palette);
    level.hasVersion = false;
    std::string().swap(level.version);
    poolRelease(level.textures);
    level.numTextures = 0;
    level.numSectors = 0;
}
