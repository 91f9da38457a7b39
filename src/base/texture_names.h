#pragma once
// The names under which a level's textures leave the program. One name serves
// a texture everywhere: in the face lines of the map, as the file name of an
// exported image and as the entry name in a texture package, so that the map
// tools find what the face asks for.
//
// Level files may name textures with any bytes. The map tools read a face's
// texture as one word of plain characters (the original tokenizers take bytes
// of 0x80 and above for blanks), a package entry holds 15 characters, and a
// file name must stay inside its folder. So every byte outside a small set
// becomes "_", names are cut to 15 characters, and a name that would then
// clash with an earlier one (ignoring case, as packages and some file systems
// do) gets a "~" and a number at its end.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/string_pool.h"

constexpr size_t TEXTURE_NAME_MAX = 15;

// The export name of every name of a pool, by the name's byte offset.
// Empty names stay empty (the writer gives such faces its hidden texture).
struct TextureNames {
    std::unordered_map<int32_t, std::string> byOffset;
};
TextureNames exportTextureNames(const StringPool& pool);
// The name for the pool entry at that offset; nullptr when there is none.
const std::string* exportName(const TextureNames& names, int32_t offset);

// True for the bytes a texture name keeps.
bool textureNameChar(unsigned char c);

// Empty when the texture path can be written where the run uses it;
// otherwise the line that says why. As the prefix of face names (Quake II)
// it may hold only texture-name characters, "." and the separator "/"; as
// the worldspawn's wad value (Quake I) no double quote, no control character
// and no byte of 0x80 or above.
std::string texturePathProblem(std::string_view path, bool quake1);
