#pragma once
// Dark Forces BM images. Only uncompressed images are read.

#include "base/byte_reader.h"
#include "textures/canvas.h"
#include "textures/palette.h"

// Appends the image in the reader to the list, named by the reader's name.
// A wrong signature or a compressed image is reported and adds nothing.
void loadJediArt(ByteReader& reader, TextureList& list, const Palette& palette);
