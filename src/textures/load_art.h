#pragma once
#include <cstdint>
#include <string>

#include "base/run_settings.h"
#include "map/map_data.h"
#include "resources/resource_set.h"
#include "textures/canvas.h"
#include "textures/palette.h"

// One family's way of finding the images of the textures a map names, in
// the source palette. 0, or the code of a directory the family needs.
using TextureGatherer = int32_t (*)(const ResourceSet& set, const MapData& map, TextureList& list,
                                    const Palette& palette);

// Build maps name their textures by tile number; the art files hold the
// tiles in ascending number order.
int32_t gatherBuildTiles(const ResourceSet& set, const MapData& map, TextureList& list,
                         const Palette& palette);
// Dark Forces textures are BM files named after the texture.
int32_t gatherJediImages(const ResourceSet& set, const MapData& map, TextureList& list,
                         const Palette& palette);
// Doom flats are lumps of their own; wall textures are composed of patches.
int32_t gatherDoomTextures(const ResourceSet& set, const MapData& map, TextureList& list,
                           const Palette& palette);

// Exports every texture the map uses, gathered by the family's gatherer, in
// the chosen TextureKind. 0, -1 when a palette failed to load or a texture
// could not be written, or the gatherer's code; on failure the line
// "loadArt:: ... not written" says so.
int32_t loadArt(const ResourceSet& set, const std::string& texturePath,
                const std::string& paletteName, TextureGatherer gatherTextures, MapData& map,
                TextureKind kind);
