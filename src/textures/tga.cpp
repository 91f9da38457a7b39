#include "textures/tga.h"

#include "base/print.h"
#include "textures/palette.h"
#include "textures/texture_file.h"

namespace tgaLayout {
constexpr uint8_t trueColor = 2;  // uncompressed true colour
constexpr uint8_t bitsPerPixel = 32;
constexpr uint32_t headerSize = 18;
}  // namespace tgaLayout

bool writeTga(const std::string& fileName, const Canvas& canvas) {
    if (canvas.pixels.empty() || canvas.width == 0 || canvas.height == 0)
        return true;
    if (!mayWriteTexture(fileName))
        return true;
    printMessage(1, "Writing %s...", fileName);
    std::string out;
    out.reserve(tgaLayout::headerSize + canvas.pixels.size() * 4);
    appendU8(out, 0);  // image identifier length
    appendU8(out, 0);  // colour map type
    appendU8(out, tgaLayout::trueColor);
    appendU16(out, 0);  // colour map first entry
    appendU16(out, 0);  // colour map length
    appendU8(out, 0);   // colour map entry size
    appendU16(out, 0);  // x origin
    appendU16(out, 0);  // y origin
    appendU16(out, canvas.width & 0xFFFF);
    appendU16(out, canvas.height & 0xFFFF);
    appendU8(out, tgaLayout::bitsPerPixel);
    appendU8(out, 0);  // descriptor: origin bottom left
    for (uint32_t y = canvas.height; y-- > 0;) {
        for (uint32_t x = 0; x < canvas.width; ++x) {
            uint32_t pixel = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
            appendU8(out, colorBlue(pixel));
            appendU8(out, colorGreen(pixel));
            appendU8(out, colorRed(pixel));
            appendU8(out, pixel >> 24);
        }
    }
    return saveTextureFile("writeTga", fileName, out);
}
