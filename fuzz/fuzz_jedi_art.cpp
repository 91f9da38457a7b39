// Dark Forces BM images.
#include "fuzz_common.h"
#include "textures/bm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    Palette palette;
    palette.colors.assign(256, 0xFF000000u);
    palette.numColors = 256;
    ByteReader reader = readerOf(data, size, "fuzz.bm");
    TextureList list;
    loadJediArt(reader, list, palette);
    // Checked whatever became of the load, so an image that is turned away must also leave a list
    // with matching counts.
    checkTextureList(list);
    releaseTextureList(list);
    return 0;
}
