#pragma once
// A level ready to compile and play: player starts, lights, sky, open doors,
// faces named as each game names what is never seen, and a level that fits
// the engines. Three steps around the ordinary conversion.

#include <string>

#include "map/map_data.h"

// Quake II surface flags.
constexpr int32_t SURF_SKY = 4;
constexpr int32_t SURF_NODRAW = 128;

// The engines' limits the level must keep.
constexpr double PLAY_MAX_COORDINATE = 4096;
constexpr int64_t PLAY_MAX_BRUSHES = 8192;
constexpr int64_t PLAY_MAX_SIDES = 40000;
// Quake II's texinfos: a texture laid one way, with its flags.
constexpr int64_t PLAY_MAX_TEXINFOS = 8192;

// Before the textures are exported: closed doors opened, sky ceilings and
// the hidden faces named, the textures those names need listed as copies.
void preparePlayable(MapData& map, const std::string& sourceName, bool quake1);
// After the conversion: faces named, starts and lights placed, pieces
// joined, the level moved to the origin, the worldspawn keys set.
// Sizes the player and the compilers measure (how high a start stands, how
// far a light hangs) are kept in written units at the scale.
void finishPlayable(MapData& map, bool quake1, double scale);
// After writing: the one summary line. A level that reaches too far is told
// the largest scale that fits it.
void reportPlayable(const MapData& map, bool quake1, double scale);
// The largest factor in hundredths at which a level that reaches this far
// (written units at the scale) keeps within the coordinate limit, as the
// option takes it ("0.93", "0.5", "2"); empty when not even 0.01 does.
std::string largestFittingScale(double reach, double scale);

// The sky picture of a Doom level: Doom II's SKY1 to SKY3 by map number,
// Doom's SKY1 to SKY4 by episode.
std::string doomSkyName(const std::string& sourceName);
// Opens every closed door sector: its ceiling goes to the lowest ceiling
// around it less 4 units, as Doom opens a door. Returns how many were opened.
int32_t openDoors(MapData& map);
// A closed sky sector with no sky sector beside it shows nothing of its sky:
// Doom draws the upper walls of the rooms around it, as below any ceiling.
// It is written as a solid ceiling (a sky brush would stand alone in the void
// above the level). Returns how many.
int32_t solidUnseenSkies(MapData& map);
// Raises every closed sky sector of a Doom level to the highest sky ceiling
// next to it, as far as its other neighbours leave the lines between them
// closed. Doom draws no upper wall between two sky ceilings, so over such a
// sector the player sees sky: its solid walls and the upper walls facing it
// from its sky neighbours are given the sky (with SURF_SKY for Quake II).
// Returns how many were raised.
int32_t raiseSkyRooms(MapData& map, bool quake1);
