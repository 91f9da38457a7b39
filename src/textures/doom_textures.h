#pragma once
// Doom wall textures, composed from patches as the TEXTUREn lumps describe,
// and the two image formats of a WAD: column-post patches and 64 x 64 flats.
// The WAD reader marks patch and flat lumps by their marker groups, and these
// readers trust those marks, not the data, to tell them apart.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/byte_reader.h"
#include "base/string_pool.h"
#include "resources/resource_set.h"
#include "textures/canvas.h"
#include "textures/palette.h"

struct TextureDef {
    int32_t name = 0;  // offset into TextureDirectory::names, lower case
    int16_t width = 0;
    int16_t height = 0;
    int16_t patchCount = 0;
    std::vector<int16_t> originX;  // top-left corner of each patch in the texture
    std::vector<int16_t> originY;
    std::vector<int32_t> patchIndex;  // position in PNAMES, 0-based
};

struct TextureDirectory {
    StringPool names;  // PNAMES entries in lower case, then the texture names
    // Pool offset of every PNAMES entry in PNAMES order. The pool keeps a
    // repeated name once, but patch numbers count the entries, repeats included.
    std::vector<int32_t> patchNames;
    int32_t numPatches = 0;
    std::vector<TextureDef> definitions;  // TEXTURE1, TEXTURE2, ... in lump order
    int32_t numDefinitions = 0;
};

// Reads PNAMES and every TEXTUREn lump. 0, a loadLump code for PNAMES, 306
// when PNAMES does not match its count, 307 when no definition was found.
int32_t doomLoadTexName(const ResourceSet& set, TextureDirectory& directory);
// First definition of that name (ignoring case), or nullptr.
const TextureDef* findTextureDef(const TextureDirectory& directory, std::string_view name);
// Decodes a flat or a patch into the canvas. 0, 304 for a flat that is not
// 4,096 bytes (decoded all the same), 305 for a lump that is neither.
int32_t loadDoomArt(ByteReader& reader, Canvas& canvas, const Palette& palette);
// Patches decoded once for all the textures that share them. A patch stays
// until the last texture counted as using it is made; only patches that load
// and decode without a word are kept, and none at verbosity 4 and more,
// where every decoding is told.
// A decoded flat or patch as runs of drawn pixels down its columns: painting
// one costs the pixels it draws, not its declared size, whatever number of
// references a texture makes to it.
struct PatchRun {
    uint32_t column = 0;
    uint32_t row = 0;
    uint32_t count = 0;
    size_t first = 0;  // index of the run's first colour
};

struct PatchPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<PatchRun> runs;
    std::vector<uint32_t> colours;
};

struct PatchCache {
    std::unordered_map<int32_t, int32_t> usesLeft;  // by PNAMES index
    std::unordered_map<int32_t, PatchPixels> decoded;
};
// Counts the patches of the definition as used once more.
void countPatchUses(const TextureDef& definition, PatchCache& cache);
// Builds a wall texture from its patches, each decoded once. False, with a
// message, when the definition is too large to be made.
bool composeTexture(const ResourceSet& set, const TextureDirectory& directory,
                    const TextureDef& definition, Canvas& canvas, const Palette& palette,
                    PatchCache* cache = nullptr);
void releaseTextureDirectory(TextureDirectory& directory);
