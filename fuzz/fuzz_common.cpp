/*
 * Gives each fuzz target its per-input setup, its scratch files and the checks that turn a wrong
 * result into a crash. A FuzzRun brackets one input, while the scratch directory outlives it and
 * serves the whole process. Raw input reaches the readers through a ByteReader, a scratch file or
 * the parts cut by splitInput. The check functions only read what they are given, and a failed
 * test goes to broken, which aborts with a message on stderr.
 */
#include "fuzz_common.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/run_state.h"
#include "platform/console.h"

FuzzRun::FuzzRun() {
    resetRunState();
    // Set after the reset, so that the flag holds for this input.
    runState().settings.runFlags |= FLAG_REPLACE;
    consoleCaptureBegin();
}

FuzzRun::~FuzzRun() {
    consoleCaptureEnd();
}

// Under TMPDIR when set (run.sh points it at its own scratch tree); removed
// again when the process ends normally. The text is never destroyed, so that
// the exit handler can still read it.
const std::string& scratchDirectory() {
    static const std::string* directory = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("brushforge-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        // The handler captures nothing, since atexit takes a plain function pointer, and asks
        // scratchDirectory() again for the path, which is initialised by then. The error_code
        // overload keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratchDirectory(), error);
        });
        return new std::string(path.string());
    }();
    return *directory;
}

std::string scratchPath(const std::string& name) {
    return scratchDirectory() + "/" + name;
}

void writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(scratchPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

ByteReader readerOf(const uint8_t* data, size_t size, const std::string& name) {
    ByteReader reader;
    setReaderData(reader, std::vector<uint8_t>(data, data + size), name);
    return reader;
}

// Needs a count of at least 1, since count - 1 is unsigned and would wrap. With count 3 and the
// bytes 2 0 5 0 A B C, the header takes 4 bytes, the first part gets A B, the second asks for 5
// bytes but gets only C, and the last is empty.
std::vector<std::vector<uint8_t>> splitInput(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::vector<uint8_t>> parts(count);
    size_t header = 2 * (count - 1);
    // Too short for the lengths: the caller still gets count parts, all empty, and can index them
    // without looking.
    if (size < header)
        return parts;
    size_t at = header;
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t want = static_cast<size_t>(data[2 * i]) | static_cast<size_t>(data[2 * i + 1]) << 8;
        size_t take = std::min(want, size - at);
        parts[i].assign(data + at, data + at + take);
        at += take;
    }
    parts[count - 1].assign(data + at, data + size);
    return parts;
}

