#pragma once
// The entities a playable level adds around the brushes: keys of the
// worldspawn, and point entities after it.

#include <string>

#include "map/map_data.h"

// Each line ends in a carriage return and a line feed, as in the rest of the file.
void appendWorldKeys(std::string& text, const MapData& map);
// The point entities, numbered from 1, their origins moved and scaled as the
// brushes are (origin, then x / 16, y / -16, z / -256, each times the run's
// scale) and rounded to whole units.
void appendPointEntities(std::string& text, const MapData& map, double scale);
