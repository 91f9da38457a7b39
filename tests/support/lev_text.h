#pragma once
// Writes the text of a Dark Forces level (LEV 2.1), line by line with CR LF
// ends as the game's files have them.
//
//   std::string text = LevText()
//                          .header("SECBASE.PAL")
//                          .textures({"DEFAULT.BM", "WALL01.BM"})
//                          .numSectors(1)
//                          .sector(0, {{0, 0}, {8, 0}, {8, 8}, {0, 8}})
//                          .text();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/jedi_level.h"

struct LevSurface {
    int32_t texture = 0;
    double offsetX = 0, offsetY = 0;
    int32_t lastValue = 0;
};

struct LevWall {
    int32_t left = 0, right = 0;
    LevSurface middle, top, bottom;
    int32_t adjoin = -1;
};

class LevText {
  public:
    // Any line, as it stands.
    LevText& line(const std::string& text);
    // "LEV 2.1", the level name, palette, music and parallax lines.
    LevText& header(const std::string& palette = "SECBASE.PAL");
    LevText& textures(const std::vector<std::string>& names);
    LevText& numSectors(int32_t count);
    // A sector with its planes and vertices (X, Z). Without walls given, one
    // wall per vertex with right vertex i and left vertex i + 1: the outline
    // of a ring listed counter-clockwise seen from above (z north). (The
    // game's files list rings clockwise with left vertex i and right i + 1,
    // which is the same outline.)
    // The planes show texture 0 without offsets unless given.
    LevText& sector(int32_t index, const std::vector<std::pair<double, double>>& vertices,
                    double floorAltitude = 0.0, double ceilingAltitude = -16.0,
                    std::vector<LevWall> walls = {}, const LevSurface& floor = {},
                    const LevSurface& ceiling = {});
    // The 36-field WALL line of the game's files.
    static std::string wallLine(const LevWall& wall);

    std::string text() const;
    std::vector<uint8_t> bytes() const;
    // Zero-based number of the next line to be added (line numbers count from 1).
    int32_t lineCount() const { return static_cast<int32_t>(lines_.size()); }

  private:
    std::vector<std::string> lines_;
};

// Empties the level, then loads the text into it with jediLoad; its code.
int32_t loadLevText(const std::string& text, JediLevel& level);
