#pragma once
// Build engine tiles, kept in numbered art files TILES000.ART, TILES001.ART, ...
// each covering a contiguous range of tile numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "map/build_art.h"
#include "textures/canvas.h"
#include "textures/palette.h"

// Picks the requested tiles (numbers sorted ascending) out of one art file and
// appends one canvas per tile found, named by its number. 0 to go on with the
// next art file, 1 to stop: every requested tile found, or the file unusable.
int32_t loadBuildArt(ByteReader& reader, const std::vector<int32_t>& requested, TextureList& list,
                     const Palette& palette);
