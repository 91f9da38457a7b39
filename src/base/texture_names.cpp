#include "base/texture_names.h"

#include <unordered_set>

namespace {

std::string safeName(std::string_view name) {
    std::string safe(name.substr(0, TEXTURE_NAME_MAX));
    for (char& c : safe) {
        if (!textureNameChar(static_cast<unsigned char>(c)))
            c = '_';
    }
    return safe;
}

}  // namespace

bool textureNameChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Doom and Dark Forces names use these; none of them separates folders,
    // starts a comment or a quoted word for the map tools, or is refused in
    // file names. "." is left out so that no name ends in an extension of its
    // own or climbs out of its folder.
    switch (c) {
        case '_':
        case '-':
        case '+':
        case '[':
        case ']':
        case '~':
        case '!':
        case '$':
        case '&':
        case '@':
        case '^':
        case '=':
            return true;
        default:
            return false;
    }
}

TextureNames exportTextureNames(const StringPool& pool) {
    TextureNames names;
    std::unordered_set<std::string> taken;  // case-folded
    for (uint32_t i = 0; i < pool.count && i < pool.offsets.size(); ++i) {
        const int32_t offset = pool.offsets[i];
        const char* name = poolGetAt(pool, offset);
        std::string safe = safeName(name ? name : "");
        if (!safe.empty() && !taken.insert(foldCase(safe)).second) {
            const std::string base = safe;
            for (uint32_t n = 2;; ++n) {
                std::string suffix(1, '~');
                suffix += std::to_string(n);
                safe = base.substr(0, TEXTURE_NAME_MAX - suffix.size()) + suffix;
                if (taken.insert(foldCase(safe)).second)
                    break;
            }
        }
        names.byOffset.emplace(offset, std::move(safe));
    }
    return names;
}

const std::string* exportName(const TextureNames& names, int32_t offset) {
    auto found = names.byOffset.find(offset);
    return found == names.byOffset.end() ? nullptr : &found->second;
}

std::string texturePathProblem(std::string_view path, bool quake1) {
    for (char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool fits =
            quake1 ? c >= 0x20 && c < 0x7F && c != '"' : textureNameChar(c) || c == '.' || c == '/';
        if (fits)
            continue;
        std::string line = "the texture path \"";
        line.append(path);
        line += quake1 ? "\" cannot be written in the worldspawn's wad value"
                       : "\" cannot begin face texture names: use letters, digits, \"/\" and "
                         "_-+[]~!$&@^=.";
        return line;
    }
    return {};
}