std::vector<uint8_t> joinParts(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        bytes.push_back(static_cast<uint8_t>(parts[i].size() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(parts[i].size() >> 8 & 0xFF));
    }
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

namespace {

// Because abort runs no atexit handlers, the scratch directory and the files of the failing input
// stay behind.
[[noreturn]] void broken(const char* what, int64_t index) {
    std::fprintf(stderr, "broken promise: %s (%lld)\n", what, static_cast<long long>(index));
    std::abort();
}

bool finitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

void checkRebuiltMap(const MapData& map) {
    if (map.numSectors != static_cast<int64_t>(map.sectors.size()))
        broken("numSectors", map.numSectors);
    if (map.numWalls != static_cast<int64_t>(map.walls.size()))
        broken("numWalls", map.numWalls);
    // Counts how often each wall is named as a pt2. Within a run of n walls, n links that stay
    // inside and never repeat must reach every wall once, so looking for repeats is enough to
    // prove that the loops close.
    std::vector<uint8_t> targeted(map.walls.size(), 0);
    int64_t next = 0;
    for (int32_t i = 0; i < map.numSectors; ++i) {
        const Sector& sector = map.sectors[i];
        if (sector.wallPtr != next)
            broken("sector runs are consecutive", i);
        if (sector.wallNum < 3)
            broken("sector has three walls", i);
        // Added in 64 bits so that a huge wallNum cannot overflow, and compared with numWalls
        // before the loop below indexes the walls.
        next = int64_t(sector.wallPtr) + sector.wallNum;
        if (next > map.numWalls)
            broken("sector run inside the walls", i);
        for (int64_t w = sector.wallPtr; w < next; ++w) {
            const int32_t pt2 = map.walls[w].pt2;
            if (pt2 < sector.wallPtr || pt2 >= next)
                broken("pt2 inside its sector", w);
            if (targeted[pt2]++ != 0)
                broken("pt2 closes loops", pt2);
        }
    }
    // Catches walls left over after the last sector's run, and walls in a map without sectors.
    if (next != map.numWalls)
        broken("every wall belongs to a sector", next);
    for (int32_t w = 0; w < map.numWalls; ++w) {
        const Wall& wall = map.walls[w];
        // Here and for nextSector, -1 is accepted as the value for no neighbour.
        if (wall.nextWall < -1 || wall.nextWall >= map.numWalls)
            broken("nextWall", w);
        if (wall.nextSector < -1 || wall.nextSector >= map.numSectors)
            broken("nextSector", w);
    }
}

void checkConvertedMap(const MapData& map) {
    if (map.numAreas != static_cast<int64_t>(map.areas.size()))
        broken("numAreas", map.numAreas);
    for (int32_t a = 0; a < map.numAreas; ++a) {
        const Area& area = map.areas[a];
        if (area.sector < 0 || area.sector >= map.numSectors)
            broken("area names a sector", a);
        if (area.numShapes != static_cast<int64_t>(area.shapes.size()))
            broken("numShapes", a);
        for (const Shape& shape : area.shapes) {
            if (shape.numVertices != static_cast<int64_t>(shape.vertices.size())) {
                broken("numVertices", a);
            }
            for (const ShapeVertex& vertex : shape.vertices) {
                if (!finitePoint(vertex.x, vertex.y))
                    broken("shape point is finite", a);
            }
        }
        for (const BrushFace* face : {&area.top, &area.bottom}) {
            for (const Point3& point : face->points) {
                if (!finitePoint(point.x, point.y) || !std::isfinite(point.z)) {
                    broken("plane point is finite", a);
                }
            }
        }
    }
}

namespace {

bool finiteNumber(const std::string& token) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // An empty token needs its own test, because strtod then stops at the terminator as if all had
    // been read. A token such as 1.5x stops early at the x, and isfinite turns away the inf and
    // nan that strtod accepts.
    return !token.empty() && *end == '\0' && std::isfinite(value);
}

void checkFaceLine(const std::string& line, int64_t number, bool quake1) {
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    // Each point is five tokens, its brackets standing apart from the three numbers: 15 for the
    // points, 1 name and 5 numbers make 21, or 24 with the three extra ones. Point p starts at
    // token 5 * p.
    const size_t expected = 3 * 5 + 1 + 5 + (quake1 ? 0 : 3);
    if (tokens.size() != expected)
        broken("face line has its fields", number);
    for (size_t p = 0; p < 3; ++p) {
        if (tokens[5 * p] != "(" || tokens[5 * p + 4] != ")")
            broken("face point", number);
        for (size_t k = 1; k <= 3; ++k) {
            if (!finiteNumber(tokens[5 * p + k]))
                broken("face coordinate", number);
        }
    }
    // Starts past token 15, the texture name, which may be any text without blanks.
    for (size_t k = 16; k < expected; ++k) {
        if (!finiteNumber(tokens[k]))
            broken("face placement number", number);
    }
}

}  // namespace

void checkMapSyntax(const std::string& text, bool quake1) {
    std::istringstream in(text);
    int64_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Braces are accepted wherever they stand alone on a line; their nesting is not checked.
        if (line.empty() || line == "{" || line == "}" || line.rfind("//", 0) == 0)
            continue;
        if (line[0] == '"') {
            if (std::count(line.begin(), line.end(), '"') != 4)
                broken("key line", number);
            continue;
        }
        if (line[0] != '(')
            broken("line of a known kind", number);
        checkFaceLine(line, number, quake1);
    }
}

void checkCanvas(const Canvas& canvas) {
    // Widened before multiplying, so that large sides cannot wrap round to a product that happens
    // to match the pixel count.
    const uint64_t pixels = uint64_t(canvas.width) * canvas.height;
    if (canvas.pixels.size() != pixels)
        broken("pixels fill the canvas", canvas.width);
    if (pixels > uint64_t(MAX_IMAGE_PIXELS))
        broken("image within the size limit", canvas.width);
}

void checkTextureList(const TextureList& list) {
    if (list.count != static_cast<int64_t>(list.items.size()))
        broken("TextureList count", list.count);
    for (const Canvas& canvas : list.items) {
        if (canvasName(list, canvas) == nullptr)
            broken("canvas has a name", canvas.name);
        checkCanvas(canvas);
    }
}
