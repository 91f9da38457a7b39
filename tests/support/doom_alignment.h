#pragma once
// Measures how a written .map shows the walls of the Doom level it came from.
// The faces' texture coordinates are computed from the face lines as the Quake
// tools compute them (the texture projected along the axis nearest to the
// face's normal, then rotated, scaled and shifted), and compared with what
// Doom's own rules give every visible wall part.

#include <cstdint>
#include <ostream>
#include <string>

// A visible wall part: one side of a linedef, one of its parts (the middle of
// a one-sided line; above or below the opening of a two-sided one) with room
// between its bottom and top.
struct DoomAlignment {
    int32_t parts = 0;
    // Parts whose every face is right in that respect (a part without a face
    // is right in none).
    int32_t rightName = 0;
    int32_t rightDirection = 0;  // neither mirrored nor stretched
    int32_t rightColumn = 0;     // at the start of the part, modulo the image width
    int32_t rightRow = 0;        // at the top of the part, modulo the image height
    int32_t allRight = 0;
    int32_t partsWrittenDash = 0;  // parts with a face written "-" though the side has a texture
    int32_t facesWrittenDash = 0;  // faces of the whole file written "-"
};

// How far a written map was moved: the level's point p is written at p - moved
// (in written units).
struct MapMove {
    double x = 0, y = 0, z = 0;
};

// The level mapName of the WAD wadPath against the text of its .map.
// Names in faces are compared after their last "/".
// With faults given, every part that is not right in all four is listed there.
DoomAlignment measureDoomAlignment(const std::string& wadPath, const std::string& mapName,
                                   const std::string& mapText, std::ostream* faults = nullptr,
                                   const MapMove& moved = {});
// How far one written map lies from another of the same level: the
// difference of their smallest coordinates, axis by axis.
MapMove mapMoveBetween(const std::string& mapText, const std::string& movedText);
std::string describe(const DoomAlignment& figures);

// The texel (s, t) that the Quake tools give the point (x, y, z) of the face
// of one face line; false when the line is no face line.
bool faceTexel(const std::string& faceLine, double x, double y, double z, double& s, double& t);
