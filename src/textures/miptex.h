#pragma once
// Single-texture files of the Quake tools: MIP (Quake) and WAL (Quake II).

#include <string>

#include "textures/canvas.h"
#include "textures/palette.h"

// Writes a WAL file when the file name ends in ".wal", otherwise a MIP file,
// with the four mip levels in the palette. The name field holds nameField
// (by default the file name) cut to the field. A canvas that genMipMap
// refuses writes nothing. False only when the write failed (and was reported).
bool writeMipTex(const std::string& fileName, Canvas& canvas, Palette& palette);
bool writeMipTex(const std::string& fileName, Canvas& canvas, Palette& palette,
                 const std::string& nameField);
