// The Doom texture directory (PNAMES, TEXTUREn), patches, flats and the
// composition of wall textures, read from a fuzzed WAD.
#include "fuzz_common.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "textures/doom_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    writeScratch("textures.wad", data, size);
    ResourceSet set;
    appendContainer(set, scratchPath("textures.wad"));
    // One colour for all 256 indices is enough here, as checkCanvas compares only the sides and
    // the number of pixels.
    Palette palette;
    palette.colors.assign(256, 0xFF000000u);
    palette.numColors = 256;
    // Decodes each flat and patch on its own first, whether or not a texture uses it; the
    // composition below then runs only if the texture directory loads.
    for (const Lump& lump : set.lumps) {
        if (!(lump.flags & (LUMP_FLAT | LUMP_PATCH)))
            continue;
        ByteReader reader;
        if (loadLump(set, poolGetAt(set.names, lump.name), reader) == 0) {
            Canvas canvas;
            loadDoomArt(reader, canvas, palette);
            checkCanvas(canvas);
        }
    }
    TextureDirectory directory;
    if (doomLoadTexName(set, directory) == 0) {
        for (const TextureDef& definition : directory.definitions) {
            Canvas canvas;
            composeTexture(set, directory, definition, canvas, palette);
            checkCanvas(canvas);
        }
    }
    // Reached on both outcomes of doomLoadTexName, so a directory left half filled is released
    // too.
    releaseTextureDirectory(directory);
    releaseResources(set);
    return 0;
}
