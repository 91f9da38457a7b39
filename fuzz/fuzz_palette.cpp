// Palette loading and the nearest-colour table built from it.
#include "fuzz_common.h"
#include "textures/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRun run;
    ByteReader reader = readerOf(data, size, "fuzz.pal");
    Palette palette;
    if (loadPalette(palette, reader) == 0 && size >= 771) {
        nearestColor(palette, data[768], data[769], data[770]);
    }
    releasePalette(palette);
    return 0;
}
