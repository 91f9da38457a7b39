/*
 * Gathers the lines of a level in a vector and joins them into text or bytes. Each call appends at
 * the end and nothing is sorted or checked, so the calls must come in the order the file should
 * have. loadLevText takes any such text, also one altered by hand, through a reader to jediLoad.
 */
#include "support/lev_text.h"

#include <cstdio>

namespace {

// Two decimals are kept, so 0.333 is written as 0.33 and -16 as -16.00.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string surfaceFields(const LevSurface& s) {
    return std::to_string(s.texture) + " " + number(s.offsetX) + " " + number(s.offsetY) + " " +
           std::to_string(s.lastValue);
}

}  // namespace

LevText& LevText::line(const std::string& text) {
    lines_.push_back(text);
    return *this;
}

LevText& LevText::header(const std::string& palette) {
    line("LEV 2.1");
    line("LEVELNAME SAMPLE");
    line("PALETTE " + palette);
    line("MUSIC NATIONAL.GMD");
    line("PARALLAX 1024.0000 1024.0000");
    return *this;
}

// The number in the trailing comment is the index by which LevSurface::texture refers to the name.
LevText& LevText::textures(const std::vector<std::string>& names) {
    line("TEXTURES " + std::to_string(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        line("TEXTURE: " + names[i] + "  # " + std::to_string(i));
    }
    return *this;
}

LevText& LevText::numSectors(int32_t count) {
    return line("NUMSECTORS " + std::to_string(count));
}

LevText& LevText::sector(int32_t index, const std::vector<std::pair<double, double>>& vertices,
                         double floorAltitude, double ceilingAltitude, std::vector<LevWall> walls,
                         const LevSurface& floor, const LevSurface& ceiling) {
    line("SECTOR " + std::to_string(index));
    line(" NAME");
    line(" AMBIENT 31");
    line(" FLOOR TEXTURE " + surfaceFields(floor));
    line(" FLOOR ALTITUDE " + number(floorAltitude));
    line(" CEILING TEXTURE " + surfaceFields(ceiling));
    line(" CEILING ALTITUDE " + number(ceilingAltitude));
    line(" SECOND ALTITUDE 0.00");
    line(" FLAGS 0 0 0");
    line(" LAYER 0");
    line(" VERTICES " + std::to_string(vertices.size()));
    for (const auto& [x, z] : vertices)
        line("  X: " + number(x) + " Z: " + number(z));
    // An empty list stands for the plain outline. With four vertices, the last wall has right
    // vertex 3 and left vertex 0, which closes the ring; adjoin stays -1, so no wall leads to
    // another sector.
    if (walls.empty()) {
        const int32_t n = static_cast<int32_t>(vertices.size());
        for (int32_t i = 0; i < n; ++i) {
            LevWall wall;
            wall.left = (i + 1) % n;
            wall.right = i;
            walls.push_back(wall);
        }
    }
    // Written after the default walls are filled in, so that the count matches the lines that
    // follow.
    line(" WALLS " + std::to_string(walls.size()));
    for (const LevWall& wall : walls)
        line("  " + wallLine(wall));
    return *this;
}

// Only the two vertices, three surfaces and adjoin come from the wall; sign, mirror, walk, flags
// and light are fixed. A test needing others can pass its own text to line().
std::string LevText::wallLine(const LevWall& w) {
    return "WALL LEFT: " + std::to_string(w.left) + " RIGHT: " + std::to_string(w.right) +
           " MID: " + surfaceFields(w.middle) + " TOP: " + surfaceFields(w.top) +
           " BOT: " + surfaceFields(w.bottom) +
           " SIGN: -1 0.00 0.00 ADJOIN: " + std::to_string(w.adjoin) +
           " MIRROR: -1 WALK: -1 FLAGS: 0 0 0 LIGHT: 0";
}

// The last line gets its CR LF too, and a builder without lines gives an empty string.
std::string LevText::text() const {
    std::string out;
    for (const std::string& l : lines_)
        out += l + "\r\n";
    return out;
}

std::vector<uint8_t> LevText::bytes() const {
    const std::string t = text();
    return std::vector<uint8_t>(t.begin(), t.end());
}

int32_t loadLevText(const std::string& text, JediLevel& level) {
    releaseJediLevel(level);
    ByteReader reader;
    setReaderData(reader, std::vector<uint8_t>(text.begin(), text.end()), "test.lev");
    return jediLoad(reader, level);
}
