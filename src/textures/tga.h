#pragma once
// 32-bit uncompressed TGA images.

#include <string>

#include "textures/canvas.h"

// Writes the canvas, bottom row first, as blue, green, red, alpha. A canvas
// without pixels writes nothing. False only when the write failed (and was
// reported); a file the user chose to keep is no failure.
bool writeTga(const std::string& fileName, const Canvas& canvas);
