#pragma once
// Textures a level gets under names of its own (a playable level's sky and
// hidden faces): made from the textures already read, after the level's
// own files have been asked for theirs.

#include <string_view>

#include "map/map_data.h"
#include "textures/canvas.h"

// True when the name is one of the map's copies, which no file holds.
bool isTextureCopy(const MapData& map, std::string_view name);
// Appends one canvas per copy: the picture of the texture it copies, when
// the list holds it, or a plain grey square for a stand-in.
void addTextureCopies(const MapData& map, TextureList& list);
