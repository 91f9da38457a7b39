#pragma once
// Texture packages: WAD2 for the Quake tools, WAD3 for the Half-Life tools,
// whose textures each carry the palette they were converted with.

#include <cstdint>
#include <string>

#include "textures/canvas.h"
#include "textures/palette.h"

// Writes every canvas that genMipMap accepts as one package of version 2 or 3.
// An empty list writes nothing. False only when the write failed (and was reported).
bool writeWad(const std::string& fileName, TextureList& list, Palette& palette, int32_t version);
